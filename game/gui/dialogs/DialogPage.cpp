/*
 * Runs one page of a dialog: it builds spots, sounds and timed actions from properties, plays them
 * against the page's own clock and decides when the page is complete. Values reach the fields
 * through updaters given to the property holders, and update then drives everything frame by
 * frame. Input goes to visible spots, lowest deep_level first. At a page change the new page's
 * take_spots_from comes first, then the old page's release_spots, then the new page's first
 * update; pending_ links these three steps.
 */
#include "game/gui/dialogs/DialogPage.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::gui {

namespace {

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    talvo::kiln::split_list(out, text);
    return out;
}

std::string kind_of(std::string name)
{
    strip_index_suffix(name);
    return name;
}

// Lets NamedProperties do the conversion, as action packets hold their values as text; update
// turns start_time back into a float.
std::string float_text(float value)
{
    NamedProperties scratch;
    scratch.set_float("v", value);
    std::string text;
    scratch.get_string("v", text);
    return text;
}

void register_choices(const std::string& id, const char* name, const std::string& list, bool second, bool third)
{
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(id, name, properties::make_strings_selecter(list, false, second, third));
}

// The digits after "page_" at the start of the name and the rest after the
// following "_"; false when the name is not of that form.
bool split_carried_name(const std::string& name, std::string& digits, std::string& first_name)
{
    // For example, "page_12_text_1" gives the digits "12" and the first name "text_1".
    if (name.rfind("page_", 0) != 0)
        return false;
    std::size_t end = 5;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    digits = name.substr(5, end - 5);
    // A name that ends with its digits gives an empty rest; calling substr beyond the end would
    // throw.
    first_name = end < name.size() ? name.substr(end + 1) : std::string();
    return true;
}

// The path without its trailing "_" and digits.
std::string path_without_index(const std::string& path)
{
    // "npc/page_3" becomes "npc/page". The "_" goes only when digits followed it, so "npc/page_"
    // stays whole.
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] >= '0' && path[end - 1] <= '9')
        --end;
    if (end < path.size() && end > 0 && path[end - 1] == '_')
        --end;
    return path.substr(0, end);
}

} // namespace

// The values returned by the getters are dropped; the fields are filled by the updaters. Spots are
// read before sounds because in design mode read_sounds may look up a balloon in spots_ to find a
// sound's default resource. The choices registered at the end are the built-in spot kinds plus
// those of the factory, if there is one.
DialogPage::DialogPage(DialogControl* control, std::shared_ptr<DialogResources> resources,
                       std::shared_ptr<CustomSpotFactory> spot_factory,
                       std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& path,
                       const std::string& property_manager_id, DialogActionListReader read_action_list,
                       DialogSoundPlayer play_sound, bool design_mode)
    : control_(control), resources_(std::move(resources)), spot_factory_(std::move(spot_factory)),
      dispatcher_(std::move(dispatcher)), read_action_list_(std::move(read_action_list)), play_sound_(std::move(play_sound)),
      design_mode_(design_mode), path_(path), holder_(path, property_manager_id),
      sounds_holder_(path + "/sounds", property_manager_id), actions_holder_(path + "/actions", property_manager_id)
{
    holder_.get_string("spots", "",
                       properties::make_string_property_value_updater([this](const std::string& v) { set_spots(v); }));
    holder_.get_float("duration", duration_, properties::make_float_value_updater(&duration_));
    holder_.get_bool("can_skip", true, properties::make_bool_value_updater(&can_skip_));
    holder_.get_string(
        "input_transparancy", "unset",
        properties::make_string_property_value_updater([this](const std::string& v) { set_input_transparancy(v); }));
    sounds_holder_.get_string(
        "sounds", "", properties::make_string_property_value_updater([this](const std::string& v) { read_sounds(v); }));
    actions_holder_.get_string("actions", "", properties::make_string_property_value_updater([this](const std::string& v) {
                                   read_page_actions(v);
                               }));
    std::string kinds = "text; color; image; baloon; animation; animation_3d; button; question";
    if (spot_factory_) {
        const std::string extra = spot_factory_->spot_kinds();
        if (!extra.empty())
            kinds += "; " + extra;
    }
    register_choices(path_, "spots", kinds, true, true);
    register_choices(path_, "input_transparancy", "unset; transparent; non_transparent", false, false);
}

// Stops the started sounds that belong to the page; a sound with stop_on_page_complete off plays
// on after the page is gone. Handle 0 means the sound has not been started.
DialogPage::~DialogPage()
{
    for (const SoundEntry& sound : sounds_)
        if (sound.handle != 0 && sound.stop_on_page_complete)
            talvo::kiln::stop_sound(sound.handle);
}

