#pragma once

// The log channel of the skin's sources and the location its reports name.

#include "talvo/Log.h"

namespace talvo::kiln {

// The location names the file as reports have always named it ("src/..."):
// stored reports and tests compare it.
inline constexpr const char* skin_source = "src/talvo/kiln/gui/Skin";

inline LogChannel& skin_log() {
  static LogChannel channel("KilnWrapper.Skin", log_error_flag | log_warning_flag);
  return channel;
}

}  // namespace talvo::kiln
