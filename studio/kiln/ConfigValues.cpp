#include "studio/kiln/ConfigValues.h"

#include <charconv>
#include <stdexcept>

#include "framework/core/app/App.h"
#include "studio/kiln/ConfigLog.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

std::string recorded_text(bool value) { return bool_to_string(value); }
std::string recorded_text(int value) { return std::to_string(value); }
// Nine significant digits, so that a replay runs with exactly the recorded
// value (a time step recorded with two decimals would change the run).
std::string recorded_text(float value) {
  ConfigAttribute text;
  text = value;
  return text.text();
}
std::string recorded_text(const std::string& value) { return value; }

bool parse_recorded(const std::string& text, bool& value) {
  if (text != "true" && text != "false") return false;
  value = text == "true";
  return true;
}

template <class T>
bool parse_number(const std::string& text, T& value) {
  T parsed{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool parse_recorded(const std::string& text, int& value) { return parse_number(text, value); }
bool parse_recorded(const std::string& text, float& value) { return parse_number(text, value); }
// The first whitespace-delimited word.
bool parse_recorded(const std::string& text, std::string& value) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  while (begin < text.size() && space(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !space(text[end])) ++end;
  value = text.substr(begin, end - begin);
  return true;
}

template <class T>
std::string default_text(const T& value) {
  ConfigAttribute text;
  text = value;
  return text.text();
}

// Logs a stored text that does not convert and puts the default in its
// place.
template <class T>
void replace_bad_text(ConfigStore& store, const std::string& key, const T& default_value,
                      const std::exception& error) {
  bool found;
  const std::string text = store.find(key, found).text();
  config_log() << "Configuration value " << key << " = \"" << text << "\": " << error.what()
               << "; the default " << default_text(default_value) << " is used" << std::endl;
  store.set_value(key, default_value);
}

}  // namespace

BasicConfigValue::~BasicConfigValue() {
  if (store_) store_->unregister_value(this);
}

namespace detail {

template <class T>
bool sync_cached(ConfigStore& store, const std::string& key, const T& default_value, T& value) {
  bool wrote = false;
  if (!store.has(key)) {
    store.set_value(key, default_value);
    wrote = true;
  }
  try {
    value = store.get_value<T>(key, default_value);
  } catch (const std::domain_error& error) {
    replace_bad_text(store, key, default_value, error);
    value = default_value;
    wrote = true;
  }
  return wrote;
}

template <class T>
bool sync_uncached(ConfigStore& store, const std::string& key, const T& default_value) {
  T value{};
  return sync_cached(store, key, default_value, value);
}

template <class T>
T read_uncached(const ConfigStore& store, const std::string& key, const T& missing_value,
                const T& default_value) {
  try {
    return store.get_value<T>(key, missing_value);
  } catch (const std::domain_error& error) {
    bool found;
    const std::string text = store.find(key, found).text();
    talvo::log_warning << "Configuration value " << key << " = \"" << text << "\": " << error.what()
                       << "; the default " << default_text(default_value) << " is used"
                       << std::endl;
    return default_value;
  }
}

template <class T>
void replay_sync(const std::string& key, T& value) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app) return;
  if (app->IsRecordingDemo()) {
    app->Demo().RecordValue(key, recorded_text(value));
  } else if (app->IsPlayingDemo()) {
    const auto& recorded = app->Demo().RecordedValues();
    const auto it = recorded.find(key);
    if (it != recorded.end() && !parse_recorded(it->second, value)) {
      config_log() << "The recording's value of " << key << " (\"" << it->second
                   << "\") cannot be read; the configured value is used" << std::endl;
    }
  }
}

template bool sync_cached(ConfigStore&, const std::string&, const bool&, bool&);
template bool sync_cached(ConfigStore&, const std::string&, const int&, int&);
template bool sync_cached(ConfigStore&, const std::string&, const float&, float&);
template bool sync_cached(ConfigStore&, const std::string&, const std::string&, std::string&);
template bool sync_uncached(ConfigStore&, const std::string&, const bool&);
template bool sync_uncached(ConfigStore&, const std::string&, const unsigned int&);
template bool read_uncached(const ConfigStore&, const std::string&, const bool&, const bool&);
template unsigned int read_uncached(const ConfigStore&, const std::string&, const unsigned int&,
                                    const unsigned int&);
template void replay_sync(const std::string&, bool&);
template void replay_sync(const std::string&, int&);
template void replay_sync(const std::string&, float&);
template void replay_sync(const std::string&, std::string&);

}  // namespace detail

}  // namespace talvo::kiln
