#pragma once

// Containers on object streams: a word count, then the elements. Strings are
// written with write_string (length word and bytes). A count read from a
// stream is outside input: room is reserved for at most a bounded number of
// elements, and a failure part-way through a container ends the read (the
// container keeps the elements read before it).

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "talvo/io/Stream.h"

namespace talvo::io {

// A list count of this value is followed by the real count.
inline constexpr std::uint32_t long_count_escape = 0xFFFFFFFE;

namespace detail {

inline constexpr std::uint32_t reserve_limit = 1024;

template <class It>
bool write_counted_strings(OStream& s, It first, It last) {
  const auto count = std::distance(first, last);
  if (count < 0 || static_cast<std::uint64_t>(count) >= long_count_escape) {
    if (s) s.fail_();
    return false;
  }
  s.write_uint32(static_cast<std::uint32_t>(count));
  for (; first != last && s; ++first) s.write_string(*first);
  return bool(s);
}

template <class C>
void reserve_some(C& c, std::uint32_t count) {
  if constexpr (requires { c.reserve(std::size_t()); }) {
    c.reserve(std::min(count, reserve_limit));
  }
}

}  // namespace detail

// A list of strings in order.
template <class It>
bool write_strings(OStream& s, It first, It last) {
  return detail::write_counted_strings(s, first, last);
}
template <class C>
bool write_strings(OStream& s, const C& list) {
  return write_strings(s, std::begin(list), std::end(list));
}

// Reads a list written by write_strings (or with the long-count escape) into
// a sequence (std::vector, std::list, std::deque of std::string).
template <class C>
bool read_strings(IStream& s, C& list) {
  list.clear();
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return false;
  if (count == long_count_escape && !s.read_uint32(count)) return false;
  detail::reserve_some(list, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text;
    if (!s.read_string(text)) return false;
    list.push_back(std::move(text));
  }
  return true;
}

// A set of strings in the set's (ascending) order.
template <class Set>
bool write_string_set(OStream& s, const Set& set) {
  return detail::write_counted_strings(s, set.begin(), set.end());
}

template <class Set>
bool read_string_set(IStream& s, Set& set) {
  set.clear();
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text;
    if (!s.read_string(text)) return false;
    set.insert(std::move(text));
  }
  return true;
}

// A map from string to string as count pairs of key and value.
template <class Map>
bool write_string_map(OStream& s, const Map& map) {
  const auto count = std::distance(map.begin(), map.end());
  if (static_cast<std::uint64_t>(count) >= long_count_escape) {
    if (s) s.fail_();
    return false;
  }
  s.write_uint32(static_cast<std::uint32_t>(count));
  for (auto it = map.begin(); it != map.end() && s; ++it) {
    s.write_string(it->first);
    s.write_string(it->second);
  }
  return bool(s);
}

// A later pair with the same key replaces the earlier value.
template <class Map>
bool read_string_map(IStream& s, Map& map) {
  map.clear();
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!s.read_string(key) || !s.read_string(value)) return false;
    map.insert_or_assign(std::move(key), std::move(value));
  }
  return true;
}

// Any sequence: a word count, then write_element(stream, element) for each.
template <class C, class F>
bool write_sequence(OStream& s, const C& c, F write_element) {
  const auto count = std::distance(std::begin(c), std::end(c));
  if (static_cast<std::uint64_t>(count) >= long_count_escape) {
    if (s) s.fail_();
    return false;
  }
  s.write_uint32(static_cast<std::uint32_t>(count));
  for (auto it = std::begin(c); it != std::end(c) && s; ++it) write_element(s, *it);
  return bool(s);
}

// Reads a word count, then appends read_element(stream) count times;
// an element whose read failed the stream is not appended.
template <class C, class F>
bool read_sequence(IStream& s, C& c, F read_element) {
  c.clear();
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return false;
  detail::reserve_some(c, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto element = read_element(s);
    if (!s) return false;
    c.push_back(std::move(element));
  }
  return true;
}

}  // namespace talvo::io
