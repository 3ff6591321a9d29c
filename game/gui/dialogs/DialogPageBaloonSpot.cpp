/*
 * Renders a speech balloon, frame and text together, into one cached picture and places it so that
 * its pointer touches an anchor. Edits that change the look drop the picture, and the next draw or
 * hit test renders it again; edits that just move it run the layout alone. Rendering also fixes
 * the picture's size and the text's place, which the layout and the answers depend on. The
 * question variant reserves room under the text while the picture is made, then draws its answers
 * over it on each draw, so hovering needs no new picture. A mouse move picks the answer, and a
 * press runs the actions of the one picked.
 */
#include "game/gui/dialogs/DialogPageBaloonSpot.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/StaticTextMarkup.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::gui {

namespace {

// Answers false when the manager or the node does not exist. The constructor asks this in its
// initializer list, before the common node becomes the base of the spot's own node.
bool has_own_property(const std::string& path, const std::string& manager_id, const std::string& name)
{
    properties::PropertyManager* manager = talvo::kiln::property_manager_by_id(manager_id);
    properties::Properties* set = manager ? manager->find(path) : nullptr;
    return set && set->own_property(name);
}

} // namespace

// DialogPageBaloonSpot -------------------------------------------------------

std::shared_ptr<Kiln::Font> DialogPageBaloonSpotFontLoader::load(const std::string& name)
{
    // The editor asks for a font when its text is about to look different, so the cached picture
    // is dropped even if the font turns out to be missing.
    if (spot_)
        spot_->drop_picture();
    return resources_ ? resources_->font(name, true) : nullptr;
}

DialogPageBaloonSpot::DialogPageBaloonSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                           const std::string& property_manager_id, bool design_mode)
    : resources_(resources), path_(path), own_dimensions_(has_own_property(path, property_manager_id, "dimensions")),
      spot_holder_(&anchor_, spot_frame(control), path, property_manager_id),
      language_holder_(path, talvo::kiln::lang_property_manager_id)
{
    // Without its own "dimensions" the anchor is a point, not the holder's
    // default size.
    if (!own_dimensions_)
        spot_holder_.set_dimensions({0, 0});
    // The editor works on a node of its own under "for_remove/", apart from the spot's real path,
    // and from here on render takes the text from it instead of from text_key_.
    if (design_mode) {
        text_editor_ = std::make_unique<talvo::kiln::TextSpotProp>(
            spot_frame(control), "for_remove/" + path + "/text_fake",
            std::make_shared<DialogPageBaloonSpotFontLoader>(resources, this), std::string(),
            talvo::kiln::lang_property_manager_id, talvo::kiln::lang_property_manager_id);
        text_editor_->set_callback([this] { drop_picture(); });
        // Never written to the property files.
        if (properties::Properties* set = text_editor_->property_holder().properties())
            set->set_changed();
        if (properties::Properties* set = text_editor_->text_property_holder().properties())
            set->set_changed();
    }
    // The anchor was read above, before the common node became the base.
    if (!common_baloon_path().empty()) {
        talvo::kiln::set_prop_base(spot_holder_, common_baloon_path(), talvo::kiln::common_property_manager_id);
        talvo::kiln::set_prop_base(language_holder_, common_baloon_path(), talvo::kiln::lang_property_manager_id);
    }
    // Two grades of reaction: drop is for keys that change pixels or size, place for keys that
    // merely move the finished picture. Choosing place for a key that changes pixels would leave
    // the old picture on screen.
    auto drop = [this] { drop_picture(); };
    auto place = [this] { layout(); };
    spot_holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    // Read before "font", because set_font passes this flag on when it looks the font up.
    spot_holder_.get_bool("common_resource", true, properties::make_bool_value_updater(&common_resource_));
    spot_holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    language_holder_.get_string(
        "font", "", properties::make_string_property_value_updater([this](const std::string& name) { set_font(name); }));
    properties::get_color(language_holder_, "color", Kiln::Color(0, 0, 0, 255),
                          properties::make_color_value_updater(&color_, [this] {
                              if (text_editor_)
                                  text_editor_->spot()->set_color(color_);
                              drop_picture();
                          }));
    spot_holder_.get_string("text_key", "", properties::make_string_property_value_updater([this](const std::string& key) {
                                set_text_key(key);
                            }));
    properties::get_dimensions(
        spot_holder_, "dimensions", {0, 0},
        talvo::kiln::make_dimensions_value_updater([this](const math::Dimensions2<int>&) { layout(); }));
    // Moves the anchor, not the spot itself. The spot's position is the top left corner of the
    // picture, and layout derives it from the anchor.
    properties::get_position(spot_holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>&) { layout(); }));
    spot_holder_.get_string("tooltip_base", "", properties::make_string_value_updater(&tooltip_base_, drop));
    spot_holder_.get_int("min_width", 200, properties::make_int_value_updater(&min_width_, drop));
    spot_holder_.get_int("max_width", 200, properties::make_int_value_updater(&max_width_, drop));
    spot_holder_.get_int("line_offset", 0, properties::make_int_value_updater(&line_offset_, drop));
    properties::get_offset(spot_holder_, "pointer_offset", {0, 0},
                           talvo::kiln::make_vector_value_updater(&pointer_offset_, place));
    // A flip mirrors the frame as well as moving it, so it needs a new picture; the layout follows
    // inside render.
    spot_holder_.get_bool("flip_horizontal", false, properties::make_bool_value_updater(&flip_horizontal_, drop));
    spot_holder_.get_bool("flip_vertical", false, properties::make_bool_value_updater(&flip_vertical_, drop));
}

