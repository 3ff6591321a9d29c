#pragma once
// The monolith: a memory game on the scene's plates. Each phase lights a
// sequence of plates (their "_shine" objects) one after the other with
// their sounds; the player then clicks the plates in the same order. A
// wrong click replays the phase; the last phase done runs the scene's list
// "monolith_mini_game_complete" and the game leaves the scene.
//
// Fault built soundly: a phase without plates is finished at once, instead
// of restarting on every click for ever.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

class MonolithMiniGameSceneObject : public logic::BaseSceneObject {
public:
    struct Phase {
        float show_time = 0.5f;
        float shine_time = 0.5f;
        float hide_time = 0.5f;
        float wait_next_time = 0.5f;
        std::vector<std::string> plates;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;

        // 0 without plates, else every plate's show, shine and hide and the
        // waits between them.
        float duration() const;
    };

    // "phases_count" is held to 10.
    static constexpr std::uint32_t max_phases = 10;

    MonolithMiniGameSceneObject();
    explicit MonolithMiniGameSceneObject(const std::string& name);
    ~MonolithMiniGameSceneObject() override;

    // int32 0, the name, the phase index, the time left of the showing, the
    // correct clicks, the lit shines (uint32 count and strings), the finish
    // delay.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // The showing's and the finish's timers, the sounds due, the next phase
    // and the end.
    void on_update(float elapsed) override;
    // The phases from the current one on; the first starts when the game
    // had not begun; clicks are heard.
    void on_game_attached() override;
    void on_game_detached() override;

    // A click on a material object: during the showing it runs
    // "on_click_during_monolith_show"; then the next plate of the phase
    // counts, any other replays the phase.
    void on_click(const std::string& object_name);

    const std::string& name() const noexcept { return name_; }
    std::int32_t phase_index() const noexcept { return phase_index_; }
    const std::vector<std::string>& lit_shines() const noexcept { return lit_shines_; }
    float show_remaining() const noexcept { return show_remaining_; }
    std::int32_t correct_clicks() const noexcept { return correct_clicks_; }
    float finish_delay() const noexcept { return finish_delay_; }
    const std::vector<Phase>& phases() const noexcept { return phases_; }
    const std::list<std::pair<std::string, float>>& sound_schedule() const noexcept { return sound_schedule_; }
    // "root/scenes/" + scene + "/mini_games/" + name.
    std::string node_path() const;

private:
    // The first phase with plates, once those before it are dropped.
    void start_phase();
    void hide_lit_shines(ActionPackets& packets);
    void run(const ActionPackets& packets);
    void play(const std::string& sound);

    std::string name_;
    std::int32_t phase_index_ = -1;
    std::vector<std::string> lit_shines_;
    float show_remaining_ = 0.0f;
    std::int32_t correct_clicks_ = 0;
    float finish_delay_ = 0.0f;
    std::vector<Phase> phases_;
    std::list<std::pair<std::string, float>> sound_schedule_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::shared_ptr<logic::PacketActionRegistrator> click_listener_;
};

} // namespace talvo::kiln_game::kv_engine
