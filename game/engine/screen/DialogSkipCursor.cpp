/*
 * Replaces the mouse cursor with a picture or animation plus a text while a dialog page can be
 * skipped. DialogSkipCursor::update works out whether the cursor should show, and set_skip_cursor
 * acts only when that answer changes, putting a DialogCursorDrawer into the app's cursor slot or
 * clearing it. The drawer loads its picture, text and settings once, in its constructor.
 * Destroying DialogSkipCursor takes the hide path too.
 */
#include "game/engine/screen/DialogSkipCursor.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "tables/StringKeys.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Serves both as the index into mCursorDrawers and as mCursorNum, so the two must stay the same.
constexpr int custom_cursor = 12;
const char* const cursor_resource = "cursors/skip_dialog_page";
const char* const text_path = "root/dialog/@skip_page_cursor_text";
constexpr int text_width = 1024;
const char* const default_font = "arial12";

bool custom_cursors_on()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app && app->mCustomCursorsEnabled;
}

} // namespace

// DialogCursorDrawer

DialogCursorDrawer::DialogCursorDrawer(const DialogCursorResources& resources)
    : text_(std::make_unique<talvo::kiln::TextSpot>())
{
    // The animation is looked up only when there is no image; with neither, the drawer shows the
    // text alone.
    image_ = resources.image(cursor_resource, true);
    if (!image_)
        if (std::shared_ptr<talvo::kiln::a3d::Animation> animation = resources.animation(cursor_resource, true)) {
            animation_ = std::make_shared<talvo::kiln::a3d::AnimationRender>();
            animation_->set_animation(std::move(animation));
        }
    if (talvo::kiln::Skin* skin = talvo::kiln::skin())
        text_->set_text(skin->text(text_path));

    // Both holders read the same root from different managers: the picture's offset is common,
    // while the text's offset, font and colour come from the language's properties.
    talvo::kiln::KilnPropertyHolder common(tables::skip_page_cursor_root, talvo::kiln::common_property_manager_id);
    talvo::kiln::KilnPropertyHolder language(tables::skip_page_cursor_root, talvo::kiln::lang_property_manager_id);
    cursor_offset_ = talvo::properties::get_position(common, "cursor_offset", {0, 0});
    text_offset_ = talvo::properties::get_position(language, "text_offset", {0, 0});
    // The content's font is named when it is not there; the default one is
    // only looked for.
    const std::string font = language.get_string("font", "");
    const Kiln::Color colour = talvo::properties::get_color(language, "color", Kiln::Color(0, 0, 0, 255));

    text_->set_font(font.empty() ? resources.find_font(default_font) : resources.font(font, true));
    text_->set_color(colour);
    text_->set_dimensions({text_width, 0});
    // Fitting comes last because it depends on the text, font and width set above.
    text_->fit_to_text();
}

DialogCursorDrawer::~DialogCursorDrawer() = default;

void DialogCursorDrawer::update(float elapsed)
{
    if (animation_)
        animation_->update(elapsed);
}

void DialogCursorDrawer::draw(Kiln::Graphics& graphics, int x, int y)
{
    const int at_x = x + cursor_offset_.x;
    const int at_y = y + cursor_offset_.y;
    if (image_) {
        talvo::kiln::draw_image(image_.get(), &graphics, at_x, at_y);
    } else if (animation_) {
        animation_->set_position({static_cast<float>(at_x), static_cast<float>(at_y)});
        animation_->render(graphics);
    }
    // The text is placed from the cursor point itself, not from the shifted picture: with x = 200,
    // a cursor offset of 8 and a text offset of 20, the picture is at 208 and the text at 220.
    text_->set_position({x + text_offset_.x, y + text_offset_.y});
    text_->draw(&graphics);
}

// DialogSkipCursor

DialogSkipCursor::~DialogSkipCursor() { set_skip_cursor(false, resources_.lock()); }

void DialogSkipCursor::update(float deny_skip_left, bool input_transparent,
                              const std::shared_ptr<DialogCursorResources>& resources)
{
    // Held weakly for the destructor, which passes on whatever lock() gives, null included.
    resources_ = resources;
    // With 0.5 left the cursor is hidden, at 0 it may show. Turning custom cursors off while it is
    // shown hides it on the next update.
    set_skip_cursor(deny_skip_left <= 0.0f && !input_transparent && custom_cursors_on(), resources);
}

void DialogSkipCursor::set_skip_cursor(bool show, const std::shared_ptr<DialogCursorResources>& resources)
{
    if (show == shown_)
        return;
    const std::shared_ptr<logic::BaseScene> scene = resources ? resources->scene() : nullptr;
    const bool in_session = scene && scene->game() && scene->game()->session();
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (show) {
        // shown_ stays false here, so the next update tries again. Past this point resources
        // cannot be null, since the scene was obtained through it.
        if (!in_session)
            return;
        if (app && app->mCustomCursorsEnabled) {
            app->mCursorDrawers[custom_cursor] = std::make_shared<DialogCursorDrawer>(*resources);
            app->mCursorNum = custom_cursor;
            app->ApplyCursor();
        }
        shown_ = true;
        return;
    }
    // The drawer goes even when the scene has gone, so that no dialog
    // leaves its cursor behind; only the scene's cursor needs the scene.
    if (app) {
        app->mCursorDrawers[custom_cursor].reset();
        app->ApplyCursor();
    }
    if (in_session)
        logic::game_object_dispatcher(*scene).dispatch(logic::SetCursorAction("normal"));
    // Cleared even when no session was there to take the action, so the hide is not repeated.
    shown_ = false;
}

} // namespace talvo::kiln_game::kv_engine
