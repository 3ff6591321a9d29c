#pragma once

// What the skin uses of the layers that play 3-D animations and cut frame
// animations. Both are installed by the program's composition; until they
// are, the skin's operations that need them throw SkinPartUnavailable.

#include <memory>
#include <stdexcept>
#include <string>

#include "talvo/math/Dimensions2.h"

namespace Kiln {
class Image;
}  // namespace Kiln

namespace talvo::kiln {

class AnimationData;

namespace a3d {
class Animation;
class AnimationRender;
}  // namespace a3d

class SkinPartUnavailable : public std::runtime_error {
 public:
  explicit SkinPartUnavailable(const std::string& part);
};

// The 3-D animation player.
class SkinAnimationParts {
 public:
  virtual ~SkinAnimationParts() = default;
  // A new player of the animation; without one when it is empty.
  virtual std::shared_ptr<a3d::AnimationRender> create_render(
      const std::shared_ptr<a3d::Animation>& animation) = 0;
};

// The frame data of flip-book images.
class FrameDataParts {
 public:
  virtual ~FrameDataParts() = default;
  // The trimmed frames of a "_anim.dat" file; empty when the file is
  // missing or cannot be read.
  virtual std::shared_ptr<AnimationData> load_optimized(const std::string& path) = 0;
  // An even grid of the image's cells.
  virtual std::shared_ptr<AnimationData> regular_of_image(const Kiln::Image& image) = 0;
  // An even grid of columns and rows over a picture of the size.
  virtual std::shared_ptr<AnimationData> regular(const math::Dimensions2<int>& size,
                                                 const math::Dimensions2<int>& grid) = 0;
};

// The installed faces, or null. Set returns the face installed before.
std::shared_ptr<SkinAnimationParts> skin_animation_parts();
std::shared_ptr<SkinAnimationParts> set_skin_animation_parts(
    std::shared_ptr<SkinAnimationParts> parts);
std::shared_ptr<FrameDataParts> frame_data_parts();
std::shared_ptr<FrameDataParts> set_frame_data_parts(std::shared_ptr<FrameDataParts> parts);

// The companion file of an image's frame data: the folder, the file name
// without its extension, then "_anim.dat" (images/fire.png gives
// images/fire_anim.dat).
std::string animation_data_path(const std::string& image_path);

}  // namespace talvo::kiln
