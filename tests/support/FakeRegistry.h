/*
 * The constructor puts two lambdas over one map into the application's parts, and the destructor
 * puts the saved hooks back, so a write is seen by later reads. The lambdas hold this object's
 * address, so nested instances must go in reverse order of creation.
 */
#pragma once
// A registry store in memory, installed as the application's registry for
// the lifetime of the object: values by key path and name, a switch that
// makes every write fail, and a log of the accesses.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/app/AppParts.h"

namespace apptest {

class FakeRegistry {
public:
    FakeRegistry()
    {
        Kiln::AppParts& parts = Kiln::GetAppParts();
        previousRead_ = parts.readRegistryValue;
        previousWrite_ = parts.writeRegistryValue;
        // The root is ignored: one path and name give the same value under every root.
        parts.readRegistryValue = [this](Kiln::RegistryRoot, const std::string& path, const std::string& name,
                                         Kiln::RegistryValue& value) {
            log.push_back("read " + path + "|" + name);
            auto it = values.find({path, name});
            if (it == values.end())
                return false;
            value = it->second;
            return true;
        };
        parts.writeRegistryValue = [this](const std::string& path, const std::string& name, std::uint32_t type,
                                          const std::uint8_t* data, std::size_t length) {
            // Noted before the writable check, so refused writes appear in the log too.
            log.push_back("write " + path + "|" + name);
            if (!writable)
                return false;
            // The bytes are copied, and an earlier value is replaced together with its type.
            values[{path, name}] = Kiln::RegistryValue{type, std::vector<std::uint8_t>(data, data + length)};
            return true;
        };
    }
    ~FakeRegistry()
    {
        Kiln::AppParts& parts = Kiln::GetAppParts();
        parts.readRegistryValue = previousRead_;
        parts.writeRegistryValue = previousWrite_;
    }
    FakeRegistry(const FakeRegistry&) = delete;
    FakeRegistry& operator=(const FakeRegistry&) = delete;

    void SetDword(const std::string& path, const std::string& name, std::uint32_t v)
    {
        // Lowest byte first, whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
        // Seeding this way adds nothing to the log.
        values[{path, name}] = Kiln::RegistryValue{Kiln::REGISTRY_DWORD,
                                                   {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                                    static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
    }
    void SetString(const std::string& path, const std::string& name, const std::string& text)
    {
        // Only the characters are stored, with no terminating zero: "ab" gives two bytes.
        values[{path, name}] = Kiln::RegistryValue{Kiln::REGISTRY_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
    }

    std::map<std::pair<std::string, std::string>, Kiln::RegistryValue> values;
    bool writable = true;
    std::vector<std::string> log;

private:
    decltype(Kiln::AppParts::readRegistryValue) previousRead_;
    decltype(Kiln::AppParts::writeRegistryValue) previousWrite_;
};

} // namespace apptest
