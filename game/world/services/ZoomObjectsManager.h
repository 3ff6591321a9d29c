#pragma once
// The scene's close-ups: framed pop-ups over the scene showing one object's
// content (a picture, a picture with text, a keypad, as the game's content
// factory builds it), each with a close button and, when the object asks,
// a darkening fader over the whole screen that closes it when clicked.
// Closing is queued and done at the scene's next update, so a pop-up never
// goes inside its own click handling. Nothing of it is saved.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {
class ImagePushButton;
class KilnPropertyHolder;
class PropertyControlHolder;
class Tooltip;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;

// A control of the application screen's size that darkens what lies under
// it and swallows every event no other control took; a click on it calls
// the close callback.
class FaderControl : public talvo::kiln::Control {
public:
    explicit FaderControl(std::function<void()> on_click) : on_click_(std::move(on_click)) {}
    ~FaderControl() override;

    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

private:
    std::function<void()> on_click_;
};

class ZoomObjectsManager : public ZoomObjectsManagerFace, public ZoomActionsFace {
public:
    // One open pop-up; destroying it takes its controls off the screen.
    struct ZoomedObject {
        ~ZoomedObject();

        std::shared_ptr<talvo::kiln::Tooltip> tooltip;
        // "allow_hint", kept current by its value updater.
        bool allow_hint = false;
        std::shared_ptr<talvo::kiln::PropertyControlHolder> rectangle_holder;
        std::shared_ptr<talvo::kiln::ImagePushButton> close_button;
        // Empty without "fader".
        std::shared_ptr<FaderControl> fader;
        // The object's node, which owns the "allow_hint" updater.
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> object_holder;
    };

    explicit ZoomObjectsManager(KelvaneScene& scene);
    ~ZoomObjectsManager() override;

    // Opens a pop-up of the object at the property path; nothing when the
    // game has no content factory or it makes nothing of the content type.
    // An older pop-up of the path is replaced.
    void zoom_object(const std::string& object_path) override;
    // Queues the path's pop-up for closing at the next update.
    void close(const std::string& object_path);
    // Queues every open pop-up.
    void hide_all() override;
    // Closes the queued pop-ups.
    void update(float elapsed) override;
    // Drops every pop-up and the queue at once.
    void detach();
    void on_game_detached() override { detach(); }
    // True when every open pop-up allows hints (also with none open).
    bool hints_allowed() const override;

    const std::map<std::string, std::shared_ptr<ZoomedObject>>& zoomed() const { return zoomed_; }
    const std::list<std::string>& to_close() const { return to_close_; }

private:
    KelvaneScene* scene_;
    std::map<std::string, std::shared_ptr<ZoomedObject>> zoomed_;
    std::list<std::string> to_close_;
};

} // namespace talvo::kiln_game::kv_engine