DialogPageBaloonSpot::~DialogPageBaloonSpot() = default;

// A font that is not found leaves font_ null, while the editor keeps the one it had.
void DialogPageBaloonSpot::set_font(const std::string& name)
{
    font_ = resources_ ? resources_->font(name, common_resource_) : nullptr;
    if (text_editor_ && font_)
        text_editor_->spot()->set_font(font_);
    drop_picture();
}

void DialogPageBaloonSpot::set_text_key(const std::string& key)
{
    text_key_ = key;
    // The editor reads its text through the main skin.
    if (text_editor_ && talvo::kiln::skin())
        text_editor_->set_text_key(key);
    drop_picture();
}

// Hook that render calls when the text has its final size and before the tooltip measures its
// content. A derived spot can enlarge the control here to reserve room; the plain balloon needs
// none.
void DialogPageBaloonSpot::prepare_content(talvo::kiln::StaticTextMarkup&) {}

// Builds the tooltip and its text afresh, draws them once and lets them go; just the picture is
// kept by the callers. Returns null without a tooltip base or when the measured size is empty. As
// a side effect it updates picture_size_, text_position_ and, through layout, the spot's position,
// so callers must read those after the call.
std::shared_ptr<Kiln::MemoryImage> DialogPageBaloonSpot::render()
{
    if (tooltip_base_.empty())
        return nullptr;
    talvo::kiln::Tooltip tooltip(tooltip_base_, talvo::kiln::common_property_manager_id);
    talvo::kiln::KilnPropertyHolder frame_holder(tooltip_base_, talvo::kiln::common_property_manager_id);
    const std::string frame_image = frame_holder.get_string("frame_image", "");
    tooltip.set_content_image(resources_ ? resources_->image(frame_image, common_resource_) : nullptr);
    if (flip_horizontal_)
        tooltip.flip_horizontal();
    if (flip_vertical_)
        tooltip.flip_vertical();

    auto text = std::make_shared<talvo::kiln::StaticTextMarkup>();
    text->markup().set_max_width(max_width_);
    text->markup().set_line_offset(line_offset_);
    text->markup().set_font_loader(std::make_shared<DialogResourcesTextMarkupFontLoader>(resources_, common_resource_));
    text->set_font(font_);
    text->set_color(color_);
    text->set_text(text_editor_ ? text_editor_->spot()->text() : skin_text_of(text_key_));
    text->fit_to_text();
    // Widens short text so that small balloons keep a minimum width: with min_width 200, text 140
    // wide gets 200 and keeps its height. The height was settled by fit_to_text just before.
    if (text->dimensions().width < min_width_)
        text->set_dimensions({min_width_, text->dimensions().height});
    text->set_rect_alignment_hor(1);
    text->set_rect_alignment_ver(1);
    text->update_layout();
    prepare_content(*text);
    tooltip.set_content_control(text);

    // Measured after the content is set, because the content decides how large the frame must be.
    picture_size_ = tooltip.dimensions();
    text_position_ = text->position();
    // Needed for flipped balloons, whose corner depends on the picture size that was just
    // measured.
    layout();
    if (picture_size_.width <= 0 || picture_size_.height <= 0)
        return nullptr;
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(picture_size_.width, picture_size_.height);
    // Starts from empty pixels, so what the tooltip does not paint stays transparent and the hit
    // test passes through it.
    picture->ClearBits();
    {
        // The braces end the graphics object before the picture's bits are marked as changed.
        Kiln::ImageGraphics g(picture.get());
        tooltip.draw_at(&g, 0, 0);
    }
    picture->MarkBitsChanged();
    // Lays the editor's rectangle over the text as it appears on screen. Text at (12, 10) and 200
    // by 40 in a picture placed at (300, 200) gives left 312, top 210, right 512, bottom 250. It
    // relies on the layout call above for the position.
    if (text_editor_) {
        const math::Point2<int> at = text->absolute_position();
        const math::Dimensions2<int> size = text->dimensions();
        text_editor_->spot()->set_rect(at.x + position().x, at.y + position().y, at.x + position().x + size.width,
                                       at.y + position().y + size.height);
    }
    // Detaches the text before the two local objects go out of scope.
    tooltip.set_content_control(nullptr);
    return picture;
}

