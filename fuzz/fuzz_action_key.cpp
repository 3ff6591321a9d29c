// Action keys read from object streams (saved games, profiles): any name
// interns, a failed read gives the key of the empty name, and a key read
// back writes the same name again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/ActionKey.h"
#include "game/logic/ActionVocabulary.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz_action_key {
namespace {

using talvo::kiln_game::logic::ActionKey;

// Keys read in one input; saved lists of keys are short.
constexpr int max_keys = 32;

void check_round_trip(const ActionKey& key)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::kiln_game::logic::write_action_key(out, key);
    talvo::io::IStream in(&buffer, nullptr);
    ActionKey again(talvo::kiln_game::actions::pause);
    talvo::kiln_game::logic::read_action_key(in, again);
    if (!in.good() || again != key || ActionKey(key.name()) != key)
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_action_key)(int*, char***)
{
    fuzz::quiet_log();
    talvo::kiln_game::logic::intern_action_vocabulary();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_action_key)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        try {
            in.exceptions(mask);
            for (int i = 0; i < max_keys && in.good(); ++i) {
                ActionKey key(talvo::kiln_game::actions::lb_down);
                talvo::kiln_game::logic::read_action_key(in, key);
                if (!in.good() && key != ActionKey(""))
                    std::abort();
                check_round_trip(key);
            }
        } catch (const talvo::Exception&) {
        }
    }
    return 0;
}

} // namespace fuzz_action_key
