/*
 * Shows the game's guide as a scrolling grid of thumbnails, one for each page picture found among
 * the game resources. The constructor reads the layout settings, creates the thumbnails and
 * arranges them; later edits of the layout mark it dirty and the next update arranges it again. A
 * clicked thumbnail moves from the panel to an overlay, grows to its opened box, and returns when
 * the next press closes it. The guide and its thumbnails share the scroll callback, whose counter
 * of open thumbnails keeps the panel still meanwhile. On attaching, the current scene's page opens
 * at once if it is unlocked.
 */
#include "game/engine/interface/GuideControl.h"

#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/AlphaFadeControlVisibilityChangeEffect.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/Events.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Shared by the resource filter in create_items() and by the picture name in
// report_missing_page(), which must agree.
const std::string guide_prefix = "guide/";

math::Dimensions2<int> guide_screen_size()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? math::Dimensions2<int>{app->GetWidth(), app->GetHeight()} : math::Dimensions2<int>{0, 0};
}

// Tests plain ASCII ranges, so the result does not depend on the locale; digits, underscores and
// bytes above 127 are not letters.
bool ascii_letter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Returns the first profile object of this type in the container's order, or null when there is no
// user or no such object.
std::shared_ptr<GuideUnlockedScenesProfileObject> find_guide_unlocked_scenes(const logic::BaseGameSession& session)
{
    if (!session.user())
        return nullptr;
    for (const auto& [key, object] : session.user()->profile_objects())
        if (auto guide = std::dynamic_pointer_cast<GuideUnlockedScenesProfileObject>(object))
            return guide;
    return nullptr;
}

// An empty name stands for no game, a game of another type or no current scene; callers take it as
// no page to look for.
std::string current_scene_name(const logic::BaseGameSession& session)
{
    const auto* game = dynamic_cast<const KelvaneGameFace*>(session.game().get());
    const std::shared_ptr<KelvaneSceneFace> scene = game ? current_scene(game) : nullptr;
    return scene ? scene->name() : std::string();
}

// The book's words name the scene's page ("n" + its entry) while the gui
// folder has no picture for it: that picture is named.
void report_missing_page(const std::string& scene, GameResources& resources)
{
    talvo::kiln::Skin* texts = talvo::kiln::skin();
    if (scene.empty() || !texts)
        return;
    for (int place = 0; place < 100; ++place) {
        // Place 5 of a scene "attic" gives "05_attic", so the words are looked up as "n05_attic"
        // and the picture is "guide/05_attic".
        const std::string entry = (place < 10 ? "0" : "") + std::to_string(place) + "_" + scene;
        if (texts->has_attribute("root/guide", "n" + entry)) {
            // The returned picture is not used: the call is made for the name it is given. The
            // search ends at the first entry with words.
            resources.named_image(guide_prefix + entry, "the guide");
            return;
        }
    }
}

} // namespace

// Drops everything before the first letter: "05_attic" gives "attic", and "05" gives an empty
// name, which create_items() skips.
std::string guide_scene_name(const std::string& rest)
{
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (ascii_letter(rest[i]))
            return rest.substr(i);
    return {};
}

// --- the scroll callback ----------------------------------------------------------------

void KVGuideControl::GuideScrollCallback::offset(math::Point2<int>& out) { out = panel_.position(); }

void KVGuideControl::GuideScrollCallback::content_dimensions(math::Dimensions2<int>& out) { out = panel_.dimensions(); }

void KVGuideControl::GuideScrollCallback::view_dimensions(math::Dimensions2<int>& out) { out = scroll_area_.dimensions(); }

// Ignores scrolling while a thumbnail is off its place. A thumbnail goes back to the screen
// position stored when it opened, which would no longer match its gap in the grid if the panel had
// moved.
void KVGuideControl::GuideScrollCallback::set_offset(const math::Point2<int>& offset)
{
    if (open_counter_ == 0)
        panel_.set_position(offset);
}

bool KVGuideControl::GuideScrollCallback::inside(const math::Point2<int>& point) { return panel_.inside(point); }

// --- a thumbnail --------------------------------------------------------------------------