void DialogPage::set_input_transparancy(const std::string& value)
{
    // 1 is transparent, 2 is non_transparent, and 0 stands for "unset" and for any other text.
    input_transparency_ = value == "transparent" ? 1 : value == "non_transparent" ? 2 : 0;
}

void DialogPage::read_page_actions(const std::string& value)
{
    if (read_action_list_)
        read_action_list_(value, path_ + "/actions", actions_holder_.property_manager_id(), actions_);
}

// Changes the page to the new list while keeping spots whose names stay. Going from "text_1;
// image_1" to "text_1; color_1" reuses the text_1 object, builds color_1 and removes image_1.
void DialogPage::set_spots(const std::string& value)
{
    spot_holders_.clear();
    std::map<std::string, std::shared_ptr<DialogPageSpot>> old;
    old.swap(spots_);
    input_order_ready_ = false;
    for (const std::string& name : split(value)) {
        std::shared_ptr<DialogPageSpot> spot;
        const auto kept = old.find(name);
        if (kept != old.end()) {
            spot = kept->second;
            // What is left in old after the loop is what the new list no longer names.
            old.erase(kept);
        } else {
            const std::string path = path_ + "/" + name;
            const std::string kind = kind_of(name);
            spot = make_dialog_page_spot(kind, path, holder_.property_manager_id(), control_, resources_.get(),
                                         spot_factory_.get(), dispatcher_.get(), read_action_list_, design_mode_);
            // A kind that yields no spot gets no entry, so spots_ holds no null pointer; the other
            // methods use its spots without a test.
            if (spot) {
                // A new spot starts invisible and therefore also gets no input, until something
                // such as a show action raises its alpha.
                spot->set_alpha(0);
                render_list_.add(spot, 0);
                read_spot_actions_of(name, path, kind, spot_holders_);
            }
        }
        if (spot)
            spots_[name] = spot;
    }
    for (auto& [name, spot] : old)
        spot->remove();
}

void DialogPage::read_spot_actions_of(const std::string& spot_name, const std::string& path, const std::string& kind,
                                      std::vector<std::shared_ptr<talvo::kiln::KilnPropertyHolder>>& keep)
{
    auto holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(path, holder_.property_manager_id());
    // The lambda holds copies of the name and path, as it can outlive this call when the holder is
    // kept.
    holder->get_string("actions", "",
                       properties::make_string_property_value_updater(
                           [this, spot_name, path](const std::string& v) { read_actions(v, spot_name, path); }));
    // Outside design mode the holder ends with this method, and the actions are read just once.
    if (design_mode_)
        keep.push_back(holder);
    std::string actions = "show; hide";
    if (spot_factory_) {
        const std::string extra = spot_factory_->action_kinds(kind);
        if (!extra.empty())
            actions += "; " + extra;
    }
    register_choices(path, "actions", actions, true, true);
}

void DialogPage::read_actions(const std::string& value, const std::string& spot_name, const std::string& path)
{
    // Replaces the spot's whole list, so reading again does not double its actions. Each node
    // becomes a packet of text values, with its settings read from the path of the spot plus the
    // node's name.
    std::vector<std::shared_ptr<NamedProperties>>& list = timed_actions_[spot_name];
    list.clear();
    for (const std::string& node : split(value)) {
        auto packet = std::make_shared<NamedProperties>(kind_of(node));
        talvo::kiln::KilnPropertyHolder action_holder(path + "/" + node, holder_.property_manager_id());
        // The defaults give a plain fade target: a show without its own alpha goes to 1, a hide to
        // 0.
        if (packet->name() == "show") {
            packet->set_string("show_time", float_text(action_holder.get_float("show_time", 0)));
            packet->set_string("alpha", float_text(action_holder.get_float("alpha", 1)));
        } else if (packet->name() == "hide") {
            packet->set_string("hide_time", float_text(action_holder.get_float("hide_time", 0)));
            packet->set_string("alpha", float_text(action_holder.get_float("alpha", 0)));
        } else if (spot_factory_) {
            spot_factory_->read_action(*packet, action_holder);
        }
        // Every packet needs these two, whatever its kind: apply_spot_action finds the spot by
        // name, and update fires by start_time.
        packet->set_string("name", spot_name);
        packet->set_string("start_time", float_text(action_holder.get_float("start_time", 0)));
        list.push_back(std::move(packet));
    }
}

std::string DialogPage::default_sound_resource(const std::string& name) const
{
    // In design mode a balloon's voice is named after its text key.
    if (design_mode_) {
        // Sound and balloon are matched by having the same name; without such a balloon the
        // sound's own name is used.
        const auto found = spots_.find(name);
        if (found != spots_.end())
            if (const auto* baloon = dynamic_cast<const DialogPageBaloonSpot*>(found->second.get())) {
                std::string key = baloon->text_key();
                talvo::replace_all_by_map(key, talvo::TextMap().set("@", "").set("root/", ""));
                return key;
            }
    }
    return name;
}

