#include "studio/kiln/PugiXmlNodeReader.h"

#include <algorithm>
#include <charconv>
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

// The offset of the first "&#0;" (any count of zeros, decimal or "x"
// hexadecimal) in text of a single-byte or UTF-8 encoding; comments, CDATA
// sections and processing instructions hold no references.
std::size_t find_nul_reference(std::string_view bytes) {
  static constexpr std::pair<std::string_view, std::string_view> literal[] = {
      {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  std::size_t at = 0;
  while ((at = bytes.find_first_of("<&", at)) != std::string_view::npos) {
    if (bytes[at] == '<') {
      std::size_t next = at + 1;
      for (const auto& [open, close] : literal) {
        if (bytes.substr(at, open.size()) != open) continue;
        const std::size_t end = bytes.find(close, at + open.size());
        next = end == std::string_view::npos ? bytes.size() : end + close.size();
        break;
      }
      at = next;
      continue;
    }
    std::size_t i = at + 1;
    if (i < bytes.size() && bytes[i] == '#') {
      ++i;
      if (i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X')) ++i;
      const std::size_t digits = i;
      while (i < bytes.size() && bytes[i] == '0') ++i;
      if (i > digits && i < bytes.size() && bytes[i] == ';') return at;
    }
    at = at + 1;
  }
  return no_nul_reference;
}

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
  nul_reference_at = find_nul_reference(bytes);
  if (nul_reference_at != no_nul_reference) {
    document.reset();
    result.status = pugi::status_bad_pcdata;
    result.offset = static_cast<std::ptrdiff_t>(nul_reference_at);
    return result;
  }
  return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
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
