#include "studio/kiln/PugiXmlNodeReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "studio/kiln/PakFiles.h"
#include "studio/kiln/XmlLog.h"
#include "studio/kiln/XmlOverlays.h"
#include "studio/kiln/XmlText.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace talvo::kiln::xml {

namespace {

// Overlays nested deeper are not merged (the merge recurses).
constexpr int max_merge_depth = 256;
// Elements one "item[n]" component may append at most.
constexpr unsigned long max_xpath_appends = 256;

constexpr std::string_view prev_value_marker = "#prev_value#";

class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

// The path's components in UTF-8, "\" taken as "/"; false when one is
// empty.
bool split_element_path(const std::string& path, std::vector<std::string>& parts) {
  std::string text = path;
  std::replace(text.begin(), text.end(), '\\', '/');
  parts.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('/', start);
    const std::string part = text.substr(start, end - start);
    if (part.empty()) return false;
    parts.push_back(detail::utf8_from_narrow(part));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string replace_marker(std::string_view value, std::string_view previous) {
  std::string out;
  for (;;) {
    const std::size_t at = value.find(prev_value_marker);
    if (at == std::string_view::npos) break;
    out.append(value.substr(0, at));
    out.append(previous);
    value.remove_prefix(at + prev_value_marker.size());
  }
  out.append(value);
  return out;
}

void merge_elements(pugi::xml_node base, pugi::xml_node overlay, const std::string& path,
                    int depth) {
  if (depth >= max_merge_depth) return;
  const pugi::xml_node top = base.root();
  for (pugi::xml_node element = overlay.first_child(); element; element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    const std::string name = element.name();
    const std::string element_path = path.empty() ? name : path + "/" + name;
    pugi::xml_node target;
    if (!name.empty() && name.back() != '.') {
      target = top.first_element_by_path(element_path.c_str(), '/');
    }
    if (!target) {
      // A copy is complete: merging it again would apply the overlay twice.
      copy_node(base.append_child(pugi::node_element), element);
      continue;
    }
    merge_attributes(target, element);
    merge_elements(target, element, element_path, depth + 1);
  }
}

void copy_element(pugi::xml_node target, pugi::xml_node source, int depth) {
  target.set_name(source.name());
  target.set_value(source.value());
  merge_attributes(target, source);
  if (depth >= max_merge_depth) return;
  for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) {
      copy_element(target.append_child(pugi::node_element), child, depth + 1);
    }
  }
}

// How many elements appending may take to satisfy a component: its
// position predicate, or one.
unsigned long append_bound(const std::string& component, std::size_t open, std::size_t close) {
  if (open == std::string::npos || close == std::string::npos || open > close) return 1;
  const std::string_view inside(component.data() + open + 1, close - open - 1);
  unsigned long position = 0;
  const auto [end, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), position);
  if (ec != std::errc() || end != inside.data() + inside.size() || position == 0) return 1;
  return std::min(position, max_xpath_appends);
}

constexpr std::size_t no_nul_reference = static_cast<std::size_t>(-1);

// Where the last read on this thread met a character reference to NUL:
// XML allows none, and the parser would end the value there.
thread_local std::size_t nul_reference_at = no_nul_reference;

constexpr const char* nul_reference_why = "a character reference to NUL, which XML does not allow";

// pugixml's parse with its reference decoding left to decode_references:
// everything else (the encodings, what holds references, line ends and
// blanks in attributes) is pugixml's own.
constexpr unsigned int parse_raw_references = pugi::parse_default & ~pugi::parse_escapes;

// Code points as pugixml writes them: up to four bytes, the first of a
// four-byte form cut to eight bits for values past U+10FFFF.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The offset of the first mismatch of the word at the position, or the
// offset past it when it is all there.
std::size_t match_word(std::string_view text, std::size_t at, std::string_view word) {
  for (const char c : word) {
    if (at >= text.size() || text[at] != c) return at;
    ++at;
  }
  return at;
}

class ReferenceDecoder {
 public:
  ReferenceDecoder(std::string_view bytes, pugi::xml_encoding encoding)
      : bytes_(bytes), raw_offsets_(encoding == pugi::encoding_utf8) {}

