#include "game/gui/dialogs/DialogPageSpot.h"

#include <array>
#include <cmath>
#include <map>

#include "framework/graphics/Graphics.h"
#include "game/gui/dialogs/DialogControl.h"
#include "game/gui/dialogs/DialogPageImageSpot.h"
#include "game/gui/dialogs/DialogPageTextSpot.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::gui {

namespace {

const std::array<const char*, dialog_page_spot_kinds_count> kinds = {"text",      "color",        "image",  "baloon",
                                                                     "animation", "animation_3d", "button", "question"};

std::map<std::string, DialogPageSpotMaker> built_in_makers()
{
    std::map<std::string, DialogPageSpotMaker> table;
    table["text"] = [](const DialogPageSpotArgs& a) {
        return std::make_shared<DialogPageTextSpot>(a.resources, a.control, a.path, a.property_manager_id, a.design_mode);
    };
    table["image"] = [](const DialogPageSpotArgs& a) {
        return std::make_shared<DialogPageImageSpot>(a.resources, a.control, a.path, a.property_manager_id, a.design_mode);
    };
    table["color"] = [](const DialogPageSpotArgs& a) {
        return std::make_shared<DialogPageColorSpot>(a.resources, a.control, a.path, a.property_manager_id);
    };
    return table;
}

std::map<std::string, DialogPageSpotMaker>& makers()
{
    static std::map<std::string, DialogPageSpotMaker> table = built_in_makers();
    return table;
}

// The parameter as a float; false when missing or not a number.
bool packet_float(const NamedProperties& packet, const std::string& key, float& value)
{
    std::string text;
    return packet.get_string(key, text) && properties::detail::convert_value(text, value);
}

} // namespace

// DialogPageSpot -------------------------------------------------------------

DialogPageSpot::~DialogPageSpot() = default;

void DialogPageSpot::update(float dt)
{
    if (!fade_)
        return;
    fade_->remaining -= dt;
    if (!(fade_->remaining > 0)) {
        alpha_ = fade_->target;
        fade_.reset();
        return;
    }
    alpha_ = fade_->start + (1.0f - fade_->remaining / fade_->total) * (fade_->target - fade_->start);
}

bool DialogPageSpot::on_mouse_move(const math::Point2<int>&) { return false; }

bool DialogPageSpot::on_lb_down(const math::Point2<int>&) { return false; }

bool DialogPageSpot::on_rb_down(const math::Point2<int>&) { return false; }

void DialogPageSpot::on_die() {}

void DialogPageSpot::on_custom_action(const NamedProperties&) {}

void DialogPageSpot::handle_action(const NamedProperties& action)
{
    const std::string& name = action.name();
    const char* time_key = name == "show" ? "show_time" : name == "hide" ? "hide_time" : nullptr;
    if (!time_key) {
        on_custom_action(action);
        return;
    }
    float time = 0;
    float target = 0;
    if (!packet_float(action, time_key, time) || !packet_float(action, "alpha", target))
        return;
    start_fade(alpha_, target, time);
}

void DialogPageSpot::start_fade(float start, float target, float time)
{
    if (!(time > 0)) {
        alpha_ = target;
        return;
    }
    alpha_ = start;
    fade_ = std::make_unique<AlphaFade>(AlphaFade{time, time, start, target});
}

// The factory ----------------------------------------------------------------

const char* const* dialog_page_spot_kinds() { return kinds.data(); }

void register_dialog_page_spot_kind(const std::string& kind, DialogPageSpotMaker maker)
{
    bool known = false;
    for (const char* k : kinds)
        known = known || kind == k;
    if (!known)
        throw std::invalid_argument("\"" + kind + "\" is not a built-in dialog page spot kind");
    if (maker)
        makers()[kind] = std::move(maker);
    else
        makers().erase(kind);
}

std::shared_ptr<DialogPageSpot> make_dialog_page_spot(const std::string& kind, const std::string& path,
                                                      const std::string& property_manager_id, DialogControl* control,
                                                      DialogResources* resources, CustomSpotFactory* spot_factory,
                                                      DialogPageActionDispatcher* dispatcher,
                                                      const DialogActionListReader& read_action_list, bool design_mode)
{
    for (const char* k : kinds) {
        if (kind != k)
            continue;
        const auto found = makers().find(kind);
        if (found == makers().end())
            throw SpotKindNotBuilt(kind);
        return found->second(
            DialogPageSpotArgs{path, property_manager_id, control, resources, dispatcher, &read_action_list, design_mode});
    }
    if (spot_factory)
        return spot_factory->create_spot(kind, path, property_manager_id, control, resources, design_mode);
    return {};
}

talvo::kiln::Control* spot_frame(DialogControl* control) { return control; }

// DialogPageColorSpot --------------------------------------------------------

DialogPageColorSpot::DialogPageColorSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                         const std::string& property_manager_id)
    : resources_(resources), holder_(&rectangle_, spot_frame(control), path, property_manager_id)
{
    holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    properties::get_color(holder_, "color", Kiln::Color(0, 0, 0, 150), properties::make_color_value_updater(&color_));
    properties::get_position(holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageColorSpot::~DialogPageColorSpot() = default;

void DialogPageColorSpot::draw(Kiln::Graphics& graphics)
{
    const float a = alpha();
    if (a == 0)
        return;
    Kiln::Color color = color_;
    if (a < 1)
        color.mAlpha = static_cast<int>(std::trunc(a * static_cast<float>(color_.mAlpha) + 0.5f));
    const Kiln::Color saved = graphics.GetColor();
    graphics.SetColor(color);
    const talvo::kiln::SpotRect& r = rectangle_.rect();
    graphics.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    graphics.SetColor(saved);
}

bool DialogPageColorSpot::inside(const math::Point2<int>& point)
{
    const talvo::kiln::SpotRect& r = rectangle_.rect();
    return r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom;
}

} // namespace talvo::kiln_game::gui
