// Containers with their fader, frame and zoom: opening and closing with the
// fade and the zoom, a close during the zoom, an empty container, delays,
// closers, the custom actions they answer, auto-disabling, and the saved
// records with every version gate of the container's.

#include <gtest/gtest.h>

#include "game/logic/EngineAccess.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/renderables/ContainerZoomRenderable.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "support/game/world/objects_fixture.h"

namespace containers_test {

namespace {

using namespace objectstest;
namespace math = talvo::math;
using kv::ContainerFaderSceneObject;
using kv::ContainerFrameSceneObject;
using kv::ContainerSceneObject;
using kv::ZoomFromPointContainerRenderable;

// Copies the value's four bytes as they lie in memory, so the expected records follow the byte
// order of the machine that runs the test.
std::string int32(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
// A length prefix and then the characters, with no terminator: "key" becomes the number 3 and
// three bytes, seven in all.
std::string text(const std::string& s) { return int32(static_cast<std::int32_t>(s.size())) + s; }
// Built from a count and a character, because a false value is a zero byte and a string made from
// a C literal would end there and come out empty.
std::string byte(bool value) { return std::string(1, value ? '\1' : '\0'); }
std::string float32(float value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// The scene every test starts from: a chest whose items are the key and the coin and whose closer
// is the lid. The key covers (100, 50) to (140, 70) at level 5, the coin (120, 60) to (150, 90) at
// level 7. Together they span 50 x 40 from (100, 50). The tests derive the fader's level, the
// frame's box and the zoom's end from these numbers, so a change here moves expectations in
// several of them.
class Containers : public ObjectsFixture {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that it is already in place when the hall and its
        // services are built.
        services.engine_services = true;
        ObjectsFixture::SetUp();
        for (const char* name : {"chest", "lid"})
            pictures->images[name] = solid(10, 10);
        pictures->images["key"] = solid(40, 20);
        pictures->images["coin"] = solid(30, 30);
        item("key", 5, "100; 50", "40; 20");
        item("coin", 7, "120; 60", "30; 30");
        item("lid", 8, "0; 0", "10; 10");
        // The container's settings are in the properties before any container exists. A test that
        // needs others overwrites them first and calls chest() afterwards.
        set_value(container_path(), "items", "key; coin");
        set_value(container_path(), "closers", "lid");
    }
    static std::string container_path() { return path_of("chest") + "/container"; }
    // Writes the place and size to the properties before the object is made and added. The object
    // is also kept in the map under its name, so a test can click an item or ask for its
    // visibility later.
    std::shared_ptr<kv::MaterialSceneObject> item(const std::string& name, int level, const char* at, const char* size)
    {
        set_value(path_of(name), "position", at);
        set_value(path_of(name), "dimensions", size);
        auto made = add(std::make_shared<kv::MaterialSceneObject>(name, level));
        objects[name] = made;
        return made;
    }
    // Makes a new container on each call, always under the same name; a test that calls it twice
    // removes the first from the hall before the second call. The 10 x 10 chest at (10, 10) has
    // its middle at (15, 15), the point used for the zoom's start and for hovering.
    std::shared_ptr<ContainerSceneObject> chest()
    {
        set_value(path_of("chest"), "position", "10; 10");
        set_value(path_of("chest"), "dimensions", "10; 10");
        return add(std::make_shared<ContainerSceneObject>("chest", 3));
    }
    // Finds the fader in the hall by its fixed name. The name holds no container's name, unlike
    // the frame's, which ends in that of its container.
    std::shared_ptr<ContainerFaderSceneObject> fader()
    {
        return kv::find_named_scene_object<ContainerFaderSceneObject>(*hall, "container/fader");
    }
    // Swaps the recorded packets out, so the recorder is empty afterwards and the next call
    // returns just what was sent in between.
    std::vector<std::string> take_sent()
    {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    std::map<std::string, std::shared_ptr<kv::MaterialSceneObject>> objects;
};

TEST_F(Containers, OpensWithTheFadeAndClosesByTheFaderAndCloser)
{
    set_value(container_path(), "frame", "wood");
    auto container = chest();
    std::vector<std::string> events;
    // Declared after the events it fills and therefore destroyed before them; the callbacks hold a
    // reference to that vector.
    logic::PacketActionRegistrator listen(&session.dispatcher());
    for (const auto& key : {actions::container_opened, actions::container_closed})
        listen.add(key, [&events](const logic::BaseAction& action) {
            // The cast is unchecked. It holds because both keys in this loop travel as text
            // actions; a key added to the list must do so too.
            events.push_back(action.key().name() + ":" + static_cast<const logic::TextAction&>(action).text);
        });
    // These two are logged by name alone, so they need no cast to an action with a text.
    for (const auto& key : {actions::container_fader_attached, actions::container_fader_detached})
        listen.add(key, [&events](const logic::BaseAction& action) { events.push_back(action.key().name()); });
    // Drops what building the scene sent, so the next comparison covers the click alone.
    sent.clear();
    container->click();
    ASSERT_TRUE(container->is_open());
    // A single packet shows everything: the fader, then the items, then the frame. The items come
    // as "coin; key" although the property says "key; coin", so the expectation rests on sorted
    // names, not on the order of the content.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"show_object:container/fader; coin; key; container/frame/chest"}));
    // The order matters here: the fader is announced before the container reports itself open.
    EXPECT_EQ(events, (std::vector<std::string>{"container_fader_attached", "container_opened:chest"}));
    auto shared_fader = fader();
    ASSERT_TRUE(shared_fader);
    EXPECT_EQ(shared_fader->container_name(), "chest");
    // The lowest item is the key at 5, so the fader lies at 5 - 2 = 3, beneath the whole contents.
    EXPECT_EQ(shared_fader->deep_level(), 3) << "two below the lowest item";
    EXPECT_TRUE(shared_fader->deep_level_saveable());
    auto frame = kv::find_named_scene_object<ContainerFrameSceneObject>(*hall, "container/frame/chest");
    ASSERT_TRUE(frame);
    // The box is the union of both items: left and top come from the key (100, 50), right and
    // bottom from the coin (120 + 30 = 150, 60 + 30 = 90), which gives 50 x 40.
    EXPECT_EQ(frame->box_position(), (math::Point2<int>{100, 50}));
    EXPECT_EQ(frame->box_size(), (math::Dimensions2<int>{50, 40}));
    // The highest item is the coin at 7, so the frame is drawn at 8, over all the contents.
    EXPECT_EQ(frame->deep_level(), 8) << "one above the highest item";

    // A second click on the open container changes nothing.
    container->click();
    EXPECT_TRUE(take_sent().empty());

    // The fader's click closes it.
    events.clear();
    shared_fader->click();
    EXPECT_FALSE(container->is_open());
    // The fader outlives the closing and stays in the scene; the emptied name is what marks it as
    // serving no container.
    EXPECT_EQ(shared_fader->container_name(), "");
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"hide_object:container/fader; coin; key; container/frame/chest"}));
    // Closing mirrors opening: the fader's notice again comes ahead of the container's.
    EXPECT_EQ(events, (std::vector<std::string>{"container_fader_detached", "container_closed:chest"}));

