/*
 * Draws, measures and hit-tests one part of a button in four states, as an image or as marked-up
 * text. The constructors tie property keys to setters or fields through value updaters, so the
 * values read at construction and later edits travel the same path. The image spot keeps raw
 * anchors and works out its aligned place on every call, while the text spot stores the aligned
 * place in the state's markup when place() runs. Both align by the scaled size. Text at a scale
 * other than 1 is drawn through a picture kept per state, which setters that change its pixels
 * throw away.
 */
#include "game/gui/buttons/ButtonSpots.h"

#include <stdexcept>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::gui {

namespace {

const Kiln::Color white(255, 255, 255, 255);
// The words offered for the alignment keys. They must stay equal to the literals compared in
// aligned_position and lines_alignment, because an unknown word quietly counts as left or top.
const char* const h_words = "left; center; right";
const char* const v_words = "top; center; bottom";

// Alpha counts too: a half-transparent white (255, 255, 255, 128) is not white here and takes the
// tinted drawing path.
bool is_white(const Kiln::Color& c) { return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255; }

// Without a registry nothing is registered and the spot works the same. The list only offers
// words; the alignment setters do not check what they are given.
void register_selecter(const std::string& id, const char* name, const char* words)
{
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(id, name, properties::make_strings_selecter(words, false, false, false));
}

} // namespace

const char* state_prefix(int state)
{
    // The index is the number of the button's State, which the methods below cast to int, so this
    // order must match the enumerators. The per-state arrays use the same index.
    static const char* const prefixes[] = {"normal", "active", "selected", "disabled"};
    return state >= 0 && state < 4 ? prefixes[state] : "";
}

// Example: anchor (100, 50), size 25 x 11, both words "center": x becomes 100 - 12 = 88 and y
// becomes 50 - 5 = 45. The anchor is taken by value, so the caller's point stays unchanged.
math::Point2<int> aligned_position(math::Point2<int> anchor, const math::Dimensions2<int>& size, const std::string& h_align,
                                   const std::string& v_align)
{
    if (h_align == "right")
        anchor.x -= size.width;
    else if (h_align == "center")
        anchor.x -= size.width / 2;
    if (v_align == "bottom")
        anchor.y -= size.height;
    else if (v_align == "center")
        anchor.y -= size.height / 2;
    return anchor;
}

int lines_alignment(const std::string& word)
{
    if (word == "center")
        return 1;
    if (word == "right")
        return 2;
    return 0;
}

int scaled_size(int size, float scale)
{
    // The cast cuts toward zero, so half a unit is added on the side of the sign first. Size 15 at
    // scale 0.5 gives 7.5, then 8.0, then 8; size -15 gives -8.
    const float product = scale * static_cast<float>(size);
    return static_cast<int>(product >= 0 ? product + 0.5f : product - 0.5f);
}

std::wstring skin_text_of(const std::string& key)
{
    if (talvo::kiln::Skin* skin = talvo::kiln::skin())
        return skin->text(key);
    // Without a skin the key itself is shown, each char widened on its own with no decoding.
    return std::wstring(key.begin(), key.end());
}

// ImageButtonSpot -----------------------------------------------------------

ImageButtonSpot::ImageButtonSpot(const std::string& path, const std::string& manager_id,
                                 std::shared_ptr<talvo::kiln::ImageLoader> image_loader)
    : holder_(path, manager_id), image_loader_(std::move(image_loader))
{
    // Checked before any key is read, because the image updaters below call set_image, which uses
    // the loader without a test.
    if (!image_loader_)
        throw std::invalid_argument("ImageButtonSpot needs an image loader");
    ProfileBlock block("ImageButtonSpot::ctor");
    // The lambdas hold this and a copy of the state number. The copy outlives the loop, and the
    // spot must stay at its address while the updaters can run.
    for (int state = 0; state < 4; ++state)
        holder_.get_string(std::string(state_prefix(state)) + "_image", "",
                           properties::make_string_property_value_updater(
                               [this, state](const std::string& name) { set_image(name, state); }));
    for (int state = 0; state < 4; ++state)
        properties::get_position(
            holder_, std::string(state_prefix(state)) + "_position", {0, 0},
            talvo::kiln::make_point_value_updater([this, state](const math::Point2<int>& p) { set_position(p, state); }));
    // Scale goes straight into the field, as do the alignments below: nothing is derived from them
    // ahead of time, so position() and draw() pick up a new value on their next call.
    for (int state = 0; state < 4; ++state)
        holder_.get_float(std::string(state_prefix(state)) + "_scale", 1,
                          properties::make_float_value_updater(&scale_[state]));
    for (int state = 0; state < 4; ++state)
        properties::get_color(
            holder_, std::string(state_prefix(state)) + "_color", white,
            properties::make_color_property_value_updater([this, state](const Kiln::Color& c) { set_color(c, state); }));
    holder_.get_string("h_align", "left", properties::make_string_value_updater(&h_align_));
    holder_.get_string("v_align", "top", properties::make_string_value_updater(&v_align_));
    holder_.get_bool("input_enabled", true, properties::make_bool_value_updater(&input_enabled_));
    holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    register_selecter(holder_.id(), "h_align", h_words);
    register_selecter(holder_.id(), "v_align", v_words);
}

