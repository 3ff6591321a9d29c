#pragma once
// The control that draws and plays a framework mini game, and the host
// interface it talks to: it knows nothing of scenes. Every event that
// reaches the control goes to the host's on_event, which reports it
// handled, so the scene beneath receives none.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln::events {
class Event;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln::mini_games {

class BaseMiniGameResources;

class BaseMiniGameCallback {
public:
    virtual ~BaseMiniGameCallback() = default;
    virtual void set_complete(bool complete) = 0;
    virtual void set_leave(bool leave) = 0;
    virtual void set_ready(bool ready) = 0;
    // Sends the cursor name unless it was the last one sent.
    virtual void set_cursor(const std::string& name) = 0;
    virtual void play_sound(const std::string& name) = 0;
    virtual std::shared_ptr<BaseMiniGameResources> resources() = 0;
    // The game's settings (its node with the common fallback).
    virtual std::shared_ptr<properties::PropertyHolder> properties() = 0;
    virtual std::string name() = 0;
    virtual bool is_complete() = 0;
    virtual bool is_leaving() = 0;
    virtual bool is_ready() = 0;
    virtual bool design_mode() = 0;
    virtual EventProcessResult on_event(const events::Event& event) = 0;
};

class BaseMiniGameControl : public Control {
public:
    // Stores the callback, replacing any earlier one, then builds the
    // content.
    void set_callback(std::shared_ptr<BaseMiniGameCallback> callback);
    const std::shared_ptr<BaseMiniGameCallback>& callback() const noexcept { return callback_; }
    // The callback's settings; empty without a callback.
    std::shared_ptr<properties::PropertyHolder> settings() const;
    // The id of the property manager the settings are bound to; empty when
    // they are not bound by id.
    std::string settings_manager_id() const;

    // Every event.
    EventFilterResult filter_event(const events::Event& event) override;
    // The callback's answer; unhandled without a callback.
    EventProcessResult process_event(const events::Event& event) override;

protected:
    // A kind builds its children and reads its settings and resources
    // here; the callback exists.
    virtual void create_content() {}

private:
    std::shared_ptr<BaseMiniGameCallback> callback_;
};

} // namespace talvo::kiln::mini_games
