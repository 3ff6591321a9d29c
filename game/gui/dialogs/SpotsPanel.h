#pragma once
// Spots panels: lists of light drawable parts without widgets of their own
// (panel texts, captions, the info texts of difficulty buttons), updated and
// drawn in the order they were added; the control that owns one such list
// so it takes part in the control tree; and the one spot of this family, a
// block of marked-up text whose font, colour, anchor, alignment and
// wrapping come from properties and follow their later edits.

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
}

namespace talvo::kiln {
class FontLoader;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::gui {

class SpotsPanel {
public:
    class BaseSpot {
    public:
        BaseSpot() = default;
        BaseSpot(const BaseSpot&) = delete;
        BaseSpot& operator=(const BaseSpot&) = delete;
        virtual ~BaseSpot() = default;

        virtual void update(float seconds) = 0;
        // Draws with the position offset by the origin.
        virtual void draw(Kiln::Graphics* g, const math::Point2<int>& origin) = 0;
        virtual math::Point2<int> position() = 0;
        virtual math::Dimensions2<int> dimensions() = 0;
    };

    // An empty pointer is ignored.
    void add_spot(std::shared_ptr<BaseSpot> spot);
    void update(float seconds);
    void draw(Kiln::Graphics* g);

    const std::vector<std::shared_ptr<BaseSpot>>& spots() const { return spots_; }
    const math::Point2<int>& origin() const { return origin_; }

private:
    std::vector<std::shared_ptr<BaseSpot>> spots_;
    math::Point2<int> origin_{0, 0};
};

class StaticSpotsPanel : public talvo::kiln::Control {
public:
    StaticSpotsPanel();
    explicit StaticSpotsPanel(talvo::kiln::Control* parent);
    ~StaticSpotsPanel() override;

    void add_spot(std::shared_ptr<SpotsPanel::BaseSpot> spot) { panel_.add_spot(std::move(spot)); }
    SpotsPanel& panel() { return panel_; }
    // Kept alive with the panel (the holder of its rectangle).
    void set_property_holder(std::shared_ptr<properties::PropertyHolder> holder);
    const std::shared_ptr<properties::PropertyHolder>& property_holder() const { return property_holder_; }

    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

private:
    SpotsPanel panel_;
    std::shared_ptr<properties::PropertyHolder> property_holder_;
};

class SpotsPanelTextSpot : public SpotsPanel::BaseSpot {
public:
    // The holder on the path in the manager of the id; the keys are bound by
    // the makers below. The loader may be empty (no fonts then).
    SpotsPanelTextSpot(const std::string& path, const std::string& manager_id,
                       std::shared_ptr<talvo::kiln::FontLoader> font_loader);
    ~SpotsPanelTextSpot() override;

    // Binds the keys: "text_key" unless the text was given; "color" and
    // "font" of the language manager at the same path; "position",
    // "h_align", "v_align", "lines_h_align", "line_offset", "max_width".
    void bind();
    // The text given directly; a later edit of "text_key" still replaces it.
    void set_text(const std::wstring& text);

    void update(float) override {}
    void draw(Kiln::Graphics* g, const math::Point2<int>& origin) override;
    // The anchor moved by the alignments.
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;

    talvo::kiln::TextMarkup& markup() { return markup_; }
    const math::Point2<int>& anchor() const { return position_; }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    bool text_given() const { return text_given_; }
    talvo::kiln::KilnPropertyHolder& holder() { return holder_; }

private:
    talvo::kiln::TextMarkup markup_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    talvo::kiln::KilnPropertyHolder holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> lang_holder_;
    std::shared_ptr<talvo::kiln::FontLoader> font_loader_;
    math::Point2<int> position_{0, 0};
    bool text_given_ = false;
    std::string path_;
};

std::shared_ptr<SpotsPanelTextSpot> make_spots_panel_text_spot(const std::string& path, const std::string& manager_id,
                                                               std::shared_ptr<talvo::kiln::FontLoader> font_loader);
std::shared_ptr<SpotsPanelTextSpot>
make_spots_panel_text_spot_with_text(const std::wstring& text, const std::string& path, const std::string& manager_id,
                                     std::shared_ptr<talvo::kiln::FontLoader> font_loader);

} // namespace talvo::kiln_game::gui
