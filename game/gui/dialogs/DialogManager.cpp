/*
 * Queues requested dialogs, shows one at a time through a control, and writes and reads that
 * state. Requests enter at the back of queue_; update moves the front one into current_, and
 * start_dialog builds its control. When the control ends, its callback only raises finished_; the
 * next update sends the event, calls the hook, drops the control and goes on to the next request
 * in the same call. Loading uses the same path: it puts the saved dialog in front and raises
 * finished_.
 */
#include "game/gui/dialogs/DialogManager.h"

#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogPageImageSpot.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::gui {

namespace {

void send_event(const std::string& base, const char* action)
{
    talvo::kiln::WebStatistics::instance().add_event("dialog&base=" + base + "&action=" + action);
}

} // namespace

// The manager as the page editor sees it.
class DialogManager::PageEditingHost : public DialogPageEditingHost {
public:
    explicit PageEditingHost(DialogManager& manager) : manager_(manager) {}
    bool control_showing() const override { return manager_.current_control_ != nullptr; }
    // Needs a showing control: this method and the next use current_control_ without a test, so
    // ask control_showing first.
    std::string control_path() const override { return manager_.current_control_->path(); }
    std::string control_property_manager_id() const override { return manager_.current_control_->property_manager_id(); }
    // Leaves current_ in place, so restart_current_request can build a new control from the same
    // request. The restart has to come before the next update, which takes a missing control as
    // the cue to start the next queued dialog.
    void drop_current_control() override { manager_.current_control_.reset(); }
    void restart_current_request() override
    {
        if (manager_.current_)
            manager_.start_dialog(manager_.current_);
    }
    void on_page_inserted(const std::string& base, const std::string& property_manager_id, int index) override
    {
        manager_.on_page_inserted(base, property_manager_id, index);
    }
    void on_page_deleted(const std::string& base, const std::string& property_manager_id, int index) override
    {
        manager_.on_page_deleted(base, property_manager_id, index);
    }

private:
    DialogManager& manager_;
};

DialogManager::DialogManager(std::function<void()> on_started, DialogActionListReader read_actions,
                             DialogSoundPlayer play_sound, bool design_mode)
    : on_started_(std::move(on_started)), read_actions_(std::move(read_actions)), play_sound_(std::move(play_sound)),
      design_mode_(design_mode)
{
    // The host comes first because the editor is constructed from it; the header declares them in
    // the same order, so the editor is destroyed first.
    if (design_mode_) {
        page_editing_host_ = std::make_unique<PageEditingHost>(*this);
        page_editor_ = std::make_unique<DialogPageEditor>(*page_editing_host_);
    }
}

// Defined here, where PageEditingHost is a complete type, which the unique_ptr needs to delete it.
DialogManager::~DialogManager() = default;

std::shared_ptr<DialogControl> DialogManager::create_control(std::shared_ptr<CustomSpotFactory> spot_factory,
                                                             std::shared_ptr<DialogResources> resources,
                                                             std::shared_ptr<DialogPageActionDispatcher> dispatcher,
                                                             const std::string& base, const std::string& property_manager_id,
                                                             DialogActionListReader read_actions,
                                                             DialogSoundPlayer play_sound, bool design_mode, int start_page)
{
    return std::make_shared<DialogControl>(std::move(spot_factory), std::move(resources), std::move(dispatcher), base,
                                           property_manager_id, std::move(read_actions), std::move(play_sound), design_mode,
                                           start_page);
}

void DialogManager::on_save(talvo::io::OStream&) {}

void DialogManager::on_load(talvo::io::IStream&) {}

void DialogManager::on_page_inserted(const std::string&, const std::string&, int) {}

void DialogManager::on_page_deleted(const std::string&, const std::string&, int) {}

void DialogManager::on_dialog_finished() {}

// Copies the changes, so the caller's object may go away after the call. The begin event marks the
// request being queued, not the dialog appearing, which may be many updates later.
void DialogManager::push_dialog(std::shared_ptr<DialogResources> resources,
                                std::shared_ptr<DialogPageActionDispatcher> dispatcher, const std::string& base,
                                const std::string& property_manager_id, const SpotChanges* changes)
{
    PushedDialog request{
        std::move(resources), std::move(dispatcher), base, property_manager_id, changes ? *changes : SpotChanges{}, 0};
    // Asked before the move below, after which request.changes can no longer be relied on.
    const bool plain = request.changes.empty();
    queue_.push_back(std::move(request));
    if (plain)
        send_event(base, "begin");
}

