#include "game/world/services/SkipableBlocksManager.h"

#include <algorithm>
#include <set>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/ServiceStreams.h"
#include "game/world/services/StatisticsEvents.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

namespace {

float difficulty_factor(const KelvaneScene* scene)
{
    const auto* game = scene ? dynamic_cast<const GameInPlayFace*>(scene->game()) : nullptr;
    if (!game || !game->difficulty_rules())
        return 1.0f;
    return game->difficulty_rules()->time_factor();
}

// A name, version, two floats and a byte.
constexpr std::uint32_t min_block_bytes = 4 + 4 + 8 + 1;

} // namespace

SkipableBlocksManager::SkipableBlocksManager() = default;

SkipableBlocksManager::~SkipableBlocksManager() = default;

void SkipableBlocksManager::send(const std::string& name, const char* action) const
{
    send_statistics_event("skipable_block:" + statistics_name(name) + "&action=" + action);
}

void SkipableBlocksManager::enter(const std::string& name, float time)
{
    if (std::find(entered_.begin(), entered_.end(), name) != entered_.end())
        return;
    entered_.push_back(name);
    if (const auto found = blocks_.find(name); found != blocks_.end()) {
        found->second.active = true;
    } else {
        BlockData& block = blocks_[name];
        block.skip_time = time * difficulty_factor(scene_);
        block.elapsed = 0.0f;
        block.active = true;
        read_actions(name, block);
    }
    send(name, "enter");
}

void SkipableBlocksManager::leave(const std::string& name)
{
    const auto found = std::find(entered_.begin(), entered_.end(), name);
    if (found == entered_.end())
        return;
    if (const auto block = blocks_.find(name); block != blocks_.end())
        block->second.active = false;
    entered_.erase(found);
    send(name, "leave");
}

void SkipableBlocksManager::close(const std::string& name)
{
    leave(name);
    blocks_.erase(name);
}

void SkipableBlocksManager::skip(const std::string& name)
{
    const auto found = blocks_.find(name);
    if (found == blocks_.end() || !scene_)
        return;
    // The block is gone before its actions run; they may enter it again.
    const ActionPackets actions = found->second.actions;
    KelvaneScene& scene = *scene_;
    close(name);
    if (!actions.empty())
        dispatch_custom_actions(actions, &scene);
    logic::game_object_dispatcher(scene).dispatch(logic::TextAction(actions::skipable_block_skipped, name));
    send(name, "skip");
}

bool SkipableBlocksManager::has_block(const std::string& name) const
{
    const auto found = blocks_.find(name);
    return found != blocks_.end() && found->second.active;
}

std::string SkipableBlocksManager::current_block() const { return entered_.empty() ? std::string() : entered_.back(); }

float SkipableBlocksManager::progress(const std::string& name) const
{
    const auto found = blocks_.find(name);
    if (found == blocks_.end())
        return 0.0f;
    const BlockData& block = found->second;
    if (block.skip_time <= 0 || unlimit_hint())
        return 1.0f;
    return block.elapsed / block.skip_time;
}

float SkipableBlocksManager::skip_time(const std::string& name) const
{
    const auto found = blocks_.find(name);
    return found == blocks_.end() ? 0.0f : found->second.skip_time;
}

void SkipableBlocksManager::update(float elapsed)
{
    for (auto& [name, block] : blocks_) {
        if (!block.active || block.elapsed == block.skip_time)
            continue;
        block.elapsed = std::min(block.elapsed + elapsed, block.skip_time);
    }
}

void SkipableBlocksManager::read_actions(const std::string& name, BlockData& block)
{
    if (!scene_)
        return;
    const std::string path = scene_stored_actions_path(scene_->name()) + "/skipable_blocks/" + name;
    block.holder = std::make_shared<kiln::KilnPropertyHolder>(path, scene_->name());
    using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
    block.holder->get_string("actions", "", std::make_shared<TextUpdater>([this, name](const std::string& actions) {
                                 on_actions_changed(name, actions);
                             }));
}

void SkipableBlocksManager::on_actions_changed(const std::string& name, const std::string& actions)
{
    const auto found = blocks_.find(name);
    if (found == blocks_.end())
        return;
    BlockData& block = found->second;
    // An empty list needs no reader.
    if (actions.empty() || !block.holder) {
        block.actions.clear();
        return;
    }
    enum_actions(actions, block.holder->id(), block.holder->property_manager_id(), block.actions);
}

void SkipableBlocksManager::attach(KelvaneScene& scene)
{
    if (scene_ && scene_ != &scene)
        detach();
    scene_ = &scene;
    for (auto& [name, block] : blocks_)
        read_actions(name, block);
}

void SkipableBlocksManager::detach()
{
    for (auto& [name, block] : blocks_) {
        block.actions.clear();
        block.holder.reset();
    }
    scene_ = nullptr;
}

void SkipableBlocksManager::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_uint32(static_cast<std::uint32_t>(blocks_.size()));
    for (const auto& [name, block] : blocks_) {
        stream.write_string(name);
        stream.write_value(std::int32_t{0});
        stream.write_value(block.skip_time);
        stream.write_value(block.elapsed);
        service_io::write_byte(stream, block.active);
    }
    stream.write_uint32(static_cast<std::uint32_t>(entered_.size()));
    for (const std::string& name : entered_)
        stream.write_string(name);
}

void SkipableBlocksManager::load(talvo::io::IStream& stream)
{
    using service_io::read;
    read<std::int32_t>(stream);
    std::map<std::string, BlockData> blocks;
    for (std::uint32_t n = service_io::read_count(stream, min_block_bytes); n > 0; --n) {
        const std::string name = service_io::read_string(stream);
        read<std::int32_t>(stream);
        BlockData block;
        block.skip_time = read<float>(stream);
        block.elapsed = read<float>(stream);
        block.active = service_io::read_byte(stream);
        blocks.insert_or_assign(name, std::move(block));
    }
    std::list<std::string> entered;
    std::set<std::string> seen;
    for (std::uint32_t n = service_io::read_count(stream, 4); n > 0; --n) {
        std::string name = service_io::read_string(stream);
        const auto block = blocks.find(name);
        if (block != blocks.end() && block->second.active && seen.insert(name).second)
            entered.push_back(std::move(name));
    }
    blocks_ = std::move(blocks);
    entered_ = std::move(entered);
}

} // namespace talvo::kiln_game::kv_engine