  // Decodes the references of every value that holds one, as pugixml
  // would have. The offset of the first reference to NUL goes to nul_at.
  void decode_all(pugi::xml_node top, std::size_t& nul_at) {
    pugi::xml_node node = top.first_child();
    while (node) {
      if (node.type() == pugi::node_pcdata) {
        decode(node, node, node.value(), nul_at);
      } else if (node.type() == pugi::node_element) {
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
          decode(attribute, node, attribute.value(), nul_at);
        }
      }
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node != top && !node.next_sibling()) node = node.parent();
      if (node == top) break;
      node = node.next_sibling();
    }
  }

 private:
  // The value of a text node or of an attribute of an element node.
  template <class Holder>
  void decode(Holder holder, pugi::xml_node node, const char* value, std::size_t& nul_at) {
    if (!std::strchr(value, '&')) return;
    const std::string_view raw(value);
    std::size_t nul = no_nul_reference;
    decoded_.clear();
    decode_references(raw, decoded_, nul);
    if (nul != no_nul_reference && nul_at == no_nul_reference) {
      nul_at = locate(offset_in_text(node, value), raw, nul);
    }
    holder.set_value(decoded_.data(), decoded_.size());
  }

  // Where the value starts in the text pugixml parsed (the name of an
  // element and its attributes' values lie in it in place), or
  // no_nul_reference when pugixml has no offset for the node.
  static std::size_t offset_in_text(pugi::xml_node node, const char* value) {
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return no_nul_reference;
    const char* start = node.type() == pugi::node_pcdata ? node.value() : node.name();
    return static_cast<std::size_t>(offset + (value - start));
  }

  // The offset of the reference at index `at` of the value in the file: in
  // UTF-8 the value's "&"s stand where pugixml found them; line ends it
  // joined before them moved the rest.
  std::size_t locate(std::size_t value_offset, std::string_view raw, std::size_t at) const {
    if (value_offset == no_nul_reference) return at;
    if (!raw_offsets_ || value_offset > bytes_.size()) return value_offset + at;
    std::size_t before = static_cast<std::size_t>(std::count(raw.begin(), raw.begin() + at, '&'));
    for (std::size_t i = value_offset; i < bytes_.size(); ++i) {
      if (bytes_[i] != '&') continue;
      if (before == 0) return i;
      --before;
    }
    return value_offset + at;
  }

  std::string_view bytes_;
  bool raw_offsets_;
  std::string decoded_;
};

}  // namespace

void decode_references(std::string_view raw, std::string& out, std::size_t& nul_at) {
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t amp = raw.find('&', at);
    if (amp == std::string_view::npos) break;
    out.append(raw.substr(at, amp - at));
    // Where decoding resumes when the text is no reference: the first
    // character that does not fit, which may start the next one.
    std::size_t stop = amp + 1;
    const char next = stop < raw.size() ? raw[stop] : '\0';
    const auto entity = [&](std::size_t from, std::string_view rest, char text) {
      stop = match_word(raw, from, rest);
      if (stop != from + rest.size()) return false;
      out += text;
      return true;
    };
    bool done = false;
    if (next == '#') {
      // "&#x" in lower case alone is hexadecimal; the value wraps at 2^32.
      const bool hex = amp + 2 < raw.size() && raw[amp + 2] == 'x';
      std::size_t i = amp + (hex ? 3 : 2);
      if (i < raw.size() && raw[i] != ';') {
        std::uint32_t value = 0;
        for (; i < raw.size(); ++i) {
          const int digit = digit_value(raw[i], hex);
          if (digit < 0) break;
          value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
        }
        if (i < raw.size() && raw[i] == ';') {
          if (value == 0 && nul_at == static_cast<std::size_t>(-1)) nul_at = amp;
          append_utf8(out, value);
          stop = i + 1;
          done = true;
        } else {
          stop = i;
        }
      } else {
        stop = i;
      }
    } else if (next == 'a') {
      const std::size_t i = amp + 2;
      if (i < raw.size() && raw[i] == 'm') {
        done = entity(i + 1, "p;", '&');
      } else if (i < raw.size() && raw[i] == 'p') {
        done = entity(i + 1, "os;", '\'');
      } else {
        stop = i;
      }
    } else if (next == 'g') {
      done = entity(amp + 2, "t;", '>');
    } else if (next == 'l') {
      done = entity(amp + 2, "t;", '<');
    } else if (next == 'q') {
      done = entity(amp + 2, "uot;", '"');
    }
    if (!done) out.append(raw.substr(amp, stop - amp));
    at = stop;
  }
  if (at < raw.size()) out.append(raw.substr(at));
}

