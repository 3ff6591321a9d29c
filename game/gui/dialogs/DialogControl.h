#pragma once
// The control that shows one character dialog: one page per page node of
// the dialog, the first of which is updated, drawn and given input. Presses
// skip pages once the deny-skip time has run out; leaving a page runs its
// actions, hands the spots that live on to the next page, and leaving the
// last one calls the end callback. The dialog manager updates it each frame
// through update (not on_update). Main thread only.

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "game/gui/dialogs/DialogPageSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

namespace talvo::kiln_game::gui {

class DialogPage;

// Starts the sound of the name (from the game-wide sounds when common);
// 0 when it did not start.
using DialogSoundPlayer = std::function<int(const std::string& name, bool common)>;

class DialogControl : public talvo::kiln::Control {
public:
    static constexpr int max_pages = 25;

    // Shows the pages after start_page of the dialog node at base.
    DialogControl(std::shared_ptr<CustomSpotFactory> spot_factory, std::shared_ptr<DialogResources> resources,
                  std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& base,
                  const std::string& property_manager_id, DialogActionListReader read_action_list,
                  DialogSoundPlayer play_sound, bool design_mode, int start_page);
    ~DialogControl() override;

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;
    virtual void update(float dt);

    // Called once, when the last page is left (at once for a dialog
    // without pages); an empty one is not called.
    void set_finished_callback(std::function<void()> on_finished) { on_finished_ = std::move(on_finished); }
    // Leaves the current page without any test.
    void next_page();
    // The left press's skip: true when a page was left or there is none.
    bool try_skip();
    // The right press's skip: leaves pages up to the first that cannot be
    // skipped; false when it stopped there or the time denies skipping.
    bool skip_all();

    const std::string& path() const { return path_; }
    const std::string& property_manager_id() const { return property_manager_id_; }
    int current_page_index() const { return page_index_; }
    const std::list<std::shared_ptr<DialogPage>>& pages() const { return pages_; }
    bool input_transparent() const { return input_transparent_; }
    void set_input_transparent() { input_transparent_ = true; }
    float deny_skip() const { return deny_skip_; }
    bool non_transparent_spots() const { return non_transparent_spots_; }
    bool finished() const { return finished_; }
    bool design_mode() const { return design_mode_; }
    const std::shared_ptr<DialogResources>& resources() const { return resources_; }

protected:
    void build_pages(int count);

private:
    void finish();
    void warn_endless_pages() const;

    std::shared_ptr<CustomSpotFactory> spot_factory_;
    std::shared_ptr<DialogResources> resources_;
    std::shared_ptr<DialogPageActionDispatcher> dispatcher_;
    DialogActionListReader read_action_list_;
    DialogSoundPlayer play_sound_;
    bool design_mode_;
    float deny_skip_ = 0.5f;
    bool input_transparent_ = false;
    bool non_transparent_spots_ = false;
    bool finished_ = false;
    std::function<void()> on_finished_;
    std::list<std::shared_ptr<DialogPage>> pages_;
    int page_index_;
    std::string path_;
    std::string property_manager_id_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
};

} // namespace talvo::kiln_game::gui
