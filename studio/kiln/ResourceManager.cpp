/*
 * Extends the framework's resource manager with stepwise group loading, localised images and
 * sounds, and a lookup of the group resource manager. start_loading must come before load_next: it
 * opens the group and sets the total that the progress counter runs towards. The on-demand switch
 * is one atomic flag for the whole process, read again at each load_next.
 */
#include "studio/kiln/ResourceManager.h"

#include <atomic>
#include <string_view>

#include "framework/core/app/App.h"
#include "framework/core/util/Paths.h"
#include "framework/pak/PakFileAccess.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/Paths.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

std::atomic<bool> on_demand{false};

// Whether the name ends in an extension after its last separator.
bool has_extension(std::string_view path) {
  // The dot must follow the last separator of either kind: "hit.ogg" has an extension, while
  // "v1.2\hit" has none, its dot at 2 lying before the slash at 4.
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace

resources::GroupResourceManager* group_resource_manager() {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app) return nullptr;
  // The slot can hold another kind of manager; the cast then gives null, so callers test one
  // result for both cases.
  return dynamic_cast<resources::GroupResourceManager*>(app->mResourceRegistry.get());
}

bool on_demand_resources() { return on_demand.load(); }

void set_on_demand_resources(bool on) { on_demand = on; }

ResourceManager::ResourceManager(Kiln::KilnAppBase* app) : Kiln::ResourceManager(app) {}

std::int32_t ResourceManager::start_loading(const std::string& group) {
  mError.clear();
  mHasFailed = false;
  BeginGroupLoad(group);
  loaded_count_ = 0;
  total_count_ = GetGroupResourceCount(group);
  return total_count_;
}

bool ResourceManager::load_next() {
  const ProfileBlock block("ResourceManager::load_next()");
  if (on_demand_resources()) {
    // The counter jumps to the total without reading an entry, so a progress display shows the
    // group as complete.
    loaded_count_ = total_count_;
    return true;
  }
  if (LoadNextEntry()) {
    ++loaded_count_;
    return true;
  }
  // The location names the file as reports have always named it ("src/..."):
  // stored reports and tests compare it.
  if (HadError()) {
    // LoadNextEntry returns false both at the end and on a failure, so the error is checked before
    // the group is marked as loaded.
    const SourceLocation where{"src/talvo/kiln/ResourceManager", 72,
                               "talvo::kiln::ResourceManager::load_next"};
    throw_runtime_error(where, ("Can't load resources" + GetErrorText()).c_str());
  }
  MarkGroupLoaded(mCurResGroup);
  return false;
}

bool ResourceManager::exists(const std::string& path) {
  PakFile* file = Kiln::OpenPakOrDiskFile(path, "r");
  if (!file) return false;
  Kiln::ClosePakOrDiskFile(file);
  return true;
}

std::shared_ptr<Kiln::Image> ResourceManager::localized_image(const std::string& name) {
  std::shared_ptr<Kiln::Image> image;
  if (!mApp) return image;
  mApp->FindSharedImage(image, resource_local_path(name), false);
  // The plain name is tried only when the localised one gave no image.
  if (!image) mApp->FindSharedImage(image, name, false);
  return image;
}

std::vector<std::pair<std::string, std::shared_ptr<Kiln::Font>>> ResourceManager::loaded_fonts()
    const {
  std::vector<std::pair<std::string, std::shared_ptr<Kiln::Font>>> fonts;
  for (const auto& [id, entry] : mFontMap) {
    const auto* font = static_cast<const FontRes*>(entry.get());
    if (font->mFont) fonts.emplace_back(font->mPath, font->mFont);
  }
  return fonts;
}

// Changes the entry's path before the base class loads it. A name without an extension is searched
// on disk with a wildcard, "snd\hit" as "snd\hit.*"; exists() also tries the exact name in the
// archives. When neither finds a file, the original path stays.
bool ResourceManager::LoadSoundEntry(SoundRes* res) {
  const std::string localized = resource_local_path(res->mPath);
  const std::string pattern = has_extension(localized) ? localized : localized + ".*";
  if (Kiln::FileExistsOnDisk(pattern) || exists(localized)) res->mPath = localized;
  return Kiln::ResourceManager::LoadSoundEntry(res);
}

}  // namespace talvo::kiln
