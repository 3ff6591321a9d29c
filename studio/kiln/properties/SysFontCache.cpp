/*
 * Hands out shared fonts from a map of face, then size, with one mutex guarding both lookup and
 * creation, so two threads asking for the same pair get the same font.
 */
#include "studio/kiln/properties/SysFontCache.h"

#include "framework/core/app/App.h"
#include "framework/graphics/font/SysFont.h"

namespace talvo::kiln {

namespace {

constexpr int ansi_charset = 0;

}  // namespace

SysFontCache& SysFontCache::instance() {
  static SysFontCache cache;
  return cache;
}

std::shared_ptr<Kiln::SysFont> SysFontCache::get(const std::string& face, int size) {
  SysFontCache& cache = instance();
  std::lock_guard<std::mutex> hold(cache.lock_);
  std::shared_ptr<Kiln::SysFont>& font = cache.fonts_[face][size];
  // The [] lookups above have already added a null entry, which the next request fills if making
  // the font throws.
  if (!font)
    font = std::make_shared<Kiln::SysFont>(Kiln::GetKilnApp(), face, size, ansi_charset, false,
                                           false, false);
  return font;
}

void SysFontCache::clear() {
  // Outlives the lock's block, so fonts nobody else holds are destroyed after the mutex is
  // released.
  FaceMap dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    dropped.swap(fonts_);
  }
}

SysFontCache::FaceMap SysFontCache::fonts() const {
  std::lock_guard<std::mutex> hold(lock_);
  return fonts_;
}

}  // namespace talvo::kiln
