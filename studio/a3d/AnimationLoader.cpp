/*
 * Reads an animation from a content file and then gathers what it refers to: pictures or videos
 * for its maps, and sound files for the tracks of a companion list. load_animation drives the
 * steps in a fixed order: the body is read, faulty names are cleared, textures are loaded, and the
 * tracks come last. Pictures pass through one process-wide cache of weak pointers, so animations
 * that are alive together share them. An absent or damaged body ends the load with false, while a
 * missing picture, an unplayable video or a bad track list only costs that part.
 */
#include "studio/a3d/AnimationLoader.h"

#include <cctype>

#include "framework/core/util/Paths.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/video/TheoraVideoImage.h"
#include "framework/graphics/video/VP8VideoImage.h"
#include "framework/graphics/video/VideoImage.h"
#include "platform/win/win_dialogs.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/TrackSounds.h"
#include "studio/kiln/ContentReader.h"
#include "studio/kiln/ResourceSound.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::a3d {
namespace {

LogChannel& animation_log() {
  static LogChannel channel("animationA3d", log_info_flag);
  return channel;
}

std::string lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 have where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The text before the last '.', or all of it.
std::string without_extension(const std::string& name) {
  // Only the last extension goes: "smoke.old.png" becomes "smoke.old".
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void report_missing(const std::string& text, int mode) {
  if (mode == report_to_log) {
    // The entry may come without a stream, and then nothing is written. A mode other than the two
    // tested here, such as report_nothing, stays silent.
    if (LogEntry e = animation_log().open_entry(); e.stream) *e.stream << text << std::endl;
  } else if (mode == report_in_box) {
    constexpr std::uint32_t ok_button = 0;
    // 8-bit names are in the code page of the content.
    const std::wstring converted = to_wstring(text);
    std::u16string wide;
    // A wchar_t is a 16-bit unit on Windows, so the units can be copied one by one and surrogate
    // pairs stay intact.
    for (wchar_t c : converted) wide += static_cast<char16_t>(c);
    platform::message_box(nullptr, wide, u"Error", ok_button);
  }
}

// Numbered sounds one track may have.
constexpr unsigned max_track_sounds = 256;

// The track's sound ids: name_0, name_1, ... while one of the sound files
// exists, else the plain name. False, with nothing fetched, when the track
// has more numbered sounds than any track may.
bool find_track_sounds(Animation::SoundInfo& track, const std::string& folder,
                       AnimationLoaderBase& loader) {
  // The word may stand anywhere in the name and in any case: "EngineLoop" turns on both looping
  // and the fade-in.
  if (contains(lower(track.name), "loop")) track.fade_in = track.loop = true;
  static const char* const extensions[] = {".wav", ".ogg", ".mp3", ".au"};
  // This only asks whether some sound file of that name exists; which one is used is left to
  // find_track_sound, which gets the name without an extension.
  const auto exists_any = [&](const std::string& base) {
    for (const char* extension : extensions)
      if (loader.file_exists(base + extension)) return true;
    return false;
  };
  // A sound that cannot be found or has no valid id is passed over without a report. The id and
  // the shared pointer are added together, so both lists keep the same order.
  const auto fetch = [&](const std::string& base) {
    std::shared_ptr<Sound> sound = find_track_sound(base);
    if (!sound || sound->id() == -1) return;
    track.sound_ids.push_back(sound->id());
    track.held_sounds.push_back(std::move(sound));
  };
  const auto numbered = [&](unsigned n) { return folder + track.name + "_" + std::to_string(n); };
  // Counting ends at the first gap: with hit_0, hit_1 and hit_3 present, the count is 2. It may
  // run to one above the limit, which tells a track with exactly 256 sounds from one with too
  // many.
  unsigned count = 0;
  while (count <= max_track_sounds && exists_any(numbered(count))) ++count;
  if (count > max_track_sounds) return false;
  // Fetching waits until the count is known to be allowed, so a refused track holds no sounds.
  for (unsigned n = 0; n < count; ++n) fetch(numbered(n));
  // The plain name is also tried when numbered files exist but none of them gave a usable sound.
  if (track.sound_ids.empty()) fetch(folder + track.name);
  return true;
}

}  // namespace

std::shared_ptr<Kiln::VideoImage> AnimationLoaderBase::open_video(const std::string& path,
                                                                  bool loop, bool second) {
  // The lower-cased copy serves only the extension test, so ".OGV" is recognised too; the video is
  // opened with the path as it was given.
  const std::string name = lower(path);
  std::shared_ptr<Kiln::VideoImage> video;
  if (contains(name, ".ogv")) {
    video = std::make_shared<Kiln::TheoraVideoImage>();
  } else if (contains(name, ".ivf")) {
    video = std::make_shared<Kiln::VP8VideoImage>();
  } else {
    return nullptr;
  }
  if (loop) video->SetPlayMode(3);
  video->SetAlphaMode(second);
  video->OpenVideo(path);
  return video;
}

bool AnimationLoaderBase::file_exists(const std::string& path) {
  return Kiln::ContentFileExists(path);
}

std::shared_ptr<Kiln::Image> DefaultAnimationLoader::load_image(const std::string& path) {
  return Kiln::ResourceImage::Find(path);
}

// The cache is made on the first call, which C++ guarantees to happen once even when several
// threads arrive together.
TextureCache& texture_cache() {
  static TextureCache cache;
  return cache;
}

std::shared_ptr<Kiln::Image> TextureCache::get(const std::string& name, const std::string& folder,
                                               AnimationLoaderBase& loader, int report_mode) {
  // Both parts are brought to one spelling so that different ways of writing a path meet in one
  // entry: the name "Smoke.PNG" in the folder "FX\Fire" gives the key "fx/fire/smoke".
  const auto normalise = [](std::string text) {
    for (char& c : text)
      if (c == '\\') c = '/';
    return lower(std::move(text));
  };
  const std::string key_name = normalise(name);
  std::string key_folder = normalise(folder);
  if (!key_folder.empty() && key_folder.back() != '/') key_folder += '/';
  // An empty name is not an error: it gives no image and no report. Names cleared by
  // refuse_faulty_names end here.
  if (key_name.empty()) return nullptr;
  const std::string part = without_extension(key_name);
  const std::string key = key_folder + part;
  {
    // The lock covers the lookup only. An entry whose image has died counts as a miss and is
    // replaced after the load below.
    std::lock_guard<std::mutex> lock(lock_);
    if (auto it = entries_.find(key); it != entries_.end())
      if (std::shared_ptr<Kiln::Image> image = it->second.lock()) return image;
  }
  // The loader gets the normalised key, so it sees a lower-case path with forward slashes and no
  // extension. Two threads missing the same key may both load it; each keeps its own image and the
  // later store stays in the cache.
  std::shared_ptr<Kiln::Image> image = loader.load_image(key);
  if (!image) {
    // A failed load stores no entry, so the next request for this name tries again and reports
    // again.
    report_missing("File :" + key_folder + part + " not found!", report_mode);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(lock_);
  entries_[key] = image;
  return image;
}

void TextureCache::clear() {
  // Only the weak pointers go. Images still held by animations live on, but a later request loads
  // them anew.
  std::lock_guard<std::mutex> lock(lock_);
  entries_.clear();
}

std::size_t TextureCache::live_count() {
  std::lock_guard<std::mutex> lock(lock_);
  std::size_t n = 0;
  for (const auto& [key, image] : entries_)
    if (!image.expired()) ++n;
  return n;
}

namespace {

// The maps' names are looked up in the animation's folder: a name that
// names nothing there (a control character, a way outside) is dropped,
// and the animation named once for it.
void refuse_faulty_names(Animation& animation, const std::string& path, const std::string& folder) {
  // The name is judged relative to the folder, while the path only tells the log which animation
  // it came from.
  const auto refused = [&](const std::string& name) {
    return refuse_content_name(log_error, "3-D animation", path, name, folder);
  };
  const auto check = [&](Map& map) {
    if (refused(map.file_name)) map.file_name.clear();
    // A refused frame keeps its place with an empty name, so the number and order of the frames
    // stay as they were and only its image will be null.
    for (MapFrame& frame : map.frames)
      if (refused(frame.name)) frame.name.clear();
  };
  for (const auto& object : animation.objects) {
    if (!object) continue;
    check(object->material.map);
    check(object->material.second_map);
  }
}

}  // namespace

void Map::load_textures(AnimationLoaderBase& loader, const std::string& dir, int report_mode,
                        const std::string& owner) {
  folder = dir;
  // The name loses its extension for good, since the files are looked up by stem: "smoke.tga"
  // becomes "smoke", and "smoke.ogv" is tried first, then "smoke.ivf".
  if (file_name.find('.') != std::string::npos) file_name = without_extension(file_name);
  if (loader.file_exists(dir + file_name + ".ogv")) {
    video_name = file_name + ".ogv";
  } else if (loader.file_exists(dir + file_name + ".ivf")) {
    video_name = file_name + ".ivf";
  }
  // Frames take precedence: a map that has them loads pictures only, even when a video of its name
  // was found above.
  if (frames.empty()) {
    if (!video_name.empty()) {
      const bool loop = contains(lower(video_name), "_loop");
      std::shared_ptr<Kiln::VideoImage> video;
      try {
        // The second map of a material asks for the video's alpha. If opening throws, video stays
        // empty and no picture is tried in its place.
        video = loader.open_video(dir + video_name, loop, second != 0);
      } catch (const Kiln::VideoError& e) {
        // The animation goes on without its film, which is named once.
        report_left_out_file(log_error, "video", dir + video_name, FileSense::seen, false,
                             std::string("a video (") + e.what() + ")", owner);
      }
      if (video) {
        // The texture has to be set before setup_video, which finds the video through it.
        texture = video;
        setup_video(loop);
      }
    } else if (!file_name.empty()) {
      // The map takes a video or a picture of its name: with neither there,
      // it is named as either, once.
      if (ImageLib::FindImageFiles(dir + file_name, false).mImagePath.empty())
        report_left_out_file(log_error, "picture or video", dir + file_name, FileSense::seen, true,
                             {}, owner);
      texture = texture_cache().get(file_name, dir, loader, report_mode);
    }
    return;
  }
  // The list is emptied first so that loading twice does not double the frames. It ends with one
  // entry per frame, null where a picture is missing, and front() is valid because frames is not
  // empty here.
  images.clear();
  for (const MapFrame& frame : frames)
    images.push_back(texture_cache().get(frame.name, dir, loader, report_mode));
  texture = images.front();
}

void Material::load_textures(AnimationLoaderBase& loader, const std::string& dir, int report_mode,
                             const std::string& owner) {
  map.load_textures(loader, dir, report_mode, owner);
  second_map.load_textures(loader, dir, report_mode, owner);
}

void Animation::load_textures(AnimationLoaderBase& loader, const std::string& dir, int report_mode,
                              const std::string& owner) {
  ProfileBlock block("Animation::load_textures");
  for (const auto& object : objects)
    if (object) object->material.load_textures(loader, dir, report_mode, owner);
}

bool load_animation(Animation& animation, const std::string& path, int report_mode,
                    AnimationLoaderBase& loader) {
  if (!loader.file_exists(path)) return false;
  // A damaged file is named and loads nothing, rather than a partial
  // animation that looks loaded.
  static constexpr StreamContentKind animation_kind{"3-D animation", "a 3-D animation",
                                                    FileSense::read};
  // Nothing that follows runs for a body that could not be read, so its names are never turned
  // into paths.
  if (!read_content_stream(path, animation_kind, [&](io::IStream& in) { animation.read(in); }))
    return false;

  // Either kind of slash ends the folder: "fx/boom.a3d" splits into the folder "fx", the file
  // "boom.a3d" and the stem "boom".
  const std::size_t sep = path.find_last_of("\\/");
  const std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep);
  const std::string file = sep == std::string::npos ? path : path.substr(sep + 1);
  const std::string stem = without_extension(file);

  // An empty folder stays empty; adding the slash to it would turn a relative lookup into one from
  // the root.
  const std::string texture_folder = folder.empty() ? folder : folder + "/";
  // This has to come before load_textures, which joins the names to the folder and opens what they
  // point to.
  refuse_faulty_names(animation, path, folder);
  // Its maps name their files in its own folder: a copy or a link of
  // another folder's animation finds them only where it lies.
  animation.load_textures(loader, texture_folder, report_mode,
                          "the 3-D animation \"" + path + "\"");

  // The animation plays without the sounds of a damaged track list.
  static constexpr StreamContentKind sounds_kind{
      "track list", "the sound tracks of a 3-D animation", FileSense::heard};
  // The track list lies beside the body under the same stem, so "fx/boom.a3d" has "fx/boom.snd".
  // Without such a file the load goes on and still succeeds.
  const std::string companion = texture_folder + stem + ".snd";
  if (loader.file_exists(companion) &&
      !read_content_stream(companion, sounds_kind,
                           [&](io::IStream& in) { animation.read_sounds(in); }))
    animation.sounds.clear();
  // A track whose name names nothing from the animation's folder is
  // dropped alone, and the track list named once for it.
  for (auto& track : animation.sounds)
    if (track && refuse_content_name(log_error, sounds_kind.name, companion, track->name, folder))
      track.reset();
  // Tracks dropped just above are null and passed over. One track with too many numbered sounds
  // costs the animation all of its tracks.
  for (const auto& track : animation.sounds) {
    if (!track || find_track_sounds(*track, texture_folder, loader)) continue;
    report_left_out_file(log_error, sounds_kind.name, companion, sounds_kind.sense, false,
                         std::string(sounds_kind.read_as) + " (a track has more than " +
                             std::to_string(max_track_sounds) + " numbered sounds)");
    animation.sounds.clear();
    // The loop has to end here, because clear() has invalidated the iterators it runs on.
    break;
  }
  return true;
}

bool load_animation(Animation& animation, const std::string& path, int report_mode) {
  // The loader is needed only during the call, so it can live on the stack.
  DefaultAnimationLoader loader;
  return load_animation(animation, path, report_mode, loader);
}

std::shared_ptr<Animation> load_animation(const std::string& path, int report_mode,
                                          AnimationLoaderBase& loader) {
  auto animation = std::make_shared<Animation>();
  // The half-made animation is released on failure, so a caller never gets one that did not load.
  if (!load_animation(*animation, path, report_mode, loader)) return nullptr;
  return animation;
}

std::shared_ptr<Animation> load_animation(const std::string& path, int report_mode) {
  DefaultAnimationLoader loader;
  return load_animation(path, report_mode, loader);
}

}  // namespace talvo::kiln::a3d
