#pragma once
// The speech balloon of a dialog page: a marked-up text of the language
// texts inside a tooltip frame whose pointer touches the spot's anchor
// rectangle. The composed balloon is drawn once into a picture, drawn each
// frame with the spot's alpha and used for the hit test; any change of its
// look drops the picture. The question spot is a balloon with answer lines
// below its text, offered when their conditions hold, lit under the
// cursor and run through the dialog's dispatcher when pressed. Keys a
// balloon lacks come from the common balloon node (BaloonSettings.h).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/gui/dialogs/BaloonSettings.h"
#include "game/gui/dialogs/DialogPageSpot.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Font;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln {
class StaticTextMarkup;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::gui {

class DialogPageBaloonSpot : public DialogPageSpot, public DialogPageTextKeySpot {
public:
    DialogPageBaloonSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                         const std::string& property_manager_id, bool design_mode);
    ~DialogPageBaloonSpot() override;

    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    // On the picture's pixels that are not fully transparent.
    bool inside(const math::Point2<int>& point) override;

    void set_text_key(const std::string& key) override;
    // Moves the balloon's pointer onto the point and flips it to stay on
    // the screen.
    void point_at(const math::Point2<int>& point);
    void drop_picture() { picture_.reset(); }
    // The balloon picture; empty without a tooltip base.
    std::shared_ptr<Kiln::MemoryImage> render();
    // Places the picture so that the pointer's tip is on the anchor's centre.
    void layout();

    const std::string& text_key() const { return text_key_; }
    const std::shared_ptr<Kiln::MemoryImage>& picture() const { return picture_; }
    const talvo::kiln::BasicSpot& anchor() const { return anchor_; }
    bool flip_horizontal() const { return flip_horizontal_; }
    bool flip_vertical() const { return flip_vertical_; }
    int min_width() const { return min_width_; }
    int max_width() const { return max_width_; }
    const math::Dimensions2<int>& picture_size() const { return picture_size_; }
    const math::Point2<int>& text_position() const { return text_position_; }
    const std::string& tooltip_base() const { return tooltip_base_; }
    bool common_resource() const { return common_resource_; }

protected:
    // The text control, fitted and widened to min_width, before it becomes
    // the tooltip's content.
    virtual void prepare_content(talvo::kiln::StaticTextMarkup& control);
    DialogResources* resources() const { return resources_; }
    const std::string& spot_path() const { return path_; }
    talvo::kiln::PropertySpotHolder& spot_holder() { return spot_holder_; }
    talvo::kiln::KilnPropertyHolder& language_holder() { return language_holder_; }

private:
    void set_font(const std::string& name);

    DialogResources* resources_;
    std::string path_;
    // Whether the node gave its own anchor size before the rectangle
    // holder wrote its default.
    bool own_dimensions_;
    talvo::kiln::BasicSpot anchor_;
    int min_width_ = 200;
    int max_width_ = 200;
    int line_offset_ = 0;
    math::Vector2<int> pointer_offset_{0, 0};
    bool flip_horizontal_ = false;
    bool flip_vertical_ = false;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color color_{0, 0, 0, 255};
    std::string text_key_;
    math::Dimensions2<int> picture_size_{0, 0};
    math::Point2<int> text_position_{0, 0};
    std::string tooltip_base_;
    unsigned die_on_page_ = 1;
    bool common_resource_ = true;
    talvo::kiln::PropertySpotHolder spot_holder_;
    talvo::kiln::KilnPropertyHolder language_holder_;
    // Design mode only: the in-place editor of the balloon's text.
    std::unique_ptr<talvo::kiln::TextSpotProp> text_editor_;
    std::shared_ptr<Kiln::MemoryImage> picture_;

public:
    talvo::kiln::TextSpotProp* text_editor() const { return text_editor_.get(); }
};

// The fonts of the design-mode text editor: each request drops the
// balloon's picture, so its text is laid out again, and takes the font from
// the common dialog resources.
class DialogPageBaloonSpotFontLoader : public talvo::kiln::FontLoader {
public:
    DialogPageBaloonSpotFontLoader(DialogResources* resources, DialogPageBaloonSpot* spot)
        : resources_(resources), spot_(spot)
    {
    }
    std::shared_ptr<Kiln::Font> load(const std::string& name) override;

private:
    DialogResources* resources_;
    DialogPageBaloonSpot* spot_;
};

class DialogPageQuestionSpot : public DialogPageBaloonSpot {
public:
    struct AnswerStateData {
        // Shared with the dialog's resources, so a cache with a memory
        // limit cannot free it while the answer shows.
        std::shared_ptr<Kiln::Font> font;
        Kiln::Color color{255, 255, 255, 255};
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };
    struct AnswerData {
        std::string name;
        std::wstring text;
        int state = 0;
        kv_engine::ActionPackets actions;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    DialogPageQuestionSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                           const DialogActionListReader& action_reader, DialogControl* control, const std::string& path,
                           const std::string& property_manager_id, bool design_mode);
    ~DialogPageQuestionSpot() override;

    // 0 "normal", 1 "active", otherwise "unknown".
    static const char* state_name(int index);

    void draw(Kiln::Graphics& graphics) override;
    // Lights the answer under the point; never taken.
    bool on_mouse_move(const math::Point2<int>& point) override;
    // Runs the lit answer's actions; taken when one is lit.
    bool on_lb_down(const math::Point2<int>& point) override;

    void set_answers(const std::string& text);
    virtual bool is_answer_active(const std::string& name);
    virtual void choose_answer(const AnswerData& answer);

    Rect answer_rect(std::size_t index) const;
    math::Dimensions2<int> answers_size() const;
    const std::vector<std::shared_ptr<AnswerData>>& answers() const { return answers_; }
    const AnswerData* hovered() const { return hovered_; }
    const std::string& answers_text_key_base() const { return answers_text_key_base_; }
    const std::vector<AnswerStateData>& answer_states() const { return answer_states_; }
    const math::Dimensions2<int>& text_size() const { return text_size_; }

protected:
    void prepare_content(talvo::kiln::StaticTextMarkup& control) override;

private:
    void set_answer_font(std::size_t state, const std::string& name);

    DialogPageActionDispatcher* dispatcher_;
    DialogActionListReader action_reader_;
    std::string answers_text_key_base_;
    int lines_offset_ = 0;
    math::Dimensions2<int> text_size_{0, 0};
    std::vector<AnswerStateData> answer_states_;
    AnswerData* hovered_ = nullptr;
    std::vector<std::shared_ptr<AnswerData>> answers_;
};

// Registers the balloon, question, animation, 3-D animation and button
// kinds with the spot factory.
void register_dialog_page_menu_spot_kinds();

} // namespace talvo::kiln_game::gui
