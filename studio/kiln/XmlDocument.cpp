/*
 * Reads XML into a tree of shared nodes, lets callers find and change nodes by path, and writes
 * the tree back as text. Document::load feeds the parser's elements to read_nodes, which builds
 * the tree on its own stack, and then merges the registered overlays one after another. The path
 * functions walk the same lists, and the overlay merge relies on select_node to find its targets.
 * For saving, the encoding flag left by load or set_utf8 travels from save_text through write_node
 * into the escaping. An overlay has to be registered before the load it should affect.
 */
#include "studio/kiln/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cwctype>
#include <mutex>
#include <vector>

#include "framework/core/xml/XmlParser.h"
#include "framework/pak/PakFileAccess.h"
#include "studio/kiln/XmlLog.h"
#include "studio/kiln/XmlOverlays.h"
#include "studio/kiln/XmlText.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace talvo::kiln::xml {

namespace {

// Cuts at either slash. With keep_empty, "a//b" gives "a", "", "b" and an empty path gives one
// empty part; without it the results are "a", "b" and nothing. select_node relies on the first
// form to refuse such paths, create_node on the second to tolerate them.
std::vector<std::string> split_path(const std::string& path, bool keep_empty) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find_first_of("/\\", start);
    const std::string part = path.substr(start, end - start);
    if (keep_empty || !part.empty()) parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Deeper documents are not read: writing and releasing a tree recurse.
constexpr std::size_t max_depth = 256;

// Among siblings of the same name only the first is ever returned, so the later ones cannot be
// reached by path, only by walking the list.
NodePtr first_named(const NodeList& nodes, const std::string& name) {
  for (const NodePtr& node : nodes) {
    if (node && node->name == name) return node;
  }
  return nullptr;
}

NodePtr new_node(const std::string& name) {
  auto node = std::make_shared<Node>();
  node->name = name;
  return node;
}

// Why the parser stopped, or the file ended inside an element: such a file
// does not parse. Empty when it parsed whole.
std::string parse_failure(const Kiln::XMLParser& parser, std::size_t open_elements) {
  if (parser.HasFailed())
    return "line " + std::to_string(parser.GetCurrentLineNum()) + ": " +
           detail::narrow(parser.GetErrorText());
  if (open_elements > 0) return "the file ends inside an element";
  return {};
}

// False, with the reason kept, when the file does not parse.
bool parsed_whole(const Kiln::XMLParser& parser, std::size_t open_elements, std::string& reason) {
  reason = parse_failure(parser, open_elements);
  return reason.empty();
}

// Reads the elements of an open file into the list: each element with its
// attributes (the first of two names that convert alike stays), its last
// text run and its children. An end tag outside every element ends the
// reading. Nesting is followed on a stack of its own; elements nested deeper
// than max_depth are left out with everything inside them. False when the
// file does not parse (logged).
bool read_nodes(Kiln::XMLParser& parser, NodeList& top, const std::string& path,
                std::string& reason) {
  const Kiln::XMLParser::Encoding encoding = parser.GetEncoding();
  // The chain of elements not yet closed, innermost last; its size is the current depth. While
  // skipped is above zero this stack does not change.
  std::vector<NodePtr> open;
  std::size_t skipped = 0;  // open elements left out
  Kiln::XMLElement element;
  while (parser.NextElement(&element)) {
    if (skipped > 0) {
      if (element.mType == Kiln::XMLElement::TYPE_START) ++skipped;
      if (element.mType == Kiln::XMLElement::TYPE_END) --skipped;
      continue;
    }
    switch (element.mType) {
      case Kiln::XMLElement::TYPE_START: {
        if (open.size() >= max_depth) {
          xml_log() << path << ": elements nested deeper than " << max_depth << " are left out"
                    << std::endl;
          // The refused start tag counts itself, so its own end tag brings the count back to 0 and
          // is consumed above. Otherwise that end tag would pop the parent, which is still open.
          skipped = 1;
          break;
        }
        NodePtr node = new_node(detail::parser_narrow(element.mValue, encoding));
        for (const auto& [name, value] : element.mAttributes) {
          std::string narrow_name = detail::parser_narrow(name, encoding);
          node->attributes.try_emplace(narrow_name, narrow_name,
                                       detail::parser_text(value, encoding));
        }
        (open.empty() ? top : open.back()->children).push_back(node);
        // The parent's list already shares this node, so text and children that arrive while it is
        // on the stack land in the tree.
        open.push_back(std::move(node));
        break;
      }
      case Kiln::XMLElement::TYPE_ELEMENT:
        if (!open.empty()) open.back()->text = detail::parser_text(element.mValue, encoding);
        break;
      case Kiln::XMLElement::TYPE_END:
        // Whatever follows a stray end tag is ignored, but a parser error already raised still
        // makes the read fail.
        if (open.empty()) return parsed_whole(parser, 0, reason);
        open.pop_back();
        break;
      default:
        break;
    }
  }
  // NextElement gives false at the end of the file as well as on an error, so the two are told
  // apart here. Left-out elements count as open too: a file cut off inside one of them does not
  // parse either.
  return parsed_whole(parser, open.size() + skipped, reason);
}

// The items of an overlay file, or false (logged) when it does not parse:
// a broken overlay changes nothing.
bool read_overlay(Kiln::XMLParser& parser, const std::string& path,
                  std::vector<Kiln::XMLElement>& items) {
  std::size_t depth = 0;
  Kiln::XMLElement element;
  while (parser.NextElement(&element)) {
    if (element.mType == Kiln::XMLElement::TYPE_START) ++depth;
    if (element.mType == Kiln::XMLElement::TYPE_END && depth > 0) --depth;
    // Elements are only collected here and merged by the caller afterwards, because an error near
    // the end of the file must not leave half of the overlay in the document.
    items.push_back(element);
  }
  std::string reason;
  if (parsed_whole(parser, depth, reason)) return true;
  xml_log() << "Cannot read " << path << ": " << reason << std::endl;
  return false;
}

// Merges the elements of an overlay file into the document. An element
// whose path (from the top) names an existing node, and does not end with
// '.', updates that node: its attributes are overwritten or added and its
// text replaced; any other element becomes a new node under the node that
// received its parent (a new top-level node is appended to the document).
void merge_overlay(const std::vector<Kiln::XMLElement>& items, Kiln::XMLParser::Encoding encoding,
                   NodeList& top) {
  // An overlay element being merged: the node it landed on, its path from the top, and whether
  // that node was found rather than created.
  struct Open {
    NodePtr node;
    std::string path;
    bool existing;
  };
  std::vector<Open> open;
  std::size_t skipped = 0;
  for (const Kiln::XMLElement& element : items) {
    if (skipped > 0) {
      if (element.mType == Kiln::XMLElement::TYPE_START) ++skipped;
      if (element.mType == Kiln::XMLElement::TYPE_END) --skipped;
      continue;
    }
    switch (element.mType) {
      case Kiln::XMLElement::TYPE_START: {
        if (open.size() >= max_depth) {
          skipped = 1;
          break;
        }
        const std::string name = detail::parser_narrow(element.mValue, encoding);
        // Below a newly created node nothing is looked up, so its children are always new. A
        // lookup by path could end in an earlier sibling of the same name instead of in this node.
        const bool parent_existing = open.empty() || open.back().existing;
        const std::string path = open.empty() ? name : open.back().path + "/" + name;
        NodePtr node;
        // The lookup sees nodes this overlay has just added: with "x" absent under an existing
        // parent, the first <x> creates it and a second <x> updates that same node. Elements named
        // "x." are each added separately, and the dot stays in the node's name.
        if (parent_existing && !path.empty() && path.back() != '.') node = select_node(top, path);
        const bool existing = node != nullptr;
        if (!existing) {
          node = new_node(name);
          (open.empty() ? top : open.back().node->children).push_back(node);
        }
        for (const auto& [attribute, value] : element.mAttributes) {
          node->set_attribute(detail::parser_narrow(attribute, encoding),
                              detail::parser_text(value, encoding));
        }
        open.push_back({std::move(node), path, existing});
        break;
      }
      case Kiln::XMLElement::TYPE_ELEMENT:
        if (!open.empty()) open.back().node->text = detail::parser_text(element.mValue, encoding);
        break;
      case Kiln::XMLElement::TYPE_END:
        // What was merged up to the stray end tag stays, matching how read_nodes ends a document.
        if (open.empty()) return;
        open.pop_back();
        break;
      default:
        break;
    }
  }
}

std::string line_end() { return "\r\n"; }

// Node names are held in the code page, so they need converting only for UTF-8 output; values are
// wide and are converted in escape either way.
std::string name_text(const std::string& name, std::int32_t utf8) {
  return utf8 == 1 ? detail::utf8_from_narrow(name) : name;
}

// What the reader cannot take back: the two noncharacters its UTF-8 decoder
// refuses and, in an element's text, the control characters it refuses
// outside quotes (the blanks it folds stay).
bool unreadable(wchar_t c, bool element_text) {
  if (c == 0xFFFE || c == 0xFFFF) return true;
  return element_text && c < 0x20 && !(c >= 0x09 && c <= 0x0D);
}

void escape(std::string& out, const std::wstring& text, std::int32_t utf8, bool element_text) {
  if (utf8 != 0 && utf8 != 1) return;
  std::wstring escaped;
  escaped.reserve(text.size());
  // One pass over the source characters, so the ampersand of an entity just written is not escaped
  // again.
  for (const wchar_t c : text) {
    switch (c) {
      case L'&':
        escaped += L"&amp;";
        break;
      case L'"':
        escaped += L"&quot;";
        break;
      case L'<':
        escaped += L"&lt;";
        break;
      case L'>':
        escaped += L"&gt;";
        break;
      case L'\'':
        escaped += L"&apos;";
        break;
      case L'\n':
        escaped += L"&cr;";
        break;
      default:
        // The code page has no U+FFFD either: it becomes '?' there.
        escaped += unreadable(c, element_text) ? L'\uFFFD' : c;
    }
  }
  out += utf8 == 1 ? detail::utf8(escaped) : detail::narrow(escaped);
}

}  // namespace

