/*
 * Passes statistics events to a replaceable sink, or to the WebStatistics instance while no sink
 * is set.
 */
#include "game/engine/services/StatisticsEvents.h"

#include <utility>

#include "talvo/kiln/WebStatistics.h"

namespace talvo::kiln_game::kv_engine {

namespace {

StatisticsSink& sink()
{
    static StatisticsSink installed;
    return installed;
}

} // namespace

std::string statistics_name(const std::string& name) { return kiln::url_encode(name); }

void send_statistics_event(const std::string& text)
{
    if (sink())
        sink()(text);
    else
        kiln::WebStatistics::instance().add_event(text);
}

// Returns the previous sink so that a caller can put it back later; an empty replacement brings
// back WebStatistics.
StatisticsSink set_statistics_sink(StatisticsSink replacement) { return std::exchange(sink(), std::move(replacement)); }

} // namespace talvo::kiln_game::kv_engine
