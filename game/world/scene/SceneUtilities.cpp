/*
 * Stateless helpers that build text keys and block names, turn lists into text and back, and query
 * packets and containers. The two random_text_key overloads share one algorithm: the short one
 * supplies the current skin as key test and text request, the long one does the counting and
 * drawing, so it also works without a skin.
 */
#include "game/world/scene/SceneUtilities.h"

#include "framework/core/util/Random.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/ValueText.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

std::string mini_game_block_name(const std::string& name) { return "mini_game_" + name; }

std::string random_text_key(const std::string& base, const std::string& name,
                            const std::function<bool(const std::string&)>& has_key,
                            const std::function<void(const std::string&)>& request_text)
{
    const std::string prefix = base + "/@" + name + "_";
    int count = 0;
    // Counting stops at the first gap: with keys 1, 2 and 4 present, count is 2 and key 4 cannot
    // be drawn.
    while (has_key(prefix + std::to_string(count + 1)))
        ++count;
    if (count == 0) {
        request_text(prefix + "1");
        return prefix + "1";
    }
    // The generator's value may be negative; the remainder is taken on its
    // unsigned form so the key stays in 1..count.
    const auto draw = static_cast<std::uint32_t>(Kiln::NextRandomInt());
    // With count 3, a draw of -1 becomes 4294967295, whose remainder is 0, giving key 1.
    return prefix + std::to_string(draw % static_cast<std::uint32_t>(count) + 1);
}

std::string random_text_key(const std::string& base, const std::string& name)
{
    // Without a skin each key test fails, so the result is the key ending in 1 and no text is
    // requested.
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    return random_text_key(
        base, name, [skin](const std::string& key) { return skin && skin->has_path(key); },
        [skin](const std::string& key) {
            if (skin)
                skin->text(key);
        });
}

std::vector<std::string> name_list(const std::string& text)
{
    std::vector<std::string> items;
    talvo::kiln::split_list(items, text);
    std::vector<std::string> names;
    for (std::string& item : items)
        if (!item.empty())
            names.push_back(std::move(item));
    return names;
}

std::string join_list(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
            text += "; ";
        text += items[i];
    }
    return text;
}

bool get_int_pair(const NamedProperties& packet, const std::string& name, std::pair<int, int>& out)
{
    std::string text;
    if (!packet.get_string(name, text))
        return false;
    talvo::math::Point2<int> pair;
    if (!talvo::kiln::parse_int_pair(text, pair))
        return false;
    // Written after both steps succeed, so a false result leaves the caller's pair unchanged.
    out = {pair.x, pair.y};
    return true;
}

bool any_container_contains(const std::vector<std::shared_ptr<logic::BaseSceneObject>>& containers, const std::string& name)
{
    for (const std::shared_ptr<logic::BaseSceneObject>& object : containers) {
        // The cast also yields null for an empty pointer, so empty entries and objects that are no
        // containers are skipped alike.
        const auto* container = dynamic_cast<const OpenableContainerFace*>(object.get());
        if (!container || container->is_open())
            continue;
        if (container->contains_item(name))
            return true;
    }
    return false;
}

} // namespace talvo::kiln_game::kv_engine
