#pragma once
// The 3-D animation parts the program's composition installs: animations
// made, loaded and measured by the animation library itself.

#include <cstdint>
#include <memory>
#include <string>

#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/kiln/ResourceA3d.h"

namespace guitest {

class A3dParts : public talvo::kiln::A3dResourceParts {
 public:
  std::shared_ptr<talvo::kiln::a3d::Animation> create_animation() override {
    return std::make_shared<talvo::kiln::a3d::Animation>();
  }
  bool load_animation(talvo::kiln::a3d::Animation& animation, const std::string& path,
                      int mode) override {
    return talvo::kiln::a3d::load_animation(animation, path, mode);
  }
  std::uint32_t memory_size(const talvo::kiln::a3d::Animation& animation) override {
    return static_cast<std::uint32_t>(animation.memory_size());
  }
};

}  // namespace guitest
