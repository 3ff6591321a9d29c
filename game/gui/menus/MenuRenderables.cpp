/*
 * Fetches named pictures from the game resources and draws them, fades an image, shows loading
 * progress and writes the version text. A MenuRenderable starts empty: load() must run before it
 * draws anything, and unload() returns it to that state, so the two can alternate. The resources
 * are held weakly and locked at the moment of use, so an expired owner leaves an object without
 * picture or font. StaticRenderable passes a control's update and draw on to a renderable, while
 * the version control gets its font and colour through property updaters.
 */
#include "game/gui/menus/MenuRenderables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/font/SysFont.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

// MenuRenderable ----------------------------------------------------------------

MenuRenderable::MenuRenderable(std::string name, std::weak_ptr<GameResources> resources)
    : name_(std::move(name)), resources_(std::move(resources))
{
}

MenuRenderable::~MenuRenderable() = default;

// The flag is cleared before the lookup, so a failed fetch counts as done: further calls return
// false without searching again until unload() sets the flag back.
bool MenuRenderable::load()
{
    if (unloaded_) {
        unloaded_ = false;
        image_.reset();
        animation_.reset();
        if (const std::shared_ptr<GameResources> resources = resources_.lock()) {
            image_ = resources->image(name_);
            // An image wins over an animation of the same name; the animation is looked up when
            // there is no image, so image_ and animation_ are not both set.
            if (!image_) {
                if (std::shared_ptr<talvo::kiln::a3d::Animation> animation = resources->animation(name_)) {
                    animation_ = std::make_shared<talvo::kiln::a3d::AnimationRender>();
                    animation_->set_animation(std::move(animation));
                }
            }
        }
    }
    return image_ || animation_;
}

void MenuRenderable::unload()
{
    // A renderable that was never loaded, or was already unloaded, returns here and does not ask
    // the resources to release a name it is not using.
    if (unloaded_)
        return;
    unloaded_ = true;
    // Its own references go first, so this object no longer holds the picture when the resources
    // are told to release it.
    image_.reset();
    animation_.reset();
    if (const std::shared_ptr<GameResources> resources = resources_.lock())
        resources->unload(name_);
}

void MenuRenderable::update(float dt)
{
    if (animation_)
        animation_->update(dt);
}

void MenuRenderable::draw(Kiln::Graphics& graphics)
{
    if (image_)
        talvo::kiln::draw_image(image_.get(), &graphics, 0, 0);
    else if (animation_)
        animation_->render(graphics);
}

// StaticRenderable --------------------------------------------------------------

StaticRenderable::StaticRenderable() = default;

StaticRenderable::~StaticRenderable() = default;

void StaticRenderable::on_update(float seconds)
{
    // A control without a renderable stays valid and does nothing on update or draw.
    if (renderable_)
        renderable_->call_update(seconds);
}

void StaticRenderable::on_draw(Kiln::Graphics* g)
{
    if (renderable_ && g)
        renderable_->draw_if_visible(*g);
}

// Pictures and faders ------------------------------------------------------------

void MenuImageRenderable::set_alpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

void MenuImageRenderable::draw(Kiln::Graphics& graphics)
{
    if (image_)
        talvo::kiln::draw_image_alpha(image_.get(), &graphics, position_.x, position_.y, alpha_, 0);
}

// Both ends are clamped before they are stored, so the line between them stays within 0..1 and the
// end test compares opacities that can really be drawn.
MenuAlphaFader::MenuAlphaFader(std::shared_ptr<Kiln::Image> image, float start_alpha, float end_alpha, float seconds)
    : MenuImageRenderable(std::move(image)), start_(std::clamp(start_alpha, 0.0f, 1.0f)),
      end_(std::clamp(end_alpha, 0.0f, 1.0f)), total_(seconds), remaining_(seconds)
{
    set_alpha(start_);
}

void MenuAlphaFader::update(float dt)
{
    // Updates after the removal are ignored, so on_complete runs once at most.
    if (is_removed())
        return;
    remaining_ -= dt;
    if (remaining_ > 0 && total_ > 0) {
        // The elapsed share of the time moves the opacity. From 1 to 0 over 2 seconds, after 0.5
        // seconds remaining_ is 1.5 and the opacity is 1 + (1 - 0.75) * (0 - 1) = 0.75. The test
        // of total_ above keeps this division away from zero.
        set_alpha(start_ + (1 - remaining_ / total_) * (end_ - start_));
        // Drawn within a level of the end, rounding hides the difference
        // from the end: the fade is over, so the first frame that looks it
        // is the first without the picture.
        if (std::abs(talvo::kiln::opacity_byte(alpha()) - talvo::kiln::opacity_byte(end_)) > 1)
            return;
    }
    // The exact end is set before the callback, which therefore sees the final opacity and a fader
    // not yet marked as removed by this update.
    set_alpha(end_);
    if (on_complete)
        on_complete();
    remove();
}

// LoadingProgressRenderable -----------------------------------------------------

LoadingProgressRenderable::LoadingProgressRenderable() : LoadingProgressRenderable(SharedLoadingAnimation::instance()) {}

LoadingProgressRenderable::LoadingProgressRenderable(SharedLoadingAnimation& shared) : use_(shared)
{
    ProfileBlock block("LoadingProgressRenderable::ctor");
}

LoadingProgressRenderable::~LoadingProgressRenderable() = default;