// Puts the pointer on the centre of the anchor; pointer_offset_ is the pointer's place in the
// unflipped picture. With the centre at (400, 300), a picture of 200 by 100 and an offset of (30,
// 90), the corner is (370, 210). Flipped horizontally, the pointer sits 170 from the left, so x
// becomes 400 - 200 + 30 = 230. Flipped vertically, y becomes 300 - 100 + 90 = 290.
void DialogPageBaloonSpot::layout()
{
    const talvo::kiln::SpotRect& r = anchor_.rect();
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    const int x = flip_horizontal_ ? cx - picture_size_.width + pointer_offset_.x : cx - pointer_offset_.x;
    const int y = flip_vertical_ ? cy - picture_size_.height + pointer_offset_.y : cy - pointer_offset_.y;
    set_position({x, y});
}

// Centres the anchor on the point, then chooses the flips that keep the balloon on screen. The
// spot itself moves when the next render runs the layout, which is why the picture is dropped at
// the end even if no flip changed.
void DialogPageBaloonSpot::point_at(const math::Point2<int>& point)
{
    const math::Dimensions2<int> size = anchor_.dimensions();
    anchor_.set_position({point.x - size.width / 2, point.y - size.height / 2});
    const talvo::kiln::SpotRect& r = anchor_.rect();
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    const int left = cx - pointer_offset_.x;
    const int top = cy - pointer_offset_.y;
    // The choice below needs picture_size_, which render fills in.
    if (!picture_)
        picture_ = render();
    const math::Dimensions2<int> screen = talvo::kiln::skin_screen_size();
    // Judged from the unflipped left edge. On a screen 1024 wide with a picture 200 wide, an edge
    // at 900 has room on the left (700) but would end at 1100, so it flips. An edge at 150 leaves
    // -50 on the left and stays unflipped, whatever the right side says. Where both sides have
    // room, the present setting stays; the vertical choice works the same way.
    if (left - picture_size_.width < 0)
        flip_horizontal_ = false;
    else if (left + picture_size_.width > screen.width)
        flip_horizontal_ = true;
    if (top - picture_size_.height < 0)
        flip_vertical_ = false;
    else if (top + picture_size_.height > screen.height)
        flip_vertical_ = true;
    drop_picture();
}

void DialogPageBaloonSpot::draw(Kiln::Graphics& graphics)
{
    // Rendered even for an invisible spot, since the opacity is applied when the picture is drawn
    // and not baked into it. Fading therefore needs no new picture.
    if (!picture_)
        picture_ = render();
    if (!picture_ || !(alpha() > 0))
        return;
    talvo::kiln::draw_image_alpha(picture_.get(), &graphics, position().x, position().y, alpha(), 0);
}

bool DialogPageBaloonSpot::inside(const math::Point2<int>& point)
{
    if (!picture_)
        picture_ = render();
    if (!picture_)
        return false;
    // The position is read after the render above, which may have moved the spot through layout.
    return talvo::kiln::image_pixel_hit(picture_.get(), {point.x - position().x, point.y - position().y});
}

// DialogPageQuestionSpot -----------------------------------------------------

namespace {

// Keeps the part before '@', slash included: "root/shop/@greeting" gives "root/shop/answers", and
// set_answers then looks up "root/shop/answers/@yes" for an answer named yes. A key without '@',
// an empty one too, gives "root/dialogs/answers".
std::string default_answers_base(const std::string& text_key)
{
    const std::size_t at = text_key.find('@');
    return (at == std::string::npos ? std::string("root/dialogs/") : text_key.substr(0, at)) + "answers";
}

} // namespace

