// Scene exit rectangles: reading with the common fallbacks, the name-order
// hit test with conditions and its cache, the open-container switch, the
// wide-screen modes, the rebuild on "make_app_window", and the record.

#include <gtest/gtest.h>

#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/game/world/service_doubles.h"

namespace exit_rects_test {

namespace {

using namespace servicetest;
using kv::SceneExitRectsHolder;

const std::string exits = "root/scenes/hall/params/exit_rects";

class ExitRects : public LiveScene {
protected:
    void SetUp() override
    {
        LiveScene::SetUp();
        // The common manager needs a file to read, so it gets one with an empty root; tests add
        // their common values in memory afterwards.
        const std::string file = scratch_xml("common");
        std::ofstream(file) << "<root/>";
        levels->selecter.register_property_manager(talvo::kiln::common_property_manager_id, file);
        // The probe is shared by all holders and reads the screen member at the time of the call,
        // so a test can change the screen shape without installing it again. The earlier probe is
        // kept because this one captures the fixture and must not outlive it.
        previous_probe_ = SceneExitRectsHolder::set_screen_probe([this] { return screen; });
        // Conditions on marks are answered from this object in the scene.
        scene->push_back_object(marks);
    }
    void TearDown() override
    {
        // The holder was built on a reference to the scene, so it goes before the scene is torn
        // down.
        holder.reset();
        SceneExitRectsHolder::set_screen_probe(previous_probe_);
        LiveScene::TearDown();
    }
    void rect(const std::string& name, const char* position, const char* size)
    {
        levels->set(exits + "/" + name, "position", position);
        levels->set(exits + "/" + name, "dimensions", size);
    }
    void common(const std::string& path, const std::string& key, const std::string& value)
    {
        auto* manager = levels->selecter.find_property_manager(talvo::kiln::common_property_manager_id);
        auto* set = manager->find(path);
        // A path gets its property set at the first value and shares it with later ones.
        if (!set)
            set = manager->create(path);
        set->add_property(std::make_shared<talvo::properties::Property>(key, value));
    }
    // Live only while the scene has the mark.
    void needs_mark(const std::string& name, const std::string& mark)
    {
        // The "conditions" value names a child node, and the node of that name holds the
        // condition's own parameters, here the marks it asks for.
        levels->set(exits + "/" + name, "conditions", "have_marks_1");
        levels->set(exits + "/" + name + "/have_marks_1", "keys", mark);
    }
    // Each call replaces the holder, so a reference from an earlier call is no longer valid.
    // Properties have to be set before the call, since attaching reads them.
    SceneExitRectsHolder& attach()
    {
        holder = std::make_unique<SceneExitRectsHolder>(*scene);
        holder->attach(exits, "hall");
        return *holder;
    }

