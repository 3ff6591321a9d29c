/*
 * Runs a memory game as a queue of phases whose front is the current one. Attaching reads the
 * phases from the settings, start_phase schedules the showing as delayed show and hide packets
 * plus a list of sounds, on_click compares the answer plate by plate, and on_update runs the
 * timers, moves to the next phase and ends the game. phase_index_ and the front of phases_ move
 * together, so the front is the phase the index names. Only the progress is saved; the phases are
 * read again on attaching.
 */
#include "game/engine/mini_games/MonolithMiniGame.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// A lit shine's smallest record: an empty string.
constexpr std::uint32_t shine_record_bytes = 4;

std::shared_ptr<NamedProperties> shine_packet(const std::string& kind, const std::string& shine, float delay,
                                              const char* time_key, float time)
{
    auto packet = std::make_shared<NamedProperties>(kind);
    packet->set_string("name", shine);
    packet->set_float("action_delay", delay);
    packet->set_float(time_key, time);
    return packet;
}

} // namespace

// Three plates at the default half seconds take 1.5 * 3 + 0.5 * 2 = 5.5 seconds. Without the empty
// case the formula would give minus one wait.
float MonolithMiniGameSceneObject::Phase::duration() const
{
    const auto n = static_cast<float>(plates.size());
    if (plates.empty())
        return 0.0f;
    return (show_time + shine_time + hide_time) * n + wait_next_time * (n - 1.0f);
}

MonolithMiniGameSceneObject::MonolithMiniGameSceneObject() = default;

MonolithMiniGameSceneObject::MonolithMiniGameSceneObject(const std::string& name) : name_(name) {}

MonolithMiniGameSceneObject::~MonolithMiniGameSceneObject() = default;

void MonolithMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    // load reads the fields in exactly this order, so a change here needs the same change there.
    // The sounds still due are not part of the record.
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    stream.write_value(phase_index_);
    stream.write_value(show_remaining_);
    stream.write_value(correct_clicks_);
    stream.write_value(static_cast<std::uint32_t>(lit_shines_.size()));
    for (const std::string& shine : lit_shines_)
        stream.write_string(shine);
    stream.write_value(finish_delay_);
}

void MonolithMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    phase_index_ = service_io::read<std::int32_t>(stream);
    show_remaining_ = service_io::read<float>(stream);
    correct_clicks_ = service_io::read<std::int32_t>(stream);
    const std::uint32_t count = service_io::read_count(stream, shine_record_bytes);
    lit_shines_.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        lit_shines_.push_back(service_io::read_string(stream));
    finish_delay_ = service_io::read<float>(stream);
    // -1 is a game not begun; no phase lies before it.
    if (phase_index_ < -1) {
        // on_game_attached casts the index to unsigned and starts its loop there, so a value such
        // as -2 would become a huge index. An index past the last phase is accepted: no phases are
        // built and the next update ends the game.
        stream.fail_();
        service_io::check(stream);
    }
}

std::string MonolithMiniGameSceneObject::node_path() const
{
    // Without a scene the name is left blank, which gives "root/scenes//mini_games/" and the
    // game's name.
    const logic::BaseScene* owner = scene();
    return "root/scenes/" + (owner ? owner->name() : std::string()) + "/mini_games/" + name_;
}

void MonolithMiniGameSceneObject::on_game_attached()
{
    const std::string manager = scene() ? scene()->name() : std::string();
    const std::string node = node_path();
    properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(node, manager);
    auto count = static_cast<std::uint32_t>(properties_->get_int("phases_count", 0));
    if (count > max_phases)
        count = max_phases;
    phases_.clear();
    // Remembered before the index changes, because it decides below whether the first phase is
    // shown or a loaded game goes on where it stood.
    const bool starting = phase_index_ == -1;
    if (starting)
        phase_index_ = 0;
    // Finished phases are not built: a game at index 2 of 4 reads "pahse_2" and "pahse_3", and
    // phase 2 becomes the front.
    for (std::uint32_t i = static_cast<std::uint32_t>(phase_index_); i < count; ++i) {
        Phase phase;
        phase.holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(node + "/pahse_" + std::to_string(i), manager);
        phase.show_time = phase.holder->get_float("show_time", 0.5f);
        phase.hide_time = phase.holder->get_float("hide_time", 0.5f);
        phase.shine_time = phase.holder->get_float("shine_time", 0.5f);
        phase.wait_next_time = phase.holder->get_float("wait_next_time", 0.5f);
        talvo::kiln::split_list(phase.plates, phase.holder->get_string("plates", ""));
        phases_.push_back(std::move(phase));
    }
    // A loaded game stands in a phase already shown, unless that phase has
    // no plates to answer.
    if (!phases_.empty() && (starting || phases_.front().plates.empty()))
        start_phase();
    // The handler captures this, so the listener must not outlive the object's time in the game;
    // on_game_detached drops it.
    click_listener_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    click_listener_->add(actions::click_material_object, [this](const logic::BaseAction& action) {
        const auto& click = static_cast<const logic::ObjectAction&>(action);
        // A clicked object that is not renderable fails the cast and is ignored.
        if (const auto* plate = dynamic_cast<const RenderableSceneObjectFace*>(click.object.get()))
            on_click(plate->name());
    });
}

void MonolithMiniGameSceneObject::on_game_detached()
{
    properties_.reset();
    click_listener_.reset();
}

