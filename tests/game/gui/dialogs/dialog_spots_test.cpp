// Dialog page spots: fades and actions of the base, the kind factory, and
// the colour spot on the software device.

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "game/gui/dialogs/DialogPageSpot.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace dialog_spots_test {

using namespace gamegui;

using guitest::BlankImage;
using guitest::PixelAt;
using talvo::kiln_game::NamedProperties;

// A spot that records its custom actions and deaths.
class ProbeSpot : public gui::DialogPageSpot {
public:
    void draw(Kiln::Graphics&) override {}
    unsigned die_on_page() override { return 1; }
    bool inside(const Point2<int>&) override { return false; }
    // Only packets the base does not take as a fade end up here, so an empty list after
    // handle_action tells that show or hide was recognised.
    void on_custom_action(const NamedProperties& action) override { custom.push_back(action.name()); }
    std::vector<std::string> custom;
};

// Every parameter is stored as a string, numbers included, so handle_action has to parse times and
// alphas itself. That is what lets the tests below feed it text such as "x".
NamedProperties Packet(const std::string& name, std::map<std::string, std::string> parameters)
{
    NamedProperties packet(name);
    for (const auto& [key, value] : parameters)
        packet.set_string(key, value);
    return packet;
}

TEST(DialogPageSpot, AShowFadesLinearlyAndEndsExactlyOnItsTarget)
{
    ProbeSpot spot;
    spot.set_alpha(0);
    // The fade runs from the current alpha, 0, to 1 over 2 seconds, so after 0.5 s it stands at 0
    // + 0.5 / 2 = 0.25. The next update brings the elapsed time to exactly 2 s.
    spot.handle_action(Packet("show", {{"show_time", "2"}, {"alpha", "1"}}));
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.25f);
    ASSERT_NE(spot.fade(), nullptr);
    spot.update(1.5f);
    // Compared exactly, not approximately: the last step must land on the target itself, and the
    // finished fade must be dropped so that later updates leave the alpha alone.
    EXPECT_EQ(spot.alpha(), 1.0f);
    EXPECT_EQ(spot.fade(), nullptr);
}

TEST(DialogPageSpot, AnInstantShowLeavesARunningHideFadeToGoOn)
{
    ProbeSpot spot;
    spot.handle_action(Packet("hide", {{"hide_time", "2"}, {"alpha", "0"}}));
    spot.update(1);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.5f);
    // A zero time writes the alpha directly and does not replace the fade in progress. That fade
    // works from its own start value and elapsed time, not from the current alpha: at 1.5 s of 2 s
    // it writes 1 - 1.5 / 2 = 0.25 over the 1.0 set here.
    spot.handle_action(Packet("show", {{"show_time", "0"}, {"alpha", "1"}}));
    EXPECT_EQ(spot.alpha(), 1.0f) << "at once";
    spot.update(0.5f);
    EXPECT_FLOAT_EQ(spot.alpha(), 0.25f) << "the hide fade goes on from its own start";
}

TEST(DialogPageSpot, PacketsMissingAParameterOrNamedOtherwiseDoNotFade)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> parameters;
        float alpha;
        bool custom;
    };
    // A fade packet needs both its time and its alpha; with one missing, the spot keeps its 0.5. A
    // time of zero, below zero or not a number sets the target at once. Names match by exact case,
    // so "Show" goes to the custom action although its parameters are complete.
    const Case cases[] = {
        {"show", {{"show_time", "1"}}, 0.5f, false},
        {"show", {{"alpha", "1"}}, 0.5f, false},
        {"hide", {{"hide_time", "0"}, {"alpha", "0"}}, 0.0f, false},
        {"hide", {{"hide_time", "-3"}, {"alpha", "0.75"}}, 0.75f, false},
        {"show", {{"show_time", "x"}, {"alpha", "1"}}, 1.0f, false},
        {"Show", {{"show_time", "0"}, {"alpha", "1"}}, 0.5f, true},
        {"talk", {}, 0.5f, true},
    };
    for (const Case& c : cases) {
        ProbeSpot spot;
        spot.set_alpha(0.5f);
        spot.handle_action(Packet(c.name, c.parameters));
        // Exact comparison is sound because the alphas in the table (0, 0.5, 0.75 and 1) have
        // exact float values.
        EXPECT_EQ(spot.alpha(), c.alpha) << c.name;
        EXPECT_EQ(spot.fade(), nullptr) << c.name;
        EXPECT_EQ(spot.custom.size(), c.custom ? 1u : 0u) << c.name;
    }
}