ImageButtonSpot::~ImageButtonSpot() = default;

void ImageButtonSpot::set_image(const std::string& name, int state) { image_[state] = image_loader_->load(name); }

void ImageButtonSpot::set_position(const math::Point2<int>& point, int state) { position_[state] = point; }

void ImageButtonSpot::set_color(const Kiln::Color& color, int state) { color_[state] = color; }

math::Dimensions2<int> ImageButtonSpot::dimensions(State state)
{
    const int s = static_cast<int>(state);
    const std::shared_ptr<Kiln::Image>& image = image_[s];
    // A state with no image has no size, so position() then returns the bare anchor whatever the
    // alignment.
    if (!image)
        return {0, 0};
    return {scaled_size(image->GetWidth(), scale_[s]), scaled_size(image->GetHeight(), scale_[s])};
}

math::Point2<int> ImageButtonSpot::position(State state)
{
    ProfileBlock block("ImageButtonSpot::position");
    // Uses the scaled size. A 100 x 40 image at scale 0.5, centred both ways on (200, 100),
    // measures 50 x 20 and lands at (175, 90).
    return aligned_position(position_[static_cast<int>(state)], dimensions(state), h_align_, v_align_);
}

void ImageButtonSpot::draw(Kiln::Graphics* g, State state)
{
    ProfileBlock block("ImageButtonSpot::draw");
    const int s = static_cast<int>(state);
    Kiln::Image* image = image_[s].get();
    if (!image || !g)
        return;
    const math::Point2<int> at = position(state);
    const float scale = scale_[s];
    // Exactly 1 avoids the scaling call, and white then avoids the tinting call as well. A scale
    // of zero or less matches neither branch, so nothing is drawn.
    if (scale == 1) {
        if (is_white(color_[s]))
            talvo::kiln::draw_image(image, g, at.x, at.y);
        else
            talvo::kiln::draw_image_colored(image, g, at.x, at.y, color_[s], 0);
    } else if (scale > 0) {
        talvo::kiln::draw_image_scaled(image, g, at.x, at.y, color_[s], scale, 0);
    }
}

bool ImageButtonSpot::inside(const math::Point2<int>& local, State state)
{
    ProfileBlock block("ImageButtonSpot::inside");
    const int s = static_cast<int>(state);
    // input_enabled_ affects hits only; draw() does not look at it, so a spot with input off is
    // still visible.
    if (!input_enabled_ || !image_[s])
        return false;
    const math::Point2<int> at = position(state);
    // The hit test wants coordinates within the image. With the image placed at (150, 80), the
    // point (160, 90) is tested as pixel (10, 10).
    return talvo::kiln::image_pixel_hit(image_[s].get(), {local.x - at.x, local.y - at.y});
}

// TextButtonSpot ------------------------------------------------------------