    // Opening again reuses the fader and frame; a closer closes it.
    container->click();
    // Compares pointers, not names, so a second frame made under the same name would fail here.
    EXPECT_EQ(kv::find_named_scene_object<ContainerFrameSceneObject>(*hall, "container/frame/chest"), frame);
    // The lid is no item of the chest; its click closes the container because the closers property
    // names it.
    objects["lid"]->click();
    EXPECT_FALSE(container->is_open());
}

TEST_F(Containers, TheFramePassesClicksInsideItsBox)
{
    // Never added to the hall. It serves to check that the name is built from the container's
    // name.
    ContainerFrameSceneObject frame("chest", "wood", {10, 10}, {20, 20});
    EXPECT_EQ(frame.name(), "container/frame/chest");
    auto added_frame = add(std::make_shared<ContainerFrameSceneObject>("chest", "wood", math::Point2<int>{10, 10},
                                                                       math::Dimensions2<int>{20, 20}));
    // The frame's picture is not made by the constructor or by adding it to the scene; it waits
    // for the first update.
    ASSERT_TRUE(added_frame->picture_pending());
    added_frame->update(0.0f);
    ASSERT_FALSE(added_frame->picture_pending());
    auto picture = static_cast<kv::SceneObjectRenderable&>(*added_frame->renderable()).image();
    ASSERT_TRUE(picture);
    // Not an exact width: the picture has to be at least as wide as the 20 pixel box it surrounds.
    EXPECT_GE(picture->GetWidth(), 20);
    // With the frame at the origin and a 40 x 40 picture, points 0 to 39 lie on the picture and 10
    // to 29 in the box. This leaves ten pixels of border on each side.
    added_frame->set_position({0.0f, 0.0f});
    const auto big = solid(40, 40);
    static_cast<kv::SceneObjectRenderable&>(*added_frame->renderable()).set_image(big);
    EXPECT_TRUE(added_frame->inside({5, 5})) << "on the border";
    EXPECT_FALSE(added_frame->inside({10, 10})) << "inside the box";
    // The last point of the box: 10 + 20 - 1 = 29. The next one, (30, 30), belongs to the border
    // again, so the box's far edge is exclusive.
    EXPECT_FALSE(added_frame->inside({29, 29}));
    EXPECT_TRUE(added_frame->inside({30, 30}));
}

TEST_F(Containers, TheZoomShowsTheContentsWhenItEnds)
{
    set_value(container_path(), "open_close_effect", "zoom_from_point");
    auto container = chest();
    sent.clear();
    // Emptied so that the last entry checked below can come from nothing but the click.
    added.clear();
    container->click();
    ASSERT_TRUE(container->is_open());
    // The container counts as open from the click on, while its contents are still pending; code
    // that needs the items on screen has to ask for both.
    EXPECT_TRUE(container->contents_pending());
    EXPECT_TRUE(hall->has_event("container_opening_event"));
    EXPECT_TRUE(take_sent().empty()) << "nothing shown while the zoom runs";
    auto zoom = container->zoom_renderable();
    ASSERT_TRUE(zoom);
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back().renderable, zoom);
    EXPECT_EQ(added.back().layer, 0) << "the scene's control";

