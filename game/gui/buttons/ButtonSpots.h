#pragma once
// The two spots of buttons with spots: one image per button state, and one
// marked-up text per button state. Each describes itself from a property
// node: it reads its keys once when made, with a value updater on every key,
// so a later edit in the property editor reaches the live spot. There is no
// fall-back between states: a state without its image or font draws nothing.
//
// Per-state keys carry the prefixes "normal", "active", "selected" and
// "disabled" ("normal_image", "active_position" ...). Alignment words are
// compared exactly: "right", "center", "bottom"; anything else is left or
// top.

#include <array>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln {
class FontLoader;
class ImageLoader;
} // namespace talvo::kiln

namespace talvo::kiln_game::gui {

// The state's key prefix; empty for another number.
const char* state_prefix(int state);
// Moves the anchor left by all ("right") or half ("center") of the width
// and up by all ("bottom") or half ("center") of the height; halves
// truncate toward zero.
math::Point2<int> aligned_position(math::Point2<int> anchor, const math::Dimensions2<int>& size, const std::string& h_align,
                                   const std::string& v_align);
// "center" 1, "right" 2, anything else 0.
int lines_alignment(const std::string& word);
// The product rounded half away from zero.
int scaled_size(int size, float scale);

class ImageButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    // Reads the keys of the path in the manager of the id; the loader must
    // not be empty.
    ImageButtonSpot(const std::string& path, const std::string& manager_id,
                    std::shared_ptr<talvo::kiln::ImageLoader> image_loader);
    ~ImageButtonSpot() override;

    void update(float, State) override {}
    void draw(Kiln::Graphics* g, State state) override;
    math::Point2<int> position(State state) override;
    math::Dimensions2<int> dimensions(State state) override;
    // On the image's own, unscaled pixels.
    bool inside(const math::Point2<int>& local, State state) override;

    void set_image(const std::string& name, int state);
    void set_position(const math::Point2<int>& point, int state);
    void set_color(const Kiln::Color& color, int state);

    const std::shared_ptr<Kiln::Image>& image(int state) const { return image_[state]; }
    float scale(int state) const { return scale_[state]; }
    const Kiln::Color& color(int state) const { return color_[state]; }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    bool input_enabled() const { return input_enabled_; }
    talvo::kiln::KilnPropertyHolder& holder() { return holder_; }

private:
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    talvo::kiln::KilnPropertyHolder holder_;
    std::shared_ptr<talvo::kiln::ImageLoader> image_loader_;
    bool input_enabled_ = true;
    std::array<std::shared_ptr<Kiln::Image>, 4> image_;
    std::array<math::Point2<int>, 4> position_{};
    std::array<float, 4> scale_{1, 1, 1, 1};
    std::array<Kiln::Color, 4> color_{Kiln::Color(255, 255, 255, 255), Kiln::Color(255, 255, 255, 255),
                                      Kiln::Color(255, 255, 255, 255), Kiln::Color(255, 255, 255, 255)};
};

class TextButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    // With a given text ("text_key" is not read) or, when text is null, the
    // skin text of "text_key".
    TextButtonSpot(const std::wstring* text, const std::string& path, const std::string& manager_id,
                   std::shared_ptr<talvo::kiln::FontLoader> font_loader);
    ~TextButtonSpot() override;

    void update(float, State) override {}
    void draw(Kiln::Graphics* g, State state) override;
    // The last placed position.
    math::Point2<int> position(State state) override;
    math::Dimensions2<int> dimensions(State state) override;
    // In the text's rectangle, right and bottom edges excluded.
    bool inside(const math::Point2<int>& local, State state) override;

    // Places the state's text by its anchor and the alignments.
    void place(int state);

    void set_text_key(const std::string& key);
    void set_font(const std::string& name, int state);
    void set_color(const Kiln::Color& color, int state);
    void set_position(const math::Point2<int>& point, int state);
    void set_scale(float scale, int state);
    void set_h_align(const std::string& word);
    void set_v_align(const std::string& word);
    void set_lines_h_align(const std::string& word);
    void set_line_offset(int offset);
    void set_max_width(int width);

    talvo::kiln::TextMarkup& markup(int state) { return markup_[state]; }
    float scale(int state) const { return scale_[state]; }
    const math::Point2<int>& anchor(int state) const { return anchor_[state]; }
    // Null until the state was drawn at a scale other than 1.
    Kiln::MemoryImage* cached_image(int state) const { return cached_image_[state].get(); }
    bool input_enabled() const { return input_enabled_; }
    talvo::kiln::KilnPropertyHolder& holder() { return holder_; }
    talvo::kiln::KilnPropertyHolder& lang_holder() { return lang_holder_; }

private:
    void drop_cached_images();
    void place_all();

    std::array<talvo::kiln::TextMarkup, 4> markup_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    talvo::kiln::KilnPropertyHolder holder_;
    talvo::kiln::KilnPropertyHolder lang_holder_;
    std::shared_ptr<talvo::kiln::FontLoader> font_loader_;
    bool input_enabled_ = true;
    std::array<math::Point2<int>, 4> anchor_{};
    std::array<float, 4> scale_{1, 1, 1, 1};
    std::array<std::shared_ptr<Kiln::MemoryImage>, 4> cached_image_;
};

std::shared_ptr<ImageButtonSpot> make_image_button_spot(const std::string& path, const std::string& manager_id,
                                                        std::shared_ptr<talvo::kiln::ImageLoader> image_loader);
std::shared_ptr<TextButtonSpot> make_text_key_button_spot(const std::string& path, const std::string& manager_id,
                                                          std::shared_ptr<talvo::kiln::FontLoader> font_loader);
std::shared_ptr<TextButtonSpot> make_text_button_spot(const std::wstring& text, const std::string& path,
                                                      const std::string& manager_id,
                                                      std::shared_ptr<talvo::kiln::FontLoader> font_loader);

// The main skin's text of the key; the key itself without a main skin.
std::wstring skin_text_of(const std::string& key);

} // namespace talvo::kiln_game::gui
