/*
 * Runs two popups over the session's user list: one shows the players and logs in, deletes or
 * starts a new one, the other takes the new player's name and saves it. Both reach the list
 * through session_users(), which may be null, and talk through the session: accepting a name sets
 * the session's user, and the player list tests that user when it regains focus. update_slots()
 * matches the rows to the list's names on each update, so code elsewhere changes the list and not
 * the rows. Layout, fonts and colours come from property nodes whose updaters capture the screens,
 * so the destructors release the property holders before the objects those updaters use.
 */
#include "game/gui/menus/PlayerScreens.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/core/util/Strings.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Image.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/MenuButton.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/gui/menus/MenuPopups.h"
#include "game/logic/BaseGame.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "platform/posix/process.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/EditBox.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const std::string select_node = "root/gui/select_player";
const std::string new_player_node = "root/gui/new_player";
// Built from new_player_node, so it has to stay below it: strings at namespace scope are
// initialised in the order of their definitions.
const std::string name_field_node = new_player_node + "/edit";
// The one fallback for max_chars, shared by the list, the edit box and player_name_chars(), so
// that they agree on a name's length when the property is absent.
constexpr int default_name_chars = 12;

// Code points from UTF-16 units.
std::wstring wide_of(const std::u16string& units)
{
    std::wstring out;
    // The loop has no step of its own: next_utf16 moves i past the one or two units it has read. A
    // surrogate pair thus ends up as one wchar_t.
    for (std::size_t i = 0; i < units.size();)
        out.push_back(static_cast<wchar_t>(platform::next_utf16(units.data(), units.size(), i)));
    return out;
}

// A code point above 0xFFFF takes a surrogate pair in UTF-16: U+1F600 counts 2, the letter A
// counts 1. The cast to unsigned keeps the comparison right where wchar_t is signed.
int utf16_units(wchar_t c) { return static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1; }

// What two names that look alike in the list have in common.
std::wstring look_of(const std::wstring& name, int max_chars)
{
    // The name passes through a TextSpot just as it does in the list, so whatever set_text does to
    // the text affects the comparison too.
    talvo::kiln::TextSpot line;
    line.set_text(shown_player_name(name, max_chars));
    std::wstring look = Kiln::WStringToUpper(line.text());
    // The one letter of code page 1251 that the upper-casing leaves.
    std::replace(look.begin(), look.end(), L'\u0491', L'\u0490');
    // Trailing spaces cannot be seen in the list. With max_chars 4, "Ann Lee" is first cut to "Ann
    // " and then trimmed to "ANN", the same look as plain "Ann"; trimming before the cut would
    // miss this.
    while (!look.empty() && look.back() == L' ')
        look.pop_back();
    return look;
}

} // namespace

// Null without a session, so callers test the result. A result that is not null also proves that
// system.session() is set, which log_in() and accept() rely on.
logic::Users* session_users(gui::GameScreenSystem& system)
{
    return system.session() ? menu_engine().users(*system.session()) : nullptr;
}

// Keeps the longest start of the text that fits in max_units and drops a character whole if its
// pair would not fit. For 'a', U+1F600, 'b' and a limit of 2, used goes 1, then 3, and "a" is
// returned; a limit of 3 keeps the first two. A negative limit gives an empty string, so a caller
// for whom it means "no limit" must test first.
std::wstring cut_to_utf16_units(const std::wstring& text, int max_units)
{
    int used = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        used += utf16_units(text[end]);
        if (used > max_units)
            break;
    }
    return text.substr(0, end);
}

// Reads the property afresh through a temporary holder and registers no updater, so the result
// holds for the moment of the call. SelectPlayerScreen keeps its own copy that follows changes.
int player_name_chars()
{
    talvo::kiln::KilnPropertyHolder field(name_field_node, talvo::kiln::common_property_manager_id);
    return field.get_int("max_chars", default_name_chars);
}

// A negative max_chars means no limit. The count is in wchar_t characters, not in UTF-16 units as
// in cut_to_utf16_units(): "Alexander" with 4 gives "Alex".
std::wstring shown_player_name(const std::wstring& name, int max_chars)
{
    if (max_chars < 0 || name.size() <= static_cast<std::size_t>(max_chars))
        return name;
    return name.substr(0, static_cast<std::size_t>(max_chars));
}