    // Wide by default, so the "move" mode leaves the positions as they were given.
    SceneExitRectsHolder::ScreenShape screen{true, {0, 0}, 800};
    std::unique_ptr<SceneExitRectsHolder> holder;
    std::shared_ptr<kv::KeyHolderSceneObject> marks = std::make_shared<kv::KeyHolderSceneObject>();

private:
    SceneExitRectsHolder::ScreenProbe previous_probe_;
};

TEST_F(ExitRects, ReadInNameOrderWithCommonFallbacks)
{
    // Out of order, with uneven blanks and one name twice: the holder is expected to trim, sort
    // and keep each name once.
    levels->set(exits, "rects", "street ;  alley; yard; alley");
    rect("street", "0; 0", "100; 100");
    rect("alley", "50; 50", "100; 100");
    levels->set(exits + "/alley", "exit_to_scene", "alley_scene");
    // The yard has nothing of its own; its cursor and size come from the common node, and its
    // position, given nowhere, falls back to 0 0.
    common("root/common/exit_rects/yard", "cursor", "exit_up");
    common("root/common/exit_rects/yard", "dimensions", "10; 10");
    auto& h = attach();
    std::vector<std::string> names;
    h.names(names);
    EXPECT_EQ(names, (std::vector<std::string>{"alley", "street", "yard"}));
    // With no cursor set anywhere, the name is built from "exit_scene_" and the rectangle's name.
    EXPECT_EQ(h.cursor("street"), "exit_scene_street");
    EXPECT_EQ(h.cursor("yard"), "exit_up");
    EXPECT_EQ(h.rect("yard"), (kv::Rect{0, 0, 10, 10}));
    EXPECT_EQ(h.change_scene_effect("street"), "default");
    EXPECT_EQ(h.exit_to_scene("alley"), "alley_scene");
    // One entry for each rectangle in name order, empty where no target scene is set, so the
    // indexes match those of the names.
    EXPECT_EQ(h.exit_scene_names(), (std::vector<std::string>{"alley_scene", "", ""}));
    // Unknown names give the empty values.
    EXPECT_EQ(h.cursor("nowhere"), "");
    EXPECT_EQ(h.rect("nowhere"), kv::Rect{});
    EXPECT_FALSE(h.is_live("nowhere"));

    // Overlapping: the first name wins; half-open edges.
    EXPECT_EQ(h.exit_rect_inside({60, 60}, false), "alley");
    EXPECT_EQ(h.exit_rect_inside({20, 20}, false), "street");
    // The alley starts at 50 and is 100 wide, so 149 is its last pixel and 150 is already outside.
    EXPECT_EQ(h.exit_rect_inside({149, 149}, false), "alley");
    EXPECT_EQ(h.exit_rect_inside({150, 150}, false), "");
}

TEST_F(ExitRects, ConditionsAreCachedWhileTheCursorStaysInside)
{
    levels->set(exits, "rects", "alley; street");
    rect("street", "0; 0", "100; 100");
    rect("alley", "50; 50", "100; 100");
    needs_mark("alley", "gate");
    auto& h = attach();
    // Both rectangles hold this point and the alley comes first by name, but a failed condition
    // passes the point on to the next rectangle.
    EXPECT_EQ(h.exit_rect_inside({60, 60}, true), "street") << "the alley's conditions fail";
    EXPECT_EQ(h.exit_rect_inside({120, 120}, true), "") << "only the alley is here";
    marks->add_mark("gate");
    // The empty answer just before is not kept: once the mark is there, the alley is found.
    EXPECT_EQ(h.exit_rect_inside({121, 121}, true), "alley");
    marks->remove_mark("gate");
    // The second argument allows the cached answer, so the removed mark goes unnoticed as long as
    // the point stays in the alley.
    EXPECT_EQ(h.exit_rect_inside({122, 122}, true), "alley") << "cached while inside";
    EXPECT_EQ(h.exit_rect_inside({122, 122}, false), "") << "a click evaluates again";
    EXPECT_FALSE(h.is_live("alley"));
    EXPECT_TRUE(h.is_live("street"));
}

TEST_F(ExitRects, OverContainerExitsOnlyWhileAContainerIsOpen)
{
    levels->set(exits, "rects", "back; street");
    // Both rectangles are the same size and "back" sorts first, so an answer of "street" means
    // "back" was passed over.
    rect("street", "0; 0", "100; 100");
    rect("back", "0; 0", "100; 100");
    levels->set(exits + "/back", "over_container", "true");
    auto& h = attach();
    EXPECT_EQ(h.exit_rect_inside({5, 5}, false), "street");
    auto fader = std::make_shared<kv::ContainerFaderSceneObject>();
    scene->push_back_object(fader);
    EXPECT_EQ(h.exit_rect_inside({5, 5}, false), "street") << "a fader that no container uses";
    // The fader counts as an open container only once it carries a container's name.
    fader->set_container_name("chest");
    EXPECT_EQ(h.exit_rect_inside({5, 5}, false), "back");
}

TEST_F(ExitRects, WideScreenModes)
{
    struct Case {
        const char* mode;
        bool wide;
        int x;
        int expected;
        const char* what;
    };
    // The play area of 800 lies 100 pixels in.
    const Case cases[] = {
        {"move", false, 0, 100, "left of the play area: moved in"},
        {"move", false, 850, 750, "past its right edge: moved left"},
        {"move", false, 300, 300, "inside: stays"},
        {"move", true, 0, 0, "wide: nothing moves"},
        {"none", false, 0, 0, "none"},
        {"bogus", false, 0, 0, "any other value"},
        {"own", true, 300, 7, "own on a wide screen: the wide position"},
        {"own", false, 300, 300, "own on 4:3: the position"},
    };
    // Each case attaches a new holder, because the mode and the screen shape take effect when the
    // rectangles are built. The move is a full 100 pixels and not just up to the edge: the door at
    // 850 would end at 950, past the play area's end at 900, and goes to 750 although 800 would
    // fit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = {c.wide, {c.wide ? 0 : 100, 0}, 800};
        levels->set(exits, "widescreen_mode", c.mode);
        levels->set(exits, "rects", "door");
        rect("door", (std::to_string(c.x) + "; 5").c_str(), "100; 10");
        // Set in every case, which shows that the modes other than "own" ignore it.
        levels->set(exits + "/door", "wide_position", "7; 5");
        auto& h = attach();
        EXPECT_EQ(h.rect("door").left, c.expected);
        EXPECT_EQ(h.rect("door").top, 5);
    }
    // "own" with no wide position anywhere: 0 0.
    levels->set(exits, "widescreen_mode", "own");
    // A new name is used because the door already has a wide position. The gate keeps its size but
    // not its position of 40 40.
    levels->set(exits, "rects", "gate");
    rect("gate", "40; 40", "10; 10");
    screen = {true, {0, 0}, 800};
    EXPECT_EQ(attach().rect("gate"), (kv::Rect{0, 0, 10, 10}));
}

TEST_F(ExitRects, RebuiltWhenTheWindowIsMadeAndKeptInTheRecord)
{
    levels->set(exits, "widescreen_mode", "move");
    levels->set(exits, "rects", "door");
    rect("door", "0; 5", "100; 10");
    levels->set(exits + "/door", "actions", "play_sound");
    levels->set(exits + "/door", "hint_offset", "3; 4");
    auto& h = attach();
    EXPECT_EQ(h.rect("door").left, 0);
    // Changing the screen alone moves nothing; the rectangles are worked out again when the action
    // below arrives.
    screen = {false, {100, 0}, 800};
    session.dispatcher().dispatch(logic::BaseAction(talvo::kiln_game::actions::make_app_window));
    EXPECT_EQ(h.rect("door").left, 100);
    ASSERT_EQ(h.actions("door").size(), 1u);

    const std::string bytes = written([&](talvo::io::OStream& s) { h.save(s); });
    h.detach();
    EXPECT_EQ(h.rect("door").left, 100) << "the values stay after detaching";
    // Never attached, so every value it gives comes from the record, including the position
    // already moved to 100.
    SceneExitRectsHolder loaded(*scene);
    load(loaded, bytes);
    EXPECT_EQ(loaded.rect("door"), (kv::Rect{100, 5, 200, 15}));
    EXPECT_EQ(loaded.hint_offset("door"), (talvo::math::Vector2<int>{3, 4}));
    EXPECT_EQ(loaded.actions("door").size(), 1u);
    EXPECT_EQ(loaded.cursor("door"), "exit_scene_door");
    EXPECT_EQ(written([&](talvo::io::OStream& s) { loaded.save(s); }), bytes);

    // A damaged record throws and leaves nothing half read.
    for (std::size_t cut = 4; cut < bytes.size(); cut += 5) {
        // A new holder for each cut, so that rectangles left by one attempt cannot be mistaken for
        // those of another.
        SceneExitRectsHolder partial(*scene);
        EXPECT_THROW(load(partial, bytes.substr(0, cut)), talvo::io::Failure) << cut;
        EXPECT_TRUE(partial.rects().empty());
    }
}

} // namespace

} // namespace exit_rects_test