TextButtonSpot::TextButtonSpot(const std::wstring* text, const std::string& path, const std::string& manager_id,
                               std::shared_ptr<talvo::kiln::FontLoader> font_loader)
    : holder_(path, manager_id), lang_holder_(path, talvo::kiln::lang_property_manager_id),
      font_loader_(std::move(font_loader))
{
    if (!font_loader_)
        throw std::invalid_argument("TextButtonSpot needs a font loader");
    // One adapter over the font loader serves all four markups, and they receive it before any
    // text or font is set.
    const auto tags = std::make_shared<TextMarkup_FontLoader>(font_loader_);
    for (talvo::kiln::TextMarkup& markup : markup_)
        markup.set_font_loader(tags);

    ProfileBlock block("TextButtonSpot::ctor");
    // The pointer is read only here and not kept, so the text it points to need not outlive the
    // constructor.
    if (text) {
        for (talvo::kiln::TextMarkup& markup : markup_)
            markup.set_text(*text);
    } else {
        holder_.get_string("text_key", "", properties::make_string_property_value_updater([this](const std::string& key) {
                               set_text_key(key);
                           }));
    }
    // Fonts and colours come from the language manager at the same path; positions, scales and
    // alignments come from the spot's own manager.
    for (int state = 0; state < 4; ++state)
        lang_holder_.get_string(std::string(state_prefix(state)) + "_font", "",
                                properties::make_string_property_value_updater(
                                    [this, state](const std::string& name) { set_font(name, state); }));
    for (int state = 0; state < 4; ++state)
        properties::get_color(
            lang_holder_, std::string(state_prefix(state)) + "_color", white,
            properties::make_color_property_value_updater([this, state](const Kiln::Color& c) { set_color(c, state); }));
    for (int state = 0; state < 4; ++state)
        properties::get_position(
            holder_, std::string(state_prefix(state)) + "_position", {0, 0},
            talvo::kiln::make_point_value_updater([this, state](const math::Point2<int>& p) { set_position(p, state); }));
    for (int state = 0; state < 4; ++state)
        holder_.get_float(
            std::string(state_prefix(state)) + "_scale", 1,
            properties::make_float_property_value_updater([this, state](float scale) { set_scale(scale, state); }));
    // The positions above were placed with the default left and top. Reading the alignments after
    // the scales places all four states again, now with the scaled sizes.
    holder_.get_string("h_align", "left", properties::make_string_property_value_updater([this](const std::string& word) {
                           set_h_align(word);
                       }));
    holder_.get_string("v_align", "top", properties::make_string_property_value_updater([this](const std::string& word) {
                           set_v_align(word);
                       }));
    holder_.get_string(
        "lines_h_align", "left",
        properties::make_string_property_value_updater([this](const std::string& word) { set_lines_h_align(word); }));
    holder_.get_int("line_offset", 0, talvo::kiln::make_int_value_updater([this](int offset) { set_line_offset(offset); }));
    holder_.get_int("max_width", 1024, talvo::kiln::make_int_value_updater([this](int width) { set_max_width(width); }));
    holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    holder_.get_bool("input_enabled", true, properties::make_bool_value_updater(&input_enabled_));
    register_selecter(holder_.id(), "h_align", h_words);
    register_selecter(holder_.id(), "lines_h_align", h_words);
    register_selecter(holder_.id(), "v_align", v_words);
}

TextButtonSpot::~TextButtonSpot() = default;

// Needed after a change to the pixels of all states. The next draw at a scale other than 1 builds
// the picture again.
void TextButtonSpot::drop_cached_images()
{
    for (auto& image : cached_image_)
        image.reset();
}

void TextButtonSpot::place_all()
{
    for (int state = 0; state < 4; ++state)
        place(state);
}

void TextButtonSpot::place(int state)
{
    // Example: text of 81 x 20 at scale 1.5 measures 122 x 30; anchored at (300, 100) with "right"
    // and "bottom" it is placed at (178, 70). The anchor itself is kept apart in anchor_, so
    // placing again does not add up shifts.
    markup_[state].set_position(aligned_position(anchor_[state], dimensions(static_cast<State>(state)), h_align_, v_align_));
}

void TextButtonSpot::set_text_key(const std::string& key)
{
    drop_cached_images();
    const std::wstring text = skin_text_of(key);
    for (talvo::kiln::TextMarkup& markup : markup_)
        markup.set_text(text);
}

// A new font changes both the pixels and the measured size, hence the dropped picture and the new
// placing after the font is set.
void TextButtonSpot::set_font(const std::string& name, int state)
{
    cached_image_[state].reset();
    markup_[state].set_font(font_loader_->load(name));
    place(state);
}

void TextButtonSpot::set_color(const Kiln::Color& color, int state)
{
    // The colour is painted into the picture, so a kept one would go on showing the old colour.
    cached_image_[state].reset();
    markup_[state].set_color(color);
}

// The picture survives a move, because it is painted from its own origin and positioned only when
// drawn.
void TextButtonSpot::set_position(const math::Point2<int>& point, int state)
{
    anchor_[state] = point;
    place(state);
}

void TextButtonSpot::set_scale(float scale, int state)
{
    cached_image_[state].reset();
    scale_[state] = scale;
}

void TextButtonSpot::set_h_align(const std::string& word)
{
    h_align_ = word;
    place_all();
}

void TextButtonSpot::set_v_align(const std::string& word)
{
    v_align_ = word;
    place_all();
}

