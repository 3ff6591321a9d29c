// The scene's close-ups over the game's content factory: the pop-up placed
// by its object's node with its close button and fader, closes deferred to
// the next update (by the fader, the button or "hide all"), the fader
// swallowing input, the hint permission, and the drop at detachment.

#include <gtest/gtest.h>

#include "game/world/services/ZoomObjectsManager.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "support/AppTestDoubles.h"
#include "support/game/world/objects_fixture.h"

namespace zoomed_objects_test {

namespace {

using namespace objectstest;
using talvo::math::Dimensions2;
using talvo::math::Point2;

// The manager runs on a real scene, while two listeners stand where the screen would be and record
// the controls attached and the cursors set. Pop-ups open through open() and are examined through
// record().
class ZoomedObjects : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        parts = std::make_unique<apptest::FakeParts>();
        app = std::make_unique<apptest::TestApp>();
        // This size has to be set before a pop-up opens: the fader takes its 320 by 240 from the
        // application.
        app->mWidth = 320;
        app->mHeight = 240;
        factory = std::make_shared<ZoomedDouble>();
        game->add_game_object(factory);
        // Makes a plain 100 by 60 control for "static_image" and nothing for other types, which
        // gives the tests a kind the factory does not know. Each control is kept so that a
        // pop-up's content can be compared by identity.
        factory->make = [this](const std::string& type, const std::string&) -> std::shared_ptr<talvo::kiln::Control> {
            if (type != "static_image")
                return nullptr;
            auto content = std::make_shared<talvo::kiln::Control>();
            content->set_dimensions({100, 60});
            contents.push_back(content);
            return content;
        };
        screen = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        screen->add(actions::attach_control, [this](const logic::BaseAction& action) {
            // The recorded pointer does not own the control. It serves for comparing addresses
            // while the pop-up is open and must not be followed after a close.
            const auto& attach = static_cast<const logic::AttachControlAction&>(action);
            attached.push_back({attach.control, attach.layer});
        });
        screen->add(actions::set_cursor, [this](const logic::BaseAction& action) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
        });
        // Made last, when the factory is in the game and the listeners are in place.
        zoom = std::make_unique<kv::ZoomObjectsManager>(*hall);
    }
    void TearDown() override
    {
        // The manager holds the pop-ups and their content, so it goes before the listeners, the
        // kept controls and the base fixture. The application and its parts come last, in the
        // reverse of the order they were made.
        zoom.reset();
        screen.reset();
        contents.clear();
        // Pictures go before the application that made them.
        ObjectsFixture::TearDown();
        pictures->images.clear();
        pictures->animations.clear();
        added.clear();
        app.reset();
        parts.reset();
    }

    // The properties must be in the node before zoom_object() reads it. An empty allow_hint leaves
    // the property unwritten, so the default applies. The returned path is the key under which the
    // manager lists the pop-up.
    std::string open(const std::string& name, const std::string& fader = "false", const std::string& allow_hint = "")
    {
        set_value(path_of(name), "content_type", "static_image");
        set_value(path_of(name), "fader", fader);
        if (!allow_hint.empty())
            set_value(path_of(name), "allow_hint", allow_hint);
        zoom->zoom_object(path_of(name));
        return path_of(name);
    }
    // Throws if nothing is open under the path. The reference is good until the update that closes
    // the pop-up, or until the same object is opened again.
    const kv::ZoomObjectsManager::ZoomedObject& record(const std::string& path) { return *zoom->zoomed().at(path); }

    struct Attached {
        talvo::kiln::Control* control;
        int layer;
    };
    std::unique_ptr<apptest::FakeParts> parts;
    std::unique_ptr<apptest::TestApp> app;
    std::shared_ptr<ZoomedDouble> factory;
    std::vector<std::shared_ptr<talvo::kiln::Control>> contents;
    std::unique_ptr<logic::PacketActionRegistrator> screen;
    std::vector<Attached> attached;
    std::vector<std::string> cursors;
    std::unique_ptr<kv::ZoomObjectsManager> zoom;
    talvo::kiln::Input input;
};

TEST_F(ZoomedObjects, APopUpIsPlacedByItsNodeWithTheButtonAtTheCorner)
{
    set_value(path_of("note"), "position", "40; 50");
    // The offset counts from the pop-up's right edge and from its top: with a width of 100 the
    // button would stand at x = 90, y = 5.
    set_common("root/common/tooltips/zoomable_object", "close_button_right_offset", "-10; 5");
    const std::string path = open("note");
    EXPECT_EQ(factory->asked, std::vector<std::string>{"static_image " + path});
    ASSERT_EQ(zoom->zoomed().size(), 1u);
    const auto& popup = record(path);
    ASSERT_NE(popup.tooltip, nullptr);
    EXPECT_EQ(popup.tooltip->content_control(), contents.at(0));
    EXPECT_EQ(popup.tooltip->position(), (Point2<int>{40, 50}));
    const Dimensions2<int> size = popup.tooltip->dimensions();
    // The pop-up may be wider than its 100-pixel content, so the test takes the laid-out size and
    // derives the expected values from it.
    EXPECT_GE(size.width, 100);
    EXPECT_EQ(value(path, "dimensions"), std::to_string(size.width) + "; " + std::to_string(size.height))
        << "the laid-out size is kept in the node";
    EXPECT_EQ(popup.close_button->parent(), popup.tooltip.get());
    EXPECT_EQ(popup.close_button->position(), (Point2<int>{size.width - 10, 5}));
    EXPECT_EQ(popup.fader, nullptr);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, popup.tooltip.get());
    EXPECT_EQ(attached[0].layer, 0);
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"});

    // The button closes it at the next update, not inside its own click.
    popup.close_button->on_click();
    EXPECT_EQ(zoom->zoomed().size(), 1u);
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->zoomed().empty());
    // The queue must be emptied along with the list, or the path would stay due for closing and
    // hit a pop-up opened there later.
    EXPECT_TRUE(zoom->to_close().empty());
}

