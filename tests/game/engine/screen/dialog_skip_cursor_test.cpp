// The skip-page cursor of scene dialogs over a double of the dialog
// system's control (its update counts the deny-skip time down): shown once
// the time has run out, taken away while the dialog lets input through or
// custom cursors are off, always removed with the control, and drawn from
// the picture or, without one, the 3-D animation.

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/screen/DialogSkipCursor.h"
#include "game/engine/screen/KVDialogManager.h"
#include "game/engine/screen/KVDialogs.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/AnimationRender.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace dialog_skip_cursor_test {

namespace {

using namespace objectstest;

// Follows the skip-page cursor from a dialog's countdown to the application's cursor slot 12 and
// back. A control double, or in one test the engine's own dialog control, is updated with elapsed
// time; the cursor then puts a drawer into the slot or takes it out. Pictures, animations and the
// scene come from a resources double that records the requests. The fixture also records
// set-cursor actions on the session, because taking the cursor away is expected to dispatch
// "normal" while the scene is there.
class ResourcesDouble : public kv::DialogCursorResources {
public:
    std::shared_ptr<logic::BaseScene> scene() const override { return scene_of.lock(); }
    // Logs the request before answering, so names that give nothing are recorded too, along with
    // their order and whether the common resources were meant.
    std::shared_ptr<Kiln::Image> image(const std::string& name, bool common) const override
    {
        asked.push_back("image " + name + (common ? " common" : ""));
        return name == "cursors/skip_dialog_page" ? picture : nullptr;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name, bool common) const override
    {
        asked.push_back("animation " + name + (common ? " common" : ""));
        return name == "cursors/skip_dialog_page" ? moving : nullptr;
    }
    std::shared_ptr<Kiln::Font> font(const std::string& name, bool common) const override
    {
        // There is never a font here, so the cursor has to be shown without one.
        asked.push_back("font " + name + (common ? " common" : ""));
        return nullptr;
    }
    // Weak, so the double does not keep the scene alive; resetting it plays a dialog whose scene
    // has gone.
    std::weak_ptr<logic::BaseScene> scene_of;
    std::shared_ptr<Kiln::Image> picture;
    std::shared_ptr<talvo::kiln::a3d::Animation> moving;
    // Mutable because the lookups that fill it are const.
    mutable std::vector<std::string> asked;
};

// What the engine's dialog control does over the dialog system's control.
struct DialogControlDouble {
    void update(float elapsed)
    {
        // Counted down before the cursor is told, so it can appear in the very update that reaches
        // zero. The time never goes below zero: 0.5 less 1.0 gives 0.
        deny_skip = std::max(0.0f, deny_skip - elapsed);
        cursor.update(deny_skip, input_transparent, resources);
    }
    float deny_skip = 0.5f;
    bool input_transparent = false;
    std::shared_ptr<kv::DialogCursorResources> resources;
    // Declared last and therefore destroyed first, while resources is still held; the cursor can
    // still reach the scene when the control goes.
    kv::DialogSkipCursor cursor;
};

class SkipCursor : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        parts = std::make_unique<apptest::FakeParts>();
        app = std::make_unique<apptest::TestApp>();
        app->mCustomCursorsEnabled = true;
        // Any number other than 12 would do; it lets the tests see whether the cursor was changed
        // or left alone.
        app->mCursorNum = 3;
        resources->scene_of = hall;
        resources->picture = solid(4, 4);
        control = std::make_unique<DialogControlDouble>();
        control->resources = resources;
        screen = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        // Records the name in each set_cursor action on the session, which is how the tests see
        // "normal" being restored.
        screen->add(actions::set_cursor, [this](const logic::BaseAction& action) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
        });
    }
    void TearDown() override
    {
        // The control goes first, as its cursor clears a slot in the app and may dispatch to the
        // session; both must still exist.
        control.reset();
        screen.reset();
        resources.reset();
        // Pictures go before the application that made them.
        EngineObjectsFixture::TearDown();
        pictures->images.clear();
        pictures->animations.clear();
        added.clear();
        app.reset();
        parts.reset();
    }
    std::shared_ptr<kv::DialogCursorDrawer> drawer() const
    {
        // Null both for an empty slot and for a drawer of another type.
        return std::dynamic_pointer_cast<kv::DialogCursorDrawer>(app->mCursorDrawers[12]);
    }

    std::unique_ptr<apptest::FakeParts> parts;
    std::unique_ptr<apptest::TestApp> app;
    std::shared_ptr<ResourcesDouble> resources = std::make_shared<ResourcesDouble>();
    std::unique_ptr<DialogControlDouble> control;
    std::unique_ptr<logic::PacketActionRegistrator> screen;
    std::vector<std::string> cursors;
};

TEST_F(SkipCursor, ShownOnceTheDenySkipTimeHasRunOut)
{
    // Leaves 0.25 s of the 0.5 s, so nothing may be shown yet; the second step of 0.25 brings it
    // to exactly 0.
    control->update(0.25f);
    EXPECT_FALSE(control->cursor.shown());
    EXPECT_EQ(drawer(), nullptr);
    EXPECT_EQ(app->mCursorNum, 3);
    control->update(0.25f);
    EXPECT_TRUE(control->cursor.shown());
    ASSERT_NE(drawer(), nullptr);
    EXPECT_EQ(app->mCursorNum, 12);
    EXPECT_EQ(drawer()->image(), resources->picture);
    EXPECT_EQ(drawer()->animation(), nullptr);
    // Showing the cursor sends no action; only its removal does.
    EXPECT_TRUE(cursors.empty());

    // Closing the dialog restores the normal cursor.
    control.reset();
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"});
}

