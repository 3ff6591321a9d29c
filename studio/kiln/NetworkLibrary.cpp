/*
 * Runs libcurl's global setup and cleanup at most once each, guarding a one-way state by a mutex.
 */
#include "studio/kiln/NetworkLibrary.h"

#include <curl/curl.h>

#include <mutex>

#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

enum class LibraryState { untouched, initialised, released };

struct Library {
  std::mutex lock;
  LibraryState state = LibraryState::untouched;
};

Library& library() {
  static Library instance;
  return instance;
}

}  // namespace

bool init_network_library() {
  Library& l = library();
  std::lock_guard<std::mutex> guard(l.lock);
  if (l.state != LibraryState::untouched) return false;
  // Set before the result is known, so a failed setup is not tried again and counts as initialised
  // from then on.
  l.state = LibraryState::initialised;
  const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
  if (result != CURLE_OK)
    log_error << "The network library cannot be initialised: " << curl_easy_strerror(result)
              << std::endl;
  return true;
}

bool network_library_initialised() {
  Library& l = library();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.state == LibraryState::initialised;
}

void cleanup_network_library() {
  Library& l = library();
  std::lock_guard<std::mutex> guard(l.lock);
  if (l.state == LibraryState::initialised) curl_global_cleanup();
  // Also set when nothing was initialised, which bars a later first initialisation.
  l.state = LibraryState::released;
}

}  // namespace talvo::kiln
