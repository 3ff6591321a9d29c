// The find-the-camera task over a live scene: taking the scene apart, the
// camera handler's reports, wrong clicks and the hint, the hint timer,
// finding the camera and putting everything back, the control layer across
// leaving and entering, and a game saved during the task.

#include <gtest/gtest.h>

#include "game/logic/ActionExecutor.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/objects/CameraSceneObject.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/EffectRenderables.h"
#include "game/world/scene/CameraInputHandler.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "support/game/world/objects_fixture.h"
#include "talvo/io/SharedPtr.h"

namespace camera_task_test {

namespace {

using namespace objectstest;
using kv::CameraSceneObject;
using Lines = std::vector<std::string>;

// Fixture for the find-the-camera scenes. It listens on the session's dispatcher for control layer
// switches and camera takes and writes them as text into events, while sent, from ObjectsFixture,
// records the actions that lists send. build() sets the scene up, and the tests then drive the
// camera by update() and by clicks.
class CameraTask : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Made after the base SetUp because it registers with the session's dispatcher.
        records_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        records_->add(actions::show_control_layer, [this](const logic::BaseAction& action) {
            const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
            events.push_back("layer " + std::to_string(layer.layer) + (layer.on ? " on" : " off"));
        });
        records_->add(actions::take_camera, [this](const logic::BaseAction& action) {
            // The cast yields null for an empty object and for one that is not a
            // MaterialSceneObject; both are logged as "take none" instead of being dereferenced.
            const auto object =
                std::dynamic_pointer_cast<kv::MaterialSceneObject>(static_cast<const logic::ObjectAction&>(action).object);
            events.push_back("take " + (object ? object->name() : std::string("none")));
        });
    }
    void TearDown() override
    {
        // The listeners go first: they capture this and are registered with the dispatcher of a
        // session that the base class tears down.
        records_.reset();
        ObjectsFixture::TearDown();
    }
    // A 10 x 10 picture at (x, y).
    template <class T = kv::MaterialSceneObject>
    std::shared_ptr<T> object(const std::string& name, int x, int y, int deep = 1)
    {
        // Picture, position and size are in place before the object is constructed and added, so
        // it finds them whenever it reads them.
        pictures->images[name] = solid(10, 10);
        set_value(path_of(name), "position", std::to_string(x) + "; " + std::to_string(y));
        set_value(path_of(name), "dimensions", "10; 10");
        return add(std::make_shared<T>(name, deep));
    }
    // The scene's usual play and a camera at (0, 0).
    std::shared_ptr<CameraSceneObject> build(const char* misses_to_hint = nullptr)
    {
        // The inventory belongs to the game, the input handler and the by-type list to the scene.
        // That is why the tests look for the first with in_game() and for the others with
        // in_scene().
        inventory = std::make_shared<kv::InventoryGameObject>();
        game->add_game_object(inventory);
        handler = add(std::make_shared<kv::KelvaneSceneInputHandler>());
        by_type = add(std::make_shared<kv::NecessaryObjectsByTypeSceneObject>());
        rock = object("rock", 30, 30);
        // Without an argument the setting stays unwritten and the camera uses its default, which
        // lets three wrong clicks pass before the hint.
        if (misses_to_hint)
            set_value(path_of("cam"), "miss_clicks_to_hint", misses_to_hint);
        // Two different marks keep the lists apart in sent: set_mark counts wrong clicks,
        // reset_mark shows that the camera was taken.
        set_value(path_of("cam") + "/miss_click_actions", "actions", "set_mark");
        set_value(path_of("cam") + "/take_actions", "actions", "reset_mark");
        return object<CameraSceneObject>("cam", 0, 0);
    }
    bool in_scene(const logic::BaseSceneObject* o) const
    {
        for (std::size_t i = 0; i < hall->object_count(); ++i)
            if (hall->object_at(i).get() == o)
                return true;
        return false;
    }
    bool in_game(const logic::BaseGameObject* o) const
    {
        for (std::size_t i = 0; i < game->object_count(); ++i)
            if (game->object_at(i).get() == o)
                return true;
        return false;
    }
    void click(const std::shared_ptr<logic::BaseSceneObject>& on)
    {
        // Dispatches the report that the camera handler would send, so wrong clicks need no
        // pointer position. A null object is allowed and stands for a click that hit nothing.
        session.dispatcher().dispatch(logic::ObjectAction(actions::find_camera_mode_click_material_object, on));
    }
    std::size_t sent_count(const std::string& what) const { return std::count(sent.begin(), sent.end(), what); }

