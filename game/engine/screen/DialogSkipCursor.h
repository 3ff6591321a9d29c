#pragma once
// The cursor of a scene dialog while the player may skip its page: the
// game's picture (or 3-D animation) "cursors/skip_dialog_page" with the skip
// text beside it, drawn as the custom cursor (number 12) instead of the
// normal one.
//
// The engine's dialog control owns one DialogSkipCursor: after each update
// of the dialog system's control (which counts the deny-skip time down) it
// calls update with the control's state, and its destruction hides the
// cursor, so a dialog never leaves it behind.

#include <memory>
#include <string>

#include "framework/d3d_interface/CursorDrawer.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class TextSpot;
namespace a3d {
class Animation;
class AnimationRender;
} // namespace a3d
} // namespace talvo::kiln

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

// What the skip cursor needs of a dialog's resources (the engine's dialog
// resources): the dialog's scene, held weakly, and pictures, animations and
// fonts by name, from the game's resources when common, else the scene's.
class DialogCursorResources {
public:
    virtual ~DialogCursorResources() = default;
    // Empty once the scene has gone.
    virtual std::shared_ptr<logic::BaseScene> scene() const = 0;
    virtual std::shared_ptr<Kiln::Image> image(const std::string& name, bool common) const = 0;
    virtual std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name, bool common) const = 0;
    virtual std::shared_ptr<Kiln::Font> font(const std::string& name, bool common) const = 0;
    // A common font that may be absent, looked for without a line (here:
    // font).
    virtual std::shared_ptr<Kiln::Font> find_font(const std::string& name) const { return font(name, true); }
};

class DialogCursorDrawer : public Kiln::BaseCursorDrawer {
public:
    // Reads the picture or animation, the skin text and the settings under
    // "root/gui/dialog/skip_page_cursor".
    explicit DialogCursorDrawer(const DialogCursorResources& resources);
    ~DialogCursorDrawer() override;

    void update(float elapsed) override;
    // The picture or animation at the mouse point plus the cursor offset,
    // the text at the point plus the text offset.
    void draw(Kiln::Graphics& graphics, int x, int y) override;

    const std::shared_ptr<Kiln::Image>& image() const { return image_; }
    const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& animation() const { return animation_; }
    const talvo::kiln::TextSpot& text() const { return *text_; }
    math::Point2<int> cursor_offset() const { return cursor_offset_; }
    math::Point2<int> text_offset() const { return text_offset_; }

private:
    std::shared_ptr<Kiln::Image> image_;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> animation_;
    math::Point2<int> cursor_offset_{0, 0};
    math::Point2<int> text_offset_{0, 0};
    std::unique_ptr<talvo::kiln::TextSpot> text_;
};

class DialogSkipCursor {
public:
    DialogSkipCursor() = default;
    DialogSkipCursor(const DialogSkipCursor&) = delete;
    DialogSkipCursor& operator=(const DialogSkipCursor&) = delete;
    // Hides the cursor when it is shown.
    ~DialogSkipCursor();

    // Shown while the deny-skip time has run out, the dialog lets no input
    // through and the application draws custom cursors.
    void update(float deny_skip_left, bool input_transparent, const std::shared_ptr<DialogCursorResources>& resources);
    // Installs the drawer as cursor 12 and selects it (only while custom
    // cursors are on; nothing while the dialog's scene has gone or is not in
    // a session), or removes it and asks the scene, when it is still in its
    // session, for the "normal" cursor.
    void set_skip_cursor(bool show, const std::shared_ptr<DialogCursorResources>& resources);
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
    // The resources of the last update, for the hide at destruction.
    std::weak_ptr<DialogCursorResources> resources_;
};

} // namespace talvo::kiln_game::kv_engine
