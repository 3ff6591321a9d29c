/*
 * Answers look-ups by skin path from three stores: the property manager, the text map filled from
 * the properties file, and the pugixml text document with its optional fallback. Typed getters ask
 * the property manager first, then parse the text map's string and pass the result on to the
 * property holder. Texts come from the document, into which missing entries are copied from the
 * fallback. Both skins and the path settings live in one process-wide SkinSettings. The create
 * functions read the file paths from it, so those must be set beforehand, while the data folder is
 * read at each look-up.
 */
#include "studio/kiln/gui/Skin.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <locale>
#include <sstream>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/xml/XmlParser.h"
#include "platform/posix/file.h"
#include "platform/posix/lock_file.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/XmlText.h"
#include "studio/kiln/gui/SkinLog.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueText.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

namespace {

// Owns both skins together with the paths they are made from. The initialisers here are the
// defaults that reset_skins brings back.
struct SkinSettings {
  std::unique_ptr<Skin> main_skin;
  std::unique_ptr<Skin> common_skin;
  std::string language_properties_path;
  std::string common_properties_path;
  std::string language_texts_path;
  std::string resources_list_path = "properties/resources.xml";
  std::string language_resources_list_path;
  std::string data_folder = "data/";
  math::Dimensions2<int> screen_size;
};

SkinSettings& settings() {
  static SkinSettings state;
  return state;
}

// Splits an attribute path at its last "/@"; false for an element path.
bool split_attribute_path(const std::string& path, std::string& node, std::string& attribute) {
  // "root/gui/play/@hint" splits into "root/gui/play" and "hint". On false both outputs are left
  // untouched, so callers use path itself.
  const std::size_t at = path.rfind("/@");
  if (at == std::string::npos) return false;
  node = path.substr(0, at);
  attribute = path.substr(at + 2);
  return true;
}

std::wstring trimmed(const std::wstring& text) {
  std::size_t first = 0;
  // For text that is all blanks, first runs up to last and the result is empty.
  std::size_t last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

bool create_missing_texts() {
  return app_config().get_value<bool>("debug/@create_path_in_language_xml", false);
}

// Integers read one after another with stream extraction, at most limit.
std::vector<int> extract_ints(const std::string& text, std::size_t limit) {
  std::istringstream stream(text);
  // The classic locale has no digit grouping, so the program's global locale cannot change how the
  // numbers are read.
  stream.imbue(std::locale::classic());
  std::vector<int> numbers;
  int value = 0;
  while (numbers.size() < limit && stream >> value) numbers.push_back(value);
  return numbers;
}

// Two integers, and no third right after them; (0, 0) otherwise.
template <class Pair>
Pair raw_pair(const std::string& text) {
  // Asking for three numbers tells a pair from a longer list: "10 20" gives (10, 20), while "10 20
  // 30" yields three numbers and falls back to Pair(). Only blanks may separate them, since
  // extraction of "10,20" stops at the comma with one number.
  const std::vector<int> numbers = extract_ints(text, 3);
  if (numbers.size() != 2) return Pair();
  return Pair(numbers[0], numbers[1]);
}

Kiln::Color raw_color(const std::string& text) {
  // Fewer than three numbers give the default colour. "255 128 0" gets 255 as its fourth
  // component, and a fifth number is read but not used.
  const std::vector<int> numbers = extract_ints(text, 5);
  if (numbers.size() < 3) return Kiln::Color();
  return Kiln::Color(numbers[0], numbers[1], numbers[2], numbers.size() > 3 ? numbers[3] : 255);
}

// The whole text as one float, as a lexical cast reads it.
bool whole_float(const std::string& text, float& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand. The check
  // after it turns down "+-1" and "++1", and a lone "+" fails in from_chars.
  if (*first == '+') {
    ++first;
    if (first != last && (*first == '-' || *first == '+')) return false;
  }
  float value = 0;
  const auto result = std::from_chars(first, last, value);
  // Anything left over is a failure, so "1.5x" and "1.5 " are both refused, and out keeps its old
  // value.
  if (result.ec != std::errc() || result.ptr != last) return false;
  out = value;
  return true;
}

// Callers count on this never returning: float_variator_ goes on to use its value right after the
// check.
[[noreturn]] void report_cast_error(const std::string& path, const std::string& key) {
  const std::string text =
      "Attempt to read incorrect value of parameter '" + key + "' on a path '" + path + "'";
  throw_runtime_error(SourceLocation{skin_source, __LINE__,
                                     "talvo::kiln::`anonymous-namespace'::report_cast_error"},
                      text.c_str());
}

std::string lower_case(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char may hold for letters outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The resources list's language variant: "_" + language before the
// extension of the file name.
std::string language_list_path(const std::string& list_path, const std::string& language) {
  // A dot before the last slash belongs to a folder, not to an extension. With "en",
  // "properties/resources.xml" gives "properties/resources_en.xml", while "res.d/list" gives
  // "res.d/list_en".
  const std::size_t slash = list_path.find_last_of("/\\");
  const std::size_t dot = list_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return list_path + "_" + language;
  return list_path.substr(0, dot) + "_" + language + list_path.substr(dot);
}

int open_lock(const std::string& path) {
  // With no path there is nothing to open, and the open_*_lock methods then return false.
  if (path.empty()) return platform::invalid_file;
  return platform::open_read_shared(platform::resolve_path(path).c_str());
}

void close_lock(int& handle) {
  if (handle != platform::invalid_file) {
    platform::close_file(handle);
    // Marking the handle as closed makes a second call do nothing, which the destructor and each
    // reopening rely on.
    handle = platform::invalid_file;
  }
}

}  // namespace

// Construction ---------------------------------------------------------------

Skin::Skin(ResourceManager* resources, const std::string& properties_path,
           const std::string& language, const std::string& document_path, bool common)
    : common_(common), language_(language), resources_(resources) {
  // Only the main skin reads the resource lists, so the common skin, or one without a manager,
  // adds nothing here. The language's list follows the general one.
  if (!common_ && resources_) {
    const SkinSettings& state = settings();
    resources_->ReadManifest(state.resources_list_path);
    resources_->ReadManifest(state.language_resources_list_path.empty()
                                 ? language_list_path(state.resources_list_path, language_)
                                 : state.language_resources_list_path);
  }
  load_documents(properties_path, document_path);
}

Skin::~Skin() {
  close_document_lock();
  close_fallback_lock();
}

const char* Skin::property_manager_id() const {
  return common_ ? common_property_manager_id : lang_property_manager_id;
}

void Skin::load_documents(const std::string& properties_path, const std::string& document_path) {
  properties_path_ = properties_path;
  if (!properties_path.empty()) read_text_map(properties_path);
  if (!document_path.empty()) {
    // The handle still belongs to the previous document, so it is closed before document_path_
    // changes. An empty document path skips this block and leaves the document as it was.
    close_document_lock();
    document_path_ = document_path;
    document_.load(document_path_);
    open_document_lock();
  }
}

void Skin::read_text_map(const std::string& properties_path) {
  Kiln::XMLParser parser;
  // A properties file that cannot be opened is no error here: the map stays as it is and the
  // getters fall back to their defaults.
  if (!parser.OpenFile(properties_path)) return;
  const Kiln::XMLParser::Encoding encoding = parser.GetEncoding();
  Kiln::XMLElement element;
  while (parser.NextElement(&element)) {
    const std::string section = detail::parser_narrow(element.mSection, encoding);
    // Attributes come with the start tag. In section "root/gui", a tag play with position="10 20"
    // is stored as "root/gui/play/@position", the same key raw_value builds. A key that occurs
    // again overwrites the earlier value.
    if (element.mType == Kiln::XMLElement::TYPE_START && !element.mAttributes.empty()) {
      const std::string prefix =
          section + "/" + detail::parser_narrow(element.mValue, encoding) + "/@";
      for (const auto& [name, value] : element.mAttributes)
        text_map_[prefix + detail::parser_narrow(name, encoding)] =
            detail::parser_text(value, encoding);
    } else if (element.mType == Kiln::XMLElement::TYPE_ELEMENT) {
      // An element's text is stored under the section path alone, without "/@".
      text_map_[section] = detail::parser_text(element.mValue, encoding);
    }
  }
}

// Texts ------------------------------------------------------------------------

std::wstring Skin::read_text(const std::string& path, bool& found) {
  found = false;
  // This must come before the look-ups below, which search only document_. The copied entry
  // becomes part of the document, so save_document writes it as well.
  copy_from_fallback(path);
  std::string node;
  std::string attribute;
  if (!split_attribute_path(path, node, attribute)) {
    pugi::xml_node element = xml::find_element(document_, path);
    if (element) {
      found = true;
      return trimmed(detail::from_utf8(element.text().get()));
    }
    // found stays false even when the text is created here, so text_replaced makes no replacements
    // in the placeholder.
    if (create_missing_texts()) {
      write_text(path, std::wstring());
      element = xml::find_element(document_, path);
      if (element) return trimmed(detail::from_utf8(element.text().get()));
    }
    return to_wstring(path);
  }
  std::wstring value;
  if (xml::element_attribute(document_, node, attribute, value)) {
    found = true;
    return value;
  }
  if (create_missing_texts()) {
    write_text(path, std::wstring());
    if (xml::element_attribute(document_, node, attribute, value)) return value;
  }
  return to_wstring(path);
}

std::wstring Skin::text(const std::string& path) {
  bool found = false;
  return read_text(path, found);
}

std::wstring Skin::text_replaced(const std::string& path, const WTextMap& map) {
  bool found = false;
  std::wstring result = read_text(path, found);
  // Without this check a map key that happens to occur in the path would garble the path shown in
  // place of a missing text.
  if (found) replace_all_by_map_w(result, map);
  return result;
}

void Skin::write_text(const std::string& path, const std::wstring& text) {
  if (path.empty()) return;
  std::string node;
  std::string attribute;
  const bool is_attribute = split_attribute_path(path, node, attribute);
  if (!has_path(path)) {
    if (is_attribute) {
      if (attribute.empty()) return;
      // A new attribute is never left empty: writing "" to "root/menu/@hint" stores hint="hint".
      xml::set_element_attribute(document_, node, attribute,
                                 text.empty() ? to_wstring(attribute) : text);
      return;
    }
    xml::create_element(document_, path);
  }
  if (!is_attribute) {
    if (pugi::xml_node element = xml::find_element(document_, path))
      element.text().set(detail::utf8(text).c_str());
    return;
  }
  pugi::xml_node element = xml::find_element(document_, node);
  // pugixml holds names in UTF-8 while skin paths are 8-bit text, so the name is converted before
  // it is compared or written.
  const std::string name = detail::utf8_from_narrow(attribute);
  if (element && element.attribute(name.c_str())) {
    element.remove_attribute(name.c_str());
    element.append_attribute(name.c_str()).set_value(detail::utf8(text).c_str());
  }
}

// Unlike read_text, this looks into the fallback without copying from it, so asking does not
// change the document.
bool Skin::has_path(const std::string& path) const {
  std::string node;
  std::string attribute;
  if (!split_attribute_path(path, node, attribute)) {
    return xml::find_element(document_, path) || (fallback_ && xml::find_element(*fallback_, path));
  }
  std::wstring value;
  return xml::element_attribute(document_, node, attribute, value) ||
         (fallback_ && xml::element_attribute(*fallback_, node, attribute, value));
}

bool Skin::has_attribute(const std::string& node_path, const std::string& name) const {
  return has_path(node_path + "/@" + name);
}

void Skin::remove_attribute(const std::string& element_path, const std::string& name) {
  xml::remove_element_attribute(document_, element_path, name);
}

void Skin::remove_path(const std::string& path) {
  copy_from_fallback(path);
  std::string node;
  std::string attribute;
  if (split_attribute_path(path, node, attribute)) {
    xml::remove_element_attribute(document_, node, attribute);
    return;
  }
  // pugixml removes a node through its parent, and the element's children go with it.
  if (pugi::xml_node element = xml::find_element(document_, path))
    element.parent().remove_child(element);
}

// An entry the document already has wins, even an empty one. The fallback itself is never changed.
void Skin::copy_from_fallback(const std::string& path) {
  if (!fallback_) return;
  std::string node;
  std::string attribute;
  if (!split_attribute_path(path, node, attribute)) {
    if (xml::find_element(document_, path)) return;
    const pugi::xml_node source = xml::find_element(*fallback_, path);
    if (!source) return;
    if (pugi::xml_node copy = xml::create_element(document_, path))
      copy.text().set(source.text().get());
    return;
  }
  std::wstring value;
  if (xml::element_attribute(document_, node, attribute, value)) return;
  if (xml::element_attribute(*fallback_, node, attribute, value))
    xml::set_element_attribute(document_, node, attribute, value);
}

bool Skin::set_fallback_document(const std::string& path) {
  // The previous fallback is dropped first, so the skin has none when the path turns out to be the
  // document's own.
  close_fallback_lock();
  fallback_.reset();
  if (path == document_path_) return false;
  fallback_path_ = path;
  // Loading goes through a local pointer, so if it throws, the skin is left without a fallback
  // instead of with a partly loaded one.
  auto fallback = std::make_unique<xml::PugiXmlNodeReader>();
  fallback->load(path);
  fallback_ = std::move(fallback);
  open_fallback_lock();
  return true;
}

bool Skin::save_document() {
  // Having nothing to write counts as success.
  if (read_only_ || document_path_.empty()) return true;
  // The skin's own read handle is closed for the write and opened again whatever the result, so a
  // failed save does not leave the file without its handle.
  close_document_lock();
  const bool saved = document_.save(document_path_);
  open_document_lock();
  if (!saved)
    skin_log() << "error: The skin document was not saved: " << document_path_ << std::endl;
  return saved;
}

bool Skin::open_document_lock() {
  // Closing first keeps a handle from leaking when the lock is opened twice.
  close_document_lock();
  document_lock_ = open_lock(document_path_);
  return document_lock_ != platform::invalid_file;
}

bool Skin::open_fallback_lock() {
  close_fallback_lock();
  fallback_lock_ = open_lock(fallback_path_);
  return fallback_lock_ != platform::invalid_file;
}

void Skin::close_document_lock() { close_lock(document_lock_); }

void Skin::close_fallback_lock() { close_lock(fallback_lock_); }

// Typed values ----------------------------------------------------------------

std::string Skin::raw_value(const std::string& path, const std::string& key,
                            const std::string& default_value) const {
  // Searches only the properties file's values. One that exists just in the property manager gives
  // the default here, which is why the getters ask the holder first.
  const auto found = text_map_.find(path + "/@" + key);
  return found == text_map_.end() ? default_value : to_narrow_string(found->second);
}

// A value in the property manager wins over the file. Otherwise the file's text is parsed, with
// missing text giving (0, 0), and passed to the property getter as its default. That call's result
// is dropped: it is made for its effect on the holder. The other typed getters follow the same
// order.
math::Dimensions2<int> Skin::dimensions(const std::string& path) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property =
          holder.properties() ? holder.properties()->property("dimensions") : nullptr) {
    math::Dimensions2<int> value;
    parse_int_pair(property->value(), value);
    return value;
  }
  const auto value = raw_pair<math::Dimensions2<int>>(raw_value(path, "dimensions", {}));
  properties::get_dimensions(holder, "dimensions", value);
  return value;
}

