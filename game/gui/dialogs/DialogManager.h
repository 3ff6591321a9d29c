#pragma once
// The character dialogs of one scene: a first-in, first-out queue of
// requested dialogs, one showing at a time as a dialog control, statistics
// events at the start and end of dialogs without spot changes, and the
// saved form of the queue and the showing dialog (restarted on its page
// when loaded). Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/dialogs/DialogControl.h"
#include "game/gui/dialogs/DialogPageEditing.h"
#include "game/gui/dialogs/DialogSpotChanges.h"

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::gui {

class DialogManager {
public:
    using SpotChanges = DialogPageChangeableSpots;

    struct PushedDialog {
        std::shared_ptr<DialogResources> resources;
        std::shared_ptr<DialogPageActionDispatcher> dispatcher;
        std::string base;
        std::string property_manager_id;
        SpotChanges changes;
        int start_page = 0;
    };

    DialogManager(std::function<void()> on_started, DialogActionListReader read_actions, DialogSoundPlayer play_sound,
                  bool design_mode);
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;
    virtual ~DialogManager();

    virtual std::shared_ptr<DialogControl> create_control(std::shared_ptr<CustomSpotFactory> spot_factory,
                                                          std::shared_ptr<DialogResources> resources,
                                                          std::shared_ptr<DialogPageActionDispatcher> dispatcher,
                                                          const std::string& base, const std::string& property_manager_id,
                                                          DialogActionListReader read_actions, DialogSoundPlayer play_sound,
                                                          bool design_mode, int start_page);
    virtual void on_save(talvo::io::OStream& stream);
    virtual void on_load(talvo::io::IStream& stream);
    virtual void on_page_inserted(const std::string& base, const std::string& property_manager_id, int index);
    virtual void on_page_deleted(const std::string& base, const std::string& property_manager_id, int index);
    virtual void on_dialog_finished();

    // changes may be null.
    void push_dialog(std::shared_ptr<DialogResources> resources, std::shared_ptr<DialogPageActionDispatcher> dispatcher,
                     const std::string& base, const std::string& property_manager_id, const SpotChanges* changes);
    // The spots named "baloon" and "text" take the text key.
    void push_dialog_with_texts(std::shared_ptr<DialogResources> resources, const std::string& base,
                                const std::string& property_manager_id, const std::string& text_key);
    void update(float seconds);
    const std::shared_ptr<DialogControl>& current_control() const { return current_control_; }
    const std::shared_ptr<PushedDialog>& current() const { return current_; }
    const std::deque<PushedDialog>& queue() const { return queue_; }
    // Drops the showing dialog and the queue; no event, no hook.
    void clear();
    void on_control_finished() { finished_ = true; }
    bool finished() const { return finished_; }
    bool design_mode() const { return design_mode_; }
    // Empty in this program; a custom factory of spot kinds may be set.
    void set_spot_factory(std::shared_ptr<CustomSpotFactory> factory) { spot_factory_ = std::move(factory); }
    // The page editing of design mode; null outside it. The property
    // window's page menu calls its two menu entry points.
    DialogPageEditor* page_editor() const { return page_editor_.get(); }

    friend void write_dialog_manager(talvo::io::OStream& stream, DialogManager& manager);
    friend void read_dialog_manager(talvo::io::IStream& stream, DialogManager& manager);

private:
    void start_dialog(const std::shared_ptr<PushedDialog>& request);
    void apply_changes(const SpotChanges& changes);

    std::function<void()> on_started_;
    DialogActionListReader read_actions_;
    DialogSoundPlayer play_sound_;
    bool design_mode_;
    bool finished_ = false;
    std::shared_ptr<CustomSpotFactory> spot_factory_;
    std::deque<PushedDialog> queue_;
    std::shared_ptr<PushedDialog> current_;
    std::shared_ptr<DialogControl> current_control_;
    class PageEditingHost;
    std::unique_ptr<PageEditingHost> page_editing_host_;
    std::unique_ptr<DialogPageEditor> page_editor_;
};

// The saved form: uint32 0, the queue's count (0xFFFFFFFE escapes a
// longer count) and records, a byte 1 and the showing dialog's record (its
// start page the control's page) or a byte 0, then on_save's part.
void write_dialog_manager(talvo::io::OStream& stream, DialogManager& manager);
// Puts the saved showing dialog first in the queue and marks the manager
// finished, so that the next update resumes it. A damaged stream fails.
void read_dialog_manager(talvo::io::IStream& stream, DialogManager& manager);

// One queued dialog's record (version 1); reads versions 0 and 1.
void write_pushed_dialog(talvo::io::OStream& stream, const DialogManager::PushedDialog& record);
bool read_pushed_dialog(talvo::io::IStream& stream, DialogManager::PushedDialog& record);

} // namespace talvo::kiln_game::gui