class SpotFactoryTest : public GameGuiFixture {
protected:
    std::shared_ptr<gui::DialogPageSpot> Make(const std::string& kind, gui::CustomSpotFactory* factory = nullptr)
    {
        return gui::make_dialog_page_spot(kind, "root/d/page_1/" + kind, talvo::kiln::common_property_manager_id, nullptr,
                                          nullptr, factory, nullptr, reader, false);
    }
    // Does nothing when called, but must not be empty: the maker registered for "question" below
    // checks that the reader reaches it through its arguments.
    gui::DialogActionListReader reader = [](const std::string&, const std::string&, const std::string&,
                                            talvo::kiln_game::kv_engine::ActionPackets&) {};
};

class KindsFactory : public gui::CustomSpotFactory {
public:
    std::shared_ptr<gui::DialogPageSpot> create_spot(const std::string& kind, const std::string&, const std::string&,
                                                     gui::DialogControl*, gui::DialogResources*, bool) override
    {
        // Recorded before the answer is chosen, so refused kinds are listed too and the test can
        // tell "asked and refused" from "not asked".
        asked.push_back(kind);
        return kind == "sparkle" ? std::make_shared<ProbeSpot>() : nullptr;
    }
    std::string spot_kinds() override { return "sparkle"; }
    std::string action_kinds(const std::string&) override { return ""; }
    void read_action(NamedProperties&, talvo::kiln::KilnPropertyHolder&) override {}
    std::vector<std::string> asked;
};

TEST_F(SpotFactoryTest, KindsAreExactAndOnlyUnknownKindsReachTheCustomFactory)
{
    RegisterManagers();
    EXPECT_NE(dynamic_cast<gui::DialogPageColorSpot*>(Make("color").get()), nullptr);
    // With no custom factory, an unknown kind gives a null pointer rather than an exception.
    // Matching is by exact spelling and case, so "Color" is as unknown as "colour".
    EXPECT_EQ(Make("colour"), nullptr);
    EXPECT_EQ(Make("Color"), nullptr);
    KindsFactory factory;
    EXPECT_NE(Make("sparkle", &factory), nullptr);
    EXPECT_EQ(Make("Text", &factory), nullptr);
    EXPECT_NE(Make("color", &factory), nullptr);
    // "color" is absent although the factory was passed for it, because built-in kinds are settled
    // first. "Text" is present because its capital makes it an unknown kind.
    EXPECT_EQ(factory.asked, (std::vector<std::string>{"sparkle", "Text"}));
}

TEST_F(SpotFactoryTest, ABuiltInKindWithoutItsClassFailsLoudlyUntilRegistered)
{
    RegisterManagers();
    // "question" is a known kind with no maker yet, so it throws instead of returning null as an
    // unknown kind does. A caller can thus tell a missing class from a misspelt kind.
    EXPECT_THROW(Make("question"), gui::SpotKindNotBuilt);
    gui::register_dialog_page_spot_kind("question", [](const gui::DialogPageSpotArgs& args) {
        EXPECT_EQ(args.path, "root/d/page_1/question");
        EXPECT_NE(args.read_action_list, nullptr);
        return std::make_shared<ProbeSpot>();
    });
    EXPECT_NE(Make("question"), nullptr);
    // An empty maker takes the class away again. Registration goes through a free function and not
    // through the fixture, so a maker left in place could change what later tests in the same
    // process see.
    gui::register_dialog_page_spot_kind("question", {});
    EXPECT_THROW(Make("question"), gui::SpotKindNotBuilt);
    // Only names of built-in kinds can be registered. "sparkle" belongs to a custom factory and is
    // refused, even with an empty maker.
    EXPECT_THROW(gui::register_dialog_page_spot_kind("sparkle", {}), std::invalid_argument);
}