void MonolithMiniGameSceneObject::run(const ActionPackets& packets)
{
    if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()); owner && !packets.empty())
        dispatch_custom_actions(packets, owner);
}

void MonolithMiniGameSceneObject::play(const std::string& sound)
{
    if (const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene()))
        play_scene_sound(sound, *owner, false);
}

// Shines lit by right clicks have no hide scheduled, unlike those of the showing, so this list is
// the only record of what to put out. The caller sends the packets.
void MonolithMiniGameSceneObject::hide_lit_shines(ActionPackets& packets)
{
    for (const std::string& shine : lit_shines_)
        packets.push_back(shine_packet("hide_object", shine, -1.0f, "hide_time", 0.25f));
    lit_shines_.clear();
}

// Serves both the next phase and the replay after a wrong click: on a replay the front is
// unchanged, so the same plates are shown again. Progress is reset and the player's lit shines go
// out in the same batch.
void MonolithMiniGameSceneObject::start_phase()
{
    // A phase without plates could never be answered: it is done at once.
    while (!phases_.empty() && phases_.front().plates.empty()) {
        phases_.erase(phases_.begin());
        ++phase_index_;
    }
    correct_clicks_ = 0;
    finish_delay_ = 0.0f;
    ActionPackets packets;
    hide_lit_shines(packets);
    // With nothing left to show, the empty queue itself is the signal: on_update sees it and ends
    // the game.
    if (phases_.empty()) {
        show_remaining_ = 0.0f;
        run(packets);
        return;
    }
    const Phase& phase = phases_.front();
    show_remaining_ = phase.duration();
    // The first plate waits half a second. With the default times it shows at 0.5 and hides at
    // 1.5, and the second shows at 2.5.
    float t = 0.5f;
    for (const std::string& plate : phase.plates) {
        sound_schedule_.emplace_back(plate, t);
        packets.push_back(shine_packet("show_object", plate + "_shine", t, "show_time", phase.show_time));
        t += phase.show_time + phase.shine_time;
        packets.push_back(shine_packet("hide_object", plate + "_shine", t, "hide_time", phase.hide_time));
        t += phase.hide_time + phase.wait_next_time;
    }
    run(packets);
}

// The order of the tests matters: the pause after a finished phase swallows clicks, the showing
// answers with its own action list, and only then is the click judged as an answer.
void MonolithMiniGameSceneObject::on_click(const std::string& object_name)
{
    if (finish_delay_ != 0.0f)
        return;
    if (show_remaining_ > 0.0f) {
        auto packet = std::make_shared<NamedProperties>("execute");
        packet->set_string("name", "on_click_during_monolith_show");
        packet->set_float("action_delay", -1.0f);
        run(ActionPackets{packet});
        return;
    }
    if (phases_.empty())
        return;
    const Phase& phase = phases_.front();
    const auto next = static_cast<std::size_t>(correct_clicks_);
    // The click count can come from a loaded record, so a negative or too large one is kept from
    // indexing the plates. It is treated as a wrong answer, and start_phase sets it back to 0.
    if (correct_clicks_ >= 0 && next < phase.plates.size() && object_name == phase.plates[next]) {
        const std::string& plate = phase.plates[next];
        // The last right plate starts a pause of 0.75 seconds, which leaves its shine, with a show
        // time of 0.25, on the screen before the next phase.
        if (++correct_clicks_ == static_cast<std::int32_t>(phase.plates.size()))
            finish_delay_ = 0.75f;
        play(plate);
        run(ActionPackets{shine_packet("show_object", plate + "_shine", -1.0f, "show_time", 0.25f)});
        lit_shines_.push_back(plate + "_shine");
        return;
    }
    play("miss_plate");
    start_phase();
}

void MonolithMiniGameSceneObject::on_update(float elapsed)
{
    if (show_remaining_ > 0.0f)
        show_remaining_ -= elapsed;
    if (finish_delay_ > 0.0f) {
        finish_delay_ -= elapsed;
        if (finish_delay_ <= 0.0f) {
            // Set to exactly 0 since on_click ignores clicks while the value differs from 0; a
            // remainder of -0.01 would block them.
            finish_delay_ = 0.0f;
            if (!phases_.empty())
                phases_.erase(phases_.begin());
            ++phase_index_;
            // After the last phase nothing is started, and the end below is reached in this same
            // update.
            if (!phases_.empty())
                start_phase();
        }
    }
    // Several sounds can fall due in one long frame, and they are played together. The sound is
    // played before its entry, which holds the name, is erased.
    for (auto entry = sound_schedule_.begin(); entry != sound_schedule_.end();) {
        entry->second -= elapsed;
        if (entry->second > 0.0f) {
            ++entry;
            continue;
        }
        play(entry->first);
        entry = sound_schedule_.erase(entry);
    }
    // Reached with an empty queue whether the last phase was answered, the remaining ones had no
    // plates, or the settings gave none.
    if (!phases_.empty())
        return;
    ActionPackets packets;
    hide_lit_shines(packets);
    auto complete = std::make_shared<NamedProperties>("execute");
    complete->set_string("name", "monolith_mini_game_complete");
    complete->set_float("action_delay", -1.0f);
    packets.push_back(complete);
    run(packets);
    if (logic::BaseScene* owner = scene()) {
        // Keeps this object alive to the end of the call.
        const std::shared_ptr<logic::BaseSceneObject> self = owner->remove_object(this);
    }
}

} // namespace talvo::kiln_game::kv_engine
