#pragma once

// Skins: what controls, screens and game objects read about their look by a
// skin path such as "root/gui/menu/play": typed values (asked of the
// property system first, then of the skin's properties file), the language
// texts of the text document, and images, fonts and animations by resource
// name or by file through per-skin caches.
//
// Two skins exist: the main skin (language texts and language properties)
// and the common skin (common properties). An attribute path is a node path
// + "/@" + the attribute name; any other path names an element.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/core/types/Color.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/gui/SkinParts.h"
#include "talvo/Text.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Font;
class Image;
class KilnAppBase;
}  // namespace Kiln

namespace talvo::kiln {

class ResourceManager;

class Skin {
 public:
  // Reads the properties file into the text map and loads the text
  // document (a missing one is empty, a broken one throws the XML reader's
  // error). The main skin (common false) first reads the application's
  // resource lists into the resource manager.
  Skin(ResourceManager* resources, const std::string& properties_path, const std::string& language,
       const std::string& document_path, bool common = false);
  ~Skin();
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // Texts ------------------------------------------------------------------

  // An element's text trimmed, an attribute's value as it is. A missing
  // text is its own path; with "debug/@create_path_in_language_xml" on it
  // is added to the document first (an attribute with its own name as
  // value, an element empty).
  std::wstring text(const std::string& path);
  // The same with the map's keys replaced by their values, when the text
  // was in the document.
  std::wstring text_replaced(const std::string& path, const WTextMap& map);
  // Writes into the text document, creating the element or attribute; an
  // existing attribute moves to the end of its element's attributes.
  void write_text(const std::string& path, const std::wstring& text);
  // In the text document or the fallback document.
  bool has_path(const std::string& path) const;
  bool has_attribute(const std::string& node_path, const std::string& name) const;
  void remove_attribute(const std::string& element_path, const std::string& name);
  void remove_path(const std::string& path);
  void copy_from_fallback(const std::string& path);
  // False when the path is the text document's own.
  bool set_fallback_document(const std::string& path);
  // Writes the text document unless the skin is read-only or has none.
  // False, with the failure logged, when the file could not be written.
  bool save_document();
  void set_read_only(bool read_only) { read_only_ = read_only; }
  bool read_only() const { return read_only_; }
  // Read handles held on the documents' files; false when the file is
  // missing.
  bool open_document_lock();
  bool open_fallback_lock();
  void close_document_lock();
  void close_fallback_lock();

  // Typed values ---------------------------------------------------------

  math::Dimensions2<int> dimensions(const std::string& path);
  math::Point2<int> position(const std::string& path);
  math::Vector2<int> offset(const std::string& path);
  Kiln::Color color(const std::string& path);
  bool get_bool(const std::string& path, const std::string& key, bool default_value);
  std::string get_string(const std::string& path, const std::string& key,
                         const std::string& default_value);
  // False, with out untouched, when the value does not exist.
  bool find_string(const std::string& path, const std::string& key, std::string& out);
  // Throw "Attempt to read incorrect value of parameter ..." when the value
  // is missing or not a number; the _or forms give the default for a
  // missing one.
  float float_variator(const std::string& path, const std::string& key);
  float float_variator_or(const std::string& path, const std::string& key, float default_value);
  int int_variator(const std::string& path, const std::string& key);
  int int_variator_or(const std::string& path, const std::string& key, int default_value);
  // The data folder + the "path" value, the map's keys replaced.
  std::string data_path(const std::string& path, const TextMap& map = {});
  // A new player of the animation the "path" value names (none for an
  // empty value). Throws SkinPartUnavailable without the animation layer.
  std::shared_ptr<a3d::AnimationRender> animation_render(const std::string& path,
                                                         const TextMap& map = {});
  // The font resource the "id" value names; empty for an empty value,
  // throws when no font has the name.
  std::shared_ptr<Kiln::Font> font_by_id(const std::string& path);
  // The cached image of the data folder + the "path" value; empty for an
  // empty value.
  std::shared_ptr<Kiln::Image> image_by_path(const std::string& path, const TextMap& map = {},
                                             bool no_cache = false);
  // Whether a value exists at the attribute path, in either property
  // manager (it is moved into this skin's) or in the text map. Throws for
  // a path without '@'.
  bool value_exist(const std::string& attribute_path);
  bool value_exist(const std::string& path, const std::string& key);
  // The properties file's text for path + "/@" + key, or the default.
  std::string raw_value(const std::string& path, const std::string& key,
                        const std::string& default_value) const;

  // Resources by name --------------------------------------------------

  // Empty when there is none: only loaded resources, or loading it when
  // on-demand resources are on.
  std::shared_ptr<Kiln::Image> find_image(const std::string& name);
  std::shared_ptr<Kiln::Font> find_font(const std::string& name);
  // Throw "Image resource not found: <name>", "Font resource not found:
  // <name>".
  std::shared_ptr<Kiln::Image> image(const std::string& name);
  std::shared_ptr<Kiln::Font> font(const std::string& name);
  // Loads the group (nothing with on-demand resources); a failure is
  // logged and thrown with the resource manager's error text.
  void load_resources(const std::string& group);
  void unload_resources(const std::string& group);