    std::shared_ptr<kv::InventoryGameObject> inventory;
    std::shared_ptr<kv::KelvaneSceneInputHandler> handler;
    std::shared_ptr<kv::NecessaryObjectsByTypeSceneObject> by_type;
    std::shared_ptr<kv::MaterialSceneObject> rock;
    Lines events;

private:
    std::unique_ptr<logic::PacketActionRegistrator> records_;
};

TEST_F(CameraTask, FromTakingApartToPuttingBack)
{
    auto cam = build();
    // The control layer goes off as soon as the camera enters the scene, before any update.
    EXPECT_EQ(events, Lines{"layer 1 off"});
    ASSERT_TRUE(cam->task_renderable());
    EXPECT_EQ(std::count_if(added.begin(), added.end(),
                            [&](const Added& a) { return a.renderable == cam->task_renderable() && a.layer == 0; }),
              1);

    // A step of zero time is enough to take the scene apart; the task does not wait for the clock.
    cam->update(0.0f);
    EXPECT_TRUE(cam->task_started());
    EXPECT_FALSE(in_game(inventory.get()));
    EXPECT_FALSE(in_scene(handler.get()));
    EXPECT_FALSE(in_scene(by_type.get()));
    // This copy keeps the handler alive after the scene drops it, so the later in_scene() check
    // compares the address of a live object.
    const auto camera_handler = cam->camera_input_handler();
    ASSERT_TRUE(camera_handler);
    EXPECT_TRUE(in_scene(camera_handler.get()));

    // Wrong clicks: three run the miss actions, the fourth hints, later
    // ones run the miss actions again.
    for (int i = 0; i < 5; ++i)
        click(rock);
    // Of five clicks, numbers 1 to 3 and 5 run the miss list, which makes 4 marks; number 4 gives
    // the hint.
    EXPECT_EQ(sent_count("set_mark"), 4u);
    EXPECT_EQ(sent_count("hint_object:cam"), 1u);
    EXPECT_EQ(cam->miss_clicks(), 4u) << "the hinting click is not counted";

    // The camera handler reports the camera; the rest waits for the update.
    camera_handler->mouse_move(3, 3, false);
    // on_lb_down() takes no coordinates, so the click lands where the last mouse_move() went: (3,
    // 3), inside the camera's 10 x 10 picture and away from the rock at (30, 30).
    camera_handler->on_lb_down(false);
    EXPECT_TRUE(cam->camera_found());
    EXPECT_TRUE(in_scene(cam.get()));

    events.clear();
    // Only the scene holds the camera while it removes itself.
    CameraSceneObject* raw = cam.get();
    cam.reset();
    // The update may destroy the camera, so raw must not be used after this call.
    raw->update(0.0f);
    EXPECT_EQ(events, Lines{"take cam"}) << "no control layer switch once found";
    EXPECT_EQ(sent_count("reset_mark"), 1u);
    EXPECT_TRUE(in_game(inventory.get()));
    EXPECT_TRUE(in_scene(handler.get()));
    EXPECT_TRUE(in_scene(by_type.get()));
    EXPECT_FALSE(in_scene(camera_handler.get()));
    // Searched by type, since no pointer to the camera is held any more.
    for (std::size_t i = 0; i < hall->object_count(); ++i)
        EXPECT_FALSE(std::dynamic_pointer_cast<CameraSceneObject>(hall->object_at(i)));
}

TEST_F(CameraTask, HintAtTheFirstWrongClickWhenNoneMayPass)
{
    auto cam = build("0");
    cam->update(0.0f);
    click(rock);
    // With a limit of 0 the first click already hints. Comparing the whole list also shows that
    // this click did not run the miss list.
    EXPECT_EQ(sent, Lines{"hint_object:cam"});
    click(rock);
    // A click on nothing counts as wrong too, and once the hint was given further clicks only run
    // the miss list.
    click(nullptr);
    EXPECT_EQ(sent_count("set_mark"), 2u);
    EXPECT_EQ(sent_count("hint_object:cam"), 1u);
}