// Names that differ in case or beyond the cut count as alike: with max_chars 3, "Anna" and "ANNE"
// both become "ANN". A new name is refused on this test, or two rows could not be told apart.
bool shown_alike(const std::wstring& a, const std::wstring& b, int max_chars)
{
    return look_of(a, max_chars) == look_of(b, max_chars);
}

// The player list. ---------------------------------------------------------------

SelectPlayerScreen::Slot::~Slot()
{
    // The holder was given a bare pointer to the spot, so it has to go first, whatever order the
    // members are declared in.
    holder.reset();
    spot.reset();
}

// Reports the cursor's moves, left presses and double clicks over the
// screen to the screen; never handles them.
class SelectPlayerScreen::InputHandler : public talvo::kiln::Control {
public:
    explicit InputHandler(SelectPlayerScreen& screen) : screen_(screen) {}

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override
    {
        talvo::kiln::EventFilterResult result;
        result.set(dynamic_cast<const talvo::kiln::CursorEvent*>(&event) != nullptr);
        return result;
    }
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override
    {
        const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
        // An event that another control has already handled is left alone, so a click taken there
        // does not also select a player.
        if (!cursor || event.handled_by())
            return {};
        const math::Point2<int> position = cursor->position();
        if (!inside(position))
            return {};
        // The screen's methods take points relative to the control, the system in which the slots'
        // rectangles are compared. With the control at (80, 60), a cursor at (100, 75) becomes
        // (20, 15).
        const math::Point2<int> origin = absolute_position();
        const math::Point2<int> local{position.x - origin.x, position.y - origin.y};
        if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event))
            screen_.on_cursor_move(local);
        else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event))
            screen_.on_select_press(local);
        else if (dynamic_cast<const talvo::kiln::OpenEvent_*>(&event))
            screen_.on_double_click(local);
        return {};
    }

private:
    // A plain reference: the screen creates this handler and has to outlive it.
    SelectPlayerScreen& screen_;
};

