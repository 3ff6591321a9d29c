// The interface helpers: text descriptions, sound and picture paths, the pick of
// an item by type under scripted draws, text pictures with and without a
// frame, the scroll bar's looks, the scene sound player's life and the
// assumed item in hand.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineTexts.h"
#include "game/world/common/InterfaceHelpers.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/ScrollBarControl.h"
#include "support/game/world/interface_harness.h"

namespace helpers_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;

// The three outputs start as marked placeholders, so each case also shows what the parser leaves
// alone: a refused description changes none of them, and a description of two parts is accepted
// without touching the third.
TEST(TextDescription, ReadsTwoOrThreeTrimmedParts)
{
    struct Case {
        std::string description;
        bool read;
        std::string first, second, third;
    };
    // The word and its opening bracket may follow other text, as in "cursor text(a,b,c,d)", where
    // the fourth part is dropped. A single part, a missing bracket on either side, or brackets
    // that stand before the word are refused. Empty parts still count: "text(, )" has two, so it
    // is read and overwrites both placeholders with empty strings.
    const Case cases[] = {
        {"text(a, b)", true, "a", "b", "(third)"},
        {"text( default , key ,  style )", true, "default", "key", "style"},
        {"cursor text(a,b,c,d)", true, "a", "b", "c"},
        {"text(only)", false, "(first)", "(second)", "(third)"},
        {"text a, b", false, "(first)", "(second)", "(third)"},
        {"text(a, b", false, "(first)", "(second)", "(third)"},
        {"(a, b) text", false, "(first)", "(second)", "(third)"},
        {"image(a, b)", false, "(first)", "(second)", "(third)"},
        {"text(, )", true, "", "", "(third)"},
    };
    for (const Case& c : cases) {
        // Seeded again for every case, so that a value written by one case can't pass for the
        // result of the next.
        std::string first = "(first)", second = "(second)", third = "(third)";
        EXPECT_EQ(kv::parse_text_description(c.description, first, second, third), c.read) << c.description;
        EXPECT_EQ(first, c.first) << c.description;
        EXPECT_EQ(second, c.second) << c.description;
        EXPECT_EQ(third, c.third) << c.description;
    }
}

TEST(InterfacePaths, SoundAndButtonPatterns)
{
    SceneDouble scene("hall");
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {kv::sound_path("click"), "data/sounds/click"},
        {kv::scene_sound_resource_name("door"), "sounds/door"},
        {kv::intro_sound_path("theme"), "data/intro_sound/theme"},
        {kv::button_sound_pattern("game_menu"), "data/sounds/game_menu_button_%state%"},
        {kv::default_button_sound_pattern(), "data/sounds/default_button_%state%"},
        {kv::in_game_menu_button_sound_pattern(), "data/sounds/in_game_menu_button_%state%"},
        {kv::default_user_defined_name(), "user_defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // This compares addresses, not text: both calls must return a reference to one and the same
    // string. Two equal strings built separately would fail here.
    EXPECT_EQ(&kv::default_button_sound_pattern(), &kv::default_button_sound_pattern()) << "built once";
}

// An item-by-type object with what the pick asks.
class TypedItem : public logic::BaseSceneObject, public kv::ItemByTypeSceneObjectFace {
public:
    // One flag answers both visible() and shown(), so a hidden item is hidden in both senses. The
    // name doubles as the state name, and deep is what a case sets to place the item under or over
    // a fader.
    TypedItem(std::string name, std::string type, bool shown, bool takeable, int deep = 0)
        : name_(std::move(name)), type_(std::move(type)), shown_(shown), takeable_(takeable), deep_(deep)
    {
    }
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return deep_; }
    int render_layer() const override { return 0; }
    bool visible() const override { return shown_; }
    bool shown() const override { return shown_; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return name_; }
    const std::string& item_type() const override { return type_; }
    bool takeable() const override { return takeable_; }

private:
    std::string name_, type_;
    bool shown_, takeable_;
    int deep_;
};