TEST_F(SkipCursor, InputTransparencyTakesItAwayAndBack)
{
    control->update(0.5f);
    ASSERT_TRUE(control->cursor.shown());
    control->input_transparent = true;
    // The countdown is already at 0, so a tiny step is enough to make the cursor look at the
    // changed flag.
    control->update(0.01f);
    EXPECT_FALSE(control->cursor.shown());
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"});
    control->input_transparent = false;
    control->update(0.01f);
    EXPECT_TRUE(control->cursor.shown());
    EXPECT_NE(drawer(), nullptr);
    EXPECT_EQ(cursors.size(), 1u) << "showing dispatches nothing";
}

TEST_F(SkipCursor, TheEnginesDialogControlShowsItOverTheDenySkipCountdown)
{
    auto set = add(std::make_shared<kv::SceneResourcesObject>());
    // The dialog resources find their scene through the game, so the current scene must be set
    // before the dialog is updated.
    game->current_scene_ = hall;
    auto dialog_resources = std::make_shared<kv::DialogResources>(set);
    ASSERT_EQ(dialog_resources->scene(), hall);
    // The same countdown and removal are now checked on the engine's control, which shows that it
    // passes its own deny-skip time to the cursor.
    auto dialog = std::make_unique<kv::KVDialogControl>(nullptr, dialog_resources, nullptr, "root/scenes/hall/dialogs/d",
                                                        "hall", nullptr, nullptr, false, 0);
    dialog->update(0.25f);
    EXPECT_FALSE(dialog->skip_cursor_shown());
    dialog->update(0.25f);
    EXPECT_TRUE(dialog->skip_cursor_shown()) << "after the default 0.5 s";
    EXPECT_NE(drawer(), nullptr);
    EXPECT_EQ(app->mCursorNum, 12);
    dialog.reset();
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"}) << "a closed dialog leaves no skip cursor";
    game->current_scene_.reset();
}

TEST_F(SkipCursor, NothingWithCustomCursorsOff)
{
    app->mCustomCursorsEnabled = false;
    // Longer than the whole deny-skip time, so the switched-off custom cursors are the only thing
    // holding the cursor back.
    control->update(1.0f);
    EXPECT_FALSE(control->cursor.shown());
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    EXPECT_EQ(app->mCursorNum, 3) << "the cursor stays as it was";
    // A cursor that was never shown has nothing to restore, so destroying the control sends no
    // "normal".
    control.reset();
    EXPECT_TRUE(cursors.empty());

    // Switched off while shown, it goes.
    app->mCustomCursorsEnabled = true;
    // A new control starts again with 0.5 s to count down.
    control = std::make_unique<DialogControlDouble>();
    control->resources = resources;
    control->update(1.0f);
    ASSERT_TRUE(control->cursor.shown());
    app->mCustomCursorsEnabled = false;
    control->update(0.01f);
    EXPECT_FALSE(control->cursor.shown());
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
}

TEST_F(SkipCursor, ADialogWhoseSceneHasGoneShowsNone)
{
    resources->scene_of.reset();
    control->update(1.0f);
    EXPECT_FALSE(control->cursor.shown());
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    // Having no resources at all is handled like having no scene.
    control->resources.reset();
    control->update(1.0f);
    EXPECT_FALSE(control->cursor.shown());

    // Shown, then the scene goes: the dialog still takes its cursor away.
    resources->scene_of = hall;
    control->resources = resources;
    control->update(1.0f);
    ASSERT_NE(drawer(), nullptr);
    // The slot belongs to the app and can be cleared without the scene, but the "normal" action
    // needs the scene to reach the session, so none is recorded.
    resources->scene_of.reset();
    control.reset();
    EXPECT_EQ(app->mCursorDrawers[12], nullptr);
    EXPECT_TRUE(cursors.empty()) << "no scene to ask";
}

TEST_F(SkipCursor, TheAnimationPlaysWithoutAPicture)
{
    // With the picture gone the same name is looked up as an animation.
    resources->picture.reset();
    resources->moving = animation(2.0f, false);
    // The offset is read from the common configuration as "x; y", so "-3; 4" becomes the point
    // {-3, 4}.
    set_common("root/gui/dialog/skip_page_cursor", "cursor_offset", "-3; 4");
    control->update(1.0f);
    ASSERT_NE(drawer(), nullptr);
    EXPECT_EQ(drawer()->image(), nullptr);
    ASSERT_NE(drawer()->animation(), nullptr);
    EXPECT_EQ(drawer()->cursor_offset(), (talvo::math::Point2<int>{-3, 4}));
    // The picture is asked for first and the animation only after it gave nothing; each is
    // requested once, from the common resources.
    EXPECT_EQ(resources->asked,
              (std::vector<std::string>{"image cursors/skip_dialog_page common", "animation cursors/skip_dialog_page common",
                                        "font arial12 common"}));
    // The drawer passes elapsed time on to its animation: 0.5 s of the 2 s have played.
    drawer()->update(0.5f);
    EXPECT_FLOAT_EQ(drawer()->animation()->time(), 0.5f);
}

} // namespace

} // namespace dialog_skip_cursor_test