SelectPlayerScreen::SelectPlayerScreen(gui::GameScreenSystem& system, bool use_push_effect)
    : talvo::kiln::BasicScreen(), system_(system), use_push_effect_(use_push_effect)
{
    const std::shared_ptr<GameResources> resources = resources_of(system);
    title_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), select_node + "/title", gui::make_game_resources_font_loader(resources),
        "root/screens/select_player/@title", talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id);
    common_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(select_node, talvo::kiln::common_property_manager_id);
    language_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(select_node, talvo::kiln::lang_property_manager_id);
    name_field_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(name_field_node, talvo::kiln::common_property_manager_id);
    // The updater cuts the names again from the map's keys, which hold them in full, so a larger
    // max_chars brings back letters that a smaller one had hidden.
    name_chars_ =
        name_field_->get_int("max_chars", default_name_chars, talvo::kiln::make_int_value_updater([this](int count) {
                                 name_chars_ = count;
                                 for (const auto& [name, slot] : slots_)
                                     slot->spot->set_text(shown_player_name(name, count));
                             }));
    const std::string& style = select_player_button_style_path();
    ok_ = gui::make_menu_button(&control(), select_node + "/ok", style, talvo::kiln::common_property_manager_id);
    new_ = gui::make_menu_button(&control(), select_node + "/new", style, talvo::kiln::common_property_manager_id);
    delete_ = gui::make_menu_button(&control(), select_node + "/delete", style, talvo::kiln::common_property_manager_id);
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    // Stored unsigned to compare with the number of slots, so a negative count turns into a huge
    // one and in effect lifts the limit. A change reaches the New button at the next
    // update_slots().
    max_slots_ =
        static_cast<unsigned>(common_->get_int("max_slots", 4, talvo::kiln::make_int_value_updater([this](int count) {
                                                   max_slots_ = static_cast<unsigned>(count);
                                               })));
    talvo::properties::get_dimensions(*common_, "dimensions", {640, 480},
                                      talvo::kiln::make_dimensions_value_updater(
                                          [this](const math::Dimensions2<int>& size) { control().set_dimensions(size); }));
    // The returned string is not used; the screen takes the background through the updater alone.
    // The font and the normal colour below work the same way.
    common_->get_string(
        "background", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { set_background(name); }));
    // The handler takes the size the screen has at this point, so it comes after the reads that
    // may change the dimensions.
    input_ = std::make_shared<InputHandler>(*this);
    input_->set_dimensions(dimensions());
    control().add_control(input_.get());
    language_->get_string("font", "", talvo::properties::make_string_property_value_updater([this](const std::string& name) {
                              set_font(name);
                          }));
    // Read before the other two colours, because normal_color_ is their fallback when the node
    // does not define them.
    talvo::properties::get_color(
        *language_, "normal_color", Kiln::Color(255, 255, 255, 255),
        talvo::properties::make_color_property_value_updater([this](const Kiln::Color& color) { set_normal_color(color); }));
    talvo::properties::get_color(*language_, "selected_color", normal_color_,
                                 talvo::properties::make_color_value_updater(&selected_color_));
    talvo::properties::get_color(*language_, "overed_color", normal_color_,
                                 talvo::properties::make_color_value_updater(&hovered_color_));
    for (gui::StringPushButtonProp* button : {ok_.get(), new_.get(), delete_.get()}) {
        button->set_font_loader(gui::make_game_resources_font_loader(resources));
        button->set_sound(menu_button_sound("in_game_menu"));
    }
    ok_->set_click_handler([this] { log_in(); });
    new_->set_click_handler([this] { create_player(); });
    delete_->set_click_handler([this] { delete_player(); });
    // The last player is preselected without a check here: update_slots() clears the selection if
    // that name is no longer in the list. It runs last because it uses the buttons, the font and
    // the colours set up above.
    logic::Users* users = session_users(system);
    if (users)
        selected_ = users->last_user();
    update_slots(users);
}

SelectPlayerScreen::~SelectPlayerScreen()
{
    // The slots' holders were given this screen's control and the other holders' updaters capture
    // this screen, so all are released here, while the control and the members they use still
    // exist.
    slots_.clear();
    name_field_.reset();
    language_.reset();
    common_.reset();
    title_.reset();
}

// Null means no effect. The effect object is made in either case; the flag just decides whether it
// is handed out.
std::shared_ptr<talvo::kiln::ScreenEffect> SelectPlayerScreen::create_push_effect()
{
    return use_push_effect_ ? push_effect_ : nullptr;
}

