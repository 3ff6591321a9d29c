#pragma once

// A pugixml document read through the pak file layer, with path functions
// that read, create and remove elements and attributes. Paths are 8-bit
// text (code page 1251) with "/" between element names; values are wide
// text. pugixml itself works in UTF-8: the functions convert at the edge.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace talvo::kiln::xml {

class PugiXmlNodeReader : public pugi::xml_document {
 public:
  // Loads the file when the path is not empty.
  explicit PugiXmlNodeReader(const std::string& path = {});

  // Reads the file (archives first, then the disk) and merges the overlays
  // registered for the path. A missing file leaves the document empty and
  // is no error. A file that does not parse throws std::runtime_error
  // "Error loading <path> error offset: <n> error description: <text>".
  bool load(const std::string& path);
  // Writes the document with two-space indentation and a byte-order mark
  // in the stored encoding (UTF-8 for the automatic one). The file is
  // replaced only once the whole text is written; a failure is logged and
  // gives false.
  bool save(const std::string& path) const;
  // The bytes save writes.
  std::string save_text() const;

  pugi::xml_node root() const { return *this; }
  pugi::xml_encoding encoding() const noexcept { return encoding_; }
  void set_encoding(pugi::xml_encoding encoding) noexcept { encoding_ = encoding; }

 private:
  pugi::xml_encoding encoding_ = pugi::encoding_auto;
};

// Parses the file into the document; status_file_not_found when neither
// the archives nor the disk have it, status_io_error when it exists but
// cannot be opened.
pugi::xml_parse_result read_xml_file(const std::string& path, pugi::xml_document& document);
// Parses the bytes as pugixml does by default, in whatever encoding it
// detects, except that a character reference pugixml would decode to NUL
// (cutting its value there) makes them not parse: status_bad_pcdata at the
// reference's offset (in the bytes of a UTF-8 file, in the text pugixml
// converts others to).
pugi::xml_parse_result parse_xml_bytes(std::string_view bytes, pugi::xml_document& document);
// Why a file read so did not give a document, for a player's box: "it is
// missing", "it cannot be read" or "it does not parse: at byte N: ...".
std::string xml_failure_reason(const pugi::xml_parse_result& result);
// For a file its caller cannot go without: throws talvo::ContentError that
// names the file with that reason when it is missing, cannot be read or
// does not parse.
void require_xml_file(const std::string& path);

// Appends the text of a value with its references decoded as pugixml
// decodes them: "&lt;", "&gt;", "&amp;", "&apos;", "&quot;", "&#N;" and
// "&#xN;" (N taken modulo 2^32, written in UTF-8 as pugixml writes it);
// anything else is kept as it stands. The offset of the first reference
// to NUL goes to nul_at when that is still static_cast<size_t>(-1).
void decode_references(std::string_view raw, std::string& out, std::size_t& nul_at);

// The first element at the path from the document node; empty when missing.
pugi::xml_node find_element(const PugiXmlNodeReader& reader, const std::string& path);
// False when the element or the attribute is missing.
bool element_attribute(const PugiXmlNodeReader& reader, const std::string& element_path,
                       const std::string& attribute_name, std::wstring& out);
// Removes the element's first attribute of that name.
void remove_element_attribute(PugiXmlNodeReader& reader, const std::string& element_path,
                              const std::string& attribute_name);
// Appends an element at the path, taking (or appending) the first child of
// each name on the way; the last component is always appended. Empty for
// a path with an empty component.
pugi::xml_node create_element(PugiXmlNodeReader& reader, const std::string& path);
// Finds the element or creates it, then appends the attribute (an attribute
// of that name already there stays beside it).
pugi::xml_node set_element_attribute(PugiXmlNodeReader& reader, const std::string& element_path,
                                     const std::string& attribute_name, const std::wstring& value);
// Walks the path as XPath queries, appending an element for each component
// the query does not find ("item[3]" appends item elements until a third
// exists). Empty for an empty component, a query that is not valid, or a
// predicate that appending cannot satisfy.
pugi::xml_node create_element_by_xpath(PugiXmlNodeReader& reader, const std::string& path);

// Merges an overlay document into a base: elements are matched by path,
// missing ones copied in; an overlay attribute replaces the base value, with
// "#prev_value#" standing for the previous value.
void merge_node(pugi::xml_node base, pugi::xml_node overlay, const std::string& path);
void merge_attributes(pugi::xml_node target, pugi::xml_node source);
void copy_node(pugi::xml_node target, pugi::xml_node source);

// Files merged into the document of that path whenever it is loaded.
void register_pugi_overlay(const std::string& document_path, const std::string& overlay_path);

}  // namespace talvo::kiln::xml