namespace {

bool is_nul_reference_failure(const pugi::xml_parse_result& result) {
  return result.status == pugi::status_bad_pcdata && result.offset >= 0 &&
         static_cast<std::size_t>(result.offset) == nul_reference_at;
}

std::string failure_description(const pugi::xml_parse_result& result) {
  return is_nul_reference_failure(result) ? nul_reference_why : result.description();
}

}  // namespace

PugiXmlNodeReader::PugiXmlNodeReader(const std::string& path) {
  if (!path.empty()) load(path);
}

pugi::xml_parse_result read_xml_file(const std::string& path, pugi::xml_document& document) {
  pugi::xml_parse_result result;
  if (!Kiln::PakOrDiskFileExists(path)) {
    document.reset();
    result.status = pugi::status_file_not_found;
    return result;
  }
  std::string bytes;
  if (!read_pak_or_disk_file(path, bytes)) {
    document.reset();
    result.status = pugi::status_io_error;
    return result;
  }
  return parse_xml_bytes(bytes, document);
}

pugi::xml_parse_result parse_xml_bytes(std::string_view bytes, pugi::xml_document& document) {
  nul_reference_at = no_nul_reference;
  // Every encoding pugixml reads writes "&" as a byte of its own value:
  // without one there is no reference, and the parse is pugixml's own.
  if (std::memchr(bytes.data(), '&', bytes.size()) == nullptr) {
    return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                pugi::encoding_auto);
  }
  pugi::xml_parse_result result =
      document.load_buffer(bytes.data(), bytes.size(), parse_raw_references, pugi::encoding_auto);
  std::size_t nul_at = no_nul_reference;
  ReferenceDecoder(bytes, result.encoding).decode_all(document, nul_at);
  if (nul_at == no_nul_reference || result.status != pugi::status_ok) return result;
  document.reset();
  nul_reference_at = nul_at;
  result.status = pugi::status_bad_pcdata;
  result.offset = static_cast<std::ptrdiff_t>(nul_at);
  return result;
}

std::string xml_failure_reason(const pugi::xml_parse_result& result) {
  if (result.status == pugi::status_file_not_found) return "it is missing";
  if (result.status == pugi::status_io_error) return "it cannot be read";
  return "it does not parse: at byte " + std::to_string(result.offset) + ": " +
         failure_description(result);
}

void require_xml_file(const std::string& path) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = read_xml_file(path, document);
  if (result.status != pugi::status_ok) TALVO_THROW(ContentError(path, xml_failure_reason(result)));
}

bool PugiXmlNodeReader::load(const std::string& path) {
  const pugi::xml_parse_result result = read_xml_file(path, *this);
  if (result.status == pugi::status_file_not_found) {
    encoding_ = pugi::encoding_auto;
  } else if (result.status != pugi::status_ok) {
    const std::string text = "Error loading " + path +
                             " error offset: " + std::to_string(result.offset) +
                             " error description: " + failure_description(result);
    // The location names the file as reports have always named it ("src/..."):
    // stored reports and tests compare it.
    throw_runtime_error(SourceLocation{"src/talvo/kiln/PugiXmlNodeReader", __LINE__,
                                       "talvo::kiln::xml::PugiXmlNodeReader::load"},
                        text.c_str());
  } else {
    encoding_ = result.encoding;
  }
  for (const std::string& overlay_path : detail::overlays_of(detail::OverlayKind::pugi, path)) {
    if (overlay_path.empty()) continue;
    pugi::xml_document overlay;
    if (!read_xml_file(overlay_path, overlay)) continue;
    merge_node(*this, overlay, {});
  }
  return true;
}

