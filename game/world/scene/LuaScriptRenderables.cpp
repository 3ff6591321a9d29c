/*
 * Turns the pictures, animations and texts that scripts make into renderables of the layers. The
 * owner looks an id up as an image or an animation and wraps what it finds; a second call,
 * add_renderable, hands the wrapper to the layers by dispatching an action. From then on a
 * picture's wrapper passes each script call to its inner renderable, while a text keeps position,
 * box, alignment and alpha itself and applies them when it draws. The owner keeps only the address
 * of its object or game, which must therefore outlive it.
 */
#include "game/world/scene/LuaScriptRenderables.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace talvo::kiln_game::kv_engine {

namespace {

Animation3dSceneObjectRenderable* animation_of(const std::shared_ptr<SceneObjectRenderableInterface>& inner)
{
    // Null for a plain picture. The animation methods below rely on this: the getters then answer
    // 0 and the setters do nothing, so a script may call them on either kind.
    return dynamic_cast<Animation3dSceneObjectRenderable*>(inner.get());
}

// The game's resources of the object's session; empty while the object is
// not in a scene of a game that has a session.
std::shared_ptr<GameResources> resources_of(const logic::BaseSceneObject& object)
{
    const logic::BaseScene* scene = object.scene();
    // Each link is reached through the one before it, so the order of the tests matters. A missing
    // scene, game or session all give the same null.
    if (!scene || !scene->game() || !scene->game()->session())
        return nullptr;
    return scene_game_resources(*scene);
}

// The dispatcher that reaches the game screen; null while the object is not
// in a scene of a game that has a session.
ActionDispatcher* dispatcher_of(const logic::BaseSceneObject& object)
{
    const logic::BaseScene* scene = object.scene();
    if (!scene || !scene->game() || !scene->game()->session())
        return nullptr;
    // The address of a reference, so the only null a caller has to expect is the one above.
    return &logic::scene_object_dispatcher(object);
}

// 0, 1 or 2 parts of the free room: left, centre, right (top, centre,
// bottom).
int aligned(int room, int align) { return align == 1 ? room / 2 : align == 2 ? room : 0; }

} // namespace

// LuaLayerRenderable.

LuaLayerRenderable::LuaLayerRenderable(std::shared_ptr<SceneObjectRenderableInterface> inner) : inner_(std::move(inner))
{
    // The wrapper starts at the inner renderable's level. A later set_deep_level changes the
    // wrapper alone, since it goes to BaseRenderable and not to inner_. The inner pointer is used
    // unchecked here and in the forwarding methods, so it must not be null.
    BaseRenderable::set_deep_level(inner_->deep_level());
}

LuaLayerRenderable::~LuaLayerRenderable() = default;

void LuaLayerRenderable::set_position(const math::PositionF& position)
{
    inner_->set_position(FloatPoint{position.x, position.y});
}

void LuaLayerRenderable::set_alpha(float alpha) { inner_->set_alpha(alpha); }

void LuaLayerRenderable::set_color(const LuaColor& color)
{
    inner_->set_color(Kiln::Color(color.red, color.green, color.blue, color.alpha));
}

void LuaLayerRenderable::set_scale(float scale) { inner_->set_scale(scale); }

void LuaLayerRenderable::set_angle(float radians, float centre_x, float centre_y)
{
    inner_->set_rotation(radians, centre_x, centre_y);
}

void LuaLayerRenderable::set_draw_mode(int mode) { inner_->set_draw_mode(mode); }

void LuaLayerRenderable::set_colorop(int operation) { inner_->set_color_op(operation); }

void LuaLayerRenderable::set_alphaop(int operation) { inner_->set_alpha_op(operation); }

math::DimensionsI LuaLayerRenderable::dimensions() const
{
    const IntSize size = inner_->dimensions();
    return {size.width, size.height};
}

bool LuaLayerRenderable::hit_test(const math::Point2<int>& point) const { return inner_->inside({point.x, point.y}); }

float LuaLayerRenderable::animation_time() const
{
    const auto* animation = animation_of(inner_);
    return animation ? animation->time() : 0.0f;
}

float LuaLayerRenderable::animation_play_time() const
{
    const auto* animation = animation_of(inner_);
    return animation ? animation->play_time() : 0.0f;
}

void LuaLayerRenderable::set_animation_time(float seconds)
{
    if (auto* animation = animation_of(inner_))
        animation->set_time(seconds);
}

void LuaLayerRenderable::set_animation_speed(float speed)
{
    if (auto* animation = animation_of(inner_))
        animation->set_speed(speed);
}

void LuaLayerRenderable::pause_animation(bool pause)
{
    if (auto* animation = animation_of(inner_))
        animation->set_paused(pause);
}

kiln::a3d::AnimationRender* LuaLayerRenderable::animation_render()
{
    auto* animation = animation_of(inner_);
    // A borrowed pointer without ownership; null when the inner renderable is not a 3-D animation.
    return animation ? &animation->render() : nullptr;
}