TEST_F(ZoomedObjects, TheFaderSwallowsInputAndAClickOnItCloses)
{
    const std::string path = open("note", "true");
    const auto& popup = record(path);
    ASSERT_NE(popup.fader, nullptr);
    EXPECT_EQ(popup.fader->dimensions(), (Dimensions2<int>{320, 240})) << "the application's screen";
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].control, popup.fader.get()) << "the fader lies under the pop-up";
    EXPECT_EQ(attached[1].control, popup.tooltip.get());
    // Valid up to the last update of this test, which destroys the fader with its pop-up.
    kv::FaderControl& fader = *popup.fader;

    // An event another control took passes by; any other is swallowed.
    talvo::kiln::SelectPressEvent taken(&input);
    // Marks the press as already taken, as if the pop-up above had handled it. Without this the
    // fader would treat a click on the pop-up as one on itself.
    taken.set_handled_by(popup.tooltip.get());
    EXPECT_FALSE(fader.process_event(taken).get());
    EXPECT_TRUE(fader.process_event(talvo::kiln::PositionEvent(&input, {1, 1})).get());
    EXPECT_TRUE(fader.process_event(talvo::kiln::KeyPressEvent(&input, 32)).get());
    // A close asked for by the move or the key would take effect here, so the update is needed
    // before checking that the pop-up is still open.
    zoom->update(0.01f);
    EXPECT_EQ(zoom->zoomed().size(), 1u) << "only a click closes";

    EXPECT_TRUE(fader.process_event(talvo::kiln::SelectPressEvent(&input)).get());
    // The fader is still inside its own event when it asks for the close, so the record has to
    // outlive the call.
    EXPECT_EQ(zoom->zoomed().size(), 1u);
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->zoomed().empty());
}

TEST_F(ZoomedObjects, HideAllSameObjectAndUnknownKinds)
{
    const std::string note = open("note");
    const std::string map = open("map", "true");
    EXPECT_EQ(zoom->zoomed().size(), 2u);

    // The same object again: one pop-up, the newer.
    const talvo::kiln::Tooltip* older = record(note).tooltip.get();
    // The path is the key, so reopening replaces the entry and the count stays at two: the new
    // note and the map.
    open("note");
    EXPECT_EQ(zoom->zoomed().size(), 2u);
    EXPECT_NE(record(note).tooltip.get(), older);
    EXPECT_EQ(record(note).tooltip->content_control(), contents.back());

    // A kind the factory does not know opens nothing and changes nothing.
    set_value(path_of("chest"), "content_type", "keypad_of_another_game");
    const std::size_t attached_before = attached.size();
    zoom->zoom_object(path_of("chest"));
    EXPECT_EQ(zoom->zoomed().size(), 2u);
    EXPECT_EQ(attached.size(), attached_before);

    // A close for a path with no pop-up must do no harm, and must not linger in the queue checked
    // at the end.
    zoom->close(path_of("nothing_open"));
    zoom->hide_all();
    EXPECT_EQ(zoom->zoomed().size(), 2u);
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->zoomed().empty());
    EXPECT_TRUE(zoom->to_close().empty());
}

TEST_F(ZoomedObjects, HintsWaitForPopUpsThatForbidThem)
{
    EXPECT_TRUE(zoom->hints_allowed()) << "none open";
    open("note", "false", "true");
    EXPECT_TRUE(zoom->hints_allowed());
    // One forbidding pop-up is enough: the note still allows hints, but the chest without the
    // property turns them off for both.
    open("chest");
    EXPECT_FALSE(zoom->hints_allowed()) << "\"allow_hint\" is false by default";
    zoom->close(path_of("chest"));
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->hints_allowed());
    const std::string map = open("map", "false", "false");
    EXPECT_FALSE(zoom->hints_allowed());
    set_value(map, "allow_hint", "true");
    EXPECT_TRUE(zoom->hints_allowed()) << "the value follows its property";
    // Back to false before closing. Left at true, hints would be allowed anyway and the check
    // could not show that a pop-up waiting to close still counts.
    set_value(map, "allow_hint", "false");
    zoom->close(map);
    EXPECT_FALSE(zoom->hints_allowed()) << "until the close is done";
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->hints_allowed());
}

// Covers both states at detachment, an open pop-up with a fader and one already queued for
// closing. Both lists must be empty without an update in between.
TEST_F(ZoomedObjects, DetachingDropsThePopUpsAtOnce)
{
    open("note", "true");
    open("map");
    zoom->close(path_of("map"));
    zoom->on_game_detached();
    EXPECT_TRUE(zoom->zoomed().empty());
    EXPECT_TRUE(zoom->to_close().empty());
    // An update after the detachment must find no leftover work for the map's queued close.
    zoom->update(0.01f);
    EXPECT_TRUE(zoom->zoomed().empty()) << "attached again, none shows";
}

} // namespace

} // namespace zoomed_objects_test
