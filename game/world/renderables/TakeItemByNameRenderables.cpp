/*
 * Plays the two effects for an object being taken: a picture that pulses and then whirls to a
 * target place, and a burn-out in which a ghost of the picture plays while fog puffs appear over
 * its mask. The flight builds its chain of controllers on the first update, and the last link
 * raises a flag that ends the effect. The burn-out prepares its animations in the constructor, and
 * updates then run them down until none is left. Both report through one finish callback, which
 * the burn-out can fire early after a delay.
 */
#include "game/world/renderables/TakeItemByNameRenderables.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ObjectControllers.h"
#include "platform/posix/crand.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// An image renderable that the corner controllers can move.
class PulsingPicture : public ImageRenderable, public ImageRenderableTarget {
public:
    PulsingPicture(std::shared_ptr<Kiln::Image> image, int depth) : ImageRenderable(std::move(image), depth) {}
    bool removed() const override { return is_removed(); }
    void set_corners(const Position (&corners)[4]) override
    {
        const PointF quad[4] = {corners[0], corners[1], corners[2], corners[3]};
        set_quad(quad);
    }
    void set_alpha(float alpha) override { ImageRenderable::set_alpha(alpha); }
};

// Moves a corner 10 pixels further from the centre along the line joining them. For a 60 by 80
// picture the half-diagonal is 50, so k is 1.2 and a corner offset of (30, 40) becomes (36, 48).
Position pushed_out(const Position& corner, const Position& centre)
{
    const float dx = corner.x - centre.x;
    const float dy = corner.y - centre.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // A picture of zero size has its corners on the centre; returning here avoids dividing by
    // zero.
    if (d <= 0)
        return corner;
    const float k = (d + 10.0f) / d;
    return {centre.x + dx * k, centre.y + dy * k};
}

} // namespace

void TakeItemByNameRenderable::on_remove()
{
    if (on_finish_)
        on_finish_();
}

FlightTarget flight_target(const Kiln::IntPoint& slot_position, const IntSize& slot_size, const IntSize& object_size,
                           const Kiln::IntPoint& wide_screen_offset)
{
    math::Dimensions2<int> size(object_size.width, object_size.height);
    math::Point2<int> offset;
    // The size goes in as the object's and comes back fitted to the slot, with the offset that
    // centres it there.
    talvo::kiln::fit_size_centered(math::Dimensions2<int>(slot_size.width, slot_size.height), size, offset);
    return {{slot_position.x + offset.x + wide_screen_offset.x, slot_position.y + offset.y + wide_screen_offset.y},
            {size.width, size.height}};
}

// --- the flight ------------------------------------------------------------------

TakeObjectRenderable::TakeObjectRenderable(std::shared_ptr<Kiln::Image> image, const Kiln::IntPoint& start_position,
                                           const Kiln::IntPoint& target_position, const IntSize& target_size, int depth)
    : start_position_(start_position), target_position_(target_position), target_size_(target_size),
      picture_(std::make_shared<PulsingPicture>(std::move(image), depth))
{
    picture_->set_position(PointI(start_position.x, start_position.y));
}

TakeObjectRenderable::~TakeObjectRenderable() = default;

const std::shared_ptr<ImageRenderable>& TakeObjectRenderable::picture() const { return picture_; }

