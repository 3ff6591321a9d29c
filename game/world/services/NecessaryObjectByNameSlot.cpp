/*
 * Turns a title into an image on demand and draws it fitted to a box, for a plain slot and for a
 * grid slot that overrides the rendering and the strike-out. Setters that affect the look drop the
 * cached image, and the next draw, drawn_rect or image_size builds it again through the virtual
 * on_create_image. In the grid slot strike_out stores a completion, update advances progress_
 * until it reaches 1 and then runs it, and draw shows the strike at that progress. The slot holds
 * its object weakly, so the copied title goes on serving after the object is gone.
 */
#include "game/world/services/NecessaryObjectByNameSlot.h"

#include <algorithm>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Null for a null object as well as for one without the interface, so callers need a single test.
const ItemByNameTaskFace* task_of(const logic::BaseSceneObject* object)
{
    return dynamic_cast<const ItemByNameTaskFace*>(object);
}

std::shared_ptr<Kiln::MemoryImage> blank_image(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    image->ClearBits();
    return image;
}

} // namespace

NecessaryObjectByNameSlot::NecessaryObjectByNameSlot(const std::shared_ptr<logic::BaseSceneObject>& object) : object_(object)
{
    if (!object)
        return;
    // These are copies, so the slot can still be matched by context and name once object_ has
    // expired. An object without the task interface leaves the title empty, and an empty title
    // gives no image.
    task_context_ = item_task_context(*object);
    name_ = item_name(*object);
    if (const auto* task = task_of(object.get()))
        title_ = task->task_title();
}

// Leaves object_ empty, so rebuild_image finds nothing to read from and keeps the title given
// here.
NecessaryObjectByNameSlot::NecessaryObjectByNameSlot(std::string task_context, std::string name, std::wstring title)
    : task_context_(std::move(task_context)), name_(std::move(name)), title_(std::move(title))
{
}

NecessaryObjectByNameSlot::~NecessaryObjectByNameSlot() = default;

void NecessaryObjectByNameSlot::set_alpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

void NecessaryObjectByNameSlot::set_font(std::shared_ptr<Kiln::Font> font)
{
    font_ = std::move(font);
    drop_image();
}

void NecessaryObjectByNameSlot::set_color(const Kiln::Color& color)
{
    color_ = color;
    drop_image();
}

void NecessaryObjectByNameSlot::drop_image() { image_.reset(); }

void NecessaryObjectByNameSlot::rebuild_image()
{
    image_.reset();
    // An object that is dead or out of its scene is not asked, and the last known title stays in
    // use.
    if (const auto object = object_.lock(); object && object->scene())
        if (const auto* task = task_of(object.get()))
            title_ = task->task_title();
    image_ = on_create_image();
}