// Stands for an open close-up. It carries the engine's own fader name instead of one chosen by the
// test, and its deep level is the value that items are compared with. Nothing assigns open_, so
// both the state name and the open container's name stay empty.
class Fader : public logic::BaseSceneObject, public kv::ContainerFaderSceneObjectFace {
public:
    explicit Fader(bool shown, int deep) : shown_(shown), deep_(deep) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return kv::container_fader_name(); }
    std::int32_t deep_level() const override { return deep_; }
    int render_layer() const override { return 0; }
    bool visible() const override { return shown_; }
    bool shown() const override { return shown_; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return open_; }
    const std::string& open_container_name() const override { return open_; }

private:
    bool shown_;
    int deep_;
    std::string open_;
};

// A container that is shown at level 0 and answers contains_item from a fixed set of names. The
// items themselves need not exist in the scene: holding is a matter of names here, which is how an
// item called "in_box" comes to lie in the box of the pick test.
class Box : public logic::BaseSceneObject, public kv::ContainerSceneObjectFace {
public:
    Box(std::string name, std::set<std::string> items) : name_(std::move(name)), items_(std::move(items)) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return name_; }
    bool contains_item(const std::string& name) const override { return items_.count(name) != 0; }
    bool is_hidden_item(const std::string&) const override { return false; }

private:
    std::string name_;
    std::set<std::string> items_;
};

// All cases ask for the type "key". Without a fader the order of preference is shown items, then
// hidden ones held by a container, then any takeable one. With a fader the choice narrows to shown
// items whose level is above the fader's, and may end with nothing.
TEST(PickItemByType, ShownFirstThenInAContainerThenAnyTakeable)
{
    struct Item {
        const char* name;
        const char* type;
        bool shown;
        bool takeable;
        int deep;
    };
    struct Case {
        const char* what;
        std::vector<Item> items;
        // Zero would also create a fader, because the check in the loop is for zero or more.
        int fader_deep; // -1: no fader; shown when >= 0
        std::vector<int> draws;
        std::string picked;
    };
    // In the first case the draw 1 chooses the second of the two shown keys, "b", and the coin
    // takes no part. In the third case "a" stands first in the list and the draws are all 0, so
    // "in_box" can win only because the container was asked before the plain takeable items.
    const Case cases[] = {
        {"the first shown, takeable one drawn",
         {{"a", "key", true, true, 1}, {"b", "key", true, true, 1}, {"c", "coin", true, true, 1}},
         -1,
         {1},
         "b"},
        {"other types are skipped", {{"c", "coin", true, true, 1}, {"a", "key", true, true, 1}}, -1, {0, 0}, "a"},
        {"hidden ones: the one a container holds wins",
         {{"a", "key", false, true, 1}, {"in_box", "key", false, true, 1}},
         -1,
         {0, 0, 0},
         "in_box"},
        {"hidden ones outside containers: any takeable",
         {{"a", "key", false, false, 1}, {"b", "key", false, true, 1}},
         -1,
         {0, 0, 0, 0},
         "b"},
        {"nothing takeable", {{"a", "key", false, false, 1}}, -1, {}, ""},
        {"an open close-up: only what lies above its fader",
         {{"under", "key", true, true, 1}, {"over", "key", true, true, 9}},
         5,
         {0, 0},
         "over"},
        {"an open close-up never gives one hidden in a container",
         {{"under", "key", true, true, 1}, {"in_box", "key", false, true, 9}},
         5,
         {0, 0},
         ""},
    };
    for (const Case& c : cases) {
        SceneDouble scene("hall");
        // The test's own references to the items, so that they live through the pick whatever else
        // refers to them.
        std::vector<std::shared_ptr<logic::BaseSceneObject>> keep;
        for (const Item& item : c.items)
            keep.push_back(
                scene.add(std::make_shared<TypedItem>(item.name, item.type, item.shown, item.takeable, item.deep)));
        // The box is present in every case, so "outside containers" simply means an item not named
        // "in_box". It is also put in the scene's draw order, because that is the list in which
        // containers are looked up.
        auto box = scene.add(std::make_shared<Box>("box", std::set<std::string>{"in_box"}));
        scene.ordered.push_back(box);
        if (c.fader_deep >= 0)
            scene.add(std::make_shared<Fader>(true, c.fader_deep));
        // Made after the scene is filled and scoped to one turn of the loop, so that each case
        // starts with its own list of draws and leaves nothing for the next.
        ScriptedRandom random(c.draws);
        const auto picked = kv::pick_item_by_type(scene, "key");
        // A null pick is read as an empty name, so an empty expected name means that nothing may
        // be picked.
        EXPECT_EQ(picked ? picked->name() : std::string(), c.picked) << c.what;
    }
}

