// The survey link file ("survey.url"): whatever it holds, the link taken
// from it is an http or https address without blanks or control
// characters, never an option, a path or another scheme.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_entry.h"
#include "game/gui/menus/SurveyScreen.h"

namespace fuzz_survey_link {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_survey_link)(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto link = talvo::kiln_game::gui::parse_survey_link(text);
    if (!link)
        return 0;
    const std::string lower = [&] {
        std::string out = *link;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }();
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        std::abort();
    for (unsigned char c : *link)
        if (c <= ' ' || c == 0x7F)
            std::abort();
    return 0;
}

} // namespace fuzz_survey_link
