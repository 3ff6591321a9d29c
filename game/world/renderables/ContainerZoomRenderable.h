#pragma once
// Opens and closes a container with its "zoom_from_point" effect: a picture
// of the contents grows out of the container's spot to its place (or
// shrinks back), over a darkening that reaches the fader's darkness in the
// second half when the container uses its fader. It removes itself after
// its duration, running its completion callback first.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/logic/RenderLayers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

class ContainerSceneObject;

class ZoomFromPointContainerRenderable : public BaseRenderable {
public:
    explicit ZoomFromPointContainerRenderable(ContainerSceneObject& container);
    ~ZoomFromPointContainerRenderable() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    void set_closing() { closing_ = true; }
    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }
    float duration() const { return duration_; }
    static const std::string& effect_choices();

    // The named objects of the scene drawn into one picture at their places
    // relative to its top-left; empty when none of them has a picture.
    static std::shared_ptr<Kiln::Image> create_container_image(const std::string& names, const logic::BaseScene& scene,
                                                               math::Point2<int>& top_left);

    // The progress 0..1 of the zoom and what a draw would place: the
    // picture's top-left and size, and the darkening's alpha (0 for none).
    float progress() const;
    void frame(math::Point2<int>& top_left, math::Dimensions2<int>& size, int& darkness) const;
    const std::shared_ptr<Kiln::Image>& picture() const { return picture_; }
    const math::Point2<int>& zoom_point() const { return zoom_point_; }

private:
    void prepare();

    ContainerSceneObject* container_;
    bool darken_;
    bool prepared_ = false;
    std::shared_ptr<Kiln::Image> picture_;
    math::Point2<int> zoom_point_{0, 0};
    math::Dimensions2<int> start_size_{0, 0};
    math::Point2<int> target_{0, 0};
    std::function<void()> on_complete_;
    float duration_ = 0.5f;
    float remaining_ = 0.5f;
    float fade_threshold_ = 0.5f;
    bool closing_ = false;
};

} // namespace talvo::kiln_game::kv_engine
