#include "studio/kiln_gui/controls/StaticAnimation3D.h"

#include "studio/a3d/AnimationRender.h"

namespace talvo::kiln {

StaticAnimation3D::StaticAnimation3D() = default;

StaticAnimation3D::StaticAnimation3D(std::shared_ptr<a3d::AnimationRender> animation)
    : animation_(std::move(animation)) {}

StaticAnimation3D::~StaticAnimation3D() = default;

void StaticAnimation3D::set_animation(std::shared_ptr<a3d::AnimationRender> animation) {
  animation_ = std::move(animation);
}

const std::shared_ptr<a3d::AnimationRender>& StaticAnimation3D::animation() const {
  return animation_;
}

void StaticAnimation3D::on_update(float seconds) {
  if (animation_) animation_->update(seconds);
}

void StaticAnimation3D::on_draw(Kiln::Graphics* g) {
  if (animation_) animation_->render(*g);
}

}  // namespace talvo::kiln
