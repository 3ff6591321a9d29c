#pragma once

// The XML node tree: a document of shared nodes read with the framework's
// XML parser, queried and extended by "/"-separated paths ("\" works too),
// and written back by its own writer. Names are 8-bit text (code page 1251),
// values and texts wide text.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace talvo::kiln::xml {

class Attribute {
 public:
  Attribute() = default;
  explicit Attribute(std::string name) : name_(std::move(name)) {}
  Attribute(std::string name, std::wstring value)
      : name_(std::move(name)), value_(std::move(value)) {}

  const std::string& name() const noexcept { return name_; }
  const wchar_t* value() const noexcept { return value_.c_str(); }
  const std::wstring& text() const noexcept { return value_; }
  // Leading blanks skipped, then a sign and digits up to the first other
  // character; 0 when there are none; held to the 32-bit range.
  int as_int() const;
  // Leading blanks skipped, then the longest decimal number; 0 when none.
  float as_float() const;
  // True only for exactly "true".
  bool as_bool() const;
  void set_value(std::wstring value) { value_ = std::move(value); }

 private:
  std::string name_;
  std::wstring value_;
};

struct Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::list<NodePtr>;

struct Node {
  std::string name;
  // The last text run read inside the element.
  std::wstring text;
  // One value per name, in ascending name order.
  std::map<std::string, Attribute> attributes;
  NodeList children;

  // Null when absent.
  Attribute* attribute(const std::string& attribute_name);
  const Attribute* attribute(const std::string& attribute_name) const;
  void remove_attribute(const std::string& attribute_name);
  // Sets (or adds) the attribute's value.
  void set_attribute(const std::string& attribute_name, std::wstring value);
};

class Document {
 public:
  // Loads the file when the path is not empty.
  explicit Document(const std::string& path = {});

  // Replaces the nodes by those of the file (archives first, then the disk)
  // and applies the overlays registered for the path. False, with no nodes
  // and nothing logged, when the file cannot be opened or does not parse (a
  // parser error, or the file ends inside an element): the caller that
  // needs the file names it (load_needed). An overlay that does not parse
  // is logged and left out whole.
  bool load(const std::string& path);
  // Why the last load failed ("it is missing or cannot be opened", "it
  // does not parse: line 3: ..."); empty after a load that succeeded.
  const std::string& load_error() const noexcept { return load_error_; }
  // Writes the document (CR LF line ends, windows-1251 or, when utf8 is 1,
  // UTF-8 with a byte-order mark), creating the path's folders. The file is
  // replaced only once the whole text is written; a failure is logged and
  // gives false.
  bool save(const std::string& path) const;
  // The bytes save writes.
  std::string save_text() const;

  NodeList& nodes() noexcept { return nodes_; }
  const NodeList& nodes() const noexcept { return nodes_; }
  // 1 when the file read last began with the UTF-8 byte-order mark.
  std::int32_t utf8() const noexcept { return utf8_; }
  void set_utf8(std::int32_t utf8) noexcept { utf8_ = utf8; }

 private:
  NodeList nodes_;
  std::int32_t utf8_ = 0;
  std::string load_error_;
};

// What a caller does when a document it reads does not load.
enum class Need {
  // Missing is as it should be (an optional file); one that does not parse
  // is named as by line.
  optional,
  // The game goes on without it: one line a run in the log, "The <kind>
  // \"<path>\"[ of <owner>] is left out: it is missing" or "... it cannot
  // be read as a <kind> (<why>)".
  line,
  // The game cannot go on: talvo::ContentError naming the file, for the
  // box that ends the program.
  box,
};

// Loads a document the caller needs and names it, as need says, when it is
// missing, does not parse or holds no element; true when it loaded so.
bool load_needed(Document& document, const std::string& path, std::string_view kind, Need need,
                 std::string_view owner = {});

// The node at the path: the first of each name, level by level; empty when
// a component matches nothing (an empty component never matches).
NodePtr select_node(const NodeList& nodes, const std::string& path);
// Appends a node at the path, taking (or appending) the first node of each
// name on the way; the last component is always appended. Empty components
// are skipped; empty for a path without components.
NodePtr create_node(NodeList& nodes, const std::string& path);
// Appends a child of that name to the parent.
NodePtr append_child(const NodePtr& parent, const std::string& name);

// False (out untouched) when the node or the attribute is missing.
bool get_attribute(const NodeList& nodes, const std::string& node_path,
                   const std::string& attribute_name, std::wstring& out);
void remove_attribute(NodeList& nodes, const std::string& node_path,
                      const std::string& attribute_name);
// Finds or creates the node; adds the attribute only when the node has none
// of that name.
void add_attribute(NodeList& nodes, const std::string& node_path, const std::string& attribute_name,
                   const std::wstring& value);

// Files merged into the document of that path whenever it is loaded.
void register_overlay(const std::string& document_path, const std::string& overlay_path);
// Forgets the overlays of both document models.
void clear_overlays();

// Writers of the document text.
void write_indent(std::string& out, int depth);
// The text with quotes, apostrophes, angle brackets and line feeds (and
// first the ampersand) written as entities, in code page 1251 (flag 0) or
// UTF-8 (flag 1); nothing for another flag. Between the double quotes of a
// value the reader takes every character back but U+FFFE and U+FFFF, which
// are written as U+FFFD ('?' in the code page), and carriage returns, which
// it drops.
void write_escaped(std::string& out, const std::wstring& text, std::int32_t utf8);
// The node's text is escaped the same way, and the control characters the
// reader refuses outside quotes (not the blanks, which it folds) become
// U+FFFD too.
void write_node(std::string& out, const Node& node, int depth, std::int32_t utf8);

}  // namespace talvo::kiln::xml