bool LuaLayerRenderable::scene_object_renderable() const
{
    // Asks for the image face, not for one concrete class. image() makes the same cast, so it can
    // give a picture only where this answers true.
    return dynamic_cast<const ImageRenderableFace*>(inner_.get()) != nullptr;
}

std::shared_ptr<Kiln::Image> LuaLayerRenderable::image() const
{
    const auto* picture = dynamic_cast<const ImageRenderableFace*>(inner_.get());
    return picture ? picture->image() : nullptr;
}

math::PositionF LuaLayerRenderable::current_position() const
{
    // Read back from the inner renderable, which set_position wrote to; the wrapper keeps no copy
    // that could differ.
    const FloatPoint at = inner_->position_f();
    return {at.x, at.y};
}

void LuaLayerRenderable::update(float dt) { inner_->call_update(dt); }

// The inner renderable applies its own visibility here, apart from the flag that show and hide set
// on the wrapper.
void LuaLayerRenderable::draw(Kiln::Graphics& graphics) { inner_->draw_if_visible(graphics); }

// LuaLayerTextRenderable.

LuaLayerTextRenderable::LuaLayerTextRenderable(std::shared_ptr<kiln::TextMarkup> markup, int deep_level)
    : markup_(std::move(markup))
{
    BaseRenderable::set_deep_level(deep_level);
}

LuaLayerTextRenderable::~LuaLayerTextRenderable() = default;

void LuaLayerTextRenderable::mark_text_dirty() { markup_->invalidate(); }

// The size is dropped: measuring is what brings the layout up to date after mark_text_dirty.
void LuaLayerTextRenderable::update_text() { markup_->dimensions(); }

math::DimensionsI LuaLayerTextRenderable::dimensions() const
{
    // One positive side is enough for the box to count, and then both its sides are used: a box of
    // 200 by 0 answers 200 by 0, not the text's height.
    if (box_.width > 0 || box_.height > 0)
        return box_;
    return markup_->dimensions();
}

math::Point2<int> LuaLayerTextRenderable::text_origin() const
{
    const math::DimensionsI text = markup_->dimensions();
    const math::DimensionsI box = dimensions();
    // A box of 200 by 50 around a text of 120 by 20 leaves 80 by 30 free; alignments 1 and 2 then
    // give the origin (40, 30). Without a box the free room is 0 and the alignments change
    // nothing. A text wider than its box gives negative room, so when centred it sticks out on
    // both sides.
    return {aligned(box.width - text.width, h_align_), aligned(box.height - text.height, v_align_)};
}

bool LuaLayerTextRenderable::hit_test(const math::Point2<int>& point) const
{
    const math::DimensionsI size = dimensions();
    const float x = static_cast<float>(point.x) - position_.x;
    const float y = static_cast<float>(point.y) - position_.y;
    // The left and top edges belong to the area, the right and bottom ones do not: at x 10 with
    // width 100, points 10 to 109 hit and 110 misses. The whole box counts, not just the letters.
    return x >= 0 && y >= 0 && x < static_cast<float>(size.width) && y < static_cast<float>(size.height);
}

void LuaLayerTextRenderable::draw(Kiln::Graphics& graphics)
{
    if (alpha_ <= 0.0f)
        return;
    const math::Point2<int> origin = text_origin();
    // The position is rounded before the whole-number origin is added, so the text keeps the same
    // offset in its box while it moves by fractions of a pixel.
    markup_->set_position({round_half_away(position_.x) + origin.x, round_half_away(position_.y) + origin.y});
    const Kiln::Color colour = markup_->color();
    Kiln::Color faded = colour;
    // Scales the markup's own alpha, rounded to nearest: 255 at 0.5 gives 127.5, stored as 128.
    // The cap at 1 keeps the result from exceeding the markup's alpha.
    faded.mAlpha = static_cast<int>(static_cast<float>(colour.mAlpha) * std::min(alpha_, 1.0f) + 0.5f);
    markup_->set_color(faded);
    markup_->draw(&graphics);
    // The markup must get its full colour back, or the next draw would fade the faded value again:
    // 128, then 64, and so on.
    markup_->set_color(colour);
}

std::shared_ptr<Kiln::Image> LuaLayerTextRenderable::image() const
{
    const math::DimensionsI size = markup_->dimensions();
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(size.width, size.height);
    picture->ClearBits();
    Kiln::ImageGraphics graphics(picture.get());
    const math::Point2<int> at = markup_->position();
    // The markup draws at its own position, so it moves to the picture's corner for this one draw
    // and back afterwards. Box, alignments and alpha_ play no part in the picture.
    markup_->set_position({0, 0});
    markup_->draw(&graphics);
    markup_->set_position(at);
    return picture;
}

