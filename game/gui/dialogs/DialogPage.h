#pragma once
// One page of a character dialog: its spots by name in a render list, their
// timed actions, its sounds, its completion (by duration or by a sound that
// ends it), whether it may be skipped and how it treats mouse input, and
// the actions run when it is left. The next page takes over the spots that
// live on. Everything is read from property nodes with value updaters, so
// edits reach the running page. Main thread only.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/dialogs/DialogControl.h"
#include "game/gui/dialogs/DialogPageSpot.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln_game::gui {

class DialogPage {
public:
    struct SoundEntry {
        std::string name;
        std::string res_id;
        bool page_complete_on_play_over = false;
        bool common = false;
        bool stop_on_page_complete = true;
        float countdown = 0;
        int handle = 0;
    };

    DialogPage(DialogControl* control, std::shared_ptr<DialogResources> resources,
               std::shared_ptr<CustomSpotFactory> spot_factory, std::shared_ptr<DialogPageActionDispatcher> dispatcher,
               const std::string& path, const std::string& property_manager_id, DialogActionListReader read_action_list,
               DialogSoundPlayer play_sound, bool design_mode);
    DialogPage(const DialogPage&) = delete;
    DialogPage& operator=(const DialogPage&) = delete;
    // Stops the playing sounds that stop with the page.
    virtual ~DialogPage();

    virtual void on_mouse_move(const math::Point2<int>& point);
    // Both always answer true.
    virtual bool on_lb_down(const math::Point2<int>& point);
    virtual bool on_rb_down(const math::Point2<int>& point);

    void update(float dt);
    void draw(Kiln::Graphics* g);
    // The first spot in input order that is visible (alpha above 0) and
    // holds the point.
    std::shared_ptr<DialogPageSpot> spot_at(const math::Point2<int>& point);

    bool is_complete() const { return complete_; }
    bool can_skip() const { return can_skip_; }
    // 0 unset, 1 transparent, 2 non-transparent.
    int input_transparency() const { return input_transparency_; }
    const kv_engine::ActionPackets& actions() const { return actions_; }
    const std::map<std::string, std::shared_ptr<DialogPageSpot>>& spots() const { return spots_; }
    const std::vector<SoundEntry>& sounds() const { return sounds_; }
    float time() const { return time_; }
    float duration() const { return duration_; }
    const std::string& path() const { return path_; }
    // Whether the page can end: by duration, by a press or by a sound.
    bool can_end() const;

    // Called on the new current page with the page that ends and its
    // number.
    void take_spots_from(DialogPage& previous, unsigned ended_page);
    // Called on the page being left; the spots the next page did not take
    // die.
    void release_spots(DialogPage* next);

    void set_spots(const std::string& value);
    void set_input_transparancy(const std::string& value);
    void read_sounds(const std::string& value);
    // The resource a sound plays when its node names none.
    std::string default_sound_resource(const std::string& name) const;
    void read_page_actions(const std::string& value);
    void read_actions(const std::string& value, const std::string& spot_name, const std::string& path);

private:
    void prepare_input_order();
    void apply_spot_action(const NamedProperties& action);
    void read_spot_actions_of(const std::string& spot_name, const std::string& path, const std::string& kind,
                              std::vector<std::shared_ptr<talvo::kiln::KilnPropertyHolder>>& keep);

    DialogControl* control_;
    std::shared_ptr<DialogResources> resources_;
    std::shared_ptr<CustomSpotFactory> spot_factory_;
    std::shared_ptr<DialogPageActionDispatcher> dispatcher_;
    DialogActionListReader read_action_list_;
    DialogSoundPlayer play_sound_;
    bool design_mode_;
    std::string path_;
    kv_engine::ActionPackets actions_;
    float time_ = 0;
    float duration_ = 0;
    bool can_skip_ = true;
    bool complete_ = false;
    int input_transparency_ = 0;
    std::map<std::string, std::vector<std::shared_ptr<NamedProperties>>> timed_actions_;
    std::map<std::string, std::shared_ptr<DialogPageSpot>> spots_;
    std::vector<std::weak_ptr<DialogPageSpot>> input_order_;
    bool input_order_ready_ = false;
    std::map<std::string, std::shared_ptr<DialogPageSpot>> pending_;
    std::vector<std::shared_ptr<talvo::kiln::KilnPropertyHolder>> spot_holders_;
    std::vector<std::shared_ptr<talvo::kiln::KilnPropertyHolder>> carried_holders_;
    RenderLayerList render_list_;
    std::vector<SoundEntry> sounds_;
    talvo::kiln::KilnPropertyHolder holder_;
    talvo::kiln::KilnPropertyHolder sounds_holder_;
    talvo::kiln::KilnPropertyHolder actions_holder_;
};

} // namespace talvo::kiln_game::gui