    // The picture spans both items: (100, 50) to (150, 90); the zoom starts
    // fitted into 100 x 100 at the chest's middle (15, 15) and ends on the
    // items' place.
    zoom->update(0.0f);
    ASSERT_TRUE(zoom->picture());
    EXPECT_EQ(zoom->picture()->GetWidth(), 50);
    EXPECT_EQ(zoom->picture()->GetHeight(), 40);
    math::Point2<int> at;
    math::Dimensions2<int> size;
    // Starts at a value the zoom does not give, so the zero expected below proves that frame()
    // wrote it.
    int darkness = -1;
    zoom->frame(at, size, darkness);
    // The 50 x 40 picture doubled is the largest that fits into 100 x 100 with its shape kept.
    // Centred on (15, 15) it begins at 15 - 50 = -35 and 15 - 40 = -25.
    EXPECT_EQ(size, (math::Dimensions2<int>{100, 80}));
    EXPECT_EQ(at, (math::Point2<int>{-35, -25}));
    EXPECT_EQ(darkness, 0);
    zoom->update(0.375f);
    zoom->frame(at, size, darkness);
    // The darkness does not grow evenly with the zoom: a straight line from 0 to 150 would give
    // about 112 at three quarters, not 75.
    EXPECT_EQ(darkness, 75) << "half of 150 at three quarters";
    // 0.375 + 0.125 is exactly 0.5 in floating point, so no rounding leaves the zoom just short of
    // its end.
    zoom->update(0.125f);
    EXPECT_TRUE(zoom->is_removed());
    // The finished zoom triggers the show packet by itself, before the container's own update. No
    // frame is listed, since this test sets none.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"show_object:container/fader; coin; key"}));
    EXPECT_FALSE(container->contents_pending());
    EXPECT_FALSE(hall->has_event("container_opening_event"));
    // The container still holds the finished zoom at this point and lets go of it in its next
    // update.
    container->update(0.0f);
    EXPECT_FALSE(container->zoom_renderable());