// Rebuilds slots_ from the list and reuses the slot of a name that is still there; what remains in
// old is freed on return. With Ann, Bob and Cid in slots 1 to 3, removing Bob gives Cid a holder
// for slot_2 while his spot is kept. Without users the map ends up empty and the selection is
// cleared.
void SelectPlayerScreen::update_slots(logic::Users* users)
{
    std::map<std::wstring, std::shared_ptr<Slot>, logic::Utf16Less> old;
    old.swap(slots_);
    if (users) {
        int n = 1;
        for (const std::wstring& name : users->names()) {
            const std::string path = select_node + "/slots/slot_" + std::to_string(n++);
            auto found = old.find(name);
            if (found != old.end()) {
                std::shared_ptr<Slot> slot = found->second;
                old.erase(found);
                // The holder is replaced only when the player's place has changed. This function
                // runs on each update, so unconditional replacement would build new holders all
                // the time.
                if (slot->holder->id() != path)
                    slot->holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
                        slot->spot.get(), &control(), path, talvo::kiln::common_property_manager_id);
                slots_.emplace(name, std::move(slot));
                continue;
            }
            auto slot = std::make_shared<Slot>();
            slot->spot = std::make_shared<talvo::kiln::TextSpot>();
            slot->spot->set_rect_alignment_ver(1);
            slot->spot->set_font(font_);
            slot->spot->set_color(normal_color_);
            slot->spot->set_text(shown_player_name(name, name_chars_));
            slot->holder = std::make_shared<talvo::kiln::PropertySpotHolder>(slot->spot.get(), &control(), path,
                                                                             talvo::kiln::common_property_manager_id);
            // The slot owns the holder and the updater is registered through the holder, so a
            // shared pointer captured here could make the slot keep itself alive. The weak one
            // simply finds nothing once the slot is gone.
            const std::weak_ptr<Slot> weak = slot;
            slot->holder->get_string(
                "h_align", "left", talvo::properties::make_string_property_value_updater([weak](const std::string& text) {
                    // 0 is left, 1 is center and 2 is right; an unknown word counts as left.
                    if (const std::shared_ptr<Slot> held = weak.lock())
                        held->spot->set_rect_alignment_hor(text == "center" ? 1 : text == "right" ? 2 : 0);
                }));
            // The registry may be absent, in which case the row works the same but no list of
            // choices is registered for its alignment.
            if (talvo::kiln::PropertyValueSelecterRegistry* registry =
                    talvo::kiln::PropertyValueSelecterRegistry::instance())
                registry->set(slot->holder->id(), "h_align",
                              talvo::properties::make_strings_selecter("left; center; right", false, false, false));
            slots_.emplace(name, std::move(slot));
        }
    }
    // An empty string stands for no selection, so a name that has left the list must be cleared:
    // the buttons below and the colours in draw() go by it.
    if (!slots_.count(selected_))
        selected_.clear();
    if (!slots_.count(hovered_))
        hovered_.clear();
    // With max_slots 4 the button goes off at the fourth player. The limit blocks new players
    // only; a longer list still gets a slot for each name.
    new_->set_enabled(static_cast<unsigned>(slots_.size()) < max_slots_);
    delete_->set_enabled(!selected_.empty());
    ok_->set_enabled(!selected_.empty());
}

// Takes a point relative to the control and returns the full name, not the cut one, or an empty
// string if no row is hit. The right and bottom edges lie outside: left 10 and width 100 cover x
// from 10 to 109. If rows overlap, the first in the map's order wins.
std::wstring SelectPlayerScreen::slot_at(const math::Point2<int>& p) const
{
    for (const auto& [name, slot] : slots_) {
        const talvo::kiln::SpotRect& rect = slot->spot->rect();
        const math::Dimensions2<int> size = slot->spot->dimensions();
        if (rect.left <= p.x && p.x < rect.left + size.width && rect.top <= p.y && p.y < rect.top + size.height)
            return name;
    }
    return {};
}

void SelectPlayerScreen::on_cursor_move(const math::Point2<int>& point)
{
    hovered_ = slot_at(point);
    // The buttons test absolute positions, so the origin that InputHandler subtracted is added
    // back.
    const math::Point2<int> origin = control().absolute_position();
    const math::Point2<int> screen{point.x + origin.x, point.y + origin.y};
    // Over a button the cursor shape is left as it is; setting it here would override the one
    // meant for the button.
    for (gui::StringPushButtonProp* button : {ok_.get(), new_.get(), delete_.get()})
        if (button->inside(screen))
            return;
    system_.set_cursor(hovered_.empty() ? 0 : 1);
}

void SelectPlayerScreen::on_select_press(const math::Point2<int>& point)
{
    // A press beside the rows keeps the present selection, so OK and Delete stay usable.
    const std::wstring name = slot_at(point);
    if (!name.empty())
        selected_ = name;
}

void SelectPlayerScreen::on_double_click(const math::Point2<int>& point)
{
    const std::wstring name = slot_at(point);
    if (name.empty())
        return;
    // The selection is set here too, because log_in() works on selected_ and not on the point.
    selected_ = name;
    log_in();
}

void SelectPlayerScreen::log_in()
{
    logic::Users* users = session_users(system_);
    if (selected_.empty() || !users)
        return;
    // The player is loaded before anything is recorded: if that fails, the last user, the session
    // and this screen stay as they were.
    std::shared_ptr<logic::User> user = users->load_user(selected_);
    if (!user)
        return;
    users->set_last_user(selected_);
    system_.session()->set_user(user);
    system_.pop();
}

