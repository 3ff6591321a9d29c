#pragma once
// The skippable blocks of one scene: named stretches of play (cut-scenes,
// long animations, mini games) that the player may skip once they have run
// their skip time (scaled by the game's difficulty). Skipping runs the
// block's stored actions, tells "skipable_block_skipped" with the block's
// name and reports the skip to the usage statistics. Main thread only.

#include <list>
#include <map>
#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class SkipableBlocksManager : public SkipableBlocksManagerBody, public SkipableBlocksActionsFace {
public:
    static constexpr std::int32_t record_version = 0;

    struct BlockData {
        float skip_time = 0.0f;
        // Never above skip_time; counted only while active.
        float elapsed = 0.0f;
        bool active = false;
        ActionPackets actions;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    SkipableBlocksManager();
    ~SkipableBlocksManager() override;

    // A block left but not closed carries on with its time; a new one takes
    // time x the game's difficulty factor.
    void enter(const std::string& name, float time) override;
    // Keeps the block's time for the next enter.
    void leave(const std::string& name) override;
    void close(const std::string& name) override;
    // Nothing while the manager is not attached to a scene.
    void skip(const std::string& name) override;

    bool has_block(const std::string& name) const override;
    std::string current_block() const override;
    // Whether the block is the one entered last.
    bool is_current(const std::string& name) const override { return !name.empty() && current_block() == name; }
    float progress(const std::string& name) const override;
    float skip_time(const std::string& name) const override;
    bool can_skip(const std::string& name) const override { return progress(name) == 1.0f; }
    void update(float elapsed) override;

    // Reads every block's actions from the scene's properties.
    void attach(KelvaneScene& scene) override;
    // Drops the actions and their holders.
    void detach();
    void on_game_detached() override { detach(); }

    const std::map<std::string, BlockData>& blocks() const noexcept { return blocks_; }
    const std::list<std::string>& entered() const noexcept { return entered_; }

    // Version 0, the blocks in name order (name, version 0, skip time,
    // elapsed, active), then the entered names in order.
    void save(talvo::io::OStream& stream) const override;
    // The actions come back at the next attach. An entered name without an
    // active block, or named twice, is dropped.
    void load(talvo::io::IStream& stream) override;

private:
    void read_actions(const std::string& name, BlockData& block);
    void on_actions_changed(const std::string& name, const std::string& actions);
    void send(const std::string& name, const char* action) const;

    KelvaneScene* scene_ = nullptr;
    std::map<std::string, BlockData> blocks_;
    std::list<std::string> entered_;
};

} // namespace talvo::kiln_game::kv_engine
