#pragma once

// The log channel of the configuration's sources.

#include "talvo/Log.h"

namespace talvo::kiln {

inline LogChannel& config_log() {
  static LogChannel channel("KilnWrapper.Config", log_error_flag);
  return channel;
}

}  // namespace talvo::kiln