void SelectPlayerScreen::create_player()
{
    // Kept as a member so that on_focus() can tell a return from this popup from any other gain of
    // focus.
    new_player_ = std::make_shared<NewPlayerScreen>(system_, true);
    system_.push_popup(new_player_);
}

void SelectPlayerScreen::delete_player()
{
    logic::Users* users = session_users(system_);
    if (selected_.empty() || !users)
        return;
    users->delete_user(selected_);
    auto found = slots_.find(selected_);
    if (found == slots_.end()) {
        selected_.clear();
        return;
    }
    // The selection moves to the following row, or to the last one if the end was deleted. Of Ann,
    // Bob and Cid, deleting Bob selects Cid, and deleting Cid selects Bob. The slot is erased at
    // once to find that neighbour; the button states follow in the next update.
    auto next = slots_.erase(found);
    if (next != slots_.end())
        selected_ = next->first;
    else if (!slots_.empty())
        selected_ = slots_.rbegin()->first;
    else
        selected_.clear();
}

void SelectPlayerScreen::on_focus()
{
    talvo::kiln::BasicScreen::on_focus();
    if (!new_player_)
        return;
    // Released before the test, so that a later gain of focus is not taken for another return from
    // the popup. With a user in the session the list closes as well; with none it stays open for a
    // choice.
    new_player_.reset();
    if (system_.session() && system_.session()->user())
        system_.pop();
}

void SelectPlayerScreen::update()
{
    talvo::kiln::BasicScreen::update();
    update_slots(session_users(system_));
}

Kiln::Color SelectPlayerScreen::slot_color(const std::wstring& name) const
{
    // Tested before the hover, so the selected row keeps its colour while the cursor is over it.
    if (name == selected_)
        return selected_color_;
    if (name == hovered_)
        return hovered_color_;
    return normal_color_;
}

void SelectPlayerScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    if (title_->spot())
        title_->spot()->draw(g);
    for (const auto& [name, slot] : slots_) {
        // The colour is worked out at each draw, so changes of selection and hover need no update
        // of the spots themselves.
        slot->spot->set_color(slot_color(name));
        slot->spot->draw(g);
    }
}

void SelectPlayerScreen::set_font(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(system_);
    // Kept in font_ as well, because update_slots() gives it to slots made later. Without
    // resources the font is null.
    font_ = resources ? resources->font(name) : nullptr;
    for (const auto& entry : slots_)
        entry.second->spot->set_font(font_);
}

void SelectPlayerScreen::set_normal_color(const Kiln::Color& color)
{
    normal_color_ = color;
    for (const auto& entry : slots_)
        entry.second->spot->set_color(color);
}

void SelectPlayerScreen::set_background(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(system_);
    background_ = resources ? resources->image(name) : nullptr;
    // The size goes through the node's properties, not straight to the control. The test of
    // common_ covers a call at a time when the holder does not exist.
    if (background_ && common_)
        set_dimensions_property(*common_, {background_->GetWidth(), background_->GetHeight()});
}

// The new player. ------------------------------------------------------------------

