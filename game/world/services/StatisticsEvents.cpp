/*
 * Percent-encodes names for event texts and passes finished texts to one process-wide sink, or to
 * the web statistics sender while that sink is empty.
 */
#include "game/world/services/StatisticsEvents.h"

#include <utility>

#include "studio/kiln/WebStatistics.h"

namespace talvo::kiln_game::kv_engine {

namespace {

StatisticsSink& sink()
{
    static StatisticsSink installed;
    return installed;
}

} // namespace

std::string statistics_name(const std::string& name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        // Through a signed char, a byte above 127 would be negative and index outside the digits
        // table.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            // High half first: "&" is 0x26 and becomes "%26".
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

void send_statistics_event(const std::string& text)
{
    if (sink())
        sink()(text);
    else
        kiln::WebStatistics::instance().add_event(text);
}

StatisticsSink set_statistics_sink(StatisticsSink replacement) { return std::exchange(sink(), std::move(replacement)); }

} // namespace talvo::kiln_game::kv_engine