void DialogPage::read_sounds(const std::string& value)
{
    // A rebuilt list forgets its sounds: stop those the page owns first, so
    // none plays on without an owner.
    if (design_mode_)
        for (const SoundEntry& sound : sounds_)
            if (sound.handle != 0 && sound.stop_on_page_complete)
                talvo::kiln::stop_sound(sound.handle);
    sounds_.clear();
    for (const std::string& name : split(value)) {
        talvo::kiln::KilnPropertyHolder sound_holder(path_ + "/sounds/" + name, sounds_holder_.property_manager_id());
        SoundEntry entry;
        entry.name = name;
        // A countdown of 0 or more means still waiting, so a start_time of 0 plays the sound in
        // the next update.
        entry.countdown = sound_holder.get_float("start_time", 0);
        entry.res_id = sound_holder.get_string("res_id", default_sound_resource(name));
        entry.page_complete_on_play_over = sound_holder.get_bool("page_complete_on_play_over", false);
        entry.common = sound_holder.get_bool("common", false);
        entry.stop_on_page_complete = sound_holder.get_bool("stop_on_page_complete", true);
        sounds_.push_back(std::move(entry));
    }
}

// An action without a name, or for a spot that is no longer on the page, is dropped silently.
void DialogPage::apply_spot_action(const NamedProperties& action)
{
    std::string name;
    if (!action.get_string("name", name))
        return;
    const auto found = spots_.find(name);
    if (found != spots_.end())
        found->second->handle_action(action);
}

void DialogPage::update(float dt)
{
    // A complete page is frozen: its clock, actions and sounds no longer advance.
    if (complete_)
        return;
    // Spots taken from the previous page join this page's render list only now, at its first
    // update. Clearing pending_ afterwards removes the record that release_spots uses, so the
    // previous page must have released its spots by then.
    for (auto& [name, spot] : pending_) {
        spot->clear_removed();
        render_list_.add(spot, 0);
    }
    pending_.clear();
    render_list_.update(dt);
    time_ += dt;

    for (auto entry = timed_actions_.begin(); entry != timed_actions_.end();) {
        auto& list = entry->second;
        for (auto packet = list.begin(); packet != list.end();) {
            // A packet without a start_time keeps the largest float and so does not fire.
            float start = std::numeric_limits<float>::max();
            std::string text;
            if ((*packet)->get_string("start_time", text))
                properties::detail::convert_value(text, start);
            // With start_time 0.5 and steps of 0.2 the clock reads 0.2, 0.4, 0.6, so the action
            // fires in the third update. Actions of one spot that fall due together fire in list
            // order.
            if (start <= time_) {
                // The packet leaves the list before it is applied, so it fires once; fired keeps
                // it alive after the erase.
                const std::shared_ptr<NamedProperties> fired = *packet;
                packet = list.erase(packet);
                apply_spot_action(*fired);
            } else {
                ++packet;
            }
        }
        entry = list.empty() ? timed_actions_.erase(entry) : std::next(entry);
    }

    for (auto sound = sounds_.begin(); sound != sounds_.end();) {
        // Waiting phase. With start_time 0.1 and steps of 0.06 the countdown goes 0.04, then
        // -0.02, and the sound starts in the second update.
        if (sound->countdown >= 0) {
            sound->countdown -= dt;
            if (sound->countdown <= 0) {
                // Marks the sound as started. Left at exactly 0, the countdown would pass the test
                // above and start the sound again.
                sound->countdown = -1;
                sound->handle = play_sound_ ? play_sound_(sound->res_id, sound->common) : 0;
                // A sound that did not start leaves the list here and does not complete the page.
                if (sound->handle == 0) {
                    sound = sounds_.erase(sound);
                    continue;
                }
            }
            ++sound;
            continue;
        }
        // Playing phase, first reached in the update after the start. The loop goes on after
        // complete_ is set, so the remaining sounds are still handled in this update.
        if (!talvo::kiln::is_sound_playing(sound->handle)) {
            if (sound->page_complete_on_play_over)
                complete_ = true;
            sound = sounds_.erase(sound);
            continue;
        }
        ++sound;
    }
    // A duration of 0 means no time limit; otherwise the page completes once its clock reaches the
    // duration.
    if (!complete_)
        complete_ = duration_ != 0 && duration_ <= time_;
}

void DialogPage::draw(Kiln::Graphics* g)
{
    if (g)
        render_list_.draw(*g);
}

// Builds the order on the first input after set_spots or take_spots_from has changed the spots.
// The stable sort keeps spots of equal deep_level in name order, as spots_ is a map. The weak
// pointers do not keep a spot alive; the input methods skip those that are gone.
void DialogPage::prepare_input_order()
{
    if (input_order_ready_)
        return;
    std::vector<std::shared_ptr<DialogPageSpot>> order;
    for (auto& [name, spot] : spots_)
        order.push_back(spot);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });
    input_order_.assign(order.begin(), order.end());
    input_order_ready_ = true;
}

