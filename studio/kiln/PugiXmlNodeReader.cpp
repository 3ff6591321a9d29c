#include "studio/kiln/PugiXmlNodeReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/posix/utf.h"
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

// The rest of a text after its "&" reads as a reference pugixml decodes to
// NUL: "#", a lower-case "x" and hexadecimal digits or decimal digits worth
// 0 modulo 2^32, ";". take() gives its characters one by one, '\0' past
// its end.
template <class Take>
bool reads_as_nul_reference(Take take) {
  if (take() != '#') return false;
  char c = take();
  const bool hex = c == 'x';
  if (hex) c = take();
  std::uint32_t value = 0;
  bool digits = false;
  for (int digit; (digit = digit_value(c, hex)) >= 0; c = take()) {
    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
    digits = true;
  }
  return digits && c == ';' && value == 0;
}

// The code units pugixml reads a file in, as its detection of the encoding
// finds them: single bytes (UTF-8 and Latin-1, whose characters below 0x80
// are the bytes), or UTF-16 or UTF-32 units.
enum class UnitForm { bytes, utf16_le, utf16_be, utf32_le, utf32_be };

UnitForm unit_form(std::string_view bytes) {
  if (bytes.size() < 4) return UnitForm::bytes;
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char d0 = at(0), d1 = at(1), d2 = at(2), d3 = at(3);
  if (d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF) return UnitForm::utf32_be;
  if (d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0) return UnitForm::utf32_le;
  if (d0 == 0xFE && d1 == 0xFF) return UnitForm::utf16_be;
  if (d0 == 0xFF && d1 == 0xFE) return UnitForm::utf16_le;
  if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<') return UnitForm::utf32_be;
  if (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0) return UnitForm::utf32_le;
  if (d0 == 0 && d1 == '<') return UnitForm::utf16_be;
  if (d0 == '<' && d1 == 0) return UnitForm::utf16_le;
  return UnitForm::bytes;
}

bool is_read_in(UnitForm form, pugi::xml_encoding encoding) {
  switch (form) {
    case UnitForm::bytes:
      return encoding == pugi::encoding_utf8 || encoding == pugi::encoding_latin1;
    case UnitForm::utf16_le:
      return encoding == pugi::encoding_utf16_le;
    case UnitForm::utf16_be:
      return encoding == pugi::encoding_utf16_be;
    case UnitForm::utf32_le:
      return encoding == pugi::encoding_utf32_le;
    case UnitForm::utf32_be:
      return encoding == pugi::encoding_utf32_be;
  }
  return false;
}

// Where texts that read as a character reference to NUL stand in the bytes
// (anywhere: in a comment or a DOCTYPE too), the first few of them.
struct NulReferenceTexts {
  static constexpr std::size_t kept = 8;
  std::size_t at[kept] = {};
  std::size_t count = 0;  // past `kept`: more than are kept
};

NulReferenceTexts find_nul_reference_texts(std::string_view bytes) {
  NulReferenceTexts texts;
  const char* const start = bytes.data();
  const char* const end = start + bytes.size();
  // Found by their "#", which is rarer than "&" in content.
  for (const char* at = start + 1;
       texts.count <= NulReferenceTexts::kept && at < end &&
       (at = static_cast<const char*>(std::memchr(at, '#', static_cast<std::size_t>(end - at))));
       ++at) {
    if (at[-1] != '&') continue;
    const char* next = at;
    if (!reads_as_nul_reference([&next, end] { return next < end ? *next++ : '\0'; })) continue;
    if (texts.count < NulReferenceTexts::kept) {
      texts.at[texts.count] = static_cast<std::size_t>(at - 1 - start);
    }
    ++texts.count;
  }
  return texts;
}

enum class Decoded { no, yes, unknown };

// Whether pugixml decoded the reference whose "&" stands at offset `at` of
// the UTF-8 bytes it parsed into the document: whether it lies in an
// attribute's value or in a text. From the document down, the last node
// starting before it at each level is the one that may hold it; a value
// ends at its closing quote, a text at the next "<".
Decoded decoded_at(const pugi::xml_document& document, std::string_view bytes, std::size_t at) {
  // Where a node starts in the parsed text (an element's name, a text's
  // value), past the end when pugixml cannot tell.
  const auto start = [](pugi::xml_node node) {
    return static_cast<std::size_t>(node.offset_debug());
  };
  pugi::xml_node parent = document;
  for (;;) {
    // The last child starting at or before it, looked for from the end
    // nearer to it.
    const pugi::xml_node first = parent.first_child();
    if (first && first.offset_debug() < 0) return Decoded::unknown;
    if (!first || start(first) > at) return Decoded::no;
    pugi::xml_node holder = parent.last_child();
    const std::size_t last_start = start(holder);
    if (last_start > at && at - start(first) < last_start - at) {
      holder = first;
      for (pugi::xml_node child = first.next_sibling(); child && start(child) <= at;
           child = child.next_sibling()) {
        holder = child;
      }
    } else {
      while (start(holder) > at) holder = holder.previous_sibling();
    }
    const std::size_t offset = start(holder);
    if (holder.type() == pugi::node_pcdata) {
      return at < bytes.find('<', offset) ? Decoded::yes : Decoded::no;
    }
    if (holder.type() != pugi::node_element) return Decoded::no;
    // Its attributes' values lie after its name in the parsed text.
    const char* const name = holder.name();
    for (pugi::xml_attribute attribute = holder.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::size_t value = offset + static_cast<std::size_t>(attribute.value() - name);
      if (value > at) break;
      if (value == 0 || value > bytes.size()) return Decoded::unknown;
      const char quote = bytes[value - 1];
      if (quote != '"' && quote != '\'') return Decoded::unknown;
      if (at < bytes.find(quote, value)) return Decoded::yes;
    }
    parent = holder;
  }
}

