// The skin's resources: lookups by resource name through the framework
// resource manager, group loading, and the per-skin caches of images, 3-D
// animations, fonts and frame data by file.

#include <algorithm>
#include <locale>
#include <mutex>
#include <string>

#include "framework/core/app/App.h"
#include "framework/core/util/Format.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/ResourceFont.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/gui/SkinLog.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

// Shared by every skin. Recursive: the frame data lookups take the image
// lock inside their own and re-enter their own.
std::recursive_mutex& image_cache_lock() {
  // Creating the lock inside the function makes it on first use, so it is ready even for a skin
  // used during static initialization. Code that needs both locks takes animation_data_lock first
  // and this one second, as animation_data does through get_image; the reverse order could
  // deadlock.
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& a3d_cache_lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& animation_data_lock() {
  static std::recursive_mutex lock;
  return lock;
}

// A plain mutex, unlike the cache locks: a group load must not start another load_resources on the
// same thread.
std::mutex& resource_group_lock() {
  static std::mutex lock;
  return lock;
}

// Guards both slots below. The getters and setters hold it just long enough to copy or swap a
// pointer, so no call into a part runs under it.
std::mutex& parts_lock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<SkinAnimationParts>& animation_parts_slot() {
  static std::shared_ptr<SkinAnimationParts> parts;
  return parts;
}

std::shared_ptr<FrameDataParts>& frame_data_slot() {
  static std::shared_ptr<FrameDataParts> parts;
  return parts;
}

// "/" for "\", then lower case in the global locale.
std::string normalized_font_name(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::locale locale;
  for (char& c : name) c = std::tolower(c, locale);
  return name;
}

// Takes its own reference to the installed part, so the part stays alive for the whole lookup even
// if another thread replaces it meanwhile.
std::shared_ptr<FrameDataParts> required_frame_data_parts() {
  std::shared_ptr<FrameDataParts> parts = frame_data_parts();
  if (!parts) throw SkinPartUnavailable("frame data");
  return parts;
}

}  // namespace

SkinPartUnavailable::SkinPartUnavailable(const std::string& part)
    : std::runtime_error("The skin cannot use the " + part + ": it is not installed") {}

std::shared_ptr<SkinAnimationParts> skin_animation_parts() {
  std::lock_guard<std::mutex> hold(parts_lock());
  return animation_parts_slot();
}

// After the swap the parameter holds the former part, which goes back to the caller. A part that
// is dropped is therefore destroyed after the lock is released, not under it.
std::shared_ptr<SkinAnimationParts> set_skin_animation_parts(
    std::shared_ptr<SkinAnimationParts> parts) {
  std::lock_guard<std::mutex> hold(parts_lock());
  std::swap(animation_parts_slot(), parts);
  return parts;
}

std::shared_ptr<FrameDataParts> frame_data_parts() {
  std::lock_guard<std::mutex> hold(parts_lock());
  return frame_data_slot();
}

std::shared_ptr<FrameDataParts> set_frame_data_parts(std::shared_ptr<FrameDataParts> parts) {
  std::lock_guard<std::mutex> hold(parts_lock());
  std::swap(frame_data_slot(), parts);
  return parts;
}

std::string animation_data_path(const std::string& image_path) {
  const std::size_t slash = image_path.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = image_path.rfind('.');
  // A dot before the file name belongs to a folder, not to an extension: "images.v2/fire" has its
  // dot at 6 and its name at 10, so the whole path is kept and gives "images.v2/fire_anim.dat".
  if (dot == std::string::npos || dot < name_start) dot = image_path.size();
  return image_path.substr(0, dot) + "_anim.dat";
}

// By resource name ------------------------------------------------------------

std::shared_ptr<Kiln::Image> Skin::find_image(const std::string& name) {
  // A skin without a resource manager finds nothing rather than failing; image() and font() turn
  // that null into an exception.
  if (!resources_) return {};
  return on_demand_resources() ? resources_->LoadImageById(name) : resources_->FindImage(name);
}

std::shared_ptr<Kiln::Font> Skin::find_font(const std::string& name) {
  if (!resources_) return {};
  return on_demand_resources() ? resources_->LoadFontById(name) : resources_->FindFont(name);
}

// The throwing form of find_image, for callers that cannot go on without the picture. A skin with
// no resource manager ends in the same "not found" error as an unknown name.
std::shared_ptr<Kiln::Image> Skin::image(const std::string& name) {
  std::shared_ptr<Kiln::Image> found = find_image(name);
  if (!found) {
    throw_runtime_error(SourceLocation{skin_source, __LINE__, "talvo::kiln::Skin::image"},
                        Kiln::FormatString("Image resource not found: %s", name.c_str()).c_str());
  }
  return found;
}

std::shared_ptr<Kiln::Font> Skin::font(const std::string& name) {
  std::shared_ptr<Kiln::Font> found = find_font(name);
  if (!found) {
    throw_runtime_error(SourceLocation{skin_source, __LINE__, "talvo::kiln::Skin::font"},
                        Kiln::FormatString("Font resource not found: %s", name.c_str()).c_str());
  }
  return found;
}