// The arrangement of the lines within the text is part of the picture. This alignment is separate
// from h_align_, which shifts the whole text against its anchor.
void TextButtonSpot::set_lines_h_align(const std::string& word)
{
    drop_cached_images();
    for (talvo::kiln::TextMarkup& markup : markup_)
        markup.set_lines_h_align(lines_alignment(word));
}

void TextButtonSpot::set_line_offset(int offset)
{
    drop_cached_images();
    for (talvo::kiln::TextMarkup& markup : markup_)
        markup.set_line_offset(offset);
    place_all();
}

// The width limit can change the text's measured size, so the states are placed again after all
// markups have it.
void TextButtonSpot::set_max_width(int width)
{
    drop_cached_images();
    for (talvo::kiln::TextMarkup& markup : markup_)
        markup.set_max_width(width);
    place_all();
}

math::Dimensions2<int> TextButtonSpot::dimensions(State state)
{
    const int s = static_cast<int>(state);
    math::Dimensions2<int> size = markup_[s].dimensions();
    if (scale_[s] != 1)
        size = {scaled_size(size.width, scale_[s]), scaled_size(size.height, scale_[s])};
    return size;
}

math::Point2<int> TextButtonSpot::position(State state)
{
    ProfileBlock block("TextButtonSpot::position");
    return markup_[static_cast<int>(state)].position();
}

void TextButtonSpot::draw(Kiln::Graphics* g, State state)
{
    ProfileBlock block("TextButtonSpot::draw");
    if (!g)
        return;
    const int s = static_cast<int>(state);
    talvo::kiln::TextMarkup& markup = markup_[s];
    // At scale 1 the markup draws itself at its stored place and no picture is built.
    if (scale_[s] == 1) {
        markup.draw(g);
        return;
    }
    const math::Point2<int> placed = markup.position();
    if (!cached_image_[s]) {
        const math::Dimensions2<int> size = markup.dimensions();
        // Text without an area gets no picture, so it is measured again on each draw until it has
        // one.
        if (size.width <= 0 || size.height <= 0)
            return;
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(size.width, size.height);
        image->ClearBits();
        // The picture covers just the text's unscaled rectangle, so the markup is moved to its
        // origin for painting; at its placed position the text could fall outside.
        markup.set_position({0, 0});
        {
            Kiln::ImageGraphics drawing(image.get());
            markup.draw(&drawing);
        }
        // The place must be put back, since position() and inside() read it from the markup.
        markup.set_position(placed);
        cached_image_[s] = std::move(image);
    }
    // The picture already holds the text's colour, so white is passed to add no tint. The stored
    // place was aligned by a scaled size, which is why the scaled picture is drawn right there.
    if (scale_[s] > 0)
        talvo::kiln::draw_image_scaled(cached_image_[s].get(), g, placed.x, placed.y, white, scale_[s], 0);
}

bool TextButtonSpot::inside(const math::Point2<int>& local, State state)
{
    ProfileBlock block("TextButtonSpot::inside");
    if (!input_enabled_)
        return false;
    const math::Point2<int> at = position(state);
    const math::Dimensions2<int> size = dimensions(state);
    // Tests the scaled rectangle, not the letters. Placed at (178, 70) with size 122 x 30 it takes
    // x 178 to 299 and y 70 to 99; an empty text takes no point.
    return at.x <= local.x && local.x < at.x + size.width && at.y <= local.y && local.y < at.y + size.height;
}

std::shared_ptr<ImageButtonSpot> make_image_button_spot(const std::string& path, const std::string& manager_id,
                                                        std::shared_ptr<talvo::kiln::ImageLoader> image_loader)
{
    return std::make_shared<ImageButtonSpot>(path, manager_id, std::move(image_loader));
}

std::shared_ptr<TextButtonSpot> make_text_key_button_spot(const std::string& path, const std::string& manager_id,
                                                          std::shared_ptr<talvo::kiln::FontLoader> font_loader)
{
    // The null text makes the constructor read "text_key".
    return std::make_shared<TextButtonSpot>(nullptr, path, manager_id, std::move(font_loader));
}

std::shared_ptr<TextButtonSpot> make_text_button_spot(const std::wstring& text, const std::string& path,
                                                      const std::string& manager_id,
                                                      std::shared_ptr<talvo::kiln::FontLoader> font_loader)
{
    // Passing the address is enough, as the constructor finishes with the text before this call
    // returns.
    return std::make_shared<TextButtonSpot>(&text, path, manager_id, std::move(font_loader));
}

} // namespace talvo::kiln_game::gui
