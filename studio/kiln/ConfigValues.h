#pragma once

// Configuration value objects: each is bound to one key of a store, with a
// default that a missing key receives when the store is synced.
//
//   ConfigValueReadOnly<bool>    application store, cached when synced
//   DemoConfigValueReadOnly<T>   application store, cached when synced and
//                                taken from an input recording at the first
//                                read (T = bool, int, float, std::string)
//   UserConfigValue<T>           user store, read from the store each time
//                                (T = bool, unsigned int)

#include <string>

#include "studio/kiln/ConfigStore.h"

namespace talvo::kiln {

class BasicConfigValue {
 public:
  BasicConfigValue() = default;
  virtual ~BasicConfigValue();
  BasicConfigValue(const BasicConfigValue&) = delete;
  BasicConfigValue& operator=(const BasicConfigValue&) = delete;

  // Writes the default when the store lacks the key and refreshes the
  // object; true when the default was written. A stored text that does not
  // convert is logged with its key and replaced by the default.
  virtual bool sync() = 0;

 private:
  friend class ConfigStore;
  void registered_with(ConfigStore* store) { store_ = store; }
  void store_gone(ConfigStore* store) {
    if (store_ == store) store_ = nullptr;
  }

  ConfigStore* store_ = nullptr;
};

namespace detail {

// Syncs a cached value of the store: writes the default when the key is
// missing, then reads the value; a text that does not convert is logged and
// replaced by the default. True when the default was written.
template <class T>
bool sync_cached(ConfigStore& store, const std::string& key, const T& default_value, T& value);
// The same without caching (the user store's values).
template <class T>
bool sync_uncached(ConfigStore& store, const std::string& key, const T& default_value);
// The store's value (missing_value when the key is missing); a text that does
// not convert gives the default, with a warning in the log.
template <class T>
T read_uncached(const ConfigStore& store, const std::string& key, const T& missing_value,
                const T& default_value);

}  // namespace detail

template <class T>
class ConfigValueReadOnly;

template <>
class ConfigValueReadOnly<bool> : public BasicConfigValue {
 public:
  ConfigValueReadOnly(std::string key, bool default_value)
      : default_(default_value), value_(default_value), key_(std::move(key)) {}

  bool sync() override { return detail::sync_cached(app_config(), key_, default_, value_); }

  bool get() const noexcept { return value_; }
  operator bool() const noexcept { return value_; }
  bool default_value() const noexcept { return default_; }
  // Replaces the default before the configuration loads.
  void set_default(bool value) noexcept { default_ = value; }
  const std::string& key() const noexcept { return key_; }

 private:
  bool default_;
  bool value_;
  std::string key_;
};

template <class T>
class DemoConfigValueReadOnly : public BasicConfigValue {
 public:
  DemoConfigValueReadOnly(std::string key, T default_value)
      : default_(default_value), value_(default_value), key_(std::move(key)) {
    // The text-valued ones register themselves.
    if constexpr (std::is_same_v<T, std::string>) app_config().register_value(this);
  }

  bool sync() override { return detail::sync_cached(app_config(), key_, default_, value_); }

  // The value; the first call records it into the input recording, or
  // takes the recorded one during a playback.
  const T& get();

  const T& default_value() const noexcept { return default_; }
  void set_default(const T& value) { default_ = value; }
  const std::string& key() const noexcept { return key_; }
  bool replay_synced() const noexcept { return synced_; }

 private:
  bool synced_ = false;
  T default_;
  T value_;
  std::string key_;
};

template <class T>
class UserConfigValue : public BasicConfigValue {
 public:
  UserConfigValue(std::string key, T default_value)
      : default_(default_value), key_(std::move(key)) {}

  // Writes the default when the user store lacks the key; always true.
  bool sync() override {
    detail::sync_uncached(user_config(), key_, default_);
    return true;
  }

  // The user store's value (false or 0 when the key is missing); a text
  // that is no value of T (a hand-edited file) reads as the default.
  T get() const { return detail::read_uncached(user_config(), key_, T{}, default_); }
  void set(const T& value) { user_config().set_value(key_, value); }

  const T& default_value() const noexcept { return default_; }
  void set_default(const T& value) { default_ = value; }
  const std::string& key() const noexcept { return key_; }

 private:
  T default_;
  std::string key_;
};

// The replay sync of one value (the framework's recorded-value map).
namespace detail {
template <class T>
void replay_sync(const std::string& key, T& value);
}

template <class T>
const T& DemoConfigValueReadOnly<T>::get() {
  if (!synced_) {
    synced_ = true;
    detail::replay_sync(key_, value_);
  }
  return value_;
}

extern template bool detail::sync_cached(ConfigStore&, const std::string&, const bool&, bool&);
extern template bool detail::sync_cached(ConfigStore&, const std::string&, const int&, int&);
extern template bool detail::sync_cached(ConfigStore&, const std::string&, const float&, float&);
extern template bool detail::sync_cached(ConfigStore&, const std::string&, const std::string&,
                                         std::string&);
extern template bool detail::sync_uncached(ConfigStore&, const std::string&, const bool&);
extern template bool detail::sync_uncached(ConfigStore&, const std::string&, const unsigned int&);
extern template bool detail::read_uncached(const ConfigStore&, const std::string&, const bool&,
                                           const bool&);
extern template unsigned int detail::read_uncached(const ConfigStore&, const std::string&,
                                                   const unsigned int&, const unsigned int&);
extern template void detail::replay_sync(const std::string&, bool&);
extern template void detail::replay_sync(const std::string&, int&);
extern template void detail::replay_sync(const std::string&, float&);
extern template void detail::replay_sync(const std::string&, std::string&);

}  // namespace talvo::kiln