void DialogManager::push_dialog_with_texts(std::shared_ptr<DialogResources> resources, const std::string& base,
                                           const std::string& property_manager_id, const std::string& text_key)
{
    SpotChanges changes;
    changes.set_baloon_text("baloon", text_key);
    changes.set_text("text", text_key);
    push_dialog(std::move(resources), nullptr, base, property_manager_id, &changes);
}

void DialogManager::update(float seconds)
{
    // Ending waits for this point, one update after the callback, so a control is not destroyed
    // from inside its own call.
    if (finished_) {
        finished_ = false;
        // The same test as in push_dialog, so a dialog with spot changes sends neither event.
        // After a load current_ may be null, and then no event is sent.
        if (current_ && current_->changes.empty())
            send_event(current_->base, "end");
        // Called while current_ and current_control_ are still set, so an override can read which
        // dialog ended.
        on_dialog_finished();
        current_.reset();
        current_control_.reset();
    }
    if (!current_control_) {
        if (queue_.empty())
            return;
        auto request = std::make_shared<PushedDialog>(queue_.front());
        queue_.pop_front();
        current_ = request;
        start_dialog(request);
        // A null control gives up this request; the next update takes the following one from the
        // queue.
        if (!current_control_)
            return;
    }
    // While is_shown is true the control gets no time, so the dialog stands still; the editor step
    // below still runs.
    if (!talvo::kiln::KilnVisualHoldersManager::is_shown()) {
        // The local copy keeps the control alive to the end of its own update, even if something
        // it runs calls clear. For the same reason current_control_ is tested again below.
        const std::shared_ptr<DialogControl> control = current_control_;
        control->update(seconds);
    }
    if (page_editor_ && current_control_)
        page_editor_->editing_step();
}

void DialogManager::start_dialog(const std::shared_ptr<PushedDialog>& request)
{
    if (design_mode_)
        create_dialog_from_default(request->base, request->property_manager_id);
    current_control_ =
        create_control(spot_factory_, request->resources, request->dispatcher, request->base, request->property_manager_id,
                       read_actions_, play_sound_, design_mode_, request->start_page);
    if (!current_control_)
        return;
    // The callback and the spot changes are in place before on_started_ runs, so that function
    // already finds the finished control through current_control.
    current_control_->set_finished_callback([this] { on_control_finished(); });
    if (!request->changes.empty())
        apply_changes(request->changes);
    if (on_started_)
        on_started_();
}

// Goes through all pages of the control at once, since a name may occur on several; names that a
// page lacks are skipped. Texts come after balloons and both accept the same spot type, so for a
// name in both maps the text key wins.
void DialogManager::apply_changes(const SpotChanges& changes)
{
    for (const std::shared_ptr<DialogPage>& page : current_control_->pages()) {
        const auto& spots = page->spots();
        auto each = [&spots](const std::map<std::string, std::string>& map, auto apply) {
            for (const auto& [name, value] : map)
                if (const auto found = spots.find(name); found != spots.end())
                    apply(found->second.get(), value);
        };
        // A spot of another kind under the name is left alone.
        each(changes.balloons, [](DialogPageSpot* spot, const std::string& key) {
            if (auto* balloon = dynamic_cast<DialogPageTextKeySpot*>(spot))
                balloon->set_text_key(key);
        });
        each(changes.texts, [](DialogPageSpot* spot, const std::string& key) {
            if (auto* text = dynamic_cast<DialogPageTextKeySpot*>(spot))
                text->set_text_key(key);
        });
        each(changes.images, [](DialogPageSpot* spot, const std::string& name) {
            if (auto* image = dynamic_cast<DialogPageImageSpot*>(spot))
                image->set_image_name(name);
        });
    }
}

void DialogManager::clear()
{
    current_control_.reset();
    current_.reset();
    queue_.clear();
}

// Saved form ------------------------------------------------------------------

