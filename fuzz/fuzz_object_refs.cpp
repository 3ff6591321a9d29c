// Owners' lists and maps of shared objects read from object streams (saved
// games, player profiles): damaged counts, references and class names end
// the read cleanly, and every object read is owned once.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "logic_graph.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz_object_refs {
namespace {

// Touches every object reachable from the tree, so that a freed one shows.
std::int64_t walk(const fuzz::LogicTree& tree)
{
    std::int64_t sum = 0;
    auto item = [&sum](const talvo::kiln_game::logic::BaseGameObject* object) {
        if (const auto* typed = dynamic_cast<const fuzz::LogicItem*>(object))
            sum += typed->value + static_cast<std::int64_t>(typed->name.size());
    };
    for (const auto& object : tree.scene) {
        const auto* holder = dynamic_cast<const fuzz::LogicHolder*>(object.get());
        if (!holder)
            continue;
        item(holder->item.get());
        for (const auto& element : holder->items)
            item(element.get());
        for (const auto& [key, element] : holder->named)
            sum += static_cast<std::int64_t>(key.size()) + (element ? element->value : 0);
    }
    for (const auto& object : tree.game)
        item(object.get());
    for (const auto& [key, element] : tree.named)
        item(element.get());
    return sum;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_object_refs)(int*, char***)
{
    fuzz::quiet_log();
    fuzz::register_logic_classes();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_object_refs)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // No mask, and the mask of the system's file streams.
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        fuzz::LogicTree tree;
        {
            talvo::io::IStream in(&buffer, nullptr);
            try {
                in.exceptions(mask);
                fuzz::read_tree(in, tree);
            } catch (const talvo::Exception&) {
                // A damaged stream: what was read so far stays valid.
            }
        }
        walk(tree);
    }
    return 0;
}

} // namespace fuzz_object_refs
