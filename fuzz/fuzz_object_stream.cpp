// Object streams (saved games, profiles, animation files): a small class
// graph read under the two exception masks the system uses.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "object_graph.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz_object_stream {
namespace {

// Touches every owned object, so that a freed one shows.
std::int64_t walk(const fuzz::Root& root)
{
    std::int64_t sum = root.value + static_cast<std::int64_t>(root.name.size() + root.attributes.size());
    for (const auto& branch : root.branches) {
        if (!branch)
            continue;
        sum += static_cast<std::int64_t>(branch->tags.size() + branch->names.size());
        if (branch->first)
            sum += branch->first->number;
        for (const auto& leaf : branch->leaves)
            if (leaf)
                sum += leaf->number + static_cast<std::int64_t>(leaf->text.size());
    }
    return sum;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_object_stream)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_object_stream)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // No mask, and the mask of the system's file streams.
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        fuzz::LoadedGraph graph;
        {
            talvo::io::IStream in(&buffer, nullptr);
            try {
                in.exceptions(mask);
                fuzz::read_graph(in, graph);
            } catch (const talvo::Exception&) {
                // A damaged stream: what was read so far stays valid.
            }
        }
        if (graph.root)
            walk(*graph.root);
    }
    return 0;
}

} // namespace fuzz_object_stream