// --- attributes and nodes -----------------------------------------------------

int Attribute::as_int() const {
  std::size_t i = 0;
  while (i < value_.size() && std::iswspace(static_cast<wint_t>(value_[i]))) ++i;
  bool negative = false;
  if (i < value_.size() && (value_[i] == L'+' || value_[i] == L'-')) negative = value_[i++] == L'-';
  long long magnitude = 0;
  for (; i < value_.size() && value_[i] >= L'0' && value_[i] <= L'9'; ++i) {
    // Capping at 2^32 on each digit keeps the product far from overflow however long the number
    // is, while staying outside the int range so the clamp still takes effect. "-99999999999" is
    // held at 4294967296, negated, and clamped to INT_MIN.
    magnitude = std::min<long long>(magnitude * 10 + (value_[i] - L'0'), 1LL << 32);
  }
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float Attribute::as_float() const {
  std::size_t i = 0;
  while (i < value_.size() && std::iswspace(static_cast<wint_t>(value_[i]))) ++i;
  std::string text;
  // std::from_chars needs char input. Copying stops at the first non-ASCII character, which could
  // not belong to a number anyway.
  for (; i < value_.size() && value_[i] < 0x80; ++i) text += static_cast<char>(value_[i]);
  std::string_view number = text;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // The stream readers give the nearest representable value.
    double wide = 0;
    // A number too small for float may still fit a double: "1e-50" is read here and narrows to 0.
    std::from_chars(number.data(), number.data() + number.size(), wide);
    return static_cast<float>(wide);
  }
  return ec == std::errc() ? value : 0.0f;
}

