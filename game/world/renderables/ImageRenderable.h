#pragma once
// A renderable that draws one image: at a position with a tint, scale,
// rotation, draw mode and texture operations, or stretched onto four free
// corners (quad mode). The picture and shadow of the scene objects and the
// base of the flying and hint effects.

#include <memory>
#include <optional>

#include "framework/core/types/Color.h"
#include "game/logic/RenderLayers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln_game {

using PointF = math::Point2<float>;
using PointI = math::Point2<int>;

// Rounds half away from zero.
int round_half_away(float value);
PointI round_point(const PointF& point);
// Opacity 0..1 held to that range, as a colour alpha byte rounded half up.
int alpha_byte(float alpha);

class ImageRenderable : public BaseRenderable {
public:
    ImageRenderable(std::shared_ptr<Kiln::Image> image, int deep_level);

    void draw(Kiln::Graphics& graphics) override;

    void set_image(std::shared_ptr<Kiln::Image> image) { image_ = std::move(image); }
    const std::shared_ptr<Kiln::Image>& image() const { return image_; }
    void set_position(const PointI& position) { position_ = {float(position.x), float(position.y)}; }
    void set_position_f(const PointF& position) { position_ = position; }
    PointI position() const { return round_point(position_); }
    const PointF& position_f() const { return position_; }
    void set_alpha(float alpha) { color_.mAlpha = alpha_byte(alpha); }
    float alpha() const { return static_cast<float>(color_.mAlpha) / 255.0f; }
    void set_color(const Kiln::Color& color) { color_ = color; }
    const Kiln::Color& color() const { return color_; }
    // A negative scale is stored as 0.
    void set_scale(float scale) { scale_ = scale < 0 ? 0 : scale; }
    float scale() const { return scale_; }
    // Drops the rotation centre.
    void set_angle(float angle);
    // A non-zero angle takes the centre too; angle 0 keeps the old centre.
    void set_rotation(float angle, float centre_x, float centre_y);
    float angle() const { return angle_; }
    // (0, 0) when none is set.
    PointF rotation_center() const { return centre_.value_or(PointF{}); }
    bool has_rotation_center() const { return centre_.has_value(); }
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    int draw_mode() const { return draw_mode_; }
    void set_color_op(int operation) { color_op_ = operation; }
    int color_op() const { return color_op_; }
    void set_alpha_op(int operation) { alpha_op_ = operation; }
    int alpha_op() const { return alpha_op_; }
    // (0, 0) without an image.
    math::Dimensions2<int> image_dimensions() const;

    // Corners top-left, top-right, bottom-right, bottom-left; quad mode on.
    void set_quad(const PointF (&corners)[4]);
    // False outside quad mode.
    bool quad(PointF (&corners)[4]) const;
    // Turns the current placement into a quad (with an image, once).
    void make_quad();
    bool quad_mode() const { return quad_mode_; }
    // The crossing of the quad's diagonals, or the unscaled image's centre.
    PointF center() const;

private:
    void draw_image(Kiln::Graphics& graphics);

    std::shared_ptr<Kiln::Image> image_;
    int draw_mode_ = 0;
    int color_op_ = 4;
    int alpha_op_ = 4;
    PointF position_;
    Kiln::Color color_{255, 255, 255, 255};
    float scale_ = 1.0f;
    float angle_ = 0.0f;
    std::optional<PointF> centre_;
    PointF quad_[4];
    bool quad_mode_ = false;
};

// Sets the graphics' colour and alpha operations for a scope and puts the
// old ones back; does nothing on a graphics without texture stages.
class TextureOpsScope {
public:
    TextureOpsScope(Kiln::Graphics& graphics, int color_op, int alpha_op);
    ~TextureOpsScope();
    TextureOpsScope(const TextureOpsScope&) = delete;
    TextureOpsScope& operator=(const TextureOpsScope&) = delete;

private:
    Kiln::Graphics& graphics_;
    int color_op_ = 4;
    int alpha_op_ = 4;
    bool set_ = false;
};

} // namespace talvo::kiln_game