  // Resources by file, cached ------------------------------------------

  // The image of the localised name, else of the name; a miss is cached
  // too unless no_cache is set.
  std::shared_ptr<Kiln::Image> get_image(const std::string& name, bool no_cache = false);
  std::shared_ptr<a3d::Animation> get_a3d_animation(const std::string& name, bool no_cache = false);
  // By the name with "/" for "\" and in lower case: the font resource of
  // its localised path, else an image font built from its descriptor.
  std::shared_ptr<Kiln::Font> get_font(const std::string& name, bool no_cache = false);
  // Frame data of an image: its "_anim.dat" file, else an even grid of the
  // image's cells. Throw SkinPartUnavailable without the frame data layer.
  std::shared_ptr<AnimationData> animation_data(const std::string& name, bool no_cache = false);
  std::shared_ptr<AnimationData> animation_data_of_image(const std::shared_ptr<Kiln::Image>& image,
                                                         bool no_cache = false);
  // The same with the caller's grid in place of the image's own: the
  // image is not changed, and the grid is part of the cache key, so two
  // users of one sheet with different grids each get their own frames.
  std::shared_ptr<AnimationData> animation_data_of_image(const std::shared_ptr<Kiln::Image>& image,
                                                         const math::Dimensions2<int>& grid,
                                                         bool no_cache = false);
  std::shared_ptr<AnimationData> animation_data_for_frames(const std::string& name,
                                                           const math::Dimensions2<int>& size,
                                                           const math::Dimensions2<int>& grid,
                                                           bool no_cache = false);
  // Puts every loaded font of the resource manager into the font cache.
  void collect_fonts();
  void clear_image_cache();
  void clear_a3d_cache();
  void clear_font_cache();

  bool common() const { return common_; }
  const std::string& language() const { return language_; }
  const std::string& document_path() const { return document_path_; }
  const std::string& fallback_path() const { return fallback_path_; }
  const std::map<std::string, std::wstring>& text_map() const { return text_map_; }
  const xml::PugiXmlNodeReader& document() const { return document_; }
  // The id of the property manager the skin's values belong to.
  const char* property_manager_id() const;

 private:
  void load_documents(const std::string& properties_path, const std::string& document_path);
  void read_text_map(const std::string& properties_path);
  float float_variator_(const std::string& path, const std::string& key, bool has_default,
                        float default_value);
  std::wstring read_text(const std::string& path, bool& found);
  Kiln::KilnAppBase* app() const;
  // The file a name read from the skin names from the data folder; none
  // when it names nothing (a control character, a way outside the game's
  // folders), and the skin's file named once with why.
  std::optional<std::string> data_file(const std::string& name) const;

  bool common_;
  bool read_only_ = false;
  std::string properties_path_;
  std::string document_path_;
  std::string fallback_path_;
  std::map<std::string, std::wstring> text_map_;
  xml::PugiXmlNodeReader document_;
  int document_lock_ = -1;
  int fallback_lock_ = -1;
  std::unique_ptr<xml::PugiXmlNodeReader> fallback_;
  std::string language_;
  ResourceManager* resources_;
  std::map<std::string, std::shared_ptr<Kiln::Image>> image_cache_;
  std::map<std::string, std::shared_ptr<AnimationData>> animation_data_cache_;
  std::map<std::string, std::shared_ptr<a3d::Animation>> a3d_cache_;
  std::map<std::string, std::shared_ptr<Kiln::Font>> font_cache_;
  std::recursive_mutex font_cache_lock_;
};

// The two skins -----------------------------------------------------------

Skin* skin();
Skin* common_skin();
// Make the skin from the path settings, replacing the previous one.
void create_main_skin(ResourceManager* resources);
void create_common_skin(ResourceManager* resources);
// The same, then load the resource group.
void create_main_skin_and_load(ResourceManager* resources, const std::string& group);
void create_common_skin_and_load(ResourceManager* resources, const std::string& group);
void destroy_main_skin();
void destroy_common_skin();

// Path settings -----------------------------------------------------------

const std::string& language_properties_path();
void set_language_properties_path(const std::string& path);
const std::string& common_properties_path();
void set_common_properties_path(const std::string& path);
const std::string& language_texts_path();
void set_language_texts_path(const std::string& path);
// The language's property file and texts as set, which the skins and the
// language's property manager take for empty when missing: throws
// talvo::ContentError naming the first that is missing or cannot be read,
// for the program that cannot go without them.
void require_language_files();
// "properties/resources.xml" until set.
const std::string& resources_list_path();
void set_resources_list_path(const std::string& path);
// Empty: the resources list with "_" + language before its extension.
const std::string& language_resources_list_path();
void set_language_resources_list_path(const std::string& path);
// "data/" until set; the setter adds a "/" unless the text ends in one.
const std::string& data_folder();
void set_data_folder(const std::string& folder);
// The application's size, for screens that centre themselves.
math::Dimensions2<int> skin_screen_size();
void set_skin_screen_size(int width, int height);

namespace skin_testing {
// Destroys both skins and restores the path settings' defaults.
void reset_skins();
}  // namespace skin_testing

}  // namespace talvo::kiln
