/*
 * Draws one picture as its opacity, scale, angle and optional quad corners direct, and holds the
 * rounding and opacity helpers. draw installs the texture operations for the length of the call,
 * then lets draw_image choose a route: quad corners first, then scaled, then plain or rotated.
 * Once corners are set they replace position, scale and angle in drawing, and center() consults
 * them first too.
 */
#include "game/world/renderables/ImageRenderable.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/ImageDrawing.h"

namespace talvo::kiln_game {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

PointI round_point(const PointF& point) { return {round_half_away(point.x), round_half_away(point.y)}; }

int alpha_byte(float alpha)
{
    // The negated test also turns NaN into 0, which a plain "alpha <= 0" would let through.
    // Rounding then maps 0.5 to 128 and 1 to 255.
    if (!(alpha > 0.0f))
        alpha = 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    return static_cast<int>(alpha * 255.0f + 0.5f);
}

TextureOpsScope::TextureOpsScope(Kiln::Graphics& graphics, int color_op, int alpha_op) : graphics_(graphics)
{
    // Of can return null; then nothing is saved or changed, and the destructor has nothing to
    // restore.
    if (Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(&graphics)) {
        color_op_ = g->GetColorOp();
        alpha_op_ = g->GetAlphaOp();
        g->SetColorOp(color_op);
        g->SetAlphaOp(alpha_op);
        set_ = true;
    }
}

TextureOpsScope::~TextureOpsScope()
{
    if (!set_)
        return;
    // Not tested for null: set_ is true only if the same lookup succeeded in the constructor.
    Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(&graphics_);
    g->SetColorOp(color_op_);
    g->SetAlphaOp(alpha_op_);
}

ImageRenderable::ImageRenderable(std::shared_ptr<Kiln::Image> image, int deep_level) : image_(std::move(image))
{
    set_deep_level(deep_level);
}

// Forgets any centre given to set_rotation, so an unscaled picture turns about its own middle
// again.
void ImageRenderable::set_angle(float angle)
{
    angle_ = angle;
    centre_.reset();
}

void ImageRenderable::set_rotation(float angle, float centre_x, float centre_y)
{
    angle_ = angle;
    // An angle of 0 leaves the stored centre alone, since unrotated drawing does not read it.
    if (angle != 0.0f && (!centre_ || centre_->x != centre_x || centre_->y != centre_y))
        centre_ = PointF{centre_x, centre_y};
}

math::Dimensions2<int> ImageRenderable::image_dimensions() const
{
    if (!image_)
        return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

void ImageRenderable::set_quad(const PointF (&corners)[4])
{
    for (int i = 0; i < 4; ++i)
        quad_[i] = corners[i];
    quad_mode_ = true;
}

bool ImageRenderable::quad(PointF (&corners)[4]) const
{
    if (!quad_mode_)
        return false;
    for (int i = 0; i < 4; ++i)
        corners[i] = quad_[i];
    return true;
}

// Corners run clockwise from the top-left and take in position and scale, but not the angle. A 40
// x 30 picture at (10, 20) and scale 2 gives (10, 20), (90, 20), (90, 80), (10, 80). An existing
// quad is kept.
void ImageRenderable::make_quad()
{
    if (quad_mode_ || !image_)
        return;
    const float w = scale_ * static_cast<float>(image_->GetWidth());
    const float h = scale_ * static_cast<float>(image_->GetHeight());
    const PointF p = position_;
    quad_[0] = p;
    quad_[1] = {p.x + w, p.y};
    quad_[2] = {p.x + w, p.y + h};
    quad_[3] = {p.x, p.y + h};
    quad_mode_ = true;
}

PointF ImageRenderable::center() const
{
    if (quad_mode_) {
        // p0 + t (p2 - p0) = p1 + u (p3 - p1)
        const PointF d1 = quad_[2] - quad_[0];
        const PointF d2 = quad_[3] - quad_[1];
        // Zero when the diagonals are parallel, as in a collapsed quad; the picture's own middle
        // is then used. For corners (0, 0), (100, 0), (100, 50), (0, 50) it is 10000 and t is 0.5,
        // giving (50, 25).
        const float denominator = d1.x * d2.y - d1.y * d2.x;
        if (denominator != 0.0f) {
            const PointF w = quad_[1] - quad_[0];
            const float t = (w.x * d2.y - w.y * d2.x) / denominator;
            const float u = (w.x * d1.y - w.y * d1.x) / denominator;
            // Both values must lie in 0..1 for the diagonals themselves to cross, not just their
            // extensions; a concave quad fails this and falls back as well.
            if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)
                return {quad_[0].x + t * d1.x, quad_[0].y + t * d1.y};
        }
    }
    if (!image_)
        return position_;
    return {position_.x + static_cast<float>(image_->GetWidth()) / 2,
            position_.y + static_cast<float>(image_->GetHeight()) / 2};
}

void ImageRenderable::draw(Kiln::Graphics& graphics)
{
    if (!image_)
        return;
    // Must stay a named local: the old operations return when it goes out of scope, after the
    // picture is drawn.
    TextureOpsScope ops(graphics, color_op_, alpha_op_);
    if (color_.mAlpha > 0)
        draw_image(graphics);
}

void ImageRenderable::draw_image(Kiln::Graphics& graphics)
{
    Kiln::Image* image = image_.get();
    if (quad_mode_) {
        kiln::draw_image_quad(image, &graphics, quad_[0], quad_[1], quad_[2], quad_[3], color_, draw_mode_);
        return;
    }
    // Rejects zero, negative and NaN scales. It follows the quad branch, so a quad is drawn
    // whatever the scale.
    if (!(scale_ > 0.0f))
        return;
    const float x = position_.x;
    const float y = position_.y;
    if (scale_ != 1.0f) {
        if (angle_ == 0.0f) {
            kiln::draw_image_scaled_centered(image, &graphics, x, y, scale_, scale_, color_, draw_mode_);
            return;
        }
        const float w = static_cast<float>(image->GetWidth()) * scale_;
        const float h = static_cast<float>(image->GetHeight()) * scale_;
        // Scaled and rotated pictures turn about the middle of the scaled rectangle; centre_ is
        // not used here.
        const PointF c{x + w / 2, y + h / 2};
        const float cs = std::cos(angle_);
        const float sn = std::sin(angle_);
        // Rotates an offset from the middle. For a 40 x 20 result at a quarter turn, the top-left
        // offset (-20, -10) becomes (10, -20).
        auto corner = [&](float vx, float vy) { return PointF{c.x + vx * cs - vy * sn, c.y + vx * sn + vy * cs}; };
        kiln::draw_image_quad(image, &graphics, corner(-w / 2, -h / 2), corner(w / 2, -h / 2), corner(w / 2, h / 2),
                              corner(-w / 2, h / 2), color_, draw_mode_);
        return;
    }
    if (angle_ == 0.0f)
        kiln::draw_image_f(image, &graphics, x, y, color_, draw_mode_);
    else if (centre_)
        kiln::draw_image_rotated(image, &graphics, x, y, color_, angle_, centre_->x, centre_->y, draw_mode_);
    else
        kiln::draw_image_rotated_centered(image, &graphics, x, y, color_, angle_, draw_mode_);
}

} // namespace talvo::kiln_game