bool Attribute::as_bool() const { return value_ == L"true"; }

// The pointer stays valid while other attributes are added or removed, since std::map does not
// move its entries; removing this attribute ends it.
Attribute* Node::attribute(const std::string& attribute_name) {
  const auto it = attributes.find(attribute_name);
  return it == attributes.end() ? nullptr : &it->second;
}

const Attribute* Node::attribute(const std::string& attribute_name) const {
  const auto it = attributes.find(attribute_name);
  return it == attributes.end() ? nullptr : &it->second;
}

void Node::remove_attribute(const std::string& attribute_name) { attributes.erase(attribute_name); }

void Node::set_attribute(const std::string& attribute_name, std::wstring value) {
  // Gives the existing entry, or a new one with an empty value; the assignment below then serves
  // both cases. The map key and the attribute's own name are set from the same string and have to
  // stay equal.
  auto it = attributes.try_emplace(attribute_name, attribute_name).first;
  it->second.set_value(std::move(value));
}

// --- paths ---------------------------------------------------------------------

NodePtr select_node(const NodeList& nodes, const std::string& path) {
  const std::vector<std::string> parts = split_path(path, true);
  const NodeList* level = &nodes;
  NodePtr found;
  for (const std::string& part : parts) {
    // A leading, trailing or doubled slash therefore matches nothing, and so does an empty path.
    if (part.empty()) return nullptr;
    found = first_named(*level, part);
    if (!found) return nullptr;
    level = &found->children;
  }
  return found;
}

