#pragma once

// The text of one configuration value and its typed conversions.

#include <string>

namespace talvo {

// "true" or "false".
std::string bool_to_string(bool value);

}  // namespace talvo

namespace talvo::kiln {

// The float with two decimals ("%0.2f"), in the classic "C" form.
std::string float_to_string(float value);

class ConfigAttribute {
 public:
  ConfigAttribute() = default;
  explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}

  // True for exactly "true" or "1"; never fails.
  explicit operator bool() const;
  // The whole text as a decimal number (an optional sign first). A text
  // that is not one, or does not fit, is reported and throws
  // std::domain_error. "-n" read as unsigned is 2^32 - n.
  explicit operator int() const;
  explicit operator unsigned int() const;
  explicit operator float() const;

  ConfigAttribute& operator=(int value);
  ConfigAttribute& operator=(unsigned int value);
  // Nine significant digits ("%.9g").
  ConfigAttribute& operator=(float value);
  ConfigAttribute& operator=(bool value);
  ConfigAttribute& operator=(const std::string& text);
  ConfigAttribute& operator=(const char* text) { return *this = std::string(text ? text : ""); }

  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

}  // namespace talvo::kiln
