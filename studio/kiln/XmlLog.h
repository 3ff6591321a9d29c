#pragma once

// The log channel of both XML document models.

#include "talvo/Log.h"

namespace talvo::kiln::xml {

inline LogChannel& xml_log() {
  static LogChannel channel("KilnWrapper.Xml", log_error_flag);
  return channel;
}

}  // namespace talvo::kiln::xml
