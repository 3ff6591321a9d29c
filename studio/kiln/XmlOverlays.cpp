/*
 * Keeps one map for each document model, from a document path to its overlay paths in the order
 * they were added. Adding and looking up both pass the path through overlay_key, so either slash
 * spelling reaches the same entry, and one mutex guards both maps.
 */
#include "studio/kiln/XmlOverlays.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace talvo::kiln::detail {

namespace {

struct Registries {
  // Guards both elements of lists, which are indexed by the numeric value of OverlayKind.
  std::mutex lock;
  std::map<std::string, std::vector<std::string>> lists[2];
};

Registries& registries() {
  static Registries instance;
  return instance;
}

}  // namespace

std::string overlay_key(OverlayKind kind, const std::string& document_path) {
  std::string key = document_path;
  if (kind == OverlayKind::node_tree) {
    std::replace(key.begin(), key.end(), '/', '\\');
  } else {
    std::replace(key.begin(), key.end(), '\\', '/');
  }
  return key;
}

void add_overlay(OverlayKind kind, const std::string& document_path,
                 const std::string& overlay_path) {
  Registries& r = registries();
  std::lock_guard guard(r.lock);
  r.lists[static_cast<int>(kind)][overlay_key(kind, document_path)].push_back(overlay_path);
}

std::vector<std::string> overlays_of(OverlayKind kind, const std::string& document_path) {
  Registries& r = registries();
  std::lock_guard guard(r.lock);
  const auto& list = r.lists[static_cast<int>(kind)];
  const auto it = list.find(overlay_key(kind, document_path));
  // The list is copied while the lock is held, so the caller can walk it during later changes.
  return it == list.end() ? std::vector<std::string>() : it->second;
}

void clear_all_overlays() {
  Registries& r = registries();
  std::lock_guard guard(r.lock);
  for (auto& list : r.lists) list.clear();
}

}  // namespace talvo::kiln::detail