// Builds the chain from its end to its beginning, because each pulse's completion callback must
// already hold the controller that follows it. Only the first pulse is added here.
void TakeObjectRenderable::start()
{
    started_ = true;
    const math::Dimensions2<int> size = picture_->image_dimensions();
    const float x = static_cast<float>(start_position_.x);
    const float y = static_cast<float>(start_position_.y);
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    const Position corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Position centre{x + 0.5f * w, y + 0.5f * h};
    Position out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = pushed_out(corners[i], centre);

    // The cast is valid because the constructor always makes the picture a PulsingPicture.
    const std::weak_ptr<ImageRenderableTarget> target = std::static_pointer_cast<PulsingPicture>(picture_);
    auto whirl =
        std::make_shared<WhirlMoveImageRenderableController>(picture_, target_position_, target_size_, 1u, whirl_time);
    // Only raises a flag; update does the removal once the controllers have finished their step,
    // so they are not stopped from inside their own callback.
    whirl->set_on_complete([this] { finished_ = true; });
    // Out, back, out, back, out, back; each step starts the next.
    std::shared_ptr<BaseController> next = whirl;
    // Step 5 is built first and leads into the whirl; step 0 is built last and plays first. Even
    // steps go outward and odd ones return, so the whirl starts from the undistorted corners.
    for (int step = 5; step >= 0; --step) {
        const bool outward = step % 2 == 0;
        const Position(&from)[4] = outward ? corners : out;
        const Position(&to)[4] = outward ? out : corners;
        auto pulse = std::make_shared<CoordinatesImageRenderableController>(target, from[0], from[1], from[2], from[3],
                                                                            to[0], to[1], to[2], to[3], pulse_time);
        pulse->set_on_complete([this, next] { controllers_.add(next); });
        next = pulse;
    }
    controllers_.add(next);
}

void TakeObjectRenderable::update(float dt)
{
    if (!started_)
        start();
    controllers_.update(dt);
    if (finished_ && !is_removed())
        remove();
}

void TakeObjectRenderable::on_remove()
{
    TakeItemByNameRenderable::on_remove();
    controllers_.stop_all();
}

void TakeObjectRenderable::draw(Kiln::Graphics& graphics) { picture_->draw(graphics); }

// --- the burn-out ----------------------------------------------------------------

int BurnOutTakeItemByNameRenderable::fog_step(int mask_width, int mask_height)
{
    // Area in units of 150 by 150 pixels, multiplied as floats so large sides cannot overflow an
    // int. A 300 by 150 mask gives 2 and a step of 20; anything up to one unit gets the minimum of
    // 10. As the step grows with the area, bigger masks get a sparser grid rather than ever more
    // puffs.
    const float area = static_cast<float>(mask_width) * static_cast<float>(mask_height) / 22500.0f;
    if (area <= 1.0f)
        return 10;
    return static_cast<int>(area * 10.0f + 0.5f);
}

// A step of 10 gives 7 and a step of 20 gives 13. Since fog_step returns at least 10, the result
// is never zero and can be used as a divisor.
int BurnOutTakeItemByNameRenderable::fog_jitter(int step) { return round_half_away(static_cast<float>(step) / 1.5f); }