    // Closing runs the zoom backwards while the objects vanish at once.
    container->close();
    auto closing = container->zoom_renderable();
    ASSERT_TRUE(closing);
    closing->update(0.0f);
    // The closing zoom starts at full progress and runs down, the reverse of the opening one.
    EXPECT_FLOAT_EQ(closing->progress(), 1.0f);
    // The hide packet goes out with the close itself and does not wait for the closing zoom,
    // unlike the show packet on opening.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"hide_object:container/fader; coin; key"}));
}

TEST_F(Containers, ACloseDuringTheZoomKeepsTheContentsHidden)
{
    set_value(container_path(), "open_close_effect", "zoom_from_point");
    auto container = chest();
    container->click();
    // Kept by the test because the container replaces its zoom on closing, and the old one still
    // has to be checked.
    auto opening = container->zoom_renderable();
    sent.clear();
    talvo::kiln_game::NamedProperties close("close_container");
    close.set_string("name", "");
    kv::dispatch_custom_actions(kv::ActionPackets{std::make_shared<talvo::kiln_game::NamedProperties>(close)}, hall.get());
    EXPECT_FALSE(container->is_open());
    EXPECT_FALSE(container->contents_pending());
    // The waiting event must go together with the pending flag; if it stayed in the hall, it could
    // show the contents of a closed container.
    EXPECT_FALSE(hall->has_event("container_opening_event"));
    EXPECT_TRUE(opening->is_removed());
    // The closing zoom ends; no update brings the contents back.
    auto closing = container->zoom_renderable();
    // One second is longer than the whole zoom, which ends within half a second.
    closing->update(1.0f);
    // Two updates: in the first the container can let go of the ended zoom, the second checks that
    // nothing follows later.
    container->update(0.0f);
    container->update(0.0f);
    // Searching backwards from position 0 can match nowhere but at the start, so this rejects each
    // packet that begins with show_object.
    for (const std::string& packet : sent)
        EXPECT_NE(packet.rfind("show_object", 0), 0u) << packet;
}

TEST_F(Containers, AnEmptyContainerZoomEndsAtOnce)
{
    set_value(container_path(), "items", "");
    set_value(container_path(), "open_close_effect", "zoom_from_point");
    auto container = chest();
    container->click();
    auto zoom = container->zoom_renderable();
    ASSERT_TRUE(zoom);
    // A hundredth of a second is enough. With no items there is no picture to enlarge, and the
    // opening must still complete, or the contents would stay pending.
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->is_removed());
    EXPECT_FALSE(container->contents_pending());
    // With no item to lower it, the search for the lowest level ends at INT_MAX, and the usual two
    // are taken from that.
    EXPECT_EQ(fader()->deep_level(), INT_MAX - 2);
}