math::Point2<int> Skin::position(const std::string& path) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property =
          holder.properties() ? holder.properties()->property("position") : nullptr) {
    math::Point2<int> value;
    parse_int_pair(property->value(), value);
    return value;
  }
  // raw_value gives "" for a missing position, and raw_pair turns that into Point2<int>().
  const auto value = raw_pair<math::Point2<int>>(raw_value(path, "position", {}));
  properties::get_position(holder, "position", value);
  return value;
}

math::Vector2<int> Skin::offset(const std::string& path) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property =
          holder.properties() ? holder.properties()->property("offset") : nullptr) {
    math::Vector2<int> value;
    parse_int_pair(property->value(), value);
    return value;
  }
  // Text that is not exactly a pair gives Vector2<int>(), the same as a missing one.
  const auto value = raw_pair<math::Vector2<int>>(raw_value(path, "offset", {}));
  properties::get_offset(holder, "offset", value);
  return value;
}

Kiln::Color Skin::color(const std::string& path) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property =
          holder.properties() ? holder.properties()->property("color") : nullptr) {
    Kiln::Color value;
    parse_color(property->value(), value);
    return value;
  }
  // Missing text and text with fewer than three numbers both end as Kiln::Color().
  const Kiln::Color value = raw_color(raw_value(path, "color", {}));
  properties::get_color(holder, "color", value);
  return value;
}