void Skin::load_resources(const std::string& group) {
  std::lock_guard<std::mutex> hold(resource_group_lock());
  // Tested before the manager, so an on-demand skin returns quietly even when it has no resource
  // manager. Its resources are loaded one by one in find_image and find_font instead.
  if (on_demand_resources()) return;
  // Taken once, so both failures below report the same line.
  const SourceLocation where{skin_source, __LINE__, "talvo::kiln::Skin::load_resources"};
  if (!resources_) {
    const std::string text = "No resource manager to load the group " + group;
    skin_log() << "error: " << text << std::endl;
    throw_runtime_error(where, text.c_str());
  }
  if (!resources_->LoadGroup(group)) {
    const std::string text = resources_->GetErrorText();
    skin_log() << "error: " << text << std::endl;
    throw_runtime_error(where, text.c_str());
  }
}

// Without a resource manager this does nothing, whereas load_resources throws for a skin that is
// not on demand.
void Skin::unload_resources(const std::string& group) {
  if (resources_) resources_->ReleaseGroup(group);
}

// By file, cached ---------------------------------------------------------------

std::shared_ptr<Kiln::Image> Skin::get_image(const std::string& name, bool no_cache) {
  ProfileBlock block("Skin::get_image");
  std::lock_guard<std::recursive_mutex> hold(image_cache_lock());
  if (const auto cached = image_cache_.find(name); cached != image_cache_.end()) {
    ProfileBlock exists("exists in cache");
    return cached->second;
  }
  std::shared_ptr<Kiln::Image> result;
  if (Kiln::KilnAppBase* application = app()) {
    {
      ProfileBlock local("load by resource_local_path");
      application->FindSharedImage(result, resource_local_path(name), false);
    }
    // The localized file wins; the path as given is tried only when that one yields no image.
    if (!result) {
      ProfileBlock original("load by orig path");
      application->FindSharedImage(result, name, false);
    }
  }
  // A failed load is stored as null too, so a missing file is not searched for again until
  // clear_image_cache. The key is the name as passed, whichever of the two paths supplied the
  // image.
  if (!no_cache) image_cache_[name] = result;
  return result;
}

// Follows the same steps as get_image under its own lock: cache, localized path, given path. A
// null result is cached here as well, until clear_a3d_cache.
std::shared_ptr<a3d::Animation> Skin::get_a3d_animation(const std::string& name, bool no_cache) {
  ProfileBlock block("Skin::get_a3d_animation");
  std::lock_guard<std::recursive_mutex> hold(a3d_cache_lock());
  if (const auto cached = a3d_cache_.find(name); cached != a3d_cache_.end()) {
    ProfileBlock exists("exists in cache");
    return cached->second;
  }
  std::shared_ptr<a3d::Animation> result;
  {
    ProfileBlock local("load by resource_local_path");
    result = load_a3d_animation(resource_local_path(name));
  }
  if (!result) {
    ProfileBlock original("load by orig path");
    result = load_a3d_animation(name);
  }
  if (!no_cache) a3d_cache_[name] = result;
  return result;
}

std::shared_ptr<Kiln::Font> Skin::get_font(const std::string& name, bool no_cache) {
  // Spellings of one path share an entry: "Fonts\Main.txt" and "fonts/main.txt" both become
  // "fonts/main.txt".
  const std::string normalized = normalized_font_name(name);
  if (normalized.empty()) return {};
  const std::string local = resource_local_path(normalized);
  std::lock_guard<std::recursive_mutex> hold(font_cache_lock_);
  // The localized font is looked up before the original, matching the order of the file checks
  // below.
  if (const auto cached = font_cache_.find(local); cached != font_cache_.end())
    return cached->second;
  if (const auto cached = font_cache_.find(normalized); cached != font_cache_.end())
    return cached->second;
  if (Kiln::PakOrDiskFileExists(local)) {
    std::shared_ptr<Kiln::Font> font = Kiln::ResourceFont::Find(local);
    // A localized file that exists settles the result: a null from Find is returned without trying
    // the original path. It is not stored, so the next call asks again.
    if (!no_cache && font) font_cache_[normalized_font_name(local)] = font;
    return font;
  }
  if (Kiln::PakOrDiskFileExists(normalized)) {
    std::shared_ptr<Kiln::Font> font = std::make_shared<Kiln::ImageFont>(app(), normalized);
    if (!no_cache) font_cache_[normalized] = font;
    return font;
  }
  // Unlike get_image, a miss leaves no entry, so a font file that appears later is found without
  // clearing the cache.
  return {};
}

// Enters the manager's loaded fonts under the normalized form of their paths, the form get_font
// searches by, so they are served without a file check. An entry already under the same key is
// replaced.
void Skin::collect_fonts() {
  if (!resources_) return;
  std::lock_guard<std::recursive_mutex> hold(font_cache_lock_);
  for (const auto& [path, font] : resources_->loaded_fonts())
    font_cache_[normalized_font_name(path)] = font;
}

