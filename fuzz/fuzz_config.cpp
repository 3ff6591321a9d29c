// Configuration files: the store loads any file, every value converts or
// fails cleanly, and what it saves loads back with the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/ConfigStore.h"

namespace fuzz_config {
namespace {

using talvo::kiln::ConfigStore;

// Names of letters, digits and "_-.:" are written and read back whatever
// else a file holds.
bool Plain(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                        c == '.' || c == ':' || c == '/';
        if (!ok)
            return false;
    }
    return name.front() != '/' && name.back() != '/' && name.find("//") == std::string::npos;
}

void Convert(const ConfigStore& store, const std::string& key)
{
    (void)store.get_value<bool>(key, false);
    try {
        (void)store.get_value<int>(key, 0);
    } catch (const std::domain_error&) {
    }
    try {
        (void)store.get_value<unsigned>(key, 0u);
    } catch (const std::domain_error&) {
    }
    try {
        (void)store.get_value<float>(key, 0.0f);
    } catch (const std::domain_error&) {
    }
}

ConfigStore& Reload(const ConfigStore& store, ConfigStore& into)
{
    const std::string saved = store.save_text();
    const std::string path =
        fuzz::write_scratch_file("saved.cfg.xml", reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    if (!into.load(path))
        std::abort();
    return into;
}

// The first value of a name in a node, by the node table (names holding
// "@" cannot be written as keys).
const std::string* First(const ConfigStore& store, const std::string& node, const std::string& name)
{
    const auto it = store.nodes().find(node);
    if (it == store.nodes().end())
        return nullptr;
    for (const auto& [attribute, value] : it->second)
        if (attribute == name)
            return &value.text();
    return nullptr;
}

// Every value of the reloaded store equals the saved store's value of that name.
void ExpectSubset(const ConfigStore& reloaded, const ConfigStore& original)
{
    for (const auto& [node, attributes] : reloaded.nodes()) {
        for (const auto& [name, value] : attributes) {
            const std::string* text = First(original, node, name);
            if (!text || *text != value.text())
                std::abort();
        }
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_config)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_config)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("config.cfg.xml", data, size);
    ConfigStore store;
    if (!store.load(path))
        return 0;
    for (const auto& [node, attributes] : store.nodes())
        for (const auto& [name, value] : attributes)
            Convert(store, node + "/@" + name);

    ConfigStore reloaded;
    Reload(store, reloaded);
    ExpectSubset(reloaded, store);
    for (const auto& [node, attributes] : store.nodes()) {
        for (const auto& [name, value] : attributes) {
            if (Plain(node) && Plain(name) && name.find('/') == std::string::npos && !First(reloaded, node, name))
                std::abort(); // a plain name was lost
        }
    }
    ConfigStore twice;
    Reload(reloaded, twice);
    ExpectSubset(twice, reloaded);
    ExpectSubset(reloaded, twice);
    return 0;
}

} // namespace fuzz_config
