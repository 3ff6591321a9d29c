// Circles scene objects: items clicked or taken by action lists fly into
// the ring and run their lists, the last one completes the ring, the
// enable, open and close actions, hints, the saved body (a flight cut by a
// save ends at once when the object is attached again) and the lifetime
// of the ring control that the screen holds by plain pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/graphics/MemoryImage.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/objects/CirclesSceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace circles_object_test {

namespace {

using namespace objectstest;
using kv::CirclesSceneObject;
using kv::MaterialSceneObject;

// What the game screen's layer holds: plain pointers, walked every frame.
std::vector<kv::CirclesControlFace*>& layer()
{
    // One list for the whole test program, so a control left behind by one test would still be
    // here in the next.
    static std::vector<kv::CirclesControlFace*> held;
    return held;
}

class ControlDouble : public kv::CirclesControlFace {
public:
    ControlDouble() { layer().push_back(this); }
    talvo::kiln::Control* control() override { return nullptr; }
    int state() const override { return state_; }
    void open() override
    {
        log.push_back("open");
        // Goes straight to the opened state; the ring's is_opened() is expected to be true from
        // here on.
        state_ = 3;
    }
    void close() override
    {
        log.push_back("close");
        state_ = 0;
    }
    void fly_in(const std::shared_ptr<MaterialSceneObject>& object, std::function<void()> done) override
    {
        log.push_back("fly " + object->name());
        // The landing callback is only stored. The item stays in flight until a test calls
        // flights[n](), which lets tests look at the ring in mid-flight.
        flights.push_back(std::move(done));
    }
    void fly_in_from(const std::shared_ptr<MaterialSceneObject>& object, const std::shared_ptr<Kiln::Image>&,
                     const talvo::math::Point2<int>& at, std::function<void()> done) override
    {
        // The picture is ignored and only the x of the starting point is logged, enough to tell
        // this flight from a plain fly_in().
        log.push_back("fly " + object->name() + " from " + std::to_string(at.x));
        flights.push_back(std::move(done));
    }
    void set_angle(float) override {}
    void set_angle_between_circles(float a) override { between = a; }
    void set_open_time(float) override {}
    void set_close_time(float) override {}
    void read_look() override { log.push_back("look"); }
    void detach_from_layer() override { std::erase(layer(), this); }

    std::vector<std::string> log;
    std::vector<std::function<void()>> flights;
    float between = 0.0f;
    int state_ = 0;
};

// Fixture with a ring that collects key and coin, plus a gem that lies in the scene but is not on
// the ring's list. Each item's on_take list shows an object with its own name, so the order of the
// sent packets tells which list ran.
class CirclesObjects : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Installed before the ring is added, because attaching asks the factory for a control.
        // The fixture keeps only weak pointers, so a test can see when the ring has really
        // released its control.
        previous_ = kv::set_circles_control_factory([this](CirclesSceneObject&) {
            auto made = std::make_shared<ControlDouble>();
            controls.push_back(made);
            return made;
        });
        for (const char* name : {"key", "coin", "gem"}) {
            pictures->images[name] = solid(4, 4);
            items[name] = add(std::make_shared<MaterialSceneObject>(name, 1));
        }
        const std::string circles = path_of("ring") + "/circles";
        set_value(circles, "items", "key; coin");
        set_value(circles + "/items/key/on_take", "actions", "show_object");
        set_value(circles + "/items/key/on_take/show_object", "name", "key_taken");
        set_value(circles + "/items/coin/on_take", "actions", "show_object");
        set_value(circles + "/items/coin/on_take/show_object", "name", "coin_taken");
        set_value(circles + "/items/key/on_hint", "actions", "hint_object");
        set_value(circles + "/on_complete", "actions", "set_mark");
        pictures->images["ring"] = solid(8, 8);
        ring = add(std::make_shared<CirclesSceneObject>("ring", 0));
    }
    void TearDown() override
    {
        // The fixture's own references go before the scene is torn down. The factory is put back
        // last, as the installed one captures this.
        ring.reset();
        items.clear();
        ObjectsFixture::TearDown();
        kv::set_circles_control_factory(previous_);
    }

    // The cast holds because the factory installed in SetUp() makes nothing but ControlDouble.
    // Call it only while the ring is attached and has a control.
    ControlDouble& control() { return *std::static_pointer_cast<ControlDouble>(ring->control()); }
    void act(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& parameters)
    {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, text] : parameters)
            packet.set_string(key, text);
        session.dispatcher().dispatch(kv::ActionPacket(packet));
    }
    bool in_scene(const std::string& name)
    {
        for (std::size_t i = 0; i < hall->object_count(); ++i)
            if (hall->object_at(i) == items[name])
                return true;
        return false;
    }
    // The packets the lists sent, without the ones the test sent.
    std::vector<std::string> from_lists() const
    {
        std::vector<std::string> out;
        // rfind(text, 0) matches only at the start of the string: "take_object..." is dropped,
        // while "show_object:key_taken" is kept.
        for (const std::string& s : sent)
            if (s.rfind("take_object", 0) != 0 && s.rfind("enable_circles", 0) != 0 && s.rfind("open_circles", 0) != 0 &&
                s.rfind("close_circles", 0) != 0)
                out.push_back(s);
        return out;
    }

    std::map<std::string, std::shared_ptr<MaterialSceneObject>> items;
    std::shared_ptr<CirclesSceneObject> ring;
    std::vector<std::weak_ptr<ControlDouble>> controls;

