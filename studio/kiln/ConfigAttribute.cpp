#include "studio/kiln/ConfigAttribute.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "talvo/Exception.h"

namespace talvo {

std::string bool_to_string(bool value) { return value ? "true" : "false"; }

}  // namespace talvo

namespace talvo::kiln {

namespace {

// The places every conversion failure is reported from.
// The location names the file as reports have always named it ("src/..."):
// stored reports and tests compare it.
constexpr SourceLocation int_location{"src/talvo/kiln/ConfigAttribute", 49,
                                      "talvo::kiln::ConfigAttribute::operator int"};
constexpr SourceLocation uint_location{"src/talvo/kiln/ConfigAttribute", 61,
                                       "talvo::kiln::ConfigAttribute::operator unsigned int"};
constexpr SourceLocation float_location{"src/talvo/kiln/ConfigAttribute", 73,
                                        "talvo::kiln::ConfigAttribute::operator float"};
constexpr SourceLocation int_text_location{"src/talvo/kiln/ConfigAttribute", 112,
                                           "talvo::kiln::ConfigAttribute::operator ="};
constexpr SourceLocation uint_text_location{"src/talvo/kiln/ConfigAttribute", 125,
                                            "talvo::kiln::ConfigAttribute::operator ="};
constexpr SourceLocation float_text_location{"src/talvo/kiln/ConfigAttribute", 138,
                                             "talvo::kiln::ConfigAttribute::operator ="};

// The sign and the digits of a whole text; false unless the digits run to
// its end.
bool split_number(std::string_view text, bool& negative, std::uint64_t& magnitude) {
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string float_to_string(float value) {
  char buffer[1024];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

ConfigAttribute::operator bool() const { return text_ == "true" || text_ == "1"; }

ConfigAttribute::operator int() const {
  bool negative;
  std::uint64_t magnitude;
  constexpr std::uint64_t max = std::numeric_limits<std::int32_t>::max();
  if (!split_number(text_, negative, magnitude) || magnitude > max + (negative ? 1 : 0)) {
    throw_domain_error(int_location, "Cannot convert value to Int");
  }
  return negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<int>(magnitude);
}

ConfigAttribute::operator unsigned int() const {
  bool negative;
  std::uint64_t magnitude;
  if (!split_number(text_, negative, magnitude) ||
      magnitude > std::numeric_limits<std::uint32_t>::max()) {
    throw_domain_error(uint_location, "Cannot convert value to UInt");
  }
  const auto value = static_cast<std::uint32_t>(magnitude);
  return negative ? 0u - value : value;
}

ConfigAttribute::operator float() const {
  std::string_view text = text_;
  // A leading "+" is accepted as the stream readers accept it.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') text = {};
  }
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw_domain_error(float_location, "Cannot convert value to float");
  }
  return value;
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) throw_domain_error(int_text_location, "Cannot convert value to string");
  text_.assign(buffer, end);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) throw_domain_error(uint_text_location, "Cannot convert value to string");
  text_.assign(buffer, end);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  if (ec != std::errc()) throw_domain_error(float_text_location, "Cannot convert value to string");
  text_.assign(buffer, end);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(bool value) {
  text_ = bool_to_string(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& text) {
  text_ = text;
  return *this;
}

}  // namespace talvo::kiln