// The name set beforehand shows that the scope doesn't put the earlier value back. After it the
// name is empty, not "lamp", so callers that nest such scopes can't count on the outer name
// afterwards.
TEST(AssumedItemInHand, TheScopeEmptiesTheNameOnEveryWayOut)
{
    kv::set_assumed_item_in_hand("lamp");
    EXPECT_EQ(kv::assumed_item_in_hand(), "lamp");
    try {
        kv::AssumedItemInHand scope("key");
        EXPECT_EQ(kv::assumed_item_in_hand(), "key");
        // Leaves the scope by unwinding, so the name can be emptied only by the scope's destructor
        // and not by a call at the end of a search.
        throw std::runtime_error("search failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(kv::assumed_item_in_hand(), "");
}

// The chest is added first but the drawer comes first in the draw order. Both hold the ring, so
// the answer tells which of the two orders the search follows.
TEST(SceneQueries, ContainersInDrawOrderAndTheFirstHolder)
{
    SceneDouble scene("hall");
    auto chest = scene.add(std::make_shared<Box>("chest", std::set<std::string>{"ring"}));
    auto drawer = scene.add(std::make_shared<Box>("drawer", std::set<std::string>{"ring", "pen"}));
    scene.ordered = {drawer, chest};
    std::list<std::shared_ptr<kv::ContainerSceneObjectFace>> found;
    // A leftover entry that must vanish: the size of 2 checked below holds only if the list is
    // emptied before it is filled.
    found.push_back(nullptr);
    kv::collect_containers(scene, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front()->name(), "drawer");
    EXPECT_EQ(kv::find_container_with_item("ring", scene)->name(), "drawer");
    EXPECT_EQ(kv::find_container_with_item("cup", scene), nullptr);
    // The found list and the local pointer both own the drawer. They have to let go before the
    // scene removes it, or the drawer would stay alive and still be found. The entry in the draw
    // order is not touched, so the search meets an object that no longer exists.
    found.clear();
    drawer.reset();
    scene.remove_object(scene.object_at(1).get());
    EXPECT_EQ(kv::find_container_with_item("ring", scene)->name(), "chest") << "a gone object is skipped";
}

using TextPictures = InterfaceHarness;

// The label's font is registered with a width of 7, so three letters make 21 pixels. The literal
// 21 backs up the comparison with StringWidth, which alone would pass if both sides were wrong in
// the same way. The second node names a font that isn't registered, and the result is a null
// picture, not an error.
TEST_F(TextPictures, APlainTextIsTheTextsWidthAndTheFontsHeight)
{
    Properties(R"(<root><gui><label tooltip_base=""/></gui></root>)",
               R"(<root><gui><label font="plain" color="10; 20; 30"/><missing font="none"/></gui></root>)");
    Fonts({{"plain", 7}});
    const std::shared_ptr<Kiln::Font> font = resources->font("plain");
    ASSERT_NE(font, nullptr);
    const auto image = kv::create_framed_text_image("root/gui/label", L"abc", *resources);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), font->StringWidth(L"abc"));
    EXPECT_EQ(image->GetWidth(), 21);
    EXPECT_EQ(image->GetHeight(), font->GetHeight());
    EXPECT_EQ(kv::create_framed_text_image("root/gui/missing", L"abc", *resources), nullptr);
}

