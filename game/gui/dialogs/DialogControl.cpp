/*
 * Plays a dialog as a queue of pages whose front is the current one. Property updaters fill the
 * queue and the skip settings; update() then counts down the skip delay, leaves a completed page
 * and updates the one now in front. Cursor events go to the front page, and presses may also skip.
 * Every way of leaving a page runs through next_page(), which executes its actions, hands its
 * spots on, and calls finish() after the last page.
 */
#include "game/gui/dialogs/DialogControl.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::gui {

DialogControl::DialogControl(std::shared_ptr<CustomSpotFactory> spot_factory, std::shared_ptr<DialogResources> resources,
                             std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& base,
                             const std::string& property_manager_id, DialogActionListReader read_action_list,
                             DialogSoundPlayer play_sound, bool design_mode, int start_page)
    : spot_factory_(std::move(spot_factory)), resources_(std::move(resources)), dispatcher_(std::move(dispatcher)),
      read_action_list_(std::move(read_action_list)), play_sound_(std::move(play_sound)), design_mode_(design_mode),
      page_index_(start_page), path_(base), property_manager_id_(property_manager_id)
{
    math::Dimensions2<int> size{800, 600};
    if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        size = {app->GetWidth(), app->GetHeight()};
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, base, math::Point2<int>{0, 0}, size,
                                                                   property_manager_id);
    // The updaters write into this control, and build_pages passes on the factory, resources and
    // other members, so those are set in the initialiser list before the holder exists.
    holder_->get_int("pages_count", 1, talvo::kiln::make_int_value_updater([this](int count) { build_pages(count); }));
    holder_->get_float("deny_skip", 0.5f, properties::make_float_property_value_updater([this](float seconds) {
                           // A negative time would never count down and
                           // so deny every skip for good.
                           deny_skip_ = seconds > 0 ? seconds : 0.0f;
                       }));
    holder_->get_bool("input_transparancy", false, properties::make_bool_value_updater(&input_transparent_));
    holder_->get_bool("non_transparent_spots", false, properties::make_bool_value_updater(&non_transparent_spots_));
}

DialogControl::~DialogControl() = default;

void DialogControl::build_pages(int count)
{
    pages_.clear();
    const int last = std::min(count, max_pages);
    // The index counts from 0 and the nodes from 1: at index 2 with a count of 5, the pages are
    // page_3 to page_5. Pages already left are not made again, and a count at or below the index
    // leaves the queue empty, which ends the dialog at its next update.
    for (int k = page_index_; k < last; ++k)
        pages_.push_back(std::make_shared<DialogPage>(this, resources_, spot_factory_, dispatcher_,
                                                      path_ + "/page_" + std::to_string(k + 1), property_manager_id_,
                                                      read_action_list_, play_sound_, design_mode_));
    if (design_mode_)
        warn_endless_pages();
}

void DialogControl::warn_endless_pages() const
{
    int number = page_index_;
    for (const std::shared_ptr<DialogPage>& page : pages_) {
        ++number;
        if (!page->can_end())
            talvo::log_warning.write("DialogControl: page ") << number << " of \"" << path_
                                                             << "\" has no duration, no skip and no completing sound: "
                                                                "it can never end\n";
    }
}

talvo::kiln::EventFilterResult DialogControl::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set(true);
    return result;
}

talvo::kiln::EventProcessResult DialogControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
    if (!cursor)
        return result;
    const int transparency = pages_.empty() ? 0 : pages_.front()->input_transparency();
    const math::Point2<int> at = cursor->position() - absolute_position();
    const math::Point2<int> screen_point = cursor->position();
    // A page value of 2 sets the result and 1 does not; any other value follows the dialog's own
    // flag. When this leaves it unset, a point on a spot can still set it. This comes before the
    // inside test, so it also holds for points outside the control.
    if (transparency == 2 || (transparency != 1 && !input_transparent_))
        result.set(true);
    else if (non_transparent_spots_ && !pages_.empty() && pages_.front()->spot_at(at))
        result.set(true);

    if (!inside(screen_point))
        return result;
    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        if (!pages_.empty())
            pages_.front()->on_mouse_move(at);
    } else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        if (!pages_.empty()) {
            // The copy keeps the page alive through the call even if its handling removes it from
            // the queue.
            const std::shared_ptr<DialogPage> page = pages_.front();
            page->on_lb_down(at);
        }
        // The page handles the press first; the skip then applies to whichever page is in front
        // afterwards.
        try_skip();
    } else if (dynamic_cast<const talvo::kiln::ContextPressEvent*>(&event)) {
        if (!pages_.empty()) {
            const std::shared_ptr<DialogPage> page = pages_.front();
            page->on_rb_down(at);
        }
        skip_all();
    }
    return result;
}

void DialogControl::on_draw(Kiln::Graphics* g)
{
    if (!pages_.empty())
        pages_.front()->draw(g);
}

void DialogControl::update(float dt)
{
    if (deny_skip_ > 0) {
        deny_skip_ -= dt;
        // The delay must end at exactly 0, because the skip methods compare with 0: from 0.5 with
        // steps of 0.2 it would reach -0.1 and go on denying.
        if (deny_skip_ < 0)
            deny_skip_ = 0;
    }
    // A dialog without pages would hold the scene's input for good.
    if (pages_.empty()) {
        finish();
        return;
    }
    if (pages_.front()->is_complete())
        next_page();
    // After a change of page the new one gets its first update in this same call. The last page
    // stays in the queue, so the finished flag must be tested as well.
    if (!pages_.empty() && !finished_) {
        const std::shared_ptr<DialogPage> page = pages_.front();
        page->update(dt);
    }
}

void DialogControl::finish()
{
    if (finished_)
        return;
    // Set before the callback, so a finish() called from within it returns at once and the
    // callback runs only once.
    finished_ = true;
    if (on_finished_)
        on_finished_();
}

void DialogControl::next_page()
{
    if (pages_.empty() || finished_)
        return;
    ++page_index_;
    // This pointer keeps the page alive after pop_front, as its spots are still to be handed over.
    const std::shared_ptr<DialogPage> leaving = pages_.front();
    if (dispatcher_) {
        dispatcher_->set_leaving_page(true);
        dispatcher_->execute(leaving->actions());
        dispatcher_->set_leaving_page(false);
    }
    if (pages_.size() == 1) {
        leaving->release_spots(nullptr);
        finish();
        return;
    }
    pages_.pop_front();
    const std::shared_ptr<DialogPage> next = pages_.front();
    // The next page takes its spots before the old page releases them. The index was already
    // raised, so on leaving the first page it passes 1.
    next->take_spots_from(*leaving, static_cast<unsigned>(page_index_));
    leaving->release_spots(next.get());
}

bool DialogControl::try_skip()
{
    if (pages_.empty())
        return true;
    if (deny_skip_ != 0 || !pages_.front()->can_skip())
        return false;
    next_page();
    return true;
}

bool DialogControl::skip_all()
{
    if (deny_skip_ != 0)
        return false;
    // The count is fixed beforehand, so the loop ends even if pages are rebuilt meanwhile. Each
    // skipped page still has its actions executed. If the third of three pages cannot be skipped,
    // the first two are left and the result is false.
    const std::size_t count = pages_.size();
    for (std::size_t i = 0; i < count && !pages_.empty() && !finished_; ++i) {
        if (!pages_.front()->can_skip())
            return false;
        next_page();
    }
    return true;
}

} // namespace talvo::kiln_game::gui