bool Skin::get_bool(const std::string& path, const std::string& key, bool default_value) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property = holder.properties() ? holder.properties()->property(key) : nullptr)
    return lower_case(property->value()) == "true";
  std::string text = raw_value(path, key, {});
  if (text.empty()) text = default_value ? "true" : "false";
  const bool value = lower_case(text) == "true";
  holder.get_bool(key, value);
  return value;
}

std::string Skin::get_string(const std::string& path, const std::string& key,
                             const std::string& default_value) {
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  if (const auto* property = holder.properties() ? holder.properties()->property(key) : nullptr)
    return property->value();
  const std::string text = raw_value(path, key, default_value);
  // The holder is given the caller's default when the file has no value either.
  holder.get_string(key, text);
  return text;
}

bool Skin::find_string(const std::string& path, const std::string& key, std::string& out) {
  // Existence is checked first because get_string cannot tell a missing value from its default.
  if (!value_exist(path, key)) return false;
  out = get_string(path, key, {});
  return true;
}

// The common body of the float and int getters. A property that is not a number throws even when
// there is a default, whereas text from the file that is missing or malformed gives the default if
// has_default is set and throws otherwise.
float Skin::float_variator_(const std::string& path, const std::string& key, bool has_default,
                            float default_value) {
  ProfileBlock block("Skin::float_variator_()");
  KilnPropertyHolder holder(path, std::string(property_manager_id()));
  float value = 0;
  if (const auto* property = holder.properties() ? holder.properties()->property(key) : nullptr) {
    if (!whole_float(property->value(), value)) report_cast_error(path, key);
    return value;
  }
  if (!whole_float(raw_value(path, key, {}), value)) {
    if (!has_default) report_cast_error(path, key);
    value = default_value;
  }
  holder.get_float(key, value);
  return value;
}

