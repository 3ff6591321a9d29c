#pragma once

// Turning a file name into a ready animation: the ".a3d" body, its textures
// through a replaceable image source and the process-wide texture cache,
// videos beside the maps, and the ".snd" companion's sound tracks.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kiln {
class Image;
class VideoImage;
}  // namespace Kiln

namespace talvo::kiln::a3d {

class Animation;

// How a missing texture is reported.
enum ReportMode : int { report_to_log = 0, report_in_box = 1, report_nothing = 2 };

// Where a load finds its images, videos and files.
class AnimationLoaderBase {
 public:
  virtual ~AnimationLoaderBase() = default;
  // The image of a path without extension; empty when there is none.
  virtual std::shared_ptr<Kiln::Image> load_image(const std::string& path) = 0;
  // A video image for the file (".ogv": Theora, ".ivf": VP8), set to loop
  // and to give the alpha of a second map as asked, opened; throws
  // Kiln::VideoError when it cannot be played, empty for another kind.
  virtual std::shared_ptr<Kiln::VideoImage> open_video(const std::string& path, bool loop,
                                                       bool second);
  // Whether a file exists: in the mounted archives when there are any,
  // else on the disk.
  virtual bool file_exists(const std::string& path);
};

// Images from the application's image lookup.
class DefaultAnimationLoader : public AnimationLoaderBase {
 public:
  std::shared_ptr<Kiln::Image> load_image(const std::string& path) override;
};

// Textures shared among the animations loaded while they are alive, keyed
// by normalised folder and name without extension. Images load outside the
// lock.
class TextureCache {
 public:
  std::shared_ptr<Kiln::Image> get(const std::string& name, const std::string& folder,
                                   AnimationLoaderBase& loader, int report_mode);
  // Forgets every entry (the application's exit).
  void clear();
  // Entries whose images are still alive.
  std::size_t live_count();

 private:
  std::mutex lock_;
  std::unordered_map<std::string, std::weak_ptr<Kiln::Image>> entries_;
};

// The process-wide cache.
TextureCache& texture_cache();

// Loads the file into the animation; false when it is absent or does not
// open (the animation is then unchanged). A damaged file gives false too,
// with one line in the log that names it as left out (once a run), and no
// textures or sounds are loaded for it.
bool load_animation(Animation& animation, const std::string& path, int report_mode,
                    AnimationLoaderBase& loader);
bool load_animation(Animation& animation, const std::string& path, int report_mode);
// The same into a new animation; empty when the load answered false.
std::shared_ptr<Animation> load_animation(const std::string& path, int report_mode,
                                          AnimationLoaderBase& loader);
std::shared_ptr<Animation> load_animation(const std::string& path, int report_mode);

}  // namespace talvo::kiln::a3d
