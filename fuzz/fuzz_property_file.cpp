// Property files: any file either reads or fails with the reader's error;
// what a manager writes reads back, and reading and writing that again
// changes nothing (the first write may drop what cannot be written, such as
// names outside the code page).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/PropertySet.h"

namespace fuzz_property_file {
namespace {

using talvo::kiln::KilnPropertyManager;

using Contents = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Sets with properties; the ids and properties a file can carry.
Contents Of(const talvo::properties::PropertyManager& manager)
{
    Contents out;
    for (const auto& [id, set] : manager.sets()) {
        if (set->order().empty())
            continue;
        auto& list = out[id];
        for (const auto* property : set->order())
            list.emplace_back(property->name(), property->value());
    }
    return out;
}

// Reads the text as a property file; false when it does not parse.
bool Read(const std::string& name, const std::string& text, KilnPropertyManager& manager)
{
    const std::string path = fuzz::write_scratch_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    try {
        manager.load(path);
    } catch (const std::runtime_error&) {
        return false;
    }
    manager.set_read_only(); // never written back by itself
    return true;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_property_file)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_property_file)(const std::uint8_t* data, std::size_t size)
{
    KilnPropertyManager first;
    if (!Read("input.xml", std::string(reinterpret_cast<const char*>(data), size), first))
        return 0;
    const Contents read = Of(first);

    KilnPropertyManager second;
    if (!Read("once.xml", talvo::kiln::property_file_text(first), second))
        std::abort(); // what was written must parse
    const Contents once = Of(second);
    // Nothing appears that was not read.
    for (const auto& [id, properties] : once) {
        const auto found = read.find(id);
        if (found == read.end())
            std::abort();
        for (const auto& property : properties)
            if (std::find(found->second.begin(), found->second.end(), property) == found->second.end())
                std::abort();
    }

    KilnPropertyManager third;
    if (!Read("twice.xml", talvo::kiln::property_file_text(second), third) || Of(third) != once)
        std::abort();
    return 0;
}

} // namespace fuzz_property_file