float Skin::float_variator(const std::string& path, const std::string& key) {
  return float_variator_(path, key, false, 0);
}

float Skin::float_variator_or(const std::string& path, const std::string& key,
                              float default_value) {
  return float_variator_(path, key, true, default_value);
}

int Skin::int_variator(const std::string& path, const std::string& key) {
  // The cast cuts towards zero: "2.9" gives 2 and "-2.9" gives -2.
  return static_cast<int>(float_variator(path, key));
}

int Skin::int_variator_or(const std::string& path, const std::string& key, int default_value) {
  // The default travels as a float, which holds each integer exactly only up to 16777216; 16777217
  // would come back as 16777216.
  return static_cast<int>(float_variator_or(path, key, static_cast<float>(default_value)));
}

std::string Skin::data_path(const std::string& path, const TextMap& map) {
  std::string text = get_string(path, "path", {});
  // Keys are replaced before the name is resolved, so data_file judges the final name. One it
  // turns down becomes an empty string.
  replace_all_by_map(text, map);
  return data_file(text).value_or(std::string());
}

std::optional<std::string> Skin::data_file(const std::string& name) const {
  // The file passed along for messages is the properties file, or the text document for a skin
  // without one.
  return resolve_content_name(log_error, "skin",
                              properties_path_.empty() ? document_path_ : properties_path_, name,
                              settings().data_folder);
}