class ColorSpotTest : public GameGuiFixture {
protected:
    std::shared_ptr<gui::DialogPageColorSpot> Spot(const std::string& attributes)
    {
        // The nesting of the elements must match the path given below, root/d/page_1/color_1, or
        // the spot would not find its attributes. The kind is passed separately, so the element
        // name may carry a number.
        RegisterManagers("<root><d><page_1><color_1 " + attributes + "/></page_1></d></root>");
        return std::dynamic_pointer_cast<gui::DialogPageColorSpot>(
            gui::make_dialog_page_spot("color", "root/d/page_1/color_1", talvo::kiln::common_property_manager_id, nullptr,
                                       nullptr, nullptr, nullptr, reader, false));
    }
    gui::DialogActionListReader reader;
};

TEST_F(ColorSpotTest, KeysAndDefaultsAndTheHalfOpenRectangle)
{
    auto spot = Spot("position=\"10; 10\" dimensions=\"100; 50\" deep_level=\"4\"");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->die_on_page(), 1u);
    EXPECT_EQ(spot->deep_level(), 4);
    EXPECT_EQ(spot->position(), (Point2<int>{10, 10}));
    // No color attribute was given, so this is the default alpha.
    EXPECT_EQ(spot->color().mAlpha, 150);
    // The rectangle holds its left and top edges but not its right and bottom ones: x runs from 10
    // to 109 and y from 10 to 59, since 10 + 100 = 110 and 10 + 50 = 60 are already outside.
    EXPECT_TRUE(spot->inside({10, 10}));
    EXPECT_TRUE(spot->inside({109, 59}));
    EXPECT_FALSE(spot->inside({110, 10}));
    EXPECT_FALSE(spot->inside({10, 60}));
    // The edit goes through the manager, not the spot, so the next call passes only if the spot
    // reads the property live or is told of the change.
    talvo::kiln::common_property_manager()->find("root/d/page_1/color_1")->property("die_on_page")->set_value("3");
    EXPECT_EQ(spot->die_on_page(), 3u) << "an edit reaches the live spot";
}

TEST_F(ColorSpotTest, FillsWithTheColourAlphaScaledByTheSpotAlpha)
{
    auto spot = Spot("position=\"2; 2\" dimensions=\"4; 4\" color=\"255; 0; 0; 150\"");
    ASSERT_NE(spot, nullptr);
    struct Case {
        float alpha;
        bool drawn;
    };
    for (const Case& c : {Case{0.5f, true}, Case{1.0f, true}, Case{1.5f, true}, Case{0.0f, false}}) {
        spot->set_alpha(c.alpha);
        auto picture = BlankImage(8, 8);
        Kiln::ImageGraphics g(picture.get());
        // An unlikely colour set beforehand, so that a draw which left its own colour behind would
        // show in the alpha check.
        g.SetColor(Kiln::Color(1, 2, 3, 4));
        spot->draw(g);
        EXPECT_EQ(g.GetColor().mAlpha, 4) << "the colour is restored";
        EXPECT_EQ(PixelAt(*picture, 0, 0), 0u);
        // The fill covers pixels 2 to 5 on both axes, so (3, 3) lies inside it and (0, 0) outside.
        const std::uint32_t inside = PixelAt(*picture, 3, 3);
        if (!c.drawn) {
            EXPECT_EQ(inside, 0u);
            continue;
        }
        // Pixels are packed as alpha, red, green, blue from the high byte down. A red fill must
        // leave something in the red byte and nothing in the low 16 bits.
        EXPECT_GT(inside >> 16 & 0xFF, 0u) << c.alpha;
        EXPECT_EQ(inside & 0xFFFF, 0u) << c.alpha;
    }
    // Over a clear picture the written alpha tells the alpha used.
    spot->set_alpha(0.5f);
    // Each alpha gets its own blank picture; drawing twice on one would blend the second fill over
    // the first and spoil the alpha read back.
    auto half = BlankImage(8, 8);
    Kiln::ImageGraphics gh(half.get());
    spot->draw(gh);
    spot->set_alpha(1);
    auto full = BlankImage(8, 8);
    Kiln::ImageGraphics gf(full.get());
    spot->draw(gf);
    // The colour's alpha of 150 is multiplied by the spot's: 150 * 0.5 = 75 here and 150 * 1 = 150
    // below. The margin of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>(PixelAt(*half, 3, 3) >> 24), 75, 2);
    EXPECT_NEAR(static_cast<int>(PixelAt(*full, 3, 3) >> 24), 150, 2);
}

} // namespace dialog_spots_test