BurnOutTakeItemByNameRenderable::BurnOutTakeItemByNameRenderable(talvo::kiln::Animation3dLoader& loader,
                                                                 const std::shared_ptr<Kiln::Image>& image,
                                                                 const Kiln::IntPoint& position,
                                                                 const std::shared_ptr<Kiln::Image>& mask,
                                                                 const Kiln::IntPoint& mask_position, float completion_delay)
    : completion_delay_(completion_delay)
{
    const std::shared_ptr<talvo::kiln::a3d::Animation> animation = loader.load("game/item_by_name_dissapear");
    // Without the animation vanish_ stays empty, and the first update removes the renderable.
    if (!animation)
        return;
    vanish_ = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    vanish_->set_animation(animation);

    const int w = image ? image->GetWidth() : 0;
    const int h = image ? image->GetHeight() : 0;
    auto texture = std::make_shared<Kiln::MemoryImage>();
    texture->Create(256, 256);
    texture->ClearBits();
    if (w > 0 && h > 0) {
        // Fits the picture into the 256 square with its proportions kept, and the render scale
        // below undoes this. For 512 by 128, s is 0.5, the copy is 256 by 64 and the scale is 2.
        const float s = std::min(256.0f / static_cast<float>(w), 256.0f / static_cast<float>(h));
        const Kiln::IntRect destination(0, 0, round_half_away(static_cast<float>(w) * s),
                                        round_half_away(static_cast<float>(h) * s));
        texture->BltImageStretched(image.get(), destination, Kiln::IntRect(0, 0, w, h), Kiln::IntRect(0, 0, 256, 256),
                                   Kiln::Color(255, 255, 255, 255), 0, false);
        texture->MarkBitsChanged();
        vanish_->scale = std::max(static_cast<float>(w) / 256.0f, static_cast<float>(h) / 256.0f);
    }
    vanish_->set_texture("@ghost_object", texture);
    vanish_->set_position({static_cast<float>(position.x), static_cast<float>(position.y)});

    std::vector<std::shared_ptr<talvo::kiln::a3d::Animation>> fogs;
    const std::string fog_name = "game/item_by_name_overed_fog";
    // The first fog has the bare name, the next ones end in _2, _3 and so on. Loading stops at the
    // first name that fails, so a gap in the numbers hides the later ones.
    for (auto fog = loader.load(fog_name); fog; fog = loader.load(fog_name + "_" + std::to_string(fogs.size() + 1)))
        fogs.push_back(std::move(fog));
    if (fogs.empty() || !mask)
        return;
    const int mw = mask->GetWidth();
    const int mh = mask->GetHeight();
    const int step = fog_step(mw, mh);
    const int jitter = fog_jitter(step);
    // Samples the middle of each grid cell: 5, 15, 25 for a step of 10.
    for (int y = step / 2; y < mh; y += step) {
        for (int x = step / 2; x < mw; x += step) {
            if (!talvo::kiln::image_pixel_hit(mask.get(), math::Point2<int>(x, y)))
                continue;
            FogPuff puff;
            puff.start_delay = talvo::kiln::random_between(0.0f, 0.25f);
            puff.render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
            // The unsigned cast keeps a negative random number from giving a negative index; the
            // list is known not to be empty here.
            const auto choice = static_cast<std::uint32_t>(task_list_random_int()) % fogs.size();
            puff.render->set_animation(fogs[choice]);
            const int dy = platform::crand() % jitter - jitter / 2;
            // The remainder is cast back to int before the subtraction, which would otherwise wrap
            // around in unsigned arithmetic. A jitter of 7 gives shifts from -3 to 3.
            const int dx = static_cast<int>(static_cast<std::uint32_t>(task_list_random_int()) % jitter) - jitter / 2;
            puff.render->set_position(
                {static_cast<float>(mask_position.x + x + dx), static_cast<float>(mask_position.y + y + dy)});
            fog_puffs_.push_back(std::move(puff));
        }
    }
}

BurnOutTakeItemByNameRenderable::~BurnOutTakeItemByNameRenderable() = default;

void BurnOutTakeItemByNameRenderable::update(float dt)
{
    if (!vanish_) {
        if (!is_removed())
            remove();
        return;
    }
    // A negative delay skips the early finish and leaves the callback to on_remove. The done flag
    // covers a delay that lands exactly on zero, which would enter this block again.
    if (completion_delay_ >= 0) {
        completion_delay_ -= dt;
        if (completion_delay_ <= 0 && !completion_done_) {
            completion_done_ = true;
            // Empties the member before calling, so that on_remove finds nothing left to call and
            // the callback runs once.
            const std::function<void()> finish = std::exchange(on_finish_, {});
            if (finish)
                finish();
        }
    }
    vanish_->update(dt);
    for (auto puff = fog_puffs_.begin(); puff != fog_puffs_.end();) {
        // A puff whose delay runs out in this update is drawn at once but starts to advance on the
        // next one.
        if (puff->start_delay > 0) {
            puff->start_delay -= dt;
            ++puff;
            continue;
        }
        puff->render->update(dt);
        if (puff->render->time() >= puff->render->play_time())
            puff = fog_puffs_.erase(puff);
        else
            ++puff;
    }
    // The ghost and the puffs can end in either order, so the effect waits for both.
    if (vanish_->time() >= vanish_->play_time() && fog_puffs_.empty() && !is_removed())
        remove();
}

void BurnOutTakeItemByNameRenderable::draw(Kiln::Graphics& graphics)
{
    // The ghost is drawn first so that the fog lies over it.
    if (vanish_)
        vanish_->render(graphics);
    for (const FogPuff& puff : fog_puffs_)
        if (puff.start_delay <= 0)
            puff.render->render(graphics);
}

} // namespace talvo::kiln_game::kv_engine