TEST_F(Containers, CustomActionsDelaysAndAutoDisable)
{
    set_value(container_path(), "open_delay", "1.5");
    set_value(container_path(), "auto_disable", "true");
    auto container = chest();
    // Sends one custom action the way content does: a named set of string parameters, so numbers
    // and flags are passed as text.
    auto run = [this](const std::string& kind, std::map<std::string, std::string> params) {
        auto packet = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
        for (const auto& [key, value] : params)
            packet->set_string(key, value);
        kv::dispatch_custom_actions(kv::ActionPackets{packet}, hall.get());
    };
    // The name parameter is a list. The chest is reached as its second entry, although the hall
    // holds no object called box.
    run("enable_container", {{"name", "box; chest"}, {"enable", "false"}});
    container->click();
    EXPECT_EQ(container->open_countdown(), 0.0f) << "disabled: no countdown";
    run("enable_container", {{"name", "chest"}, {"enable", "true"}});
    // A story hide while closed keeps the item hidden at the next opening.
    run("hide_object", {{"name", "coin; lid"}});
    // The closed container remembers the hide for its own items alone: the coin is in its list,
    // the lid is merely a closer.
    EXPECT_TRUE(container->is_hidden_item("coin"));
    EXPECT_FALSE(container->is_hidden_item("lid")) << "not an item";
    container->click();
    // With a delay set, the click starts the countdown instead of opening; the updates do the
    // rest. 1.5 - 1.0 leaves 0.5, and the second update brings it to zero and opens the chest.
    EXPECT_EQ(container->open_countdown(), 1.5f);
    container->update(1.0f);
    EXPECT_FALSE(container->is_open());
    sent.clear();
    container->update(0.5f);
    ASSERT_TRUE(container->is_open());
    // The coin is absent because of the story's hide above. The packet is taken with at(), which
    // throws if nothing was sent instead of reading past the end.
    EXPECT_EQ(take_sent().at(0), "show_object:container/fader; key");

    run("enable_close_container", {{"enable", "false"}});
    // The fader still takes the click; the container refuses the close while it is not closable.
    fader()->click();
    EXPECT_TRUE(container->is_open()) << "not closable";
    run("enable_close_container", {{"enable", "true"}});

    // Taking an inventory item: none of the items is one, so it closes and
    // hides itself.
    sent.clear();
    // The key and the coin are material objects, not inventory items, so to the auto-disabling
    // chest nothing is left to take.
    session.dispatcher().dispatch(logic::BaseAction(actions::take_inventory_item));
    EXPECT_FALSE(container->is_open());
    const std::vector<std::string> after = take_sent();
    // At least two packets: one hides the contents as the container closes, and the last one hides
    // the chest itself.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.back(), "hide_object:chest");
}

// A hand whose item shows a 10 x 10 picture.
class PictureHand : public kv::KelvaneSceneInputHandler {
public:
    // Answers with the picture whether or not an item is held, so the handler has a size to work
    // with in every test step.
    std::shared_ptr<Kiln::Image> in_hand_image() const override { return solid(10, 10); }
};