std::shared_ptr<a3d::AnimationRender> Skin::animation_render(const std::string& path,
                                                             const TextMap& map) {
  // The animation layer is checked before the value is read, so its absence throws even for an
  // empty path.
  const std::shared_ptr<SkinAnimationParts> parts = skin_animation_parts();
  if (!parts) throw SkinPartUnavailable("3-D animation player");
  std::string text = get_string(path, "path", {});
  replace_all_by_map(text, map);
  // Stays null for empty text or a name data_file turns down, and create_render is still called
  // with it.
  std::shared_ptr<a3d::Animation> animation;
  if (!text.empty())
    if (const std::optional<std::string> file = data_file(text))
      animation = load_a3d_animation(*file);
  return parts->create_render(animation);
}

std::shared_ptr<Kiln::Font> Skin::font_by_id(const std::string& path) {
  const std::string text = get_string(path, "id", {});
  if (text.empty()) return {};
  return font(text);
}

std::shared_ptr<Kiln::Image> Skin::image_by_path(const std::string& path, const TextMap& map,
                                                 bool no_cache) {
  std::string text = get_string(path, "path", {});
  replace_all_by_map(text, map);
  if (text.empty()) return {};
  const std::optional<std::string> file = data_file(text);
  // A name that data_file turns down gives an empty pointer, just as an empty value does.
  return file ? get_image(*file, no_cache) : nullptr;
}

