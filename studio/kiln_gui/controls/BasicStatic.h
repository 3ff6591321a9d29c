#pragma once

// The base of the controls that only show something (a text, a picture, a
// marked-up text) and take no input of their own.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

class BasicStatic : public Control {
 public:
  BasicStatic();
  BasicStatic(const std::string& path, const std::string& manager_id);
  BasicStatic(Control* parent, const std::string& path, const std::string& manager_id);
  ~BasicStatic() override;

 private:
  struct Impl;

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