void DialogPage::on_mouse_move(const math::Point2<int>& point)
{
    prepare_input_order();
    for (const std::weak_ptr<DialogPageSpot>& weak : input_order_)
        if (const auto spot = weak.lock(); spot && spot->alpha() > 0 && spot->on_mouse_move(point))
            return;
}

// Offers the press to visible spots in order until one takes it. The result is true even when none
// did, so it does not tell whether a spot was hit; on_rb_down works the same way.
bool DialogPage::on_lb_down(const math::Point2<int>& point)
{
    prepare_input_order();
    for (const std::weak_ptr<DialogPageSpot>& weak : input_order_)
        if (const auto spot = weak.lock(); spot && spot->alpha() > 0 && spot->on_lb_down(point))
            break;
    return true;
}

bool DialogPage::on_rb_down(const math::Point2<int>& point)
{
    prepare_input_order();
    for (const std::weak_ptr<DialogPageSpot>& weak : input_order_)
        if (const auto spot = weak.lock(); spot && spot->alpha() > 0 && spot->on_rb_down(point))
            break;
    return true;
}

// Only asks which visible spot covers the point; no spot receives an event.
std::shared_ptr<DialogPageSpot> DialogPage::spot_at(const math::Point2<int>& point)
{
    prepare_input_order();
    for (const std::weak_ptr<DialogPageSpot>& weak : input_order_)
        if (auto spot = weak.lock(); spot && spot->alpha() > 0 && spot->inside(point))
            return spot;
    return nullptr;
}

// Tells whether the page has any way to end: a time limit, skipping, or a sound that completes it.
// update removes sounds as they finish, so the answer can change once the page is playing.
bool DialogPage::can_end() const
{
    if (duration_ != 0 || can_skip_)
        return true;
    for (const SoundEntry& sound : sounds_)
        if (sound.page_complete_on_play_over)
            return true;
    return false;
}

void DialogPage::take_spots_from(DialogPage& previous, unsigned ended_page)
{
    for (auto& [name, spot] : previous.spots_) {
        // The subtraction is unsigned. A die_on_page of 3 gives 2, so the spot is carried out of
        // pages 0 to 2 and stays behind on page 3; 0 wraps to the largest value, so that spot is
        // carried every time.
        if (!(spot->die_on_page() - 1u >= ended_page))
            continue;
        std::string new_name;
        std::string actions_node;
        std::string digits;
        std::string first_name;
        const std::string next = std::to_string(ended_page + 1);
        // The first time, "text_1" leaving page 0 becomes "page_0_text_1", which keeps it apart
        // from a "text_1" of this page. Its actions come from "/text_1/page_1_actions" under the
        // old page's path.
        if (!split_carried_name(name, digits, first_name)) {
            new_name = "page_" + std::to_string(ended_page) + "_" + name;
            actions_node = previous.path_ + "/" + name + "/page_" + next + "_actions";
        } else {
            // Carried before, so the name stays and the actions are still found under the spot's
            // first page: "page_0_text_1" leaving "npc/page_1" reads
            // "npc/page_0/text_1/page_2_actions".
            new_name = name;
            actions_node =
                path_without_index(previous.path_) + "_" + digits + "/" + first_name + "/page_" + next + "_actions";
        }
        // Keyed by the name on the previous page, since release_spots looks there with that page's
        // names, while spots_ uses the new name.
        pending_[name] = spot;
        spots_[new_name] = spot;
        input_order_ready_ = false;
        auto holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(actions_node, holder_.property_manager_id());
        // These actions go into this page's list under the new name and run on this page's clock;
        // actions that had not fired on the previous page are not taken over.
        holder->get_string(
            "actions", "",
            properties::make_string_property_value_updater(
                [this, new_name, actions_node](const std::string& v) { read_actions(v, new_name, actions_node); }));
        if (design_mode_)
            carried_holders_.push_back(holder);
        std::string actions = "show; hide";
        if (spot_factory_) {
            const std::string extra = spot_factory_->action_kinds(kind_of(name));
            if (!extra.empty())
                actions += "; " + extra;
        }
        register_choices(actions_node, "actions", actions, true, true);
    }
}

// Calls on_die for each spot that next did not take, or for all of them when next is null. It has
// to run after next's take_spots_from, otherwise the carried spots would die too.
void DialogPage::release_spots(DialogPage* next)
{
    for (auto& [name, spot] : spots_)
        if (!next || next->pending_.find(name) == next->pending_.end())
            spot->on_die();
}

} // namespace talvo::kiln_game::gui