NodePtr create_node(NodeList& nodes, const std::string& path) {
  const std::vector<std::string> parts = split_path(path, false);
  NodeList* level = &nodes;
  NodePtr node;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The last component is never looked up. With "a" present, creating "a/b" twice reuses "a" and
    // leaves two "b" children, of which select_node finds the first.
    node = i + 1 < parts.size() ? first_named(*level, parts[i]) : nullptr;
    if (!node) {
      node = new_node(parts[i]);
      level->push_back(node);
    }
    level = &node->children;
  }
  return node;
}

NodePtr append_child(const NodePtr& parent, const std::string& name) {
  if (!parent) return nullptr;
  NodePtr child = new_node(name);
  parent->children.push_back(child);
  return child;
}

bool get_attribute(const NodeList& nodes, const std::string& node_path,
                   const std::string& attribute_name, std::wstring& out) {
  const NodePtr node = select_node(nodes, node_path);
  if (!node) return false;
  const Attribute* attribute = node->attribute(attribute_name);
  if (!attribute) return false;
  out = attribute->text();
  return true;
}

void remove_attribute(NodeList& nodes, const std::string& node_path,
                      const std::string& attribute_name) {
  if (const NodePtr node = select_node(nodes, node_path)) node->remove_attribute(attribute_name);
}

void add_attribute(NodeList& nodes, const std::string& node_path, const std::string& attribute_name,
                   const std::wstring& value) {
  NodePtr node = select_node(nodes, node_path);
  if (!node) node = create_node(nodes, node_path);
  // create_node gives null for a path without components, such as "" or "/".
  if (!node) return;
  // try_emplace leaves an existing value alone, unlike set_attribute, which overwrites it.
  node->attributes.try_emplace(attribute_name, attribute_name, value);
}

void register_overlay(const std::string& document_path, const std::string& overlay_path) {
  detail::add_overlay(detail::OverlayKind::node_tree, document_path, overlay_path);
}

void clear_overlays() { detail::clear_all_overlays(); }

// --- the document ----------------------------------------------------------------

Document::Document(const std::string& path) {
  // The result is dropped, so a caller of this constructor has to look at load_error() to learn of
  // a failure. With an empty path nothing is loaded and no error is set.
  if (!path.empty()) load(path);
}

bool Document::load(const std::string& path) {
  // Cleared before anything can fail, so a failed load never shows the previous file's nodes. The
  // encoding flag is not reset: it changes only once a file has been opened.
  nodes_.clear();
  load_error_.clear();
  std::string file = path;
  // The backslash form is used to open the file and to look up its overlays; messages logged while
  // reading keep the path as the caller wrote it.
  std::replace(file.begin(), file.end(), '/', '\\');
  if (file.empty()) {
    load_error_ = "no file is named";
    return false;
  }
  try {
    Kiln::XMLParser parser;
    if (!parser.OpenFile(file)) {
      load_error_ = "it is missing or cannot be opened";
      return false;
    }
    // This also settles how save_text will write the document: a file in any encoding other than
    // UTF-8 is written back in windows-1251 unless set_utf8 is called.
    utf8_ = parser.GetEncoding() == Kiln::XMLParser::ENCODING_UTF8 ? 1 : 0;
    std::string reason;
    if (!read_nodes(parser, nodes_, path, reason)) {
      nodes_.clear();
      load_error_ = "it does not parse: " + reason;
      return false;
    }
  } catch (const std::exception& error) {
    nodes_.clear();
    load_error_ = error.what();
    return false;
  }
  // Each overlay merges into the result of the ones before it, so for the same attribute the last
  // one wins. One that cannot be opened is passed over without a log line, and none of them can
  // make the load fail.
  for (const std::string& overlay : detail::overlays_of(detail::OverlayKind::node_tree, file)) {
    if (overlay.empty()) continue;
    Kiln::XMLParser parser;
    if (!parser.OpenFile(overlay)) continue;
    std::vector<Kiln::XMLElement> items;
    if (!read_overlay(parser, overlay, items)) continue;
    merge_overlay(items, parser.GetEncoding(), nodes_);
  }
  return true;
}