TEST_F(Containers, ADisabledContainerOffersNoOpeningCursorAndIsNoTarget)
{
    auto container = chest();
    auto handler = add(std::make_shared<PictureHand>());
    std::vector<std::string> cursors;
    logic::PacketActionRegistrator listen(&session.dispatcher());
    listen.add(actions::set_cursor, [&cursors](const logic::BaseAction& action) {
        cursors.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
    });
    // Switches the chest on or off through a custom action and not by a setter, so the whole path
    // from content to container is covered.
    const auto enable = [this](bool on) {
        auto packet = std::make_shared<talvo::kiln_game::NamedProperties>("enable_container");
        packet->set_string("name", "chest");
        packet->set_string("enable", on ? "true" : "false");
        kv::dispatch_custom_actions(kv::ActionPackets{packet}, hall.get());
    };
    // Moves to (300, 300) first, clear of every object placed by the fixture, and then onto the
    // chest's middle. Without the detour the pointer would not enter the chest anew, and a changed
    // cursor might not be announced. Returns the last cursor sent, or an empty string if there was
    // none.
    const auto hover = [&] {
        cursors.clear();
        handler->mouse_move(300, 300, false);
        handler->mouse_move(15, 15, false);
        return cursors.empty() ? std::string() : cursors.back();
    };
    EXPECT_EQ(hover(), "open_container");
    enable(false);
    // A disabled chest gives the ordinary cursor although the pointer is still over it.
    EXPECT_EQ(hover(), "normal");
    enable(true);
    EXPECT_EQ(hover(), "open_container");

    // An item in hand finds only an enabled container.
    auto gem = add(std::make_shared<kv::InventoryItemSceneObject>("gem", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(gem);
    game->add_game_object(item);
    handler->set_item_in_hand(item);
    // Takes the same detour as the hover, so the target is worked out again after each change of
    // the chest's state.
    const auto target = [&] {
        handler->mouse_move(300, 300, false);
        handler->mouse_move(15, 15, false);
        return handler->item_target();
    };
    EXPECT_EQ(target(), container);
    enable(false);
    EXPECT_EQ(target(), nullptr);
}

// The property editor's registry of choosers, for one test.
class Choosers {
public:
    Choosers() : registry_(talvo::kiln::PropertyValueSelecterRegistry::create()) {}
    // The registry is created and destroyed through static calls, so one object of this class owns
    // it for the length of a test. Copies are forbidden because each would destroy it again.
    ~Choosers() { talvo::kiln::PropertyValueSelecterRegistry::destroy(); }
    Choosers(const Choosers&) = delete;
    Choosers& operator=(const Choosers&) = delete;
    // The number of choices offered for the key; -1 without a chooser, 0
    // for one that is no list.
    int choices(const std::string& set, const std::string& key) const
    {
        talvo::properties::PropertyValueSelecter* found = registry_->find(set, key);
        if (!found)
            return -1;
        // Tells a list of choices from other choosers: the former gives its count, the latter 0.
        // Tests that just need a chooser to exist therefore compare with -1.
        auto* list = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(found);
        return list ? static_cast<int>(list->count()) : 0;
    }

private:
    talvo::kiln::PropertyValueSelecterRegistry* registry_;
};

TEST_F(Containers, DesignModeListsTheExitRectangleAndOffersChoosers)
{
    set_design_mode(true);
    // Created before any object is added, because objects put their choosers into the registry as
    // they are attached.
    Choosers choosers;
    const std::string exits = "root/scenes/hall/params/exit_rects";
    set_value(exits, "rects", "street; alley");
    set_value(container_path(), "opaque_full_screen", "true");
    auto container = chest();
    // Three names in sorted order: the container adds container_exit to "street; alley" and writes
    // the list back.
    EXPECT_EQ(value(exits, "rects"), "alley; container_exit; street");
    EXPECT_EQ(value(exits + "/container_exit", "actions"), "close_container");
    // Attached again: listed once, and an edited rectangle is left alone.
    set_value(exits + "/container_exit", "actions", "play_sound");
    hall->remove_object(container.get());
    container = chest();
    EXPECT_EQ(value(exits, "rects"), "alley; container_exit; street");
    EXPECT_EQ(value(exits + "/container_exit", "actions"), "play_sound");

    EXPECT_NE(choosers.choices(container_path(), "items"), -1);
    EXPECT_EQ(choosers.choices(container_path(), "closers"), 2) << "key and coin";
    EXPECT_EQ(choosers.choices(container_path(), "initially_hidden"), 2);
    EXPECT_EQ(choosers.choices(container_path(), "open_close_effect"), 2);
    // The effect is offered for the common container settings as well, not just for those of this
    // chest.
    EXPECT_EQ(choosers.choices("root/common/container", "open_close_effect"), 2);
    // A carried object offers the condition kinds for its take conditions.
    add(std::make_shared<kv::ObjectInHandSceneObject>("cup", 2));
    EXPECT_NE(choosers.choices(path_of("cup") + "/can_take", "conditions"), -1);

    // The exit rectangles offer theirs and list the common keys.
    kv::SceneExitRectsHolder::ScreenProbe previous = kv::SceneExitRectsHolder::set_screen_probe([] {
        return kv::SceneExitRectsHolder::ScreenShape{false, {0, 0}, 800};
    });
    {
        // Lives in its own block, so the holder is gone before the earlier probe is put back.
        kv::SceneExitRectsHolder rects(*hall);
        rects.attach(exits, "hall");
        EXPECT_EQ(choosers.choices("root/common/exit_rects", "widescreen_mode"), 3);
        EXPECT_EQ(choosers.choices(exits, "widescreen_mode"), 3);
        EXPECT_NE(choosers.choices(exits + "/street", "exit_to_scene"), -1);
        EXPECT_EQ(choosers.choices(exits + "/street", "change_scene_effect"), 4);
        EXPECT_NE(choosers.choices(exits + "/street", "conditions"), -1);
        talvo::properties::Properties* common =
            manager(talvo::kiln::common_property_manager_id)->find("root/common/exit_rects/street");
        ASSERT_NE(common, nullptr);
        for (const char* key :
             {"change_scene_effect", "cursor", "over_container", "dimensions", "wide_position", "position", "hint_offset"})
            EXPECT_NE(common->own_property(key), nullptr) << key;
    }
    kv::SceneExitRectsHolder::set_screen_probe(previous);
}

TEST_F(Containers, AFaderWithoutACallbackIgnoresClicks)
{
    auto loose = add(std::make_shared<ContainerFaderSceneObject>());
    EXPECT_FALSE(loose->has_on_click());
    EXPECT_NO_THROW(loose->click());
    // The same 150 that the zoom darkens towards, here as a share of 255, about 0.59. Exact
    // equality is sound because both sides divide the same constants.
    EXPECT_EQ(ContainerFaderSceneObject::fader_alpha(), 150.0f / 255.0f);
}

TEST_F(Containers, RecordsAndTheirVersionGates)
{
    // An ordinary material object with the chest's name and level. Its saved bytes serve as the
    // part that each container record embeds after its version.
    kv::MaterialSceneObject plain("chest", 3);
    const std::string material = saved(plain);
    const std::string items = int32(2) + text("coin") + text("key");
    const std::string hidden = int32(1) + text("coin");

    ContainerSceneObject fresh("chest", 3);
    // The current layout in order: version 10, the material, the opened and fader flags, the
    // hidden set, a flag with a float, then enabled, closable and pending, and at the end the
    // items. A new container is enabled and closable and holds nothing.
    EXPECT_EQ(saved(fresh), int32(10) + material + byte(false) + byte(false) + int32(0) + byte(false) + float32(0.0f) +
                                byte(true) + byte(true) + byte(false) + int32(0));

    // One old record and what it must load as. The tail is what follows the version and the
    // material; the other fields are the expected state.
    struct Case {
        int version;
        std::string tail;
        bool opened, fader_used;
        std::size_t hidden, items;
        float countdown;
        bool enabled, closable, pending;
    };
    // A record of version 7 carries a packet after its pending flag; in version 8 the flag stands
    // alone.
    const std::string packet = int32(0) + text("show_object") + int32(0);
    // Each row adds or drops a field. Version 1 has three leading flags, of which the middle one
    // is gone from 5 on; 2 adds the hidden set, 4 a flag and a float, 6 enabled, 9 the items, and
    // 10 puts closable between enabled and pending. A field missing from an old record must load
    // as its default, which is true for enabled and closable. The last row has to stay version 10,
    // as the cut records below use it.
    const Case cases[] = {
        {0, byte(true) + byte(true), true, false, 0, 0, 0.0f, true, true, false},
        {1, byte(true) + byte(false) + byte(true), true, true, 0, 0, 0.0f, true, true, false},
        {2, byte(true) + byte(false) + byte(true) + hidden, true, true, 1, 0, 0.0f, true, true, false},
        {4, byte(false) + byte(false) + byte(false) + hidden + byte(true) + float32(0.5f), false, false, 1, 0, -1.0f, true,
         true, false},
        {5, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f), true, true, 1, 0, 0.0f, true, true, false},
        {6, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f) + byte(false), true, true, 1, 0, 0.0f, false, true,
         false},
        {7, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f) + byte(true) + byte(true) + packet, true, true, 1,
         0, 0.0f, true, true, true},
        {8, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f) + byte(true) + byte(true), true, true, 1, 0, 0.0f,
         true, true, true},
        {9, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f) + byte(true) + byte(false) + items, true, true, 1,
         2, 0.0f, true, true, false},
        {10, byte(true) + byte(true) + hidden + byte(true) + float32(0.0f) + byte(true) + byte(false) + byte(false) + items,
         true, true, 1, 2, 0.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Made without a name or level, so whatever it reports comes from the record.
        ContainerSceneObject loaded;
        ASSERT_TRUE(load(loaded, int32(c.version) + material + c.tail));
        EXPECT_EQ(loaded.is_open(), c.opened);
        EXPECT_EQ(loaded.fader_used(), c.fader_used);
        EXPECT_EQ(loaded.hidden_items().size(), c.hidden);
        EXPECT_EQ(loaded.items().size(), c.items);
        EXPECT_EQ(loaded.open_countdown(), c.countdown);
        EXPECT_EQ(loaded.enabled(), c.enabled);
        EXPECT_EQ(loaded.closable(), c.closable);
        EXPECT_EQ(loaded.contents_pending(), c.pending);
    }
    // A long-count marker before a set's count.
    ContainerSceneObject marked;
    // The marker -2 is followed by the real count, here the 1 that opens the hidden bytes. Taking
    // -2 for the count would lose the coin and shift all fields after it.
    ASSERT_TRUE(load(marked, int32(9) + material + byte(true) + byte(true) + int32(-2) + hidden + byte(true) +
                                 float32(0.0f) + byte(true) + byte(false) + items));
    EXPECT_TRUE(marked.is_hidden_item("coin"));

    // The fader and the frame.
    ContainerFaderSceneObject shared;
    shared.set_container_name("chest");
    // Compares just the start of the record; the rest is covered by loading it back.
    EXPECT_EQ(saved(shared).substr(0, 8), int32(1) + int32(0));
    ContainerFaderSceneObject fader_back;
    ASSERT_TRUE(load(fader_back, saved(shared)));
    EXPECT_EQ(fader_back.container_name(), "chest");
    EXPECT_EQ(fader_back.name(), "container/fader");

    ContainerFrameSceneObject frame("chest", "wood", {1, 2}, {3, 4});
    const std::string frame_bytes = saved(frame);
    // The frame's material is saved with the name derived from its container and with level 0.
    kv::MaterialSceneObject frame_material("container/frame/chest", 0);
    // The box is 1, 2, 3, 4 so that two swapped numbers would show.
    EXPECT_EQ(frame_bytes,
              int32(0) + saved(frame_material) + text("chest") + text("wood") + int32(1) + int32(2) + int32(3) + int32(4));
    ContainerFrameSceneObject frame_back;
    ASSERT_TRUE(load(frame_back, frame_bytes));
    EXPECT_EQ(frame_back.box_size(), (math::Dimensions2<int>{3, 4}));
    EXPECT_EQ(saved(frame_back), frame_bytes);

    // Cut records stop quietly.
    const std::string whole = int32(10) + material + cases[9].tail;
    // Cuts the record at each length from nothing to one byte short of whole. The result of load
    // is ignored on purpose: a cut may fall anywhere, and the test asks that none throws or
    // crashes.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        ContainerSceneObject partial;
        load(partial, whole.substr(0, cut));
    }
}

