// The group resource manager's ignore block inside saved games: any block
// either loads or throws the stream's exceptions and changes nothing, and a
// loaded block saves and loads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "grm_support.h"
#include "talvo/io/Stream.h"

namespace fuzz_grm_ignores {
namespace {

using fuzz::QuietGroupResourceManager;

std::map<std::string, std::set<std::string>> Ignores(const QuietGroupResourceManager& grm)
{
    std::map<std::string, std::set<std::string>> all;
    for (const auto& group : grm.groups()) {
        if (group->has_ignores())
            all[group->name()] = group->ignores();
    }
    return all;
}

// True when the block loaded.
bool Load(QuietGroupResourceManager& grm, const std::string& bytes)
{
    std::stringbuf buffer(bytes);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        grm.load_ignores(in);
        return true;
    } catch (const talvo::io::IOVersionException&) {
    } catch (const talvo::io::Failure&) {
    }
    return false;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_grm_ignores)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_grm_ignores)(const std::uint8_t* data, std::size_t size)
{
    QuietGroupResourceManager grm;
    grm.get_group("before")->add_ignore("k");
    const auto before = Ignores(grm);
    if (!Load(grm, std::string(reinterpret_cast<const char*>(data), size))) {
        if (Ignores(grm) != before)
            std::abort();
        return 0;
    }

    std::stringbuf saved;
    talvo::io::OStream out(&saved, nullptr);
    grm.save_ignores(out);
    QuietGroupResourceManager again;
    if (!Load(again, saved.str()) || Ignores(again) != Ignores(grm))
        std::abort();
    return 0;
}

} // namespace fuzz_grm_ignores