// LuaScriptRenderablesOwner.

class LuaScriptRenderablesOwner::Fonts : public GameFontSource {
public:
    explicit Fonts(const LuaScriptRenderablesOwner& owner) : owner_(owner) {}
    std::shared_ptr<Kiln::Font> font(const std::string& name) override
    {
        // Looked up at each request, so a font asked for after the object left its scene is null.
        // The reference to the owner is why fonts() hands this source out only weakly.
        const std::shared_ptr<GameResources> resources = owner_.resources();
        return resources ? resources->font(name) : nullptr;
    }

private:
    const LuaScriptRenderablesOwner& owner_;
};

// game_ stays null here, which is why resources() and dispatcher() test object_ first.
LuaScriptRenderablesOwner::LuaScriptRenderablesOwner(const logic::BaseSceneObject& object, Source source)
    : object_(&object), source_(source), fonts_(std::make_shared<Fonts>(*this))
{
}

// With the source fixed to game, create_resource_renderable never takes the branch that reads
// object_, which is null here.
LuaScriptRenderablesOwner::LuaScriptRenderablesOwner(const logic::BaseGame& game)
    : game_(&game), source_(Source::game), fonts_(std::make_shared<Fonts>(*this))
{
}

std::shared_ptr<GameResources> LuaScriptRenderablesOwner::resources() const
{
    if (object_)
        return resources_of(*object_);
    return game_->session() ? game_resources(*game_) : nullptr;
}

ActionDispatcher* LuaScriptRenderablesOwner::dispatcher() const
{
    if (object_)
        return dispatcher_of(*object_);
    return game_->session() ? &logic::game_dispatcher(*game_) : nullptr;
}

LuaScriptRenderablesOwner::~LuaScriptRenderablesOwner() = default;

void LuaScriptRenderablesOwner::add_renderable(const std::shared_ptr<LuaRenderableTarget>& renderable, int placement)
{
    auto layered = std::dynamic_pointer_cast<BaseRenderable>(renderable);
    ActionDispatcher* destination = dispatcher();
    // Placement 1 is sent as 2 and any other value as 0. A target that is not a BaseRenderable, or
    // a missing dispatcher, means the layers never receive it, and the caller is not told.
    if (layered && destination)
        destination->dispatch(AddRenderableAction(std::move(layered), placement == 1 ? 2 : 0, 0));
}

void LuaScriptRenderablesOwner::attach_control(const std::shared_ptr<kiln::Control>& control, int interface_layer)
{
    ActionDispatcher* destination = dispatcher();
    // The control goes into the action as a bare pointer, so the caller's shared pointer is not
    // passed on.
    if (control && destination)
        destination->dispatch(logic::AttachControlAction(control.get(), interface_layer, 0));
}

std::shared_ptr<LuaRenderableTarget> LuaScriptRenderablesOwner::create_resource_renderable(const std::string& id)
{
    std::shared_ptr<Kiln::Image> image;
    std::shared_ptr<kiln::a3d::Animation> animation;
    // Source::scene is only possible with an object, so object_ needs no test. An id missing from
    // the scene's pictures is not looked for in the game's resources.
    if (source_ == Source::scene) {
        const logic::BaseScene* scene = object_->scene();
        const std::shared_ptr<ScenePictures> pictures = scene ? scene_pictures_of(*scene) : nullptr;
        if (pictures) {
            image = pictures->image(id);
            // An image wins over an animation of the same id; the animation is asked for only when
            // there is no image. The game branch keeps the same order.
            if (!image)
                animation = pictures->animation(id);
        }
    } else if (const std::shared_ptr<GameResources> resources = this->resources()) {
        image = resources->image(id);
        if (!image)
            animation = resources->animation(id);
    }
    if (image)
        return create_image_renderable(image);
    if (animation)
        return std::make_shared<LuaLayerRenderable>(std::make_shared<Animation3dSceneObjectRenderable>(animation, 0));
    // Reached for an unknown id and also when the object has no scene or session to look in.
    return nullptr;
}

std::shared_ptr<LuaRenderableTarget>
LuaScriptRenderablesOwner::create_image_renderable(const std::shared_ptr<Kiln::Image>& image)
{
    return std::make_shared<LuaLayerRenderable>(std::make_shared<SceneObjectRenderable>(image, 0));
}

std::shared_ptr<LuaTextRenderableTarget>
LuaScriptRenderablesOwner::create_text_renderable(std::shared_ptr<kiln::TextMarkup> markup, int deep_level)
{
    // The text renderable uses its markup unchecked, so a null one has to be stopped here.
    if (!markup)
        return nullptr;
    return std::make_shared<LuaLayerTextRenderable>(std::move(markup), deep_level);
}

std::weak_ptr<GameFontSource> LuaScriptRenderablesOwner::fonts() { return fonts_; }

} // namespace talvo::kiln_game::kv_engine