TEST_F(CameraTask, HintTimerStopsAfterTheHint)
{
    auto cam = build();
    cam->update(0.0f);
    // 9 and then 1 add up to the default of 10, so the hint must come with the second step and not
    // before.
    cam->update(9.0f);
    EXPECT_FALSE(cam->hint_shown());
    cam->update(1.0f);
    EXPECT_TRUE(cam->hint_shown());
    cam->update(100.0f);
    EXPECT_EQ(sent_count("hint_object:cam"), 1u);
    EXPECT_EQ(cam->time_to_hint(), 0.0f);
}

TEST_F(CameraTask, CameraHandlerReportsTheLastInSortedOrder)
{
    auto back = object("back", 0, 0, 5);
    auto front = object("front", 5, 5, 2);
    front->set_render_layer("above_interface");
    auto handler = add(std::make_shared<kv::CameraInputHandler>());
    std::vector<std::shared_ptr<talvo::io::Object>> reported;
    // Declared after reported, so it is destroyed first and its listener cannot outlive the vector
    // it fills.
    logic::PacketActionRegistrator listen(&session.dispatcher());
    listen.add(actions::find_camera_mode_click_material_object,
               [&](const logic::BaseAction& a) { reported.push_back(static_cast<const logic::ObjectAction&>(a).object); });
    // The pictures cover 0 to 10 and 5 to 15 on both axes, so (7, 7) lies in both. A null expected
    // means no report at all; a report carrying a null object would fail the comparison.
    const struct {
        int x, y;
        bool handled;
        std::shared_ptr<talvo::io::Object> expected;
    } cases[] = {
        {7, 7, false, back}, // the deeper level wins; render layers do not count
        {12, 12, false, front}, {2, 2, false, back}, {50, 50, false, nullptr}, {7, 7, true, nullptr},
    };
    for (const auto& c : cases) {
        reported.clear();
        handler->mouse_move(c.x, c.y, c.handled);
        handler->on_lb_down(c.handled);
        EXPECT_EQ(reported, c.expected ? decltype(reported){c.expected} : decltype(reported){}) << c.x << "," << c.y;
    }
    // The body stays four zero bytes after all these moves, so the pointer position is not saved.
    EXPECT_EQ(saved(*handler), std::string(4, '\0'));
}

TEST_F(CameraTask, LeavingDuringTheTaskShowsTheInterfaceAgain)
{
    auto cam = build();
    cam->update(0.0f);
    events.clear();
    // The local cam keeps the object alive outside the scene, so the same camera, its task still
    // running, can be put back below.
    hall->remove_object(cam.get());
    EXPECT_EQ(events, Lines{"layer 1 on"});
    hall->push_back_object(cam);
    EXPECT_EQ(events, (Lines{"layer 1 on", "layer 1 off"}));
}

TEST_F(CameraTask, SavedDuringTheTaskKeepsTheRemovedObjects)
{
    auto cam = build();
    cam->update(0.0f);
    click(rock);
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    {
        talvo::io::OStream out(&buffer, nullptr);
        talvo::io::write_shared_ref(out, std::shared_ptr<CameraSceneObject>(cam));
    }
    std::stringbuf in_buffer(buffer.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream in(&in_buffer, nullptr);
    std::shared_ptr<CameraSceneObject> loaded;
    ASSERT_TRUE(talvo::io::read_shared_ref(in, loaded));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->task_started());
    EXPECT_FALSE(loaded->camera_found());
    // The click before saving was a wrong one, yet the loaded camera starts counting from zero.
    EXPECT_EQ(loaded->miss_clicks(), 0u);
    ASSERT_TRUE(loaded->removed_inventory());
    ASSERT_TRUE(loaded->removed_input_handler());
    ASSERT_TRUE(loaded->removed_by_type_list());
    // build() adds no by-name list, so there was none to remove and the slot stays empty.
    EXPECT_FALSE(loaded->removed_by_name_list());
    EXPECT_TRUE(loaded->camera_input_handler());

    // Damaged records fail loudly.
    const std::string bytes = buffer.str();
    // Cut near the start, in the middle and one byte before the end. Either a false return or an
    // exception counts as a refusal.
    for (std::size_t cut : {std::size_t{2}, bytes.size() / 2, bytes.size() - 1}) {
        std::stringbuf short_buffer(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        talvo::io::IStream short_in(&short_buffer, nullptr);
        std::shared_ptr<CameraSceneObject> broken;
        bool threw = false;
        try {
            threw = !talvo::io::read_shared_ref(short_in, broken);
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_TRUE(threw) << cut;
    }
}

} // namespace

} // namespace camera_task_test