DialogPageQuestionSpot::DialogPageQuestionSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                                               const DialogActionListReader& action_reader, DialogControl* control,
                                               const std::string& path, const std::string& property_manager_id,
                                               bool design_mode)
    : DialogPageBaloonSpot(resources, control, path, property_manager_id, design_mode), dispatcher_(dispatcher),
      action_reader_(action_reader)
{
    // Must come before "answers", as set_answers builds its text keys from this base. The default
    // uses the text key that the balloon's constructor has already read.
    answers_text_key_base_ = spot_holder().get_string("answers_text_key_base", default_answers_base(text_key()),
                                                      properties::make_string_value_updater(&answers_text_key_base_));
    spot_holder().get_int("lines_offset", 0, properties::make_int_value_updater(&lines_offset_));
    spot_holder().get_string("answers", "", properties::make_string_property_value_updater([this](const std::string& text) {
                                 set_answers(text);
                             }));
    // Sized once, before the updaters are made: the colour updater keeps the address of a field in
    // its element, so the vector must not be resized later. The index is the state number stored
    // in each answer, 0 at rest and 1 under the mouse.
    answer_states_.resize(2);
    for (std::size_t i = 0; i < answer_states_.size(); ++i) {
        AnswerStateData& state = answer_states_[i];
        // The nodes lie under the language holder's id in the language manager, so fonts and
        // colours of answers can differ by language.
        state.holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(language_holder().id() + "/answer_states/" +
                                                                             state_name(static_cast<int>(i)),
                                                                         talvo::kiln::lang_property_manager_id);
        state.holder->get_string("font", "",
                                 properties::make_string_property_value_updater(
                                     [this, i](const std::string& name) { set_answer_font(i, name); }));
        properties::get_color(*state.holder, "color", Kiln::Color(255, 255, 255, 255),
                              properties::make_color_value_updater(&state.color));
    }
}

DialogPageQuestionSpot::~DialogPageQuestionSpot() = default;

// Names the property node of a state, so a changed word here would read another node. The
// constructor passes just 0 and 1.
const char* DialogPageQuestionSpot::state_name(int index)
{
    switch (index) {
    case 0:
        return "normal";
    case 1:
        return "active";
    default:
        return "unknown";
    }
}

// A state left without a font makes its answers undrawn and gives them an empty rectangle, so the
// mouse cannot pick them.
void DialogPageQuestionSpot::set_answer_font(std::size_t state, const std::string& name)
{
    answer_states_[state].font = resources() ? resources()->font(name, true) : nullptr;
}

void DialogPageQuestionSpot::set_answers(const std::string& text)
{
    answers_.clear();
    // Points into the list just cleared, so it must be reset before the next mouse move or press
    // uses it.
    hovered_ = nullptr;
    std::vector<std::string> names;
    talvo::kiln::split_list(names, text);
    for (const std::string& name : names) {
        // Conditions are tested while the list is read, not at each draw, so an answer that is
        // ruled out here gets no entry and takes no room.
        if (!is_answer_active(name))
            continue;
        auto answer = std::make_shared<AnswerData>();
        answer->name = name;
        answer->text = skin_text_of(answers_text_key_base_ + "/@" + name);
        answer->holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(spot_path() + "/actions/" + name,
                                                                           spot_holder().property_manager_id());
        // The updater holds a plain pointer because the answer owns the holder; a shared pointer
        // would let the answer keep itself alive. The address stays valid when the vector grows,
        // as the vector stores pointers.
        AnswerData* raw = answer.get();
        answer->holder->get_string(
            "actions", "", properties::make_string_property_value_updater([this, raw](const std::string& value) {
                if (action_reader_)
                    action_reader_(value, raw->holder->id(), raw->holder->property_manager_id(), raw->actions);
            }));
        answers_.push_back(std::move(answer));
    }
}

// Without a dispatcher there is nobody to test conditions, so each answer counts as active.
bool DialogPageQuestionSpot::is_answer_active(const std::string& name)
{
    if (!dispatcher_)
        return true;
    return dispatcher_->check_conditions(spot_path() + "/actions/" + name + "/active");
}

void DialogPageQuestionSpot::choose_answer(const AnswerData& answer)
{
    if (!dispatcher_)
        return;
    // Looks the answer up by name and runs the first match; for a name listed twice both entries
    // read the same action node. Neither this method nor on_lb_down touches the answers after the
    // actions have run.
    for (const std::shared_ptr<AnswerData>& candidate : answers_) {
        if (candidate->name == answer.name) {
            dispatcher_->execute(candidate->actions);
            return;
        }
    }
}