void LoadingProgressRenderable::draw(Kiln::Graphics& graphics)
{
    const float p = progress();
    // Progress picks the moment of the animation instead of elapsed time: at 0.25 an animation of
    // 4 seconds is drawn at second 1. The pointer is asked for on each draw, so the bar stands in
    // until an animation is there.
    if (const std::shared_ptr<SharedLoadingAnimation::Animation> animation = use_.animation()) {
        animation->render_at(&graphics, 0.0f, 0.0f, p * animation->play_time(), 1.0f, Kiln::Color(255, 255, 255, 255), -1);
        return;
    }
    draw_loading_bar(graphics, p, talvo::kiln::wide_screen_offset());
}

void draw_loading_bar(Kiln::Graphics& graphics, float progress, const math::Point2<int>& offset)
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    const int width = app ? app->GetWidth() : 0;
    const int height = app ? app->GetHeight() : 0;
    // The fill comes before any SetColor, because it uses the colour the caller has set.
    graphics.FillRect(0, 0, width, height);
    const Kiln::Color kept = graphics.GetColor();
    // On a screen of 800 x 600 without offset the bar starts at 300, 290.
    const int x = (width - 200) / 2 + offset.x;
    const int y = (height - 20) / 2 + offset.y;
    graphics.SetColor(Kiln::Color(255, 255, 255));
    // Adding 0.5 rounds to the nearest pixel: progress 0.333 gives 66.6 and is drawn 67 wide.
    graphics.FillRect(x, y, static_cast<int>(progress * 200 + 0.5f), 20);
    graphics.SetColor(Kiln::Color(255, 0, 0));
    graphics.DrawRect(x, y, 200, 20);
    graphics.SetColor(kept);
}

// System fonts ------------------------------------------------------------------

namespace {

std::string trimmed(const std::string& text)
{
    // The parameter is unsigned char because isspace is undefined for negative values, which a
    // plain char can hold.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In a text of blanks alone, first reaches the end and last the beginning, so the comparison
    // yields an empty string instead of a reversed range.
    return first < last ? std::string(first, last) : std::string();
}

// A leading decimal integer; 0 for text that is no number.
int leading_int(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // The cap of 2^40 keeps value * 10 from overflowing however many digits follow, yet lies above
    // the int range, so the clamp below still gives the int limit. Reading stops at the first
    // other character: "12pt" gives 12.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// "sys(Face, 18)" gives the face "Face" and the size 18; further parts are ignored.
std::optional<SysFontDescription> parse_sys_font(const std::string& description)
{
    const std::size_t sys = description.find("sys");
    if (sys == std::string::npos)
        return std::nullopt;
    const std::size_t open = description.find('(', sys);
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t close = description.find(')', open);
    if (close == std::string::npos)
        return std::nullopt;
    const std::string inside = description.substr(open + 1, close - open - 1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= inside.size()) {
        const std::size_t comma = inside.find(',', start);
        const std::string part = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty parts are skipped, so "sys(,Face,14)" still has Face first. The test comes before
        // trimming, so a part of blanks counts and becomes an empty face.
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.empty())
        return std::nullopt;
    SysFontDescription font;
    font.face = trimmed(parts[0]);
    if (parts.size() > 1)
        font.size = std::min(leading_int(trimmed(parts[1])), 50);
    return font;
}

// ProductVersion ----------------------------------------------------------------

MainMenuProductVersion::MainMenuProductVersion(const std::string& path, const std::string& version,
                                               std::weak_ptr<GameResources> resources)
    : resources_(std::move(resources))
{
    // The holder is made in the body, after resources_ is set, since its font updater calls
    // set_font(), which needs them.
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, path,
                                                                   std::string(talvo::kiln::lang_property_manager_id));
    holder_->get_string("font", "", properties::make_string_property_value_updater([this](const std::string& description) {
                            set_font(description);
                        }));
    properties::get_color(
        *holder_, "font_color", Kiln::Color(0, 0, 0, 255),
        properties::make_color_property_value_updater([this](const Kiln::Color& color) { color_ = color; }));
    const std::wstring wide_version = talvo::to_wstring(version);
    if (talvo::kiln::Skin* skin = talvo::kiln::skin())
        text_ = skin->text_replaced("root/app/@version", talvo::WTextMap().set(L"%version%", wide_version));
    else
        text_ = wide_version;
}

// The updaters write to font_ and color_. As holder_ is declared first it would be destroyed last,
// so it is dropped here while those members still exist.
MainMenuProductVersion::~MainMenuProductVersion() { holder_.reset(); }

void MainMenuProductVersion::set_font(const std::string& description)
{
    // The old font goes first, so a description that matches nothing leaves no font and on_draw()
    // writes nothing.
    font_.reset();
    if (const std::shared_ptr<GameResources> resources = resources_.lock())
        font_ = resources->find_font(description);
    if (font_)
        return;
    // The whole description was tried as a resource name first; it is parsed as a system font when
    // that finds nothing.
    if (const std::optional<SysFontDescription> sys = parse_sys_font(description)) {
        constexpr int ansi_charset = 0;
        try {
            font_ =
                std::make_shared<Kiln::SysFont>(Kiln::GetKilnApp(), sys->face, sys->size, ansi_charset, false, false, false);
        } catch (const std::exception&) {
            // A face the system cannot give leaves the text without a font.
            font_.reset();
        }
    }
}

void MainMenuProductVersion::on_draw(Kiln::Graphics* g)
{
    if (!font_ || !g)
        return;
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // The clip has the application's size, not the control's; without an application it is empty.
    const Kiln::IntRect clip(0, 0, app ? app->GetWidth() : 0, app ? app->GetHeight() : 0);
    font_->DrawString(*g, 0, font_->GetAscent(), text_, color_, clip);
}

} // namespace talvo::kiln_game::kv_engine
