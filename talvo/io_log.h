/*
 * Writes one flushed line to a log channel by folding the parts into the entry's stream; an entry
 * without a stream gets nothing.
 */
#pragma once

// One-line log entries of the object streams.

#include <ostream>

#include "talvo/Log.h"

namespace talvo::io::detail {

template <class... Parts>
void log_line(LogChannel& channel, const Parts&... parts) {
  LogEntry entry = channel.open_entry();
  if (entry.stream) {
    ((*entry.stream << parts), ...);
    *entry.stream << std::endl;
  }
}

inline LogChannel& io_error() { return log_io_channel(log_error_severity); }
inline LogChannel& io_warning() { return log_io_channel(log_warning_severity); }

}  // namespace talvo::io::detail
