#pragma once
// The engine's usage-statistics events. A name taken from content (a block,
// an item, a scene) is percent-encoded where it enters an event text, so
// that "&" or "=" in it cannot add fields to the line. Events go to the
// statistics sender, or to the sink a test installs.

#include <functional>
#include <string>

namespace talvo::kiln_game::kv_engine {

// The name with every byte but letters, digits and - _ . ~ written as "%"
// and two upper-case hexadecimal digits.
std::string statistics_name(const std::string& name);

void send_statistics_event(const std::string& text);

using StatisticsSink = std::function<void(const std::string&)>;
// Installs the sink (empty: the sender) and returns the one before.
StatisticsSink set_statistics_sink(StatisticsSink sink);

} // namespace talvo::kiln_game::kv_engine