bool load_needed(Document& document, const std::string& path, std::string_view kind, Need need,
                 std::string_view owner) {
  std::string why;
  if (document.load(path)) {
    // Text without an element is no document of any kind.
    if (!document.nodes().empty()) return true;
    why = "it holds no element";
  } else {
    why = document.load_error();
  }
  // The reason is recognised by its exact wording in Document::load, so both places must change
  // together. A file that exists but could not be opened is not counted as missing and is reported
  // even when it is optional.
  const bool missing =
      !path.empty() && why == "it is missing or cannot be opened" && !Kiln::ExistsPakOrDisk(path);
  if (missing && need == Need::optional) return false;
  if (why == "it is missing or cannot be opened") why = "it cannot be opened";
  if (need == Need::box) TALVO_THROW(ContentError(path, missing ? "it is missing" : why));
  std::string read_as =
      (kind.empty() || std::string_view("aeiou").find(kind[0]) == std::string_view::npos) ? "a "
                                                                                          : "an ";
  read_as += kind;
  if (!missing) {
    if (why.starts_with("it does not parse: ")) why.erase(0, 19);
    read_as += " (" + why + ")";
  }
  report_left_out_file(log_error, kind, path, FileSense::read, missing, read_as, owner);
  return false;
}

std::string Document::save_text() const {
  std::string out;
  if (utf8_ == 1) out += "\xEF\xBB\xBF";
  const char* encoding = utf8_ == 1 ? "utf-8" : utf8_ == 0 ? "windows-1251" : "";
  out += "<?xml version=\"1.0\" encoding=\"";
  out += encoding;
  out += "\"?>" + line_end() + line_end();
  for (const NodePtr& node : nodes_) {
    if (node) write_node(out, *node, 0, utf8_);
  }
  return out;
}

bool Document::save(const std::string& path) const {
  create_folders(path.c_str());
  std::string error;
  try {
    // The text is built inside the try as well, so an exception while writing the tree is logged
    // like a failed file write.
    if (save_file_replacing(path, save_text(), error)) return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  xml_log() << "Cannot save " << path << ": " << error << std::endl;
  return false;
}

// --- the writer -----------------------------------------------------------------------

void write_indent(std::string& out, int depth) {
  for (int i = 0; i < depth; ++i) out += "  ";
}

void write_escaped(std::string& out, const std::wstring& text, std::int32_t utf8) {
  escape(out, text, utf8, false);
}

// Leaves no line break after the closing tag; the loop over children puts one before each child
// instead. A node "a" with only the attribute n="1" comes out as "<a", an indented n="1" on the
// next line, and "/>" on a third.
void write_node(std::string& out, const Node& node, int depth, std::int32_t utf8) {
  // A name the parser would not read back is not written (nor what is in
  // the element).
  if (!detail::writable_name(node.name)) return;
  write_indent(out, depth);
  out += "<" + name_text(node.name, utf8);
  const bool has_attributes =
      std::any_of(node.attributes.begin(), node.attributes.end(),
                  [](const auto& entry) { return detail::writable_name(entry.first); });
  if (has_attributes) {
    out += line_end();
    for (const auto& [name, attribute] : node.attributes) {
      if (!detail::writable_name(name)) continue;
      write_indent(out, depth + 1);
      out += name_text(name, utf8) + "=\"";
      write_escaped(out, attribute.text(), utf8);
      out += "\"" + line_end();
    }
    write_indent(out, depth);
  }
  const auto writable_child = [](const NodePtr& child) {
    return child && detail::writable_name(child->name);
  };
  // Has to use the same test as the loop below. If children with unwritable names counted, a node
  // holding only those would get a separate end tag; if writable ones were missed, they would
  // follow a tag already closed with "/>".
  const bool empty =
      node.text.empty() && std::none_of(node.children.begin(), node.children.end(), writable_child);
  if (empty) out += "/";
  out += ">";
  for (const NodePtr& child : node.children) {
    if (!writable_child(child)) continue;
    out += line_end();
    // Recursion goes as deep as the tree. max_depth limits what is read from files, not what
    // callers build with create_node or append_child.
    write_node(out, *child, depth + 1, utf8);
  }
  if (empty) return;
  // The text goes after the children wherever it stood in the file, because the node does not
  // record its place among them.
  if (!node.text.empty()) {
    out += line_end();
    write_indent(out, depth + 1);
    escape(out, node.text, utf8, true);
  }
  out += line_end();
  write_indent(out, depth);
  out += "</" + name_text(node.name, utf8) + ">";
}

}  // namespace talvo::kiln::xml