std::shared_ptr<AnimationData> Skin::animation_data(const std::string& name, bool no_cache) {
  std::lock_guard<std::recursive_mutex> hold(animation_data_lock());
  if (const auto cached = animation_data_cache_.find(name); cached != animation_data_cache_.end())
    return cached->second;
  // Required only after a cache miss, so data cached earlier is still returned when no frame data
  // part is installed.
  const std::shared_ptr<FrameDataParts> parts = required_frame_data_parts();
  if (std::shared_ptr<AnimationData> optimized = parts->load_optimized(animation_data_path(name))) {
    if (!no_cache) animation_data_cache_[name] = optimized;
    return optimized;
  }
  // Passes no_cache as true: the picture is needed only to work out its frames and should not stay
  // in the image cache on that account. An image already cached is reused.
  const std::shared_ptr<Kiln::Image> picture = get_image(name, true);
  if (!picture) return {};
  // Takes animation_data_lock a second time on this thread, which is why it is recursive. The
  // result is cached there under the image's own file path, not under this name.
  return animation_data_of_image(picture, no_cache);
}

std::shared_ptr<AnimationData> Skin::animation_data_of_image(
    const std::shared_ptr<Kiln::Image>& image, bool no_cache) {
  if (!image) return {};
  std::lock_guard<std::recursive_mutex> hold(animation_data_lock());
  const std::shared_ptr<FrameDataParts> parts = required_frame_data_parts();
  const std::string& path = image->GetFilePath();
  // An image with no file has no key to tell it from others like it, so its grid is built anew on
  // each call and never cached.
  if (path.empty()) return parts->regular_of_image(*image);
  if (const auto cached = animation_data_cache_.find(path); cached != animation_data_cache_.end())
    return cached->second;
  std::shared_ptr<AnimationData> data = parts->load_optimized(animation_data_path(path));
  if (!data) data = parts->regular_of_image(*image);
  if (!no_cache) animation_data_cache_[path] = data;
  return data;
}

std::shared_ptr<AnimationData> Skin::animation_data_of_image(
    const std::shared_ptr<Kiln::Image>& image, const math::Dimensions2<int>& grid, bool no_cache) {
  if (!image) return {};
  std::lock_guard<std::recursive_mutex> hold(animation_data_lock());
  const std::shared_ptr<FrameDataParts> parts = required_frame_data_parts();
  const math::Dimensions2<int> size{image->GetWidth(), image->GetHeight()};
  const std::string& path = image->GetFilePath();
  if (path.empty()) return parts->regular(size, grid);
  // The grid is part of the key: images/fire.png cut 4 by 2 is kept as "images/fire.png#4x2",
  // apart from other grids and from the entry under the plain path.
  const std::string key =
      path + "#" + std::to_string(grid.width) + "x" + std::to_string(grid.height);
  if (const auto cached = animation_data_cache_.find(key); cached != animation_data_cache_.end())
    return cached->second;
  // A readable "_anim.dat" file takes precedence over the requested grid, which serves only as the
  // fallback.
  std::shared_ptr<AnimationData> data = parts->load_optimized(animation_data_path(path));
  if (!data) data = parts->regular(size, grid);
  if (!no_cache) animation_data_cache_[key] = data;
  return data;
}

// Makes frame data from a size and a grid without loading any image. Entries are keyed by the name
// alone, so a cached name returns its stored data whatever size and grid are passed now.
std::shared_ptr<AnimationData> Skin::animation_data_for_frames(const std::string& name,
                                                               const math::Dimensions2<int>& size,
                                                               const math::Dimensions2<int>& grid,
                                                               bool no_cache) {
  std::lock_guard<std::recursive_mutex> hold(animation_data_lock());
  if (const auto cached = animation_data_cache_.find(name); cached != animation_data_cache_.end())
    return cached->second;
  const std::shared_ptr<FrameDataParts> parts = required_frame_data_parts();
  std::shared_ptr<AnimationData> data;
  // An empty name skips both the file and the storing below, leaving a plain grid made for this
  // call.
  if (!name.empty()) data = parts->load_optimized(animation_data_path(name));
  if (!data) data = parts->regular(size, grid);
  if (!no_cache && !name.empty()) animation_data_cache_[name] = data;
  return data;
}

// Drops this skin's references only; an image still held elsewhere lives on. Remembered misses go
// too, so absent files are tried again.
void Skin::clear_image_cache() {
  std::lock_guard<std::recursive_mutex> hold(image_cache_lock());
  image_cache_.clear();
}

void Skin::clear_a3d_cache() {
  std::lock_guard<std::recursive_mutex> hold(a3d_cache_lock());
  a3d_cache_.clear();
}

void Skin::clear_font_cache() {
  std::lock_guard<std::recursive_mutex> hold(font_cache_lock_);
  font_cache_.clear();
}

}  // namespace talvo::kiln
