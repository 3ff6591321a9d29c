#pragma once

// Text conversions at the edges of the XML readers and writers: 8-bit text
// in code page 1251, wide text, UTF-8 (pugixml's side) and what the
// framework's XML parser hands out.

#include <string>
#include <string_view>

#include "framework/core/xml/XmlParser.h"

namespace talvo::kiln::detail {

// Code page 1251 and back; characters outside it become '?'.
std::string narrow(std::wstring_view text);
std::wstring widen(std::string_view text);
// UTF-8 and back; bad sequences become U+FFFD.
std::string utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view text);
// 8-bit text through wide text to UTF-8 and back.
std::string utf8_from_narrow(std::string_view text);
std::string narrow_from_utf8(std::string_view text);

// The parser reads a file without byte-order mark one byte per character;
// such files are in code page 1251, so their bytes are decoded here.
std::wstring parser_text(const std::wstring& raw, Kiln::XMLParser::Encoding encoding);
std::string parser_narrow(const std::wstring& raw, Kiln::XMLParser::Encoding encoding);

// Whether the writers can write the name so that the parser reads it back
// the same: not empty, and no blank, control character, markup character
// ("<>/=\"'&?!") or entity start in it.
bool writable_name(std::string_view name);

}  // namespace talvo::kiln::detail