// The same over code units of `width` bytes. Units the conversion may drop
// or that end its text (0, surrogates, past U+10FFFF) are passed over; units
// from 0x80 on become characters that are no part of a reference.
bool units_may_hold_nul_reference(std::string_view bytes, std::size_t width, bool big_endian) {
  const std::size_t count = bytes.size() / width;
  const auto unit = [&](std::size_t i) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const std::size_t byte = i * width + (big_endian ? k : width - 1 - k);
      value = value << 8 | static_cast<unsigned char>(bytes[byte]);
    }
    return value;
  };
  const auto passed_over = [](std::uint32_t value) {
    return value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
  };
  // An "&" unit holds the byte 0x26 where its value's low byte stands.
  const std::size_t low = big_endian ? width - 1 : 0;
  const char* const start = bytes.data();
  const char* const end = start + count * width;
  for (const char* at = start;
       (at = static_cast<const char*>(std::memchr(at, '&', static_cast<std::size_t>(end - at))));
       ++at) {
    const auto place = static_cast<std::size_t>(at - start);
    if (place % width != low || unit(place / width) != '&') continue;
    std::size_t next = place / width + 1;
    const auto take = [&]() -> char {
      while (next < count && passed_over(unit(next))) ++next;
      if (next >= count) return '\0';
      const std::uint32_t value = unit(next++);
      return value < 0x80 ? static_cast<char>(value) : '\x80';
    };
    if (reads_as_nul_reference(take)) return true;
  }
  return false;
}

// Whether the bytes, read in those code units, hold a text that reads as a
// character reference pugixml decodes to NUL.
bool may_hold_nul_reference(std::string_view bytes, UnitForm form) {
  switch (form) {
    case UnitForm::bytes:
      return find_nul_reference_texts(bytes).count > 0;
    case UnitForm::utf16_le:
    case UnitForm::utf16_be:
      return units_may_hold_nul_reference(bytes, 2, form == UnitForm::utf16_be);
    case UnitForm::utf32_le:
    case UnitForm::utf32_be:
      return units_may_hold_nul_reference(bytes, 4, form == UnitForm::utf32_be);
  }
  return true;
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
          // Past U+10FFFF as pugixml writes it too: four bytes, the first
          // cut to eight bits.
          platform::append_utf8(out, static_cast<char32_t>(value));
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

pugi::xml_parse_result refused_for_nul(pugi::xml_document& document, pugi::xml_parse_result result,
                                       std::size_t at) {
  document.reset();
  nul_reference_at = at;
  result.status = pugi::status_bad_pcdata;
  result.offset = static_cast<std::ptrdiff_t>(at);
  return result;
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
  // The parse is pugixml's own. Without a text that could be a reference
  // to NUL in the code units pugixml read, that is all; in UTF-8, where
  // each such text stands decides.
  const UnitForm form = unit_form(bytes);
  NulReferenceTexts texts;
  if (form == UnitForm::bytes) {
    texts = find_nul_reference_texts(bytes);
  } else if (may_hold_nul_reference(bytes, form)) {
    texts.count = NulReferenceTexts::kept + 1;
  }
  if (texts.count <= NulReferenceTexts::kept) {
    const pugi::xml_parse_result plain =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (texts.count == 0 && is_read_in(form, plain.encoding)) return plain;
    if (plain.encoding == pugi::encoding_utf8 && form == UnitForm::bytes) {
      if (!plain) return plain;
      bool known = true;
      for (std::size_t i = 0; i < texts.count && known; ++i) {
        const Decoded decoded = decoded_at(document, bytes, texts.at[i]);
        if (decoded == Decoded::yes) return refused_for_nul(document, plain, texts.at[i]);
        known = decoded == Decoded::no;
      }
      if (known) return plain;
    }
  }
  // Elsewhere (converted text, many such texts) pugixml parses with its
  // reference decoding off and the values are decoded here.
  pugi::xml_parse_result result =
      document.load_buffer(bytes.data(), bytes.size(), parse_raw_references, pugi::encoding_auto);
  std::size_t nul_at = no_nul_reference;
  ReferenceDecoder(bytes, result.encoding).decode_all(document, nul_at);
  if (nul_at == no_nul_reference || result.status != pugi::status_ok) return result;
  return refused_for_nul(document, result, nul_at);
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