NewPlayerScreen::NewPlayerScreen(gui::GameScreenSystem& system, bool may_cancel)
    : talvo::kiln::BasicScreen(), system_(system), may_cancel_(may_cancel)
{
    const std::shared_ptr<GameResources> resources = resources_of(system);
    title_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), new_player_node + "/title", gui::make_game_resources_font_loader(resources),
        "root/screens/new_player/@title", talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id);
    ok_ = gui::make_menu_button(&control(), new_player_node + "/ok", menu_button_style_path(),
                                talvo::kiln::common_property_manager_id);
    cancel_ = gui::make_menu_button(&control(), new_player_node + "/cancel", menu_button_style_path(),
                                    talvo::kiln::common_property_manager_id);
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    if (resources)
        background_ = resources->image("new_player/background");
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    ok_->set_font_loader(gui::make_game_resources_font_loader(resources));
    ok_->set_click_handler([this] { accept(); });
    cancel_->set_font_loader(gui::make_game_resources_font_loader(resources));
    cancel_->set_click_handler([this] { on_escape(); });
    ok_->set_sound(menu_button_sound("in_game_menu"));
    cancel_->set_sound(menu_button_sound("in_game_menu"));
    // Stays off until update() has checked the text, so the proposed name cannot be accepted
    // untested.
    ok_->disable();
    if (!may_cancel_)
        cancel_->disable();
    edit_ = std::make_shared<talvo::kiln::EditBox>(control().widget());
    edit_spot_ = std::make_shared<talvo::kiln::BasicSpot>();
    edit_common_ = std::make_shared<talvo::kiln::PropertySpotHolder>(edit_spot_.get(), &control(), name_field_node,
                                                                     talvo::kiln::common_property_manager_id);
    edit_language_ =
        std::make_shared<talvo::kiln::KilnPropertyHolder>(name_field_node, talvo::kiln::lang_property_manager_id);
    edit_->set_enter_callback([this](const std::wstring& text) { on_text_entered(text); });
    // The updaters below capture this bare pointer, so their holders must not outlive edit_; the
    // destructor releases them first.
    talvo::kiln::EditBox* box = edit_.get();
    // Has to precede the proposal of a name further down, which is cut to the box's maxChars.
    edit_common_->get_int("max_chars", default_name_chars,
                          talvo::kiln::make_int_value_updater([box](int count) { box->set_max_chars(count); }));
    edit_language_->get_string(
        "font", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { set_font(name); }));
    auto color = [](talvo::properties::PropertyHolder& holder, const char* key, const Kiln::Color& fallback,
                    std::function<void(const Kiln::Color&)> setter) {
        talvo::properties::get_color(holder, key, fallback,
                                     talvo::properties::make_color_property_value_updater(std::move(setter)));
    };
    color(*edit_common_, "background_color", Kiln::Color(0, 0, 0, 0),
          [box](const Kiln::Color& c) { box->set_background_color(c); });
    color(*edit_common_, "outline_color", Kiln::Color(0, 0, 0, 0),
          [box](const Kiln::Color& c) { box->set_border_color(c); });
    color(*edit_language_, "text_color", Kiln::Color(0, 0, 0, 255), [box](const Kiln::Color& c) { box->set_text_color(c); });
    color(*edit_language_, "hilite_color", Kiln::Color(0, 0, 0, 255),
          [box](const Kiln::Color& c) { box->set_hilite_color(c); });
    color(*edit_language_, "hilite_text_color", Kiln::Color(255, 255, 255, 255),
          [box](const Kiln::Color& c) { box->set_hilite_text_color(c); });
    talvo::properties::get_position(
        *edit_common_, "position", {0, 0},
        talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_edit_position(p); }));
    talvo::properties::get_dimensions(
        *edit_common_, "dimensions", {0, 0},
        talvo::kiln::make_dimensions_value_updater([this](const math::Dimensions2<int>& d) { set_edit_dimensions(d); }));
    // Proposes the name of the user logged on to the system. If there is none, the box stays empty
    // and update() keeps OK disabled.
    const std::wstring user = wide_of(platform::utf16_from_utf8(platform::logged_on_user_name()));
    if (!user.empty()) {
        // A negative maxChars means no limit and is tested here, since cut_to_utf16_units() would
        // return an empty string for it.
        const std::wstring proposed = edit_->maxChars >= 0 ? cut_to_utf16_units(user, edit_->maxChars) : user;
        edit_->set_text(proposed);
        // Puts the cursor behind the last character, so that typing continues the proposed name.
        edit_->cursorPos = static_cast<int>(proposed.size());
        edit_->hilitePos = -1;
    }
}

NewPlayerScreen::~NewPlayerScreen()
{
    // The updaters registered through these holders use the edit box, and edit_common_ was given a
    // bare pointer to edit_spot_, so both go while those still exist.
    edit_language_.reset();
    edit_common_.reset();
    title_.reset();
}

void NewPlayerScreen::on_focus()
{
    talvo::kiln::BasicScreen::on_focus();
    // The box has no manager until its widget belongs to one, and without a manager there is no
    // focus to set.
    if (Kiln::WidgetManager* manager = edit_->manager)
        manager->SetFocusTo(edit_.get());
}