std::string PugiXmlNodeReader::save_text() const {
  StringWriter writer;
  pugi::xml_document::save(writer, "  ", pugi::format_indent | pugi::format_write_bom, encoding_);
  return std::move(writer.text);
}

bool PugiXmlNodeReader::save(const std::string& path) const {
  std::string error;
  try {
    if (save_file_replacing(path, save_text(), error)) return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  xml_log() << "Cannot save " << path << ": " << error << std::endl;
  return false;
}

pugi::xml_node find_element(const PugiXmlNodeReader& reader, const std::string& path) {
  return reader.root().first_element_by_path(detail::utf8_from_narrow(path).c_str(), '/');
}

bool element_attribute(const PugiXmlNodeReader& reader, const std::string& element_path,
                       const std::string& attribute_name, std::wstring& out) {
  const pugi::xml_node element = find_element(reader, element_path);
  if (!element) return false;
  const pugi::xml_attribute attribute =
      element.attribute(detail::utf8_from_narrow(attribute_name).c_str());
  if (!attribute) return false;
  out = detail::from_utf8(attribute.value());
  return true;
}

void remove_element_attribute(PugiXmlNodeReader& reader, const std::string& element_path,
                              const std::string& attribute_name) {
  pugi::xml_node element = find_element(reader, element_path);
  if (element) element.remove_attribute(detail::utf8_from_narrow(attribute_name).c_str());
}

pugi::xml_node create_element(PugiXmlNodeReader& reader, const std::string& path) {
  std::vector<std::string> parts;
  if (!split_element_path(path, parts)) return {};
  pugi::xml_node node = reader.root();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    pugi::xml_node next = i + 1 < parts.size() ? node.child(parts[i].c_str()) : pugi::xml_node();
    if (!next) next = node.append_child(parts[i].c_str());
    node = next;
  }
  return node;
}

pugi::xml_node set_element_attribute(PugiXmlNodeReader& reader, const std::string& element_path,
                                     const std::string& attribute_name, const std::wstring& value) {
  pugi::xml_node element = find_element(reader, element_path);
  if (!element) element = create_element(reader, element_path);
  if (!element) return element;
  element.append_attribute(detail::utf8_from_narrow(attribute_name).c_str())
      .set_value(detail::utf8(value).c_str());
  return element;
}

pugi::xml_node create_element_by_xpath(PugiXmlNodeReader& reader, const std::string& path) {
  std::vector<std::string> parts;
  if (!split_element_path(path, parts)) return {};
  pugi::xml_node current = reader.root();
  std::string walked;
  for (const std::string& part : parts) {
    walked = walked.empty() ? part : walked + "/" + part;
    const std::size_t open = part.rfind('[');
    const std::size_t close = part.rfind(']');
    std::string name = part;
    if (open != std::string::npos && close != std::string::npos && open < close) {
      name = part.substr(0, open) + part.substr(close + 1);
    }
    const unsigned long bound = append_bound(part, open, close);
    for (unsigned long appended = 0;; ++appended) {
      pugi::xml_node found;
      try {
        found = reader.root().select_node(walked.c_str()).node();
      } catch (const pugi::xpath_exception&) {
        return {};
      }
      if (found && found.type() == pugi::node_element) {
        current = found;
        break;
      }
      if (appended == bound || name.empty()) return {};
      current.append_child(name.c_str());
    }
  }
  return current;
}

void merge_node(pugi::xml_node base, pugi::xml_node overlay, const std::string& path) {
  merge_elements(base, overlay, path, 0);
}

void merge_attributes(pugi::xml_node target, pugi::xml_node source) {
  for (pugi::xml_attribute attribute : source.attributes()) {
    pugi::xml_attribute place = target.attribute(attribute.name());
    std::string previous;
    if (place) {
      previous = place.value();
    } else {
      place = target.append_attribute(attribute.name());
    }
    place.set_value(replace_marker(attribute.value(), previous).c_str());
  }
}

void copy_node(pugi::xml_node target, pugi::xml_node source) { copy_element(target, source, 0); }

void register_pugi_overlay(const std::string& document_path, const std::string& overlay_path) {
  detail::add_overlay(detail::OverlayKind::pugi, document_path, overlay_path);
}

}  // namespace talvo::kiln::xml
