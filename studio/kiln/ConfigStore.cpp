#include "studio/kiln/ConfigStore.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "framework/core/xml/XmlParser.h"
#include "studio/kiln/ConfigLog.h"
#include "studio/kiln/ConfigValues.h"
#include "studio/kiln/XmlText.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

// Attribute values go between double quotes.
void append_escaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\n':
        out += "&cr;";
        break;
      default:
        out += c;
    }
  }
}

// Appends the node's element; false, with nothing written, when its path
// has a name that cannot be written. Attributes with such names are left
// out and counted; of attributes sharing a name only the first is written.
bool append_node(std::string& out, const std::string& path,
                 const ConfigStore::Attributes& attributes, std::size_t& left_out) {
  // A nested path is written as nested elements, each level indented by
  // two more spaces, so that it loads back under the same path.
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    names.push_back(path.substr(start, slash - start));
    if (!detail::writable_name(names.back())) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::size_t written = 0;
  std::string element;
  const std::size_t depth = names.size() - 1;
  const std::string indent(2 * (depth + 1), ' ');
  std::set<std::string_view> seen;
  for (const auto& [name, value] : attributes) {
    if (!detail::writable_name(name)) {
      ++left_out;
      continue;
    }
    // Lookups find the first of a name only; the file keeps one per element.
    if (!seen.insert(name).second) continue;
    element += "\n" + indent + "  " + name + "=\"";
    append_escaped(element, value.text());
    element += '"';
    ++written;
  }
  if (written == 0) return true;
  for (std::size_t i = 0; i < depth; ++i) {
    out += std::string(2 * (i + 1), ' ') + "<" + names[i] + ">\n";
  }
  out += indent + "<" + names.back() + element + "/>\n";
  for (std::size_t i = depth; i-- > 0;) {
    out += std::string(2 * (i + 1), ' ') + "</" + names[i] + ">\n";
  }
  return true;
}

std::string compose(const ConfigStore::Nodes& nodes, std::size_t& left_out) {
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
  for (const auto& [path, attributes] : nodes) {
    if (!append_node(out, path, attributes, left_out)) left_out += attributes.size();
  }
  out += "</root>\n";
  return out;
}

}  // namespace

bool split_config_key(const std::string& key, std::string& node, std::string& attribute) {
  const std::size_t at = key.rfind('@');
  if (at == std::string::npos || at < 2) return false;
  node = key.substr(0, at - 1);
  attribute = key.substr(at + 1);
  return !node.empty() && !attribute.empty();
}

ConfigStore::~ConfigStore() {
  for (BasicConfigValue* value : values_) value->store_gone(this);
}

void ConfigStore::register_value(BasicConfigValue* value) {
  if (!value) return;
  values_.push_back(value);
  value->registered_with(this);
}

void ConfigStore::unregister_value(BasicConfigValue* value) {
  values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

bool ConfigStore::sync_values() {
  bool wrote = false;
  // A value may be registered or unregistered while the list is synced.
  const std::vector<BasicConfigValue*> values = values_;
  for (BasicConfigValue* value : values) {
    if (value->sync()) wrote = true;
  }
  return wrote;
}

const ConfigAttribute* ConfigStore::find_(const std::string& key) const {
  std::string node;
  std::string name;
  if (!split_config_key(key, node, name)) return nullptr;
  const auto it = nodes_.find(node);
  if (it == nodes_.end()) return nullptr;
  for (const auto& [attribute, value] : it->second) {
    if (attribute == name) return &value;
  }
  return nullptr;
}

ConfigAttribute* ConfigStore::find_(const std::string& key) {
  return const_cast<ConfigAttribute*>(std::as_const(*this).find_(key));
}

ConfigAttribute ConfigStore::find(const std::string& key, bool& found) const {
  const ConfigAttribute* attribute = find_(key);
  found = attribute != nullptr;
  return attribute ? *attribute : ConfigAttribute();
}

bool ConfigStore::has(const std::string& key) const { return find_(key) != nullptr; }

void ConfigStore::set(const std::string& key, const std::string& text) {
  std::string node;
  std::string name;
  if (!split_config_key(key, node, name)) {
    config_log() << "Not a configuration key: \"" << key << "\"" << std::endl;
    return;
  }
  Attributes& attributes = nodes_[node];
  for (auto& [attribute, value] : attributes) {
    if (attribute == name) {
      value = ConfigAttribute(text);
      return;
    }
  }
  attributes.emplace_back(name, ConfigAttribute(text));
}

bool ConfigStore::load(const std::string& path) {
  nodes_.clear();
  load_error_.clear();
  Kiln::XMLParser parser;
  if (!parser.OpenFile(path)) return false;
  const Kiln::XMLParser::Encoding encoding = parser.GetEncoding();
  Kiln::XMLElement element;
  while (parser.NextElement(&element)) {
    if (element.mType != Kiln::XMLElement::TYPE_START || element.mAttributes.empty()) continue;
    std::string node = detail::parser_narrow(element.mSection + L"/" + element.mValue, encoding);
    node.erase(0, node.find('/') + 1);
    Attributes& attributes = nodes_[node];
    for (const auto& [name, value] : element.mAttributes) {
      attributes.emplace_back(detail::parser_narrow(name, encoding),
                              ConfigAttribute(detail::parser_narrow(value, encoding)));
    }
  }
  if (parser.HasFailed())
    load_error_ = "line " + std::to_string(parser.GetCurrentLineNum()) + ": " +
                  detail::narrow(parser.GetErrorText());
  return true;
}

std::string ConfigStore::save_text() const {
  std::size_t left_out = 0;
  return compose(nodes_, left_out);
}

bool ConfigStore::save(const std::string& path) const {
  std::size_t left_out = 0;
  const std::string text = compose(nodes_, left_out);
  if (left_out > 0) {
    config_log() << "Configuration file " << path << ": " << left_out
                 << " value(s) with names that cannot be written are left out" << std::endl;
  }
  std::string error;
  if (save_file_replacing(path, text, error)) return true;
  config_log() << "Cannot save configuration file " << path << ": " << error << std::endl;
  return false;
}

ConfigStore& app_config() {
  static ConfigStore store;
  return store;
}

ConfigStore& user_config() {
  static ConfigStore store;
  return store;
}

}  // namespace talvo::kiln
