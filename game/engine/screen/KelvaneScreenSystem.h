#pragma once
// The engine's screen system: it makes the engine's session and game
// screen and draws the custom cursors. A cursor named "text(style, key)" or
// "text(style, key, pointer)" shows a framed skin text (and a pointer picture
// or animation beside it); a cursor marked "force_custom" switches the
// framework's custom cursors on for as long as it stays the current one,
// even when the player switched them off. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "framework/d3d_interface/CursorImageDrawer.h"
#include "game/gui/menus/GameScreenSystem.h"

namespace talvo::kiln {
class KilnPropertyHolder;
class A3DCursorDrawer;
namespace a3d {
class Animation;
}
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

// The parts of a text cursor's name: "text(style, key[, pointer])".
struct TextCursorName {
    std::string style = "default";
    std::string key = "none";
    std::string pointer;
};
// Names that do not parse give the defaults.
TextCursorName parse_text_cursor_name(const std::string& name);
bool is_text_cursor_name(const std::string& name);

// The text alone, centred on the mouse and kept whole on the screen.
class TextCursorImageDrawer : public Kiln::CursorImageDrawer {
public:
    using Kiln::CursorImageDrawer::CursorImageDrawer;
    void draw(Kiln::Graphics& graphics, int x, int y) override;
};

// A pointer (a picture centred on the mouse, or an animation at it) and the
// text at the mouse plus the offset, anchored by the alignments and kept on
// the screen.
class TextPointerCursorImageDrawer : public Kiln::CursorImageDrawer {
public:
    TextPointerCursorImageDrawer(std::shared_ptr<Kiln::Image> text, std::shared_ptr<Kiln::Image> pointer,
                                 math::Point2<int> offset, std::string h_align, std::string v_align);
    TextPointerCursorImageDrawer(std::shared_ptr<Kiln::Image> text, std::shared_ptr<talvo::kiln::a3d::Animation> pointer,
                                 math::Point2<int> offset, std::string h_align, std::string v_align);
    ~TextPointerCursorImageDrawer() override;

    void update(float seconds) override;
    void draw(Kiln::Graphics& graphics, int x, int y) override;

    // Where the text's top-left corner goes for the mouse at (x, y).
    math::Point2<int> text_position(int x, int y) const;

private:
    std::shared_ptr<Kiln::Image> pointer_image_;
    std::shared_ptr<talvo::kiln::A3DCursorDrawer> pointer_animation_;
    math::Point2<int> offset_;
    std::string h_align_;
    std::string v_align_;
};

class KelvaneScreenSystem : public gui::GameScreenSystem {
public:
    struct CursorParams {
        bool force_custom = false;
        math::Point2<int> offset{0, 0};
        std::string h_align = "left";
        std::string v_align = "top";
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    explicit KelvaneScreenSystem(Kiln::KilnAppBase& application);
    ~KelvaneScreenSystem() override;

    // The base's, the statistics sender's tick, and the end of forcing once
    // the framework's cursor changed.
    void on_calculated() override;
    int cursor_number(int number) override;
    std::shared_ptr<Kiln::BaseCursorDrawer> custom_cursor_drawer(const std::string& name) override;
    std::shared_ptr<logic::BaseGameSession> create_session() override;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override;

    bool forced() const { return forced_; }
    const std::map<std::string, std::shared_ptr<CursorParams>>& cursor_params() const { return params_; }

protected:
    // The text picture of a text cursor (cached in the current scene's
    // resources).
    virtual std::shared_ptr<Kiln::Image> text_cursor_image(const std::string& name, const TextCursorName& parts);
    // The framework's custom cursors.
    virtual bool custom_cursors_on() const;
    virtual void switch_custom_cursors(bool on);
    // The framework's current cursor number.
    virtual int current_cursor_number() const;

private:
    std::shared_ptr<CursorParams> params_of(const std::string& name, bool text);
    std::shared_ptr<CursorParams> pointer_params(const std::string& pointer);

    std::map<std::string, std::shared_ptr<CursorParams>> params_;
    bool forced_ = false;
    int forced_cursor_ = 0;
};

class Ambrith3ScreenSystem : public KelvaneScreenSystem {
public:
    using KelvaneScreenSystem::KelvaneScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override;
};

} // namespace talvo::kiln_game::kv_engine
