#include "scripting/wrappers/LuaProfileBlocks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scripting/wrappers/LuaProfileBlocksTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/ConfigValues.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

struct OpenBlock {
    std::uint64_t order;
    std::unique_ptr<talvo::ProfileBlock> block;
};

struct LuaProfile {
    talvo::kiln::ConfigValueReadOnly<bool> enabled{"debug/@lua_profile", false};
    // Ordered by the bytes of the name; a name's stack stays once made.
    std::map<std::string, std::vector<OpenBlock>> stacks;
    std::uint64_t opened = 0;

    LuaProfile() { talvo::kiln::app_config().register_value(&enabled); }
    ~LuaProfile() { close(); }

    // The profiler returns to the block that was current when a block was
    // opened, so the blocks close in the reverse order of their opening,
    // across all names.
    void close()
    {
        std::vector<OpenBlock> open;
        for (auto& [name, stack] : stacks) {
            for (OpenBlock& entry : stack)
                open.push_back(std::move(entry));
            stack.clear();
        }
        std::sort(open.begin(), open.end(), [](const OpenBlock& a, const OpenBlock& b) { return a.order > b.order; });
        for (OpenBlock& entry : open)
            entry.block.reset();
    }
};

std::unique_ptr<LuaProfile>& profile_slot()
{
    // The store first, so that it outlives the switch registered with it.
    talvo::kiln::app_config();
    static std::unique_ptr<LuaProfile> profile;
    return profile;
}

LuaProfile& profile()
{
    std::unique_ptr<LuaProfile>& slot = profile_slot();
    if (!slot)
        slot = std::make_unique<LuaProfile>();
    return *slot;
}

} // namespace

void register_lua_profile_switch() { profile(); }

bool lua_profile_enabled() { return profile().enabled.get(); }

void begin_profile_block(const std::string& name)
{
    LuaProfile& p = profile();
    if (!p.enabled.get())
        return;
    auto entry = p.stacks.try_emplace(name).first;
    entry->second.push_back({++p.opened, std::make_unique<talvo::ProfileBlock>(entry->first)});
}

void end_profile_block(const std::string& name)
{
    LuaProfile& p = profile();
    if (!p.enabled.get())
        return;
    const auto entry = p.stacks.find(name);
    if (entry == p.stacks.end() || entry->second.empty())
        return;
    entry->second.pop_back();
}

void close_profile_blocks()
{
    if (std::unique_ptr<LuaProfile>& slot = profile_slot())
        slot->close();
}

namespace lua_profile_testing {

std::size_t open_blocks(const std::string& name)
{
    const LuaProfile& p = profile();
    const auto entry = p.stacks.find(name);
    return entry == p.stacks.end() ? 0 : entry->second.size();
}

std::vector<std::string> stack_names()
{
    std::vector<std::string> names;
    for (const auto& entry : profile().stacks)
        names.push_back(entry.first);
    return names;
}

void reset() { profile_slot().reset(); }

} // namespace lua_profile_testing

} // namespace talvo::kiln_game::kv_engine
