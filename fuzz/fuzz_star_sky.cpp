// The star sky's outside inputs: a constellation's or a game's record is
// read or refused with talvo::io::Failure, never a crash, and one that is
// read writes bytes that read back to the same record; a star's layer entry
// always gives a layout.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "star_sky_support.h"
#include "studio/kiln/NamedProperties.h"

namespace fuzz_star_sky {
namespace {

namespace star_sky = fuzz::star_sky;
namespace kv = fuzz::star_sky::kv;

// Only talvo::io::Failure counts as a refusal; another exception type passes through to the
// caller. After false the record may be partly filled, so callers drop it. Bytes left over after
// the load are not checked.
template <class Record>
bool read(const std::string& bytes, Record& record)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        record.load(in);
    } catch (const talvo::io::Failure&) {
        return false;
    }
    return true;
}

// The input itself is not compared, since it may carry trailing bytes that the record does not
// keep. The first write sets the reference, and the second read and write must reproduce it
// exactly.
template <class Record>
void check_round_trip(const std::string& bytes)
{
    Record record;
    if (!read(bytes, record))
        return;
    const std::string written = star_sky::write(record);
    Record again;
    if (!read(written, again) || star_sky::write(again) != written)
        std::abort();
}

// Each line of the text becomes one property, in the order of keys, and keys without a line stay
// unset. "a\nb" sets two, so has_type must be false; "a\nb\n" sets all three, the last one empty,
// and has_type must be true. Text after a third newline is ignored.
void check_entry(const std::string& text)
{
    talvo::kiln_game::NamedProperties entry("star");
    const char* const keys[] = {"position", "dimensions", "type_name"};
    std::size_t start = 0;
    std::size_t set = 0;
    for (const char* key : keys) {
        const std::size_t end = text.find('\n', start);
        entry.set_string(key, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        ++set;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const kv::StarSkyStarLayout layout = kv::star_sky_star_layout(entry);
    if (layout.has_type != (set == 3))
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_star_sky)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_star_sky)(const std::uint8_t* data, std::size_t size)
{
    // Without a selector byte, data[0] would be out of bounds and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0]) {
    case star_sky::constellation_record:
        check_round_trip<kv::StarSkyConstellation>(rest);
        break;
    case star_sky::game_record:
        check_round_trip<kv::StarSkyMiniGameSceneObject>(rest);
        break;
    case star_sky::star_entry:
        check_entry(rest);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace fuzz_star_sky