KVGuideControl::SmallSceneItem::SmallSceneItem(std::string text_name, const std::string& image_name, bool locked,
                                               const std::shared_ptr<talvo::kiln::ImageLoader>& images,
                                               talvo::kiln::Control* home, talvo::kiln::Control* overlay, float open_time,
                                               float close_time, const math::Point2<int>& opened_position,
                                               const math::Dimensions2<int>& opened_dimensions, Callback on_open,
                                               Callback on_close, GuideScrollCallback* open_counter)
    : text_name_(std::move(text_name)), locked_(locked), home_(home), overlay_(overlay), open_time_(open_time),
      close_time_(close_time), on_open_(std::move(on_open)), on_close_(std::move(on_close)), open_counter_(open_counter),
      opened_position_(opened_position), opened_dimensions_(opened_dimensions)
{
    if (home_)
        home_->add_control(this);
    // Locked pages share one picture in place of their own. Without a loader the image stays null,
    // and process_event() then refuses to open the thumbnail.
    if (images)
        image_ = images->load(locked_ ? "guide/common/locked" : image_name);
}

KVGuideControl::SmallSceneItem::~SmallSceneItem() = default;

void KVGuideControl::SmallSceneItem::open(bool instant)
{
    // The callback must come first: it may scroll the panel to show the thumbnail whole, which the
    // counter raised below would block, and the position stored further down must be the one after
    // scrolling.
    if (on_open_)
        on_open_(*this);
    if (open_counter_)
        open_counter_->add_open(1);
    state_ = opening;
    const math::Point2<int> wide = talvo::kiln::wide_screen_offset();
    // Read before the move to the overlay, while the position still follows from the panel. The
    // wide-screen offset is added here and taken off again wherever a position is set.
    closed_position_ = absolute_position() + wide;
    closed_dimensions_ = dimensions();
    if (overlay_) {
        overlay_->add_control(this);
        // Keeps the thumbnail where it was on screen under its new parent. From (120, 80) with a
        // wide offset of (50, 0), the stored position is (170, 80), and an overlay at (0, 0) gives
        // (120, 80) again.
        set_position(closed_position_ - overlay_->absolute_position() - wide);
    }
    // A step as long as the whole opening time takes the thumbnail to its opened box in one call.
    if (instant)
        animate(open_time_);
}

void KVGuideControl::SmallSceneItem::animate(float seconds)
{
    // The progress t_ runs from 0 in the grid to 1 in the opened box. With an opening time of 0.5,
    // a step of 0.1 seconds adds 0.2.
    if (state_ == opening) {
        // A time that is not above 0 (or not a number) opens at once.
        t_ = open_time_ > 0 ? t_ + seconds / open_time_ : 1.0f;
        // Written as a negated comparison so that a t_ that is not a number also ends at 1; the
        // exact test below then holds.
        if (!(t_ < 1.0f))
            t_ = 1.0f;
        if (t_ == 1.0f)
            state_ = open_state;
    } else if (state_ == closing) {
        // Closing counts down from wherever t_ stands, so a thumbnail closed halfway through
        // opening turns back from there without a jump.
        t_ = close_time_ > 0 ? t_ - seconds / close_time_ : 0.0f;
        if (!(t_ > 0.0f))
            t_ = 0.0f;
        if (t_ == 0.0f) {
            state_ = closed;
            // Lowered when the thumbnail is fully back, not when closing starts, so the panel
            // cannot scroll during the way home. Opening needs the closed state, so each raise
            // gets one matching drop.
            if (open_counter_)
                open_counter_->add_open(-1);
        }
    } else {
        // Fully open or at rest in the grid: there is nothing to move.
        return;
    }
    const math::Point2<int> wide = talvo::kiln::wide_screen_offset();
    if (state_ == closed) {
        // The stored size and place are put back exactly, free of rounding from the animation.
        set_dimensions(closed_dimensions_);
        if (home_) {
            // The reverse of the step in open(): a stored (170, 80), a panel at (100, 60) and a
            // wide offset of (50, 0) give (20, 20) within the panel.
            set_position(closed_position_ - home_->absolute_position() - wide);
            home_->add_control(this);
        }
        return;
    }
    const auto lerp = [this](float from, float to) { return from + t_ * (to - from); };
    const float closed_w = static_cast<float>(closed_dimensions_.width);
    const float closed_h = static_cast<float>(closed_dimensions_.height);
    const float opened_w = static_cast<float>(opened_dimensions_.width);
    const float opened_h = static_cast<float>(opened_dimensions_.height);
    // Centre and size are blended apart and the corner follows from them. Halfway from x 100,
    // width 133 to x 0, width 800, the centre is 283.25 and the width 466.5, so the left edge is
    // at 50.
    const float centre_x =
        lerp(static_cast<float>(closed_position_.x) + closed_w / 2, static_cast<float>(opened_position_.x) + opened_w / 2);
    const float centre_y =
        lerp(static_cast<float>(closed_position_.y) + closed_h / 2, static_cast<float>(opened_position_.y) + opened_h / 2);
    const float width = lerp(closed_w, opened_w);
    const float height = lerp(closed_h, opened_h);
    const math::Point2<int> overlay_at = overlay_ ? overlay_->absolute_position() : math::Point2<int>{0, 0};
    set_position(round_point(PointF{centre_x - width / 2, centre_y - height / 2}) - overlay_at - wide);
    const math::Point2<int> size = round_point(PointF{width, height});
    set_dimensions({size.x, size.y});
}