// Compares by look, not by equality: with "Ann" in the list, "ann" is taken. Without a user list
// it answers false, so accept() tests for the list separately.
bool NewPlayerScreen::name_taken(const std::wstring& name) const
{
    const logic::Users* users = session_users(system_);
    if (!users)
        return false;
    const logic::Users::Names& names = users->names();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::wstring& other) { return shown_alike(other, name, edit_->maxChars); });
}

void NewPlayerScreen::update()
{
    talvo::kiln::BasicScreen::update();
    const std::wstring& text = edit_->text();
    // Checked again on each update, so the button follows both the typing and changes to the list.
    ok_->set_enabled(!text.empty() && !name_taken(text));
}

// Also the handler of the Cancel button. Where a player is required, neither way closes the popup.
void NewPlayerScreen::on_escape()
{
    if (may_cancel_)
        system_.pop();
}

void NewPlayerScreen::on_enter()
{
    const Kiln::WidgetManager* manager = edit_->manager;
    // With the focus in the edit box, Enter is reported by the box's own enter callback; going on
    // here could handle one key press twice.
    if (manager && manager->focusWidget == edit_.get())
        return;
    accept();
}

void NewPlayerScreen::accept()
{
    logic::Users* users = session_users(system_);
    // Enter comes here without passing through the button, so its state is tested. The name is
    // tested again below, because that state dates from the last update().
    if (!ok_->enabled() || !users)
        return;
    const std::wstring name = edit_->text();
    if (name.empty() || name_taken(name))
        return;
    std::shared_ptr<logic::User> user = users->add_user(name);
    // The list is written with the profile too: whether add_user could write
    // it is known only so, and a retry must write both.
    talvo::kiln::WriteFailure failure;
    // The list is written only after the profile succeeded, and a retry starts again with the
    // profile. failure then describes the write that failed in this round.
    while (!users->save_user(user, &failure) || !users->save_list(&failure)) {
        talvo::log_error.write("The new player could not be saved: ") << failure.detail << '\n';
        if (!retry_after_failed_save(failure)) {
            // The player is not kept: the name stays free and the folder goes.
            users->delete_user(name);
            // Without the right to cancel there is no screen to go back to, so all are removed,
            // matching the "quit the game" in the message. Otherwise the popup stays open with the
            // name still in the box.
            if (!may_cancel_)
                system_.clear();
            return;
        }
    }
    // Set before the pop: SelectPlayerScreen::on_focus() looks for the session's user to decide
    // whether to close too.
    system_.session()->set_user(user);
    users->set_last_user(name);
    system_.pop();
}

bool NewPlayerScreen::retry_after_failed_save(const talvo::kiln::WriteFailure& failure) const
{
    // The words for Cancel follow may_cancel_ and have to match what accept() does when this
    // returns false.
    const std::string text = "The new player could not be saved in the folder\n" + failure.folder + "\n" + failure.reason +
                             ".\n\nRetry to try again, or Cancel to " + (may_cancel_ ? "go back." : "quit the game.");
    // Cancel is the default, so a box nobody sees does not ask for ever.
    return platform::message_box(nullptr, platform::utf16_from_utf8(text), u"Error",
                                 platform::MB_RETRYCANCEL | platform::MB_ICONERROR | platform::MB_DEFBUTTON2) ==
           platform::IDRETRY;
}

void NewPlayerScreen::set_font(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(system_);
    edit_->set_font(resources ? resources->font(name) : nullptr);
}

void NewPlayerScreen::set_edit_position(const math::Point2<int>& position)
{
    // Position and dimensions arrive through separate updaters while Resize takes all four values,
    // so each setter passes on the half it does not change.
    edit_->Resize(position.x, position.y, edit_->width, edit_->height);
}

void NewPlayerScreen::set_edit_dimensions(const math::Dimensions2<int>& dimensions)
{
    edit_->Resize(edit_->x, edit_->y, dimensions.width, dimensions.height);
}

void NewPlayerScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    // Drawn before the title, which would otherwise be covered. Without the image the title is
    // still drawn.
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    if (title_->spot())
        title_->spot()->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