void write_pushed_dialog(talvo::io::OStream& stream, const DialogManager::PushedDialog& record)
{
    // The order and widths written here are the contract with read_pushed_dialog, which picks the
    // layout by this leading version.
    stream.write_uint32(1);
    talvo::io::write_shared_ref(stream, record.resources);
    talvo::io::write_shared_ref(stream, record.dispatcher);
    stream.write_string(record.base);
    stream.write_string(record.property_manager_id);
    stream.write_uint32(0);
    talvo::io::write_string_map(stream, record.changes.balloons);
    talvo::io::write_string_map(stream, record.changes.texts);
    talvo::io::write_string_map(stream, record.changes.images);
    stream.write_value(static_cast<std::int32_t>(record.start_page));
}

bool read_pushed_dialog(talvo::io::IStream& stream, DialogManager::PushedDialog& record)
{
    // Clears earlier content. After a failure the record may be partly filled, and
    // read_dialog_manager then discards it.
    record = DialogManager::PushedDialog{};
    std::uint32_t version = 0;
    if (!stream.read_uint32(version))
        return false;
    if (version > 1) {
        stream.fail_();
        return false;
    }
    if (!talvo::io::read_shared_ref(stream, record.resources) || !talvo::io::read_shared_ref(stream, record.dispatcher) ||
        !stream.read_string(record.base) || !stream.read_string(record.property_manager_id))
        return false;
    // Version 0 has one string where version 1 has a number and three maps. It is read only to get
    // past it, so changes stays empty.
    if (version == 0) {
        std::string dropped;
        if (!stream.read_string(dropped))
            return false;
    } else {
        std::uint32_t ignored = 0;
        if (!stream.read_uint32(ignored) || !talvo::io::read_string_map(stream, record.changes.balloons) ||
            !talvo::io::read_string_map(stream, record.changes.texts) ||
            !talvo::io::read_string_map(stream, record.changes.images))
            return false;
    }
    std::int32_t start_page = 0;
    if (!stream.read_value(start_page))
        return false;
    // A negative page would start the control before the first page.
    record.start_page = start_page < 0 ? 0 : start_page;
    return true;
}

void write_dialog_manager(talvo::io::OStream& stream, DialogManager& manager)
{
    stream.write_uint32(0);
    const std::size_t count = manager.queue_.size();
    // Counts from the escape value up are written after it, so a plain count cannot be mistaken
    // for the escape. A queue of 3 is just the number 3.
    if (count >= talvo::io::long_count_escape) {
        stream.write_uint32(talvo::io::long_count_escape);
        stream.write_uint32(static_cast<std::uint32_t>(count));
    } else {
        stream.write_uint32(static_cast<std::uint32_t>(count));
    }
    for (const DialogManager::PushedDialog& record : manager.queue_)
        write_pushed_dialog(stream, record);
    stream.write_value(static_cast<std::uint8_t>(manager.current_ ? 1 : 0));
    if (manager.current_) {
        // A copy, so saving does not alter the running request. A dialog pushed at page 0 and now
        // on page 4 is saved with start_page 4.
        DialogManager::PushedDialog showing = *manager.current_;
        if (manager.current_control_)
            showing.start_page = manager.current_control_->current_page_index();
        write_pushed_dialog(stream, showing);
    }
    manager.on_save(stream);
}

void read_dialog_manager(talvo::io::IStream& stream, DialogManager& manager)
{
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
    manager.queue_.clear();
    std::uint32_t count = 0;
    stream.read_uint32(count);
    if (count == talvo::io::long_count_escape)
        stream.read_uint32(count);
    // Testing the stream in each round ends the loop at the first failure, so a damaged count
    // cannot drive it on; records read before that stay queued.
    for (std::uint32_t i = 0; i < count && stream; ++i) {
        DialogManager::PushedDialog record;
        if (!read_pushed_dialog(stream, record))
            break;
        manager.queue_.push_back(std::move(record));
    }
    std::uint8_t showing = 0;
    stream.read_value(showing);
    // Even with no dialog saved, the next update runs its ending branch: on_dialog_finished is
    // called, and a control showing from before the load is dropped.
    manager.finished_ = true;
    if (showing == 1) {
        DialogManager::PushedDialog record;
        if (read_pushed_dialog(stream, record))
            manager.queue_.push_front(std::move(record));
    }
    // on_load starts where on_save began writing, right after the showing dialog's part, and is
    // skipped once the stream has failed.
    if (stream)
        manager.on_load(stream);
}

} // namespace talvo::kiln_game::gui