using ScrollBars = InterfaceHarness;

TEST_F(ScrollBars, TheEnginesImagesOnlyWithAllThreeNormalOnes)
{
    const std::string base = "interface/scroll_bar/";
    std::map<std::string, std::shared_ptr<Kiln::Image>> all;
    // Index 7 is the first character after "scroll_": 'u', 'd', or the terminating zero for the
    // thumb, whose part name is exactly seven characters long. The three widths 11, 12 and 13 then
    // tell which picture ended up on which part.
    for (const char* part : {"scroll_up_", "scroll_down_", "scroll_"})
        for (const char* state : {"normal", "active", "selected", "disabled"})
            all[base + part + state] = solid_image(part[7] == 'u' ? 11 : part[7] == 'd' ? 12 : 13, 9);
    Images(all);

    talvo::kiln::ScrollBarControl vertical(1);
    kv::init_scroll_bar(vertical, *resources);
    EXPECT_EQ(vertical.first_arrow().dimensions().width, 11);
    EXPECT_EQ(vertical.second_arrow().dimensions().width, 12);
    EXPECT_EQ(vertical.thumb().dimensions().width, 13);

    // The constructor's argument sets the direction: 1 above is vertical, 0 here is horizontal.
    // The size is taken before the call, because the check is that nothing changes and not that
    // some particular size results.
    talvo::kiln::ScrollBarControl horizontal(0);
    const auto before = horizontal.first_arrow().dimensions();
    kv::init_scroll_bar(horizontal, *resources);
    EXPECT_EQ(horizontal.first_arrow().dimensions(), before) << "a horizontal bar is left alone";
}

// Both arrows have their normal picture here and still must not keep it: 16 instead of 11 shows
// that the set is used as a whole or not at all, so a bar can't mix the two looks.
TEST_F(ScrollBars, AMissingThumbRestoresTheBuiltInLook)
{
    Images({{"interface/scroll_bar/scroll_up_normal", solid_image(11, 9)},
            {"interface/scroll_bar/scroll_down_normal", solid_image(12, 9)}});
    talvo::kiln::ScrollBarControl vertical(1);
    kv::init_scroll_bar(vertical, *resources);
    EXPECT_EQ(vertical.first_arrow().dimensions().width, 16) << "the generated 16 x 16 pictures";
}

using ScenePlayer = InterfaceHarness;

// The attic belongs to the game without being its current scene, and the loose scene belongs to no
// game. Both give an empty player, which callers can test like a bool.
TEST_F(ScenePlayer, OnlyForTheCurrentSceneAndOnlyWhileItLives)
{
    auto game = std::make_shared<GameDouble>();
    auto hall = std::make_shared<SceneDouble>("hall");
    auto attic = std::make_shared<SceneDouble>("attic");
    game->enter(hall);
    game->add_game_object(attic);
    EXPECT_FALSE(kv::make_scene_sound_player(attic)) << "not the current scene";
    EXPECT_FALSE(kv::make_scene_sound_player(std::make_shared<SceneDouble>("loose"))) << "in no game";
    kv::SceneSoundPlayer player = kv::make_scene_sound_player(hall);
    ASSERT_TRUE(player);
    // Three owners must let go for the scene to die: the game's current scene, the game's object
    // list and the local pointer. The local one goes last because the removal still needs its raw
    // pointer. The player has to survive the call without owning the scene.
    game->current_scene_.reset();
    game->remove_game_object(hall.get());
    hall.reset();
    player("door"); // the scene is gone: nothing plays, nothing breaks
}

} // namespace

} // namespace helpers_test