TEST_F(Containers, ALoadedOpenContainerRebindsTheFader)
{
    auto container = chest();
    container->click();
    const std::string bytes = saved(*container);
    // The first container leaves the hall, so the fader's click below can close nothing but the
    // loaded one.
    hall->remove_object(container.get());
    auto again = std::make_shared<ContainerSceneObject>();
    // Loaded outside any scene and added afterwards. The link from fader to container is a
    // callback, which has to be set up again when the open container is attached.
    ASSERT_TRUE(load(*again, bytes));
    add(again);
    ASSERT_TRUE(again->is_open());
    fader()->click();
    EXPECT_FALSE(again->is_open());
}

// The player leaves the scene with the container open and comes back: it
// is still open, its contents and fader with it, and the fader closes it.
TEST_F(Containers, AnOpenContainerStaysOpenWhenItsSceneIsLeftAndEnteredAgain)
{
    auto container = chest();
    container->click();
    ASSERT_TRUE(container->is_open());
    const auto before = fader();
    ASSERT_TRUE(before);
    // Takes the scene out of the game while the test still holds it, so the container and its
    // items live on.
    const auto scene = game->remove_game_object(hall.get());
    ASSERT_EQ(scene, hall);
    game->add_game_object(hall);
    hall->update(0.01f);
    EXPECT_TRUE(container->is_open());
    // The same fader object as before, not a new one under the same name.
    EXPECT_EQ(fader(), before);
    EXPECT_TRUE(objects["key"]->visible());
    EXPECT_TRUE(objects["coin"]->visible());
    // Visible contents are not enough: the click shows that the fader is still tied to this
    // container after the return.
    fader()->click();
    EXPECT_FALSE(container->is_open());
}

} // namespace

} // namespace containers_test
