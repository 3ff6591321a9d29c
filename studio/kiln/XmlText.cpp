/*
 * Converts between 8-bit, wide and UTF-8 text, and decodes what the XML parser hands out according
 * to the encoding it reports. The conversions between UTF-8 and 8-bit text go through wide text
 * unless the input is plain ASCII, which is copied as it is.
 */
#include "studio/kiln/XmlText.h"

#include "platform/posix/utf.h"
#include "talvo/Text.h"

namespace talvo::kiln::detail {

std::string narrow(std::wstring_view text) {
  std::string out;
  to_narrow(text.data(), text.size(), out, CP_1251);
  return out;
}

std::wstring widen(std::string_view text) {
  std::wstring out;
  to_wide(text.data(), text.size(), out);
  return out;
}

std::string utf8(std::wstring_view text) {
  std::string out;
  to_narrow(text.data(), text.size(), out, CP_UTF8);
  return out;
}

std::wstring from_utf8(std::string_view text) {
  const std::u16string units = platform::utf16_from_utf8(text);
  std::wstring out;
  out.reserve(units.size());
  // The loop has no step of its own: next_utf16 moves i on. The unit count is thus only an upper
  // bound for the reserve.
  for (std::size_t i = 0; i < units.size();) {
    out += static_cast<wchar_t>(platform::next_utf16(units.data(), units.size(), i));
  }
  return out;
}

namespace {

// ASCII reads the same in UTF-8 and in the code page.
bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string utf8_from_narrow(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return utf8(widen(text));
}

std::string narrow_from_utf8(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return narrow(from_utf8(text));
}

std::wstring parser_text(const std::wstring& raw, Kiln::XMLParser::Encoding encoding) {
  if (encoding != Kiln::XMLParser::ENCODING_SINGLE_BYTE) return raw;
  // The characters become bytes again before they are decoded: raw 0x00CF becomes byte 0xCF, which
  // code page 1251 reads as U+041F.
  return widen(parser_narrow(raw, encoding));
}

std::string parser_narrow(const std::wstring& raw, Kiln::XMLParser::Encoding encoding) {
  if (encoding != Kiln::XMLParser::ENCODING_SINGLE_BYTE) return narrow(raw);
  std::string out(raw.size(), '\0');
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Every character of such a file is one byte.
    out[i] = static_cast<char>(static_cast<unsigned char>(raw[i] & 0xFF));
  }
  return out;
}

bool writable_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    // The unsigned value keeps bytes from 0x80 up, such as Cyrillic letters, out of the control
    // range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
    switch (c) {
      case '<':
      case '>':
      case '/':
      case '=':
      case '"':
      case '\'':
      case '&':
      case '?':
      case '!':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace talvo::kiln::detail
