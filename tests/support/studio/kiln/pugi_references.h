#pragma once
// Holds the reference decoding of the pugixml reader to pugixml's own: the
// bytes are parsed by pugixml with its decoding and without it, and every
// value of the second, decoded by xml::decode_references, must be
// the value of the first up to its first NUL (where pugixml ends a value).
// Only the status of a parse that fails is compared.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/kiln/PugiXmlNodeReader.h"

namespace kilntest {

struct ReferenceCheck {
  std::string mismatch;                             // empty when the two agree
  bool holds_nul = false;                           // a value decodes to a NUL
  pugi::xml_parse_status status = pugi::status_ok;  // pugixml's own parse
};

// The document as text, for comparing two documents.
inline std::string pugi_text(const pugi::xml_document& document) {
  struct Writer : pugi::xml_writer {
    void write(const void* data, std::size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
    std::string text;
  } writer;
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.text;
}

inline ReferenceCheck check_references_against_pugixml(std::string_view bytes) {
  ReferenceCheck check;
  pugi::xml_document decoded;
  pugi::xml_document raw;
  const pugi::xml_parse_result a = decoded.load_buffer(bytes.data(), bytes.size());
  const pugi::xml_parse_result b =
      raw.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_escapes);
  check.status = a.status;
  if (a.status != b.status || a.offset != b.offset || a.encoding != b.encoding) {
    check.mismatch = "the parses end differently";
    return check;
  }
  // What a parse that failed left holds values half decoded.
  if (a.status != pugi::status_ok) return check;
  const auto same_value = [&check](const char* from_pugixml, const char* text) {
    std::string out;
    std::size_t nul = static_cast<std::size_t>(-1);
    talvo::kiln::xml::decode_references(text, out, nul);
    const std::size_t end = out.find('\0');
    if ((end != std::string::npos) != (nul != static_cast<std::size_t>(-1))) return false;
    check.holds_nul = check.holds_nul || end != std::string::npos;
    return out.substr(0, end) == from_pugixml;
  };
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> open{{decoded, raw}};
  while (!open.empty()) {
    const auto [x, y] = open.back();
    open.pop_back();
    if (x.type() != y.type() || std::string_view(x.name()) != y.name()) {
      check.mismatch = "the trees differ at " + std::string(y.name());
      return check;
    }
    const bool decodes = x.type() == pugi::node_pcdata;
    if (decodes ? !same_value(x.value(), y.value()) : std::string_view(x.value()) != y.value()) {
      check.mismatch =
          std::string("the text \"") + y.value() + "\" decodes to \"" + x.value() + "\"";
      return check;
    }
    pugi::xml_attribute p = x.first_attribute();
    pugi::xml_attribute q = y.first_attribute();
    for (; p && q; p = p.next_attribute(), q = q.next_attribute()) {
      if (std::string_view(p.name()) != q.name() || !same_value(p.value(), q.value())) {
        check.mismatch =
            std::string("the attribute \"") + q.value() + "\" decodes to \"" + p.value() + "\"";
        return check;
      }
    }
    if (p || q) {
      check.mismatch = "the attributes differ";
      return check;
    }
    pugi::xml_node i = x.first_child();
    pugi::xml_node j = y.first_child();
    for (; i && j; i = i.next_sibling(), j = j.next_sibling()) open.emplace_back(i, j);
    if (i || j) {
      check.mismatch = "the children differ";
      return check;
    }
  }
  return check;
}

}  // namespace kilntest