talvo::kiln::EventFilterResult KVGuideControl::SmallSceneItem::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    // Asks for pointer positions and presses wherever they fall, since a press outside the
    // thumbnail must also close it.
    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event) ||
        dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event))
        result.set();
    return result;
}

talvo::kiln::EventProcessResult KVGuideControl::SmallSceneItem::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        result.set();
        return result;
    }
    const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event);
    if (!press)
        return result;
    // A press anywhere closes a thumbnail that is open or still opening. During closing it just
    // repeats the callback; the counter is not touched.
    if (state_ != closed) {
        state_ = closing;
        if (on_close_)
            on_close_(*this);
        result.set();
    } else if (inside(press->position())) {
        // A press on a locked page, or one without a picture, is taken but opens nothing.
        if (!locked_ && image_)
            open(false);
        result.set();
    }
    return result;
}

void KVGuideControl::SmallSceneItem::on_update(float seconds) { animate(seconds); }

void KVGuideControl::SmallSceneItem::on_draw(Kiln::Graphics* g)
{
    const math::Dimensions2<int> size = dimensions();
    // The picture fills the current size, so the size set by animate() is what scales it.
    talvo::kiln::draw_image_stretched(image_.get(), g, 0, 0, size.width, size.height);
}

// --- the guide ----------------------------------------------------------------------------

