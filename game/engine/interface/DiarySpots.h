#pragma once
// The spots a journal side is drawn from: a picture of the game resources,
// drawn as it is or fitted into a box, and a marked-up text. The journal
// screen creates them, places them and feeds them their settings through
// value updaters; a spot only holds what it draws.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/math/Dimensions2.h"

namespace Kiln {
class Graphics;
class Image;
class Color;
} // namespace Kiln

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::gui {
class GameResourcesFontLoader;
}

namespace talvo::kiln_game::kv_engine {

class DiarySpot {
public:
    DiarySpot() = default;
    DiarySpot(const DiarySpot&) = delete;
    DiarySpot& operator=(const DiarySpot&) = delete;
    virtual ~DiarySpot() = default;

    // With the top-left corner at (x, y) in the graphics' coordinates.
    virtual void draw(Kiln::Graphics* g, int x, int y) = 0;
    // The spot's own width and height.
    virtual math::Dimensions2<int> dimensions() = 0;
};

class ImageDiarySpot : public DiarySpot {
public:
    ImageDiarySpot() = default;

    // Keeps the holder (so its updaters live as long as the spot) and reads
    // "fit_in_rect" and "dimensions" from it, following their edits.
    void bind_properties(std::shared_ptr<properties::PropertyHolder> holder);

    void set_image(std::shared_ptr<Kiln::Image> image) { image_ = std::move(image); }
    const std::shared_ptr<Kiln::Image>& image() const { return image_; }
    bool fit_in_rect() const { return fit_in_rect_; }

    // Fitted: scaled into the box keeping its shape and centred there;
    // otherwise unscaled. Nothing without an image.
    void draw(Kiln::Graphics* g, int x, int y) override;
    // The box when fitted, else the image's size; 0 x 0 without an image.
    math::Dimensions2<int> dimensions() override;

private:
    std::shared_ptr<Kiln::Image> image_;
    std::shared_ptr<properties::PropertyHolder> holder_;
    bool fit_in_rect_ = false;
    math::Dimensions2<int> dimensions_{0, 0};
};

class TextDiarySpot : public DiarySpot {
public:
    // The markup's fonts (its default one and its font tags) come through
    // the loader.
    explicit TextDiarySpot(std::shared_ptr<gui::GameResourcesFontLoader> fonts);

    // The loader's font of the id becomes the default font.
    void set_font_id(const std::string& id);
    void set_color(const Kiln::Color& color);
    void set_line_offset(int offset);
    void set_max_width(unsigned int width);
    void set_text(const std::wstring& text);

    void draw(Kiln::Graphics* g, int x, int y) override;
    math::Dimensions2<int> dimensions() override;

    talvo::kiln::TextMarkup& markup() { return markup_; }

private:
    talvo::kiln::TextMarkup markup_;
};

} // namespace talvo::kiln_game::kv_engine