math::Dimensions2<int> NecessaryObjectByNameSlot::image_size()
{
    // With no font or no title the build yields nothing, so it is tried again at each call until
    // both are there.
    if (!image_)
        rebuild_image();
    if (!image_)
        return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

std::shared_ptr<Kiln::MemoryImage> NecessaryObjectByNameSlot::on_create_image()
{
    if (!font_ || title_.empty())
        return {};
    const int width = font_->StringWidth(title_);
    const int height = font_->GetHeight();
    auto image = blank_image(width, height);
    Kiln::ImageGraphics graphics(image.get());
    font_->DrawString(graphics, 0, font_->GetAscent(), title_, color_, Kiln::IntRect(0, 0, width, height));
    image->MarkBitsChanged();
    return image;
}

Kiln::IntRect NecessaryObjectByNameSlot::drawn_rect()
{
    if (!image_)
        rebuild_image();
    if (!image_ || image_->GetWidth() <= 0)
        return {};
    // The width sets the scale and the height follows from it. A 200x40 image in a 100x30 slot at
    // y 10 has scale 0.5 and height 20, so y becomes 10 + 10 / 2 = 15 and the result is 100 wide
    // and 20 high.
    const float scale = static_cast<float>(size_.width) / static_cast<float>(image_->GetWidth());
    const float height = static_cast<float>(image_->GetHeight()) * scale;
    const int y = position_.y + static_cast<int>(static_cast<float>(size_.height) - height + 0.5f) / 2;
    return {position_.x, y, size_.width, static_cast<int>(height + 0.5f)};
}

void NecessaryObjectByNameSlot::draw(Kiln::Graphics& graphics)
{
    // Called before the image is tested, because drawn_rect is what builds a missing image.
    const Kiln::IntRect drawn = drawn_rect();
    if (!image_ || image_->GetWidth() <= 0)
        return;
    const float scale = static_cast<float>(size_.width) / static_cast<float>(image_->GetWidth());
    talvo::kiln::draw_image_scaled_alpha(image_.get(), &graphics, drawn.x, drawn.y, alpha_, scale, 0);
}

void NecessaryObjectByNameSlot::update(float) {}

void NecessaryObjectByNameSlot::strike_out(std::function<void()> on_done)
{
    if (on_done)
        on_done();
}

// --- the grid slot ---------------------------------------------------------------

Ambrith3NecessaryObjectByNameSlot::Ambrith3NecessaryObjectByNameSlot(const std::shared_ptr<logic::BaseSceneObject>& object,
                                                                     const GridSlotSettings& settings)
    : NecessaryObjectByNameSlot(object), settings_(settings)
{
    if (!object)
        return;
    std::shared_ptr<GameResources> resources;
    try {
        resources = object_game_resources(object.get());
    } catch (const std::logic_error&) {
        // An object outside a game has no resources: the red line serves.
    }
    if (!resources)
        return;
    if (auto animation = resources->animation("game/name_strike_out")) {
        strike_animation_ = std::make_shared<talvo::kiln::a3d::AnimationRender>();
        strike_animation_->set_animation(std::move(animation));
    }
}

// Looks up no animation, so the strike is the red line unless set_strike_animation supplies one.
Ambrith3NecessaryObjectByNameSlot::Ambrith3NecessaryObjectByNameSlot(std::string task_context, std::string name,
                                                                     std::wstring title, const GridSlotSettings& settings)
    : NecessaryObjectByNameSlot(std::move(task_context), std::move(name), std::move(title)), settings_(settings)
{
}

Ambrith3NecessaryObjectByNameSlot::~Ambrith3NecessaryObjectByNameSlot() = default;

// strike_out is what rewinds and places the animation, so one set during a strike keeps its own
// time and position.
void Ambrith3NecessaryObjectByNameSlot::set_strike_animation(std::shared_ptr<talvo::kiln::a3d::AnimationRender> animation)
{
    strike_animation_ = std::move(animation);
}

// True just when the object is alive, not shown, in a scene, and the scene's list is neither
// flying nor removing it. The last two tests keep a name that is being taken in color_ instead of
// the hidden colour. A single object with no renderable interface counts as not hidden.
bool Ambrith3NecessaryObjectByNameSlot::hidden_in_scene() const
{
    const auto object = object_.lock();
    if (!object)
        return false;
    // An entry for several objects has no picture of its own: it shows
    // while one of its parts does.
    if (const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(object.get())) {
        for (const auto& part : multi->parts()) {
            const auto alive = part.lock();
            const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(alive.get());
            if (renderable && renderable->shown())
                return false;
        }
    } else {
        const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(object.get());
        if (!renderable || renderable->shown())
            return false;
    }
    ProfileBlock block("Ambrith3NecessaryObjectByNameSlot::on_create_image::hidden_object");
    if (!object->scene())
        return false;
    const auto list =
        std::dynamic_pointer_cast<NecessaryObjectsByNameSceneObject>(find_necessary_objects_by_name(*object->scene()));
    return list && !list->is_in_flight(object.get()) && !list->is_being_removed(object.get());
}

// Uses the fonts of settings_, not font_, and picks font and colour before measuring, since the
// width decides the layout. For a column of 120, a name 150 wide in the main font and 110 in the
// small one becomes a single small line. If the small font still gave 130, the name would be
// wrapped at 120 when multiline is set, and otherwise stay wider than the column for draw to
// scale.
std::shared_ptr<Kiln::MemoryImage> Ambrith3NecessaryObjectByNameSlot::on_create_image()
{
    ProfileBlock block("Ambrith3NecessaryObjectByNameSlot::on_create_image");
    if (!settings_.main_font || title_.empty())
        return {};
    std::shared_ptr<Kiln::Font> font = settings_.main_font;
    Kiln::Color color = color_;
    if (hidden_in_scene()) {
        color = settings_.hidden_color;
        // Without a font of their own hidden names keep the main one.
        if (settings_.hidden_font)
            font = settings_.hidden_font;
    }
    talvo::kiln::TextMarkup markup;
    markup.set_text(title_);
    markup.set_font(font);
    markup.set_color(color);
    markup.set_lines_h_align(1);
    math::Dimensions2<int> size = markup.dimensions();
    if (size.width > settings_.column_width) {
        if (settings_.small_font && settings_.small_font != font) {
            markup.set_font(settings_.small_font);
            size = markup.dimensions();
        }
        if (settings_.multiline && size.width > settings_.column_width) {
            markup.set_max_width(settings_.column_width);
            markup.set_line_offset(settings_.line_offset);
            size = markup.dimensions();
        }
    }
    // At least one pixel each way, so that drawn_rect never divides by a zero width for this
    // image.
    auto image = blank_image(std::max(size.width, 1), std::max(size.height, 1));
    Kiln::ImageGraphics graphics(image.get());
    markup.set_position({0, 0});
    markup.draw(&graphics);
    image->MarkBitsChanged();
    return image;
}

// Replaces a completion still pending without running it. The animation is placed once, here, so
// moving or resizing the slot during the strike does not carry it along.
void Ambrith3NecessaryObjectByNameSlot::strike_out(std::function<void()> on_done)
{
    on_done_ = std::move(on_done);
    strike_time_ = 0.0f;
    if (strike_animation_) {
        strike_animation_->set_time(0.0f);
        // On the name as drawn: scaled to the slot's width, centred in its height.
        const Kiln::IntRect drawn = drawn_rect();
        strike_animation_->set_position(
            {static_cast<float>(drawn.x + drawn.width / 2), static_cast<float>(drawn.y + drawn.height / 2)});
    }
}

// Drops a pending completion without running it, so update has nothing left to do. Without an
// animation the alpha is set to 0.5, the value at which a line strike ends.
void Ambrith3NecessaryObjectByNameSlot::mark_taken()
{
    set_color(settings_.taken_color);
    on_done_ = {};
    progress_ = 1.0f;
    if (!strike_animation_)
        set_alpha(0.5f);
}

void Ambrith3NecessaryObjectByNameSlot::update(float elapsed)
{
    if (!on_done_)
        return;
    if (strike_animation_) {
        strike_animation_->update(elapsed);
        strike_time_ += elapsed;
        const float play_time = strike_animation_->play_time();
        // Testing the finished case first also covers a play time of zero, which would otherwise
        // be a divisor. With a play time of 0.8, a strike time of 0.2 gives 0.25.
        progress_ = play_time <= strike_time_ ? 1.0f : strike_time_ / play_time;
    } else {
        progress_ = std::min(progress_ + line_strike_speed * elapsed, 1.0f);
        // The name fades from full to half opacity as the line grows: after 0.25 seconds progress_
        // is 0.5 and alpha 0.75.
        set_alpha((1.0f - progress_) * 0.5f + 0.5f);
    }
    // Exact comparison works because both branches assign 1.0f itself at the end instead of
    // summing up to it.
    if (progress_ == 1.0f) {
        set_color(settings_.taken_color);
        // Emptied before the call, so the completion already sees striking() as false and may
        // start another strike without having it wiped afterwards. No member is touched after
        // done().
        const std::function<void()> done = std::exchange(on_done_, {});
        done();
    }
}

void Ambrith3NecessaryObjectByNameSlot::draw(Kiln::Graphics& graphics)
{
    NecessaryObjectByNameSlot::draw(graphics);
    if (progress_ <= 0.0f)
        return;
    if (strike_animation_) {
        strike_animation_->render(graphics);
        return;
    }
    // Through the middle of the name as drawn, across its drawn width.
    const Kiln::IntRect drawn = drawn_rect();
    const int y = drawn.y + drawn.height / 2;
    // Rounded to whole pixels: a name drawn 100 wide at progress 0.25 gets a line of 25.
    const int length = static_cast<int>(static_cast<float>(drawn.width) * progress_ + 0.5f);
    const Kiln::Color saved = graphics.GetColor();
    graphics.SetColor(Kiln::Color(255, 0, 0, 255));
    graphics.FillRect(drawn.x, y, length, 1);
    graphics.SetColor(saved);
}

} // namespace talvo::kiln_game::kv_engine