private:
    kv::CirclesControlFactory previous_;
};

using Lines = std::vector<std::string>;

TEST_F(CirclesObjects, Protocol)
{
    // One row of the table: the steps to run and the state expected afterwards. taken is listed as
    // coin, gem, key, whatever the order of taking; sent and control are in the order in which
    // things happened.
    struct Case {
        const char* what;
        std::function<void()> steps;
        Lines taken;
        Lines sent;
        Lines control;
        bool enabled;
        bool completed;
        bool key_in_scene;
    };
    // The steps capture this and look up items and ring when they run. Both are made anew for each
    // row, so a pointer captured here would refer to objects of an earlier scene.
    const std::vector<Case> cases = {
        {"a click opens the ring and flies the item; it lands and leaves",
         [this] {
             this->items["key"]->click();
             EXPECT_FALSE(this->items["key"]->visible()) << "hidden while it flies";
             EXPECT_EQ(this->ring->in_flight().size(), 1u);
             // Landing the flight takes the key and runs its list; the update after it is what
             // removes the key from the scene.
             this->control().flights[0]();
             this->hall->update(0.0f);
         },
         {"key"},
         {"show_object:key_taken"},
         {"open", "fly key"},
         true,
         false,
         false},
        {"an instant take",
         [this] {
             // No flight and no update here, so the key is taken but still in the scene, unlike in
             // the row above.
             this->act("take_object", {{"name", "key"}, {"instantly", "true"}});
         },
         {"key"},
         {"show_object:key_taken"},
         {"open"},
         true,
         false,
         true},
        {"a take by flight",
         [this] {
             // The gem is passed over because the ring does not want it. The key's flight never
             // lands, so nothing is taken and no list runs.
             this->act("take_object", {{"name", "gem; key"}, {"instantly", "false"}});
         },
         {},
         {},
         {"open", "fly key"},
         true,
         false,
         true},
        {"a take without instantly is ignored",
         [this] {
             this->act("take_object", {{"name", "key"}});
         },
         {},
         {},
         {},
         true,
         false,
         true},
        {"the last item completes at the next update",
         [this] {
             // Both items are taken inside the one dispatch, which makes the ring collected.
             // Completing, with set_mark, closing and disabling, waits for the update, and the gem
             // sent afterwards changes nothing.
             this->act("take_object", {{"name", "key;coin"}, {"instantly", "true"}});
             EXPECT_TRUE(this->ring->collected());
             EXPECT_FALSE(this->ring->is_completed());
             this->hall->update(0.0f);
             this->act("take_object", {{"name", "gem"}, {"instantly", "true"}});
         },
         {"coin", "key"},
         {"show_object:key_taken", "show_object:coin_taken", "set_mark"},
         {"open", "close"},
         false,
         true,
         false},
        {"a disabled ring takes nothing",
         [this] {
             this->act("enable_circles", {{"name", ""}, {"enable", "false"}});
             EXPECT_TRUE(this->ring->is_enabled()) << "an empty list names none";
             // The name is a list, and one match in it is enough. Disabling closes the control
             // even though it was never opened.
             this->act("enable_circles", {{"name", "other; ring"}, {"enable", "false"}});
             this->act("take_object", {{"name", "key"}, {"instantly", "true"}});
             this->items["key"]->click();
             this->ring->click();
         },
         {},
         {},
         {"close"},
         false,
         false,
         true},
        {"enabled again it takes",
         [this] {
             this->act("enable_circles", {{"name", "ring"}, {"enable", "false"}});
             this->act("enable_circles", {{"name", "ring"}, {"enable", "true"}});
             this->act("take_object", {{"name", "key"}, {"instantly", "true"}});
         },
         {"key"},
         {"show_object:key_taken"},
         {"close", "open"},
         true,
         false,
         true},
        {"a completed ring cannot be enabled",
         [this] {
             this->act("take_object", {{"name", "key;coin"}, {"instantly", "true"}});
             this->hall->update(0.0f);
             // Completion wins over the action: the ring stays disabled and its control gets no
             // further call.
             this->act("enable_circles", {{"name", "ring"}, {"enable", "true"}});
         },
         {"coin", "key"},
         {"show_object:key_taken", "show_object:coin_taken", "set_mark"},
         {"open", "close"},
         false,
         true,
         false},
        {"hints run while the item is not taken",
         [this] {
             this->ring->hint_item("key");
             // The gem is not an item of the ring, so it has no hint; the key's second hint is
             // dropped because it has been taken by then. One hint_object is left.
             this->ring->hint_item("gem");
             this->act("take_object", {{"name", "key"}, {"instantly", "true"}});
             this->ring->hint_item("key");
         },
         {"key"},
         {"hint_object", "show_object:key_taken"},
         {"open"},
         true,
         false,
         true},
        {"open and close by name",
         [this] {
             // An empty name does open the ring here, unlike in enable_circles, where it names
             // none. The last packet has no name at all and is ignored, so the log ends with
             // "close".
             this->act("open_circles", {{"name", ""}});
             this->act("close_circles", {{"name", "other"}});
             this->act("close_circles", {{"name", "ring"}});
             this->act("open_circles", {});
         },
         {},
         {},
         {"open", "close"},
         true,
         false,
         true},
        {"clicking the ring opens and closes it; other objects do nothing",
         [this] {
             this->items["gem"]->click();
             this->ring->click();
             this->ring->click();
         },
         {},
         {},
         {"open", "close"},
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp() once, so each row first takes that scene down and builds a
        // fresh one; the last scene is left for gtest's own TearDown().
        TearDown();
        SetUp();
        sent.clear();
        c.steps();
        Lines taken;
        for (const char* name : {"coin", "gem", "key"})
            if (ring->taken_object(name))
                taken.push_back(name);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(from_lists(), c.sent);
        Lines log = control().log;
        // Reading the look belongs to attaching and not to the steps, so it is kept out of the
        // comparison.
        std::erase(log, "look");
        EXPECT_EQ(log, c.control);
        EXPECT_EQ(ring->is_enabled(), c.enabled);
        EXPECT_EQ(ring->is_completed(), c.completed);
        EXPECT_EQ(in_scene("key"), c.key_in_scene);
    }
}

TEST_F(CirclesObjects, ItemsAndSettings)
{
    EXPECT_EQ(ring->items_count(), 2);
    EXPECT_EQ(ring->item_at(1), "coin");
    try {
        // Two items have the indices 0 and 1, so 2 is the first one past the end. The message text
        // is checked too, so changing it breaks this test.
        ring->item_at(2);
        ADD_FAILURE() << "no item 2";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(ring->item_at(-1), std::out_of_range);
    EXPECT_FLOAT_EQ(control().between, 0.7853982f) << "the common default";
    set_common("root/gui/circles", "angle_between_circles", "0.5");
    set_value(path_of("ring") + "/circles", "angle_between_circles", "0.25");
    // The ring's own 0.25 wins over the common 0.5, and it reaches the control at once, without
    // attaching the ring again.
    EXPECT_FLOAT_EQ(control().between, 0.25f);
    EXPECT_EQ(std::count(control().log.begin(), control().log.end(), "look"), 1);

    // A new list keeps what was taken and rebuilds the item lists.
    act("take_object", {{"name", "key"}, {"instantly", "true"}});
    // key is on both lists and stays taken, coin loses its data, and gem gets data and a circle of
    // its own.
    set_value(path_of("ring") + "/circles", "items", "key; gem");
    EXPECT_TRUE(ring->taken_object("key"));
    EXPECT_EQ(ring->items_data().count("coin"), 0u);
    EXPECT_EQ(ring->items_data().count("gem"), 1u);
    EXPECT_TRUE(ring->has_circle("gem"));
    EXPECT_TRUE(ring->circle_taked("key"));
}

TEST_F(CirclesObjects, AFlightCutBySaveEndsWhenAttachedAgain)
{
    // The flight is started and never landed, so the body is saved with the key still on its way.
    items["key"]->click();
    ASSERT_EQ(ring->in_flight().size(), 1u);
    const std::string bytes = saved(*ring);
    EXPECT_EQ(bytes.substr(0, 4), std::string(Bytes().u32(1)));

    auto back = std::make_shared<CirclesSceneObject>();
    EXPECT_TRUE(load(*back, bytes));
    ASSERT_EQ(back->in_flight().size(), 1u);
    EXPECT_TRUE(back->is_enabled());
    // The old ring leaves first, so that only the loaded one is in the scene under this name.
    hall->remove_object(ring.get());
    // Cleared so that the check below sees only what attaching the loaded ring sends.
    sent.clear();
    add(back);
    // Adding the ring finished the flight by itself: no update ran and no landing callback was
    // called.
    EXPECT_TRUE(back->in_flight().empty());
    EXPECT_TRUE(back->taken_object("key"));
    EXPECT_EQ(from_lists(), (Lines{"show_object:key_taken"}));

    // A version 0 body has no completed flag.
    std::string old = bytes;
    // The version is the leading number of the body, so clearing its low byte turns 1 into 0. The
    // completed flag is the last byte, which pop_back() removes to match the older layout.
    old[0] = 0;
    old.pop_back();
    CirclesSceneObject v0;
    EXPECT_TRUE(load(v0, old));
    EXPECT_FALSE(v0.is_completed());
}

TEST_F(CirclesObjects, TheControlLeavesItsLayerBeforeItIsReleased)
{
    std::weak_ptr<ControlDouble> first = controls.back();
    ASSERT_EQ(layer().size(), 1u);
    hall->remove_object(ring.get());
    EXPECT_TRUE(layer().empty()) << "detached";
    // The fixture still holds the ring, so it is the ring itself that lets go of its control when
    // it leaves the scene.
    EXPECT_TRUE(first.expired());
    // Attaching again makes a new control through the factory; with the one for "spare" the layer
    // then holds two.
    add(ring);
    add(std::make_shared<CirclesSceneObject>("spare", 0));
    ASSERT_EQ(layer().size(), 2u);
    // The whole scene leaves the game; the layer walks what it still holds.
    session.detach_game();
    // A control released without leaving the layer would be reached here through a dangling
    // pointer. When all have left, the loop has nothing to walk.
    for (kv::CirclesControlFace* held : layer())
        held->state();
    EXPECT_TRUE(layer().empty());
    for (const auto& made : controls)
        EXPECT_TRUE(made.expired());
}

TEST_F(CirclesObjects, WithoutARingControlAttachingFailsLoudly)
{
    const auto before = kv::set_circles_control_factory({});
    EXPECT_THROW(add(std::make_shared<CirclesSceneObject>("other", 0)), kv::NotInstalled);
    // Puts the fixture's factory back, so that TearDown() finds things as SetUp() left them.
    kv::set_circles_control_factory(before);
}

// The inventory panel finds the ring among the scene's objects by its
// hand-over face and gives it an item, with the slot's picture or at once.
TEST_F(CirclesObjects, TheInventoryHandsItemsOverThroughTheRingsFace)
{
    std::shared_ptr<kv::CirclesHandOverInterface> face;
    // Stops at the first object that has the face, using nothing of the concrete ring type.
    for (std::size_t i = 0; i < hall->object_count() && !face; ++i)
        face = std::dynamic_pointer_cast<kv::CirclesHandOverInterface>(hall->object_at(i));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->enabled());
    EXPECT_TRUE(face->wants_item("key"));
    EXPECT_FALSE(face->wants_item("gem"));
    EXPECT_FALSE(face->is_opened());
    face->open();
    EXPECT_TRUE(face->is_opened());

    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(4, 4);
    face->add_item_with_image(items["key"], picture, {30, 5});
    // Only one "open" is logged: the ring was already open when the item came, and the 30 is the x
    // of the point handed over.
    EXPECT_EQ(control().log, (Lines{"look", "open", "fly key from 30"}));
    EXPECT_FALSE(items["key"]->visible()) << "hidden while it flies";
    control().flights[0]();
    EXPECT_EQ(ring->taken_object("key"), items["key"]);

    face->add_item(items["coin"], true);
    EXPECT_EQ(ring->taken_object("coin"), items["coin"]) << "taken at once, without a flight";
    // The log still has its three entries from above, so the coin started no flight.
    EXPECT_EQ(control().log.size(), 3u);
    // Key and coin are both in by now, and this update completes the ring: hand-over follows the
    // same rule as taking by action.
    hall->update(0.0f);
    EXPECT_TRUE(ring->is_completed());

    act("enable_circles", {{"name", "ring"}, {"enable", "false"}});
    EXPECT_FALSE(face->enabled());
}

} // namespace

} // namespace circles_object_test
