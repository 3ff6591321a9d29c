#pragma once

// A control that plays a 3-D animation player; the caller places and sizes
// it.

#include <memory>

#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

namespace a3d {
class AnimationRender;
}

class StaticAnimation3D : public Control {
 public:
  StaticAnimation3D();
  explicit StaticAnimation3D(std::shared_ptr<a3d::AnimationRender> animation);
  ~StaticAnimation3D() override;

  void set_animation(std::shared_ptr<a3d::AnimationRender> animation);
  const std::shared_ptr<a3d::AnimationRender>& animation() const;

  // Advances the player.
  void on_update(float seconds) override;
  void on_draw(Kiln::Graphics* g) override;

 private:
  std::shared_ptr<a3d::AnimationRender> animation_;
};

}  // namespace talvo::kiln