KVGuideControl::KVGuideControl(logic::BaseGameSession& session)
    : session_(session), opened_dimensions_(guide_screen_size()), holder_(path, talvo::kiln::common_property_manager_id),
      scroll_bar_(1)
{
    panel_holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(
        scroll_area_, holder_.id() + "/panel", math::Point2<int>{0, 0}, math::Dimensions2<int>{500, 500},
        talvo::kiln::common_property_manager_id);
    scroll_holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(
        scroll_bar_, holder_.id() + "/scroll", math::Point2<int>{0, 0}, math::Dimensions2<int>{50, 500},
        talvo::kiln::common_property_manager_id);

    // Hidden before the fade effect is installed, so that the guide starts out hidden and
    // on_attached() can bring it in through the effect.
    hide();
    set_visibility_change_effect(
        std::make_shared<talvo::kiln::AlphaFadeControlVisibilityChangeEffect>(0.5f, 0.5f, [this] { set_closed(); }));

    set_dimensions(guide_screen_size());
    const std::shared_ptr<GameResources>& resources = session_.game_resources();
    if (resources)
        background_ = resources->named_image("guide/common/background", "the guide");

    add_control(&scroll_area_);
    scroll_area_.add_control(&panel_);
    add_control(&scroll_bar_);
    // The overlay covers the whole guide, so a thumbnail moved there is no longer a child of the
    // scrolled panel.
    overlay_.set_dimensions(dimensions());
    add_control(&overlay_);

    if (resources)
        init_scroll_bar(scroll_bar_, *resources);
    // Must exist before create_items(), which hands its raw pointer to the thumbnails.
    scroll_callback_ = std::make_shared<GuideScrollCallback>(panel_, scroll_area_);
    scroll_bar_.set_callback(scroll_callback_.get());

    const std::shared_ptr<gui::GameResourcesFontLoader> fonts = gui::make_game_resources_font_loader(resources);
    title_spot_ =
        gui::make_spots_panel_text_spot_with_text(gui::skin_text_of("root/screens/guide/@title"), holder_.id() + "/title",
                                                  talvo::kiln::common_property_manager_id, fonts);
    // Starts empty; on_item_opened() fills it and on_item_closed() empties it.
    description_spot_ = gui::make_spots_panel_text_spot_with_text(L"", holder_.id() + "/description",
                                                                  talvo::kiln::common_property_manager_id, fonts);

    // Edits just mark the layout, so several of them between two updates cost one arrangement.
    const auto dirty = [this] { mark_dirty(); };
    properties::get_dimensions(
        *panel_holder_, "dimensions", {500, 500},
        talvo::kiln::make_dimensions_value_updater([this](const math::Dimensions2<int>&) { mark_dirty(); }));
    item_gap_ =
        properties::get_offset(holder_, "item_padding", {0, 0}, talvo::kiln::make_vector_value_updater(&item_gap_, dirty));
    columns_ =
        static_cast<unsigned int>(holder_.get_int("columns", 3, properties::make_uint_value_updater(&columns_, dirty)));
    center_last_line_ =
        holder_.get_bool("center_last_line", true, properties::make_bool_value_updater(&center_last_line_, dirty));
    // The opened box plays no part in the grid, so its edits do not mark the layout.
    opened_position_ =
        properties::get_position(holder_, "opened_pos", {0, 0}, properties::make_point_value_updater(&opened_position_));
    opened_dimensions_ = properties::get_dimensions(holder_, "opened_dim", guide_screen_size(),
                                                    properties::make_dimensions_value_updater(&opened_dimensions_));
    closed_dimensions_ = properties::get_dimensions(holder_, "closed_dim", {133, 100},
                                                    properties::make_dimensions_value_updater(&closed_dimensions_, dirty));
    open_time_ = holder_.get_float("open_time", 0.5f, properties::make_float_value_updater(&open_time_, dirty));
    close_time_ = holder_.get_float("close_time", 0.25f, properties::make_float_value_updater(&close_time_, dirty));

    // Comes after the settings, which the thumbnails are given when they are made. The grid is
    // arranged right away, so the dirty mark can be cleared, and the scroll bar is updated once
    // the panel has its size.
    open_at_attach_ = create_items();
    arrange_items();
    layout_dirty_ = false;
    scroll_bar_.update_layout();

    back_button_ = create_window_button(holder_.id() + "/back", "guide_back", resources, *this);
    back_button_->set_click_handler([this] { hide_guide(); });
}

// The bar holds a raw pointer to the callback, so it is cleared before the members are destroyed.
KVGuideControl::~KVGuideControl() { scroll_bar_.set_callback(nullptr); }

std::shared_ptr<KVGuideControl::SmallSceneItem> KVGuideControl::item(std::size_t index) const
{
    // Casting a null item gives null, so an empty place in the arranger returns null like an item
    // of another type.
    const auto* adapter = dynamic_cast<const gui::SameInterfaceArrangerItem<SmallSceneItem>*>(arranger_.item(index).get());
    return adapter ? adapter->object() : nullptr;
}