void DialogPageQuestionSpot::prepare_content(talvo::kiln::StaticTextMarkup& control)
{
    // Remembers the text's own size before the control grows, since the answers are placed below
    // that size. Text of 200 by 40 with answers of 150 by 34 makes a control of 200 by 74.
    text_size_ = control.dimensions();
    const math::Dimensions2<int> answers = answers_size();
    control.set_rect_alignment_ver(0);
    control.update_layout();
    control.set_dimensions({std::max(text_size_.width, answers.width), text_size_.height + answers.height});
}

// The index must be below the number of answers. Each answer is centred on the text's width and
// stacked under it: in text of 200 by 40, an answer 120 wide starts 40 in. With a font height of
// 16 and lines_offset_ of 2, the answer at index 1 starts 40 + 18 = 58 below the text's top and
// ends at 74.
DialogPageQuestionSpot::Rect DialogPageQuestionSpot::answer_rect(std::size_t index) const
{
    const AnswerData& answer = *answers_[index];
    Kiln::Font* font = answer_states_[static_cast<std::size_t>(answer.state)].font.get();
    if (!font)
        return {};
    const int width = font->StringWidth(answer.text);
    const int x = position().x + text_position().x + (text_size_.width - width) / 2;
    const int y =
        position().y + text_position().y + text_size_.height + static_cast<int>(index) * (font->GetHeight() + lines_offset_);
    return {x, y, x + width, y + font->GetHeight()};
}

math::Dimensions2<int> DialogPageQuestionSpot::answers_size() const
{
    int width = 0;
    for (const std::shared_ptr<AnswerData>& answer : answers_)
        if (Kiln::Font* font = answer_states_[static_cast<std::size_t>(answer->state)].font.get())
            width = std::max(width, font->StringWidth(answer->text));
    // With no answers, size() - 1 would wrap around to a huge index.
    if (answers_.empty())
        return {width, 0};
    // The spot's and the text's positions cancel out in the subtraction, so this works during
    // render, before they are updated. Two answers with font height 16 and an offset of 2 give 34.
    return {width, answer_rect(answers_.size() - 1).bottom - answer_rect(0).top};
}

bool DialogPageQuestionSpot::on_mouse_move(const math::Point2<int>& point)
{
    AnswerData* found = nullptr;
    // Runs from the last answer to the first, so where rectangles overlap the one drawn on top
    // wins. The test before the decrement also copes with an empty list, as the index is unsigned.
    for (std::size_t i = answers_.size(); i-- > 0;) {
        const Rect r = answer_rect(i);
        if (r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom) {
            found = answers_[i].get();
            break;
        }
    }
    // Changes states just when the hovered answer changes. The next draw picks the new font and
    // colour by state, without a new picture.
    if (found != hovered_) {
        if (hovered_)
            hovered_->state = 0;
        if (found)
            found->state = 1;
        hovered_ = found;
    }
    return false;
}

// Ignores the point and trusts the last mouse move, so a press with no earlier move over an answer
// does nothing and answers false.
bool DialogPageQuestionSpot::on_lb_down(const math::Point2<int>&)
{
    if (!hovered_)
        return false;
    choose_answer(*hovered_);
    return true;
}

void DialogPageQuestionSpot::draw(Kiln::Graphics& graphics)
{
    // Goes first for two reasons: the answers must lie on top of the balloon, and its render sets
    // the text size and position that answer_rect uses.
    DialogPageBaloonSpot::draw(graphics);
    if (!(alpha() > 0))
        return;
    const math::Dimensions2<int> screen = talvo::kiln::skin_screen_size();
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        const AnswerStateData& state = answer_states_[static_cast<std::size_t>(answers_[i]->state)];
        if (!state.font)
            continue;
        Kiln::Color color = state.color;
        // Scales the colour's own opacity by the spot's, so both fade together: 200 at half
        // opacity gives 100.
        if (alpha() < 1)
            color = Kiln::Color(color.GetRed(), color.GetGreen(), color.GetBlue(),
                                static_cast<int>(std::lround(static_cast<double>(color.GetAlpha()) * alpha())));
        const Rect r = answer_rect(i);
        // The text is placed by its baseline, hence the ascent added to the rectangle's top.
        state.font->DrawString(graphics, r.left, r.top + state.font->GetAscent(), answers_[i]->text, color,
                               Kiln::IntRect(0, 0, screen.width, screen.height));
    }
}

} // namespace talvo::kiln_game::gui