bool Skin::value_exist(const std::string& attribute_path) {
  ProfileBlock block("Skin::value_exist()");
  const std::size_t at = attribute_path.rfind('@');
  if (at == std::string::npos) {
    throw_runtime_error(SourceLocation{skin_source, __LINE__, "talvo::kiln::Skin::value_exist"},
                        "Invalid path at attempt to check up existence of attribute");
  }
  // Drops the "/" before the "@": "root/gui/@id" has at = 9, so node is the first 8 characters,
  // "root/gui", and key is "id". For a path that starts with "@" the subtraction would wrap round
  // and take the whole path as node.
  const std::string node = attribute_path.substr(0, at == 0 ? 0 : at - 1);
  const std::string key = attribute_path.substr(at + 1);
  // The move comes first so that the search below, which asks only this skin's manager, also finds
  // a value held by the other one.
  move_property_between_managers(node, key, common_);
  if (properties::PropertyManager* manager = property_manager_by_id(property_manager_id())) {
    if (properties::Properties* set = manager->find(node); set && set->property(key)) return true;
  }
  const auto found = text_map_.find(attribute_path);
  if (found == text_map_.end()) return false;
  // A value known only from the file is passed to the property holder here, so this query can
  // change the properties and is not const.
  KilnPropertyHolder(node, std::string(property_manager_id()))
      .get_string(key, to_narrow_string(found->second));
  return true;
}

bool Skin::value_exist(const std::string& path, const std::string& key) {
  return value_exist(path + "/@" + key);
}

Kiln::KilnAppBase* Skin::app() const {
  // A skin without a resource manager, or whose manager has no application, uses the global one.
  Kiln::KilnAppBase* owner = resources_ ? resources_->app() : nullptr;
  return owner ? owner : Kiln::GetKilnApp();
}

// The two skins -------------------------------------------------------------

Skin* skin() { return settings().main_skin.get(); }

Skin* common_skin() { return settings().common_skin.get(); }

void create_main_skin(ResourceManager* resources) {
  SkinSettings& state = settings();
  // The old skin goes first, so its file handles are closed before the new one opens the same
  // files. Until the new skin is built skin() is null, and it stays null if the constructor
  // throws.
  state.main_skin.reset();
  state.main_skin = std::make_unique<Skin>(resources, state.language_properties_path, language(),
                                           state.language_texts_path);
}

void create_common_skin(ResourceManager* resources) {
  SkinSettings& state = settings();
  state.common_skin.reset();
  // The empty document path leaves the common skin without a text document; its values come from
  // the common properties.
  state.common_skin =
      std::make_unique<Skin>(resources, state.common_properties_path, language(), "", true);
}

void create_main_skin_and_load(ResourceManager* resources, const std::string& group) {
  // If loading the group throws, the newly created skin stays in place.
  create_main_skin(resources);
  skin()->load_resources(group);
}

void create_common_skin_and_load(ResourceManager* resources, const std::string& group) {
  create_common_skin(resources);
  common_skin()->load_resources(group);
}

// Pointers obtained from skin() earlier dangle after this.
void destroy_main_skin() { settings().main_skin.reset(); }

void destroy_common_skin() { settings().common_skin.reset(); }

// Path settings ---------------------------------------------------------------

const std::string& language_properties_path() { return settings().language_properties_path; }

void set_language_properties_path(const std::string& path) {
  settings().language_properties_path = path;
}

const std::string& common_properties_path() { return settings().common_properties_path; }

void set_common_properties_path(const std::string& path) {
  settings().common_properties_path = path;
}

const std::string& language_texts_path() { return settings().language_texts_path; }

void set_language_texts_path(const std::string& path) { settings().language_texts_path = path; }

void require_language_files() {
  // The properties file is checked before the texts, and the first failure ends the loop. The
  // common properties are not checked.
  for (const std::string* path :
       {&settings().language_properties_path, &settings().language_texts_path})
    xml::require_xml_file(*path);
}

const std::string& resources_list_path() { return settings().resources_list_path; }

void set_resources_list_path(const std::string& path) { settings().resources_list_path = path; }

const std::string& language_resources_list_path() {
  return settings().language_resources_list_path;
}

void set_language_resources_list_path(const std::string& path) {
  settings().language_resources_list_path = path;
}

const std::string& data_folder() { return settings().data_folder; }

void set_data_folder(const std::string& folder) {
  // An empty folder stays empty: "/" would turn every data path absolute.
  std::string text = folder;
  // "data" becomes "data/", while a folder that already ends in either slash is kept as it is.
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
  settings().data_folder = text;
}

math::Dimensions2<int> skin_screen_size() { return settings().screen_size; }

void set_skin_screen_size(int width, int height) { settings().screen_size = {width, height}; }

namespace skin_testing {

void reset_skins() {
  SkinSettings& state = settings();
  state.main_skin.reset();
  state.common_skin.reset();
  // The strings are assigned in place, so references returned earlier by the path getters stay
  // valid and show the defaults.
  state = SkinSettings();
}

}  // namespace skin_testing

}  // namespace talvo::kiln
