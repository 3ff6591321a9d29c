/*
 * Turns a time into a frame index, either by dividing the distance from a start time or by looking
 * up a stepped key. The load methods read fields in the order the save methods write them, so both
 * sides must change together.
 */
#include "studio/a3d/TextureAnimation.h"

#include <algorithm>
#include <cmath>

#include "studio/a3d/StreamRead.h"
#include "talvo/io/Containers.h"

namespace talvo::kiln::a3d {

void TextureSequence::save(io::OStream& s) const {
  s.write_uint32(0);
  s.write_value(frame_duration);
  s.write_value(start);
  s.write_value(count);
}

void TextureSequence::load(io::IStream& s) {
  std::uint32_t ignored = 0;
  if (!s.read_uint32(ignored)) return;
  s.read_value(frame_duration);
  s.read_value(start);
  s.read_value(count);
}

std::int32_t TextureSequence::frame_at(float time) const {
  if (count <= 1) return 0;
  // With 4 frames of 0.5 from start 1, time 2.2 gives 2.4 and so frame 2; time -0.2 gives the
  // same.
  const float distance = std::fabs((time - start) / frame_duration);
  // Also catches NaN and distances past the int range.
  if (!(distance < static_cast<float>(count - 1))) return count - 1;
  return static_cast<std::int32_t>(distance);
}

void TextureSwitcher::save(io::OStream& s) const {
  s.write_value(std::uint8_t{1});
  s.write_value(end);
  io::write_strings(s, names);
  keys.save(s);
  s.write_value(count);
  s.write_value(start);
}

void TextureSwitcher::load(io::IStream& s) {
  std::uint8_t version = 0;
  if (!s.read_value(version)) return;
  s.read_value(end);
  names.clear();
  std::uint32_t n = 0;
  if (!a3d_io::read_vector_count(s, n, 4)) return;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string name;
    if (!s.read_string(name)) return;
    names.push_back(std::move(name));
  }
  keys.load(s);
  s.read_value(count);
  start = 0;
  // Version 0 data holds no start time, so it stays 0; save writes version 1.
  if (version != 0) s.read_value(start);
}

std::int32_t TextureSwitcher::frame_at(float time) const {
  if (keys.keys.empty()) return 0;
  const std::int64_t v = keys.value(time);
  // The lower bound is applied last, so a count of 0 gives 0 rather than -1.
  return static_cast<std::int32_t>(
      std::max<std::int64_t>(0, std::min<std::int64_t>(v, std::int64_t{count} - 1)));
}

}  // namespace talvo::kiln::a3d