std::weak_ptr<KVGuideControl::SmallSceneItem> KVGuideControl::create_items()
{
    const std::string scene = current_scene_name(session_);
    const std::shared_ptr<GuideUnlockedScenesProfileObject> unlocked = find_guide_unlocked_scenes(session_);
    const std::shared_ptr<GameResources>& resources = session_.game_resources();
    const std::shared_ptr<talvo::kiln::ImageLoader> images = gui::make_game_resources_image_loader(resources);
    arranger_.clear();
    std::vector<ResourceDescription> descriptions;
    if (resources)
        resources->list_resources(descriptions);
    std::weak_ptr<SmallSceneItem> chosen;
    for (const ResourceDescription& description : descriptions) {
        if (description.name.compare(0, guide_prefix.size(), guide_prefix) != 0)
            continue;
        const std::string rest = description.name.substr(guide_prefix.size());
        // Pages lie directly in the folder: "guide/05_attic" is kept, while "guide/common/locked"
        // is a shared picture and is passed over.
        if (rest.find('/') != std::string::npos)
            continue;
        const std::string scene_name = guide_scene_name(rest);
        if (scene_name.empty())
            continue;
        // Without the profile object no page counts as locked.
        const bool locked = unlocked && unlocked->is_scene_locked(scene_name);
        // The thumbnail gets plain pointers to the panel, the overlay and the scroll callback, and
        // callbacks bound to this guide, so it must not be used after the guide is gone.
        auto item = std::make_shared<SmallSceneItem>(
            "n" + rest, description.name, locked, images, &panel_, &overlay_, open_time_, close_time_, opened_position_,
            opened_dimensions_, [this](SmallSceneItem& opened) { on_item_opened(opened); },
            [this](SmallSceneItem& closed) { on_item_closed(closed); }, scroll_callback_.get());
        item->set_dimensions(closed_dimensions_);
        arranger_.add_item(std::make_shared<gui::SameInterfaceArrangerItem<SmallSceneItem>>(item));
        // The first page of the current scene wins. The weak pointer stays valid because the
        // arranger's adapter holds the thumbnail.
        if (!scene.empty() && scene == scene_name && chosen.expired())
            chosen = item;
    }
    if (chosen.expired() && resources)
        report_missing_page(scene, *resources);
    return chosen;
}

void KVGuideControl::arrange_items()
{
    // The bar's width is kept free: an area 500 wide with a bar of 50 leaves 450 for the grid.
    const int width = scroll_area_.dimensions().width - scroll_bar_.dimensions().width;
    arranger_.set_params({0, 0, width, 0}, {item_gap_.x, item_gap_.y}, columns_, center_last_line_, 0);
    arranger_.arrange();
    const gui::ArrangerBounds& bounds = arranger_.bounds();
    // The panel reaches from its own origin to the far edge of the grid, so bounds starting at 10
    // with a width of 400 make it 410 wide.
    panel_.set_dimensions({bounds.x + bounds.width, bounds.y + bounds.height});
}

void KVGuideControl::on_attached()
{
    // Waits for attaching because open() works with absolute positions, which depend on the
    // guide's place among its parents.
    if (const std::shared_ptr<SmallSceneItem> item = open_at_attach_.lock(); item && !item->locked())
        item->open(true);
    // Cleared so that attaching the guide again does not open the page a second time.
    open_at_attach_.reset();
    set_visible(true);
}

void KVGuideControl::on_update(float)
{
    if (!layout_dirty_)
        return;
    // Cleared before arranging, so that a change marked during the arrangement is picked up by the
    // next update.
    layout_dirty_ = false;
    arrange_items();
}

void KVGuideControl::on_draw(Kiln::Graphics* g)
{
    talvo::kiln::draw_image(background_.get(), g, 0, 0);
    title_spot_->draw(g, {0, 0});
    description_spot_->draw(g, {0, 0});
}

talvo::kiln::EventFilterResult KVGuideControl::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set();
    return result;
}

talvo::kiln::EventProcessResult KVGuideControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    // A press that no other control has handled hides the guide; other unhandled events are taken
    // without effect, so they stop here.
    if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event))
        hide();
    result.set();
    return result;
}

void KVGuideControl::on_item_opened(SmallSceneItem& item)
{
    // The position is relative to the panel, which holds because open() calls this before moving
    // the thumbnail to the overlay.
    const int y = item.position().y;
    const int height = item.dimensions().height;
    const int panel_top = panel_.absolute_position().y;
    const int area_top = scroll_area_.absolute_position().y;
    const int area_height = scroll_area_.dimensions().height;
    if (panel_top + y < area_top)
        scroll_bar_.scroll_to(y);
    else if (panel_top + y + height > area_top + area_height)
        scroll_bar_.scroll_to(y + height - area_height);
    // For the thumbnail "n05_attic" the words are read from "root/guide/@n05_attic".
    description_spot_->set_text(gui::skin_text_of("root/guide/@" + item.text_name()));
}

// Called when closing starts, so the words go before the picture is back in the grid.
void KVGuideControl::on_item_closed(SmallSceneItem&) { description_spot_->set_text(L""); }

} // namespace talvo::kiln_game::kv_engine
