/*
 * Runs a drag-and-drop game in which items are moved onto target spots until all of them are done.
 * The scene object owns the item list and the saved state; the control keeps one record per item,
 * in the same order, with a raw pointer into that list, so a new list needs a rebuild. A drag
 * moves just the picture, and the release decides where the item lies. Each update collects ended
 * fades, then looks for a request to leave, then for completion, which waits for a closing fade.
 */
#include "game/engine/mini_games/ShyupMiniGame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// An item's smallest record: the word, an empty path, the value, the flag,
// an empty image id, the position and the size.
constexpr std::uint32_t item_record_bytes = 4 + 4 + 4 + 1 + 4 + 8 + 8;

math::Point2<int> centre(const math::Point2<int>& position, const math::Dimensions2<int>& size)
{
    // The integer division cuts the half off: x 3 with width 5 gives 11 / 2 = 5.
    return {(2 * position.x + size.width) / 2, (2 * position.y + size.height) / 2};
}

math::Point2<int> spot_position(const talvo::kiln::BasicSpot& spot) { return {spot.rect().left, spot.rect().top}; }

float distance(const math::Point2<int>& a, const math::Point2<int>& b)
{
    // The differences are taken in double, so far-apart coordinates cannot overflow an int.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool cursor_event(const talvo::kiln::events::Event& event)
{
    return dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event) != nullptr;
}

} // namespace

// --- the item --------------------------------------------------------------------------

bool ShyupItem::contains(const math::Point2<int>& point) const
{
    // The right and bottom edges are outside: x 10 with width 50 covers 10 to 59. An item of zero
    // size contains no point.
    return position.x <= point.x && point.x < position.x + dimensions.width && position.y <= point.y &&
           point.y < position.y + dimensions.height;
}

// --- the playing field ------------------------------------------------------------------

ShyupMiniGameControl::GameControl::GameControl(ShyupMiniGameControl& owner) : owner_(owner)
{
    const std::string node = owner.node() + "/game";
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, node, owner.manager());
    std::shared_ptr<GameResources> resources;
    // Without a scene or a game the resources stay empty, and the font loader is made from that
    // empty pointer.
    if (const logic::BaseScene* scene = owner.game().scene(); scene && scene->game())
        resources = scene_game_resources(*scene);
    meter_text_ = std::make_unique<talvo::kiln::TextSpotProp>(this, owner.node() + "/meter_text",
                                                              gui::make_game_resources_font_loader(resources), "",
                                                              owner.manager(), owner.manager());
    talvo::kiln::KilnPropertyHolder field(node, owner.manager());
    background_ = std::make_shared<DelayLoadSimpleImageRenderable>(field.get_string("background", ""),
                                                                   owner.scene_resources(), 1, true);
    owner.render_list_.add(background_, 0);
    // The updater holds the picture weakly, so the settings do not keep it alive. The owner draws
    // this picture before it shifts to the field's corner, so the picture has to be given the
    // field's position itself.
    const std::weak_ptr<DelayLoadSimpleImageRenderable> weak = background_;
    talvo::properties::get_position(*holder_, "position", {0, 0},
                                    talvo::kiln::make_point_value_updater([weak](const math::Point2<int>& p) {
                                        if (const auto picture = weak.lock())
                                            picture->set_position(PointI{p.x, p.y});
                                    }));
    if (design_mode()) {
        // The picture loads late, so an update runs before its size is read. In design mode the
        // field takes the picture's size if there is one by now.
        background_->update(0.0f);
        if (const std::shared_ptr<Kiln::Image>& image = background_->image())
            holder_->set_dimensions({image->GetWidth(), image->GetHeight()});
    }
}

ShyupMiniGameControl::GameControl::~GameControl() = default;

talvo::kiln::EventFilterResult ShyupMiniGameControl::GameControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(cursor_event(event));
    return result;
}

// The outer control handles presses and drags; this one does nothing with an event.
talvo::kiln::EventProcessResult ShyupMiniGameControl::GameControl::process_event(const talvo::kiln::events::Event&)
{
    return {};
}

std::wstring ShyupMiniGameControl::GameControl::meter_text() const { return meter_text_->spot()->text(); }

void ShyupMiniGameControl::GameControl::update(float seconds)
{
    // The meter shows the value of the first item whose position equals the meter spot's corner
    // exactly. An item keeps its old position while it is dragged, so the dragged one is skipped;
    // otherwise its number would stay up after it was lifted off.
    const std::shared_ptr<ItemData> dragged = owner_.dragged();
    const math::Point2<int> meter = spot_position(owner_.meter_target());
    std::wstring text;
    for (const std::shared_ptr<ItemData>& record : owner_.records()) {
        if (record == dragged || !record->item || record->item->position != meter)
            continue;
        text = std::to_wstring(record->item->value());
        break;
    }
    // The text is set just when it differs. With no item on the meter it is empty, which clears
    // the old number.
    if (text != meter_text_->spot()->text())
        meter_text_->spot()->set_text(text);
    render_list_.update(seconds);
}

void ShyupMiniGameControl::GameControl::on_draw(Kiln::Graphics* g)
{
    // Draws just the meter text; the owner's on_draw draws the item pictures.
    if (g)
        meter_text_->spot()->draw(g);
}

// --- the control -------------------------------------------------------------------------

ShyupMiniGameControl::ShyupMiniGameControl(ShyupMiniGameSceneObject& game)
    : game_(&game), node_(game.node_path()), manager_(game.manager_id())
{
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, node_, manager_);
    const std::string fader = talvo::kiln::KilnPropertyHolder(node_, manager_).get_string("fader", "");
    fader_picture_ = std::make_shared<DelayLoadSimpleImageRenderable>(fader, scene_resources(), 0, true);
    render_list_.add(fader_picture_, 0);
    // The field's constructor reads the node, the manager and the game, and adds its background to
    // render_list_, so it is made after these are ready.
    game_control_ = std::make_shared<GameControl>(*this);
    add_control(game_control_.get());
}

ShyupMiniGameControl::~ShyupMiniGameControl()
{
    // Their updaters write into the items and pictures.
    records_.clear();
}

std::weak_ptr<SceneResourcesObjectFace> ShyupMiniGameControl::scene_resources() const
{
    return stand_alone_resources(*game_);
}

talvo::kiln::EventFilterResult ShyupMiniGameControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(cursor_event(event));
    return result;
}

// Turns a press, moves and a release into one drag. Handled events are ignored, and so is
// everything after a request to leave.
talvo::kiln::EventProcessResult ShyupMiniGameControl::process_event(const talvo::kiln::events::Event& event)
{
    if (event.handled_by() || leave_requested_)
        return {};
    // Press and release are tested before the plain position event, so neither can be taken for a
    // move.
    if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        on_press(press->position());
    } else if (dynamic_cast<const talvo::kiln::SelectReleaseEvent*>(&event)) {
        on_release();
    } else if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        if (const std::shared_ptr<ItemData> record = dragged()) {
            // The picture moves by the cursor's way since the press, which keeps the grabbed point
            // under the cursor: start (100, 80), press (300, 200) and cursor (310, 195) give (110,
            // 75). The item's own position stays at the start until the release.
            const math::Point2<int> p = drag_start_ + (move->position() - press_cursor_);
            record->picture->set_position(PointI{p.x, p.y});
        }
    }
    return {};
}

void ShyupMiniGameControl::on_press(const math::Point2<int>& position)
{
    // A drag that never got its release is forgotten before a new one begins.
    dragged_.reset();
    if (!game_control_->inside(position)) {
        // A press outside the field only sets a flag; the scene object reads it in its next update
        // and starts the leaving fade.
        leave_requested_ = true;
        return;
    }
    const math::Point2<int> origin = game_control_->absolute_position();
    // Item positions count from the field's corner: a cursor at (300, 200) with the field at (200,
    // 150) tests the point (100, 50).
    const math::Point2<int> p{position.x - origin.x, position.y - origin.y};
    // Searches from the last record back, so of two overlapping items the later one is picked.
    // Items whose picture is not loaded cannot be grabbed.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        const std::shared_ptr<ItemData>& record = *it;
        if (!record->item || !record->picture->loaded() || !record->item->contains(p))
            continue;
        // A lifted item is not done, so the game cannot complete during a drag; on_release sets
        // the flag again where it applies.
        record->item->set_done(false);
        dragged_ = record;
        press_cursor_ = position;
        drag_start_ = record->item->position;
        // Lifts the picture above the others: with levels 2, 3 and 4 in use it gets 5. The level
        // is kept after the release.
        record->picture->set_deep_level(top_deep_level() + 1);
        return;
    }
}

// Moves the item and its picture together, since hits and targets are judged by the item and
// drawing by the picture.
void ShyupMiniGameControl::place(ItemData& record, const math::Point2<int>& position)
{
    record.item->set_position(position);
    record.picture->set_position(PointI{position.x, position.y});
}

// Ends the drag in one of four ways, tried in this order: on a free item target, on the free
// meter, loose inside the box, or back where it started.
void ShyupMiniGameControl::on_release()
{
    const std::shared_ptr<ItemData> record = dragged();
    if (!record || !record->item)
        return;
    ShyupItem& item = *record->item;
    // The picture tells where the item was dropped; the item itself still holds the old position.
    const PointI picture = record->picture->position();
    const math::Point2<int> dropped{picture.x, picture.y};
    const math::Point2<int> c = centre(dropped, item.dimensions);
    const math::Point2<int> meter = spot_position(meter_target_);
    // Because the item still holds its old position, the target it was lifted from counts as taken
    // here. A drop close to that target falls through to the branches below.
    if (const std::shared_ptr<ItemData> target = find_free_target(c, snap_distance)) {
        // Another item's target accepts the item too, but only its own target makes it done.
        item.set_done(target == record);
        place(*record, spot_position(*target->target));
    } else if (meter_target_free() && distance(centre(meter, meter_target_.dimensions()), c) < snap_distance) {
        // The meter's reach is strict, while that of an item target includes the limit: at exactly
        // snap_distance a target catches the item and the meter does not. On the meter the item
        // stays not done, as on_press left it.
        place(*record, meter);
    } else if (talvo::kiln::rectangle_contains(spot_position(box_), box_.dimensions(), dropped)) {
        // The picture already lies at this point, so only the item has to follow.
        item.set_position(dropped);
    } else {
        place(*record, drag_start_);
        // on_press cleared the flag, so it is worked out again: an item that goes back to its own
        // target is done once more.
        item.set_done(drag_start_ == spot_position(*record->target));
    }
    dragged_.reset();
}

// Gives the first match from the last record back, not the nearest: of two free targets within
// reach the later one wins, even if it is farther away.
std::shared_ptr<ShyupMiniGameControl::ItemData> ShyupMiniGameControl::find_free_target(const math::Point2<int>& point,
                                                                                       float reach) const
{
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        const talvo::kiln::BasicSpot& target = *(*it)->target;
        if (distance(centre(spot_position(target), target.dimensions()), point) <= reach && target_free(**it))
            return *it;
    }
    return nullptr;
}

bool ShyupMiniGameControl::target_free(const ItemData& record) const
{
    if (!record.picture->loaded())
        return true;
    // Occupied means exactly equal coordinates. This works because place puts a snapped item on
    // the very corner of the spot.
    const math::Point2<int> place = spot_position(*record.target);
    for (const std::shared_ptr<ItemData>& other : records_)
        if (other->item && other->item->position == place)
            return false;
    return true;
}

// The same exact comparison as in target_free, which keeps the meter to one snapped item at a
// time.
bool ShyupMiniGameControl::meter_target_free() const
{
    const math::Point2<int> place = spot_position(meter_target_);
    for (const std::shared_ptr<ItemData>& other : records_)
        if (other->item && other->item->position == place)
            return false;
    return true;
}

int ShyupMiniGameControl::top_deep_level() const
{
    // The search starts at 1, so this is also the answer without records.
    int top = 1;
    for (const std::shared_ptr<ItemData>& record : records_)
        top = std::max(top, record->picture->deep_level());
    return top;
}

// Makes one record per item from scratch. With read set, the item takes its values from its
// settings node; without it, the item keeps the values it has and just the picture is placed.
void ShyupMiniGameControl::rebuild(bool read)
{
    // The render list holds the old pictures too, so they are told to leave before the records go.
    for (const std::shared_ptr<ItemData>& record : records_)
        record->picture->remove();
    records_.clear();
    dragged_.reset();
    const std::shared_ptr<SceneResourcesObjectFace> resources = scene_resources().lock();
    const bool design = design_mode();
    std::vector<ShyupItem>& items = game_->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The updaters below copy this pointer, and it holds only as long as the item vector does
        // not grow. read_items therefore fills the list completely before it calls rebuild.
        ShyupItem* item = &items[i];
        auto record = std::make_shared<ItemData>();
        record->item = item;
        record->target = std::make_shared<talvo::kiln::BasicSpot>();
        record->target_holder = std::make_shared<talvo::kiln::PropertySpotHolder>(record->target.get(), game_control_.get(),
                                                                                  item->path + "/target", manager_);
        // The numbers start at 2: the first item gets 2, the second 3, and so on.
        record->picture = std::make_shared<DelayLoadSimpleImageRenderable>(item->image_id, scene_resources(),
                                                                           static_cast<int>(i) + 2, true);
        game_control_->render_list().add(record->picture, 0);
        if (read) {
            record->item_spot = std::make_shared<talvo::kiln::BasicSpot>();
            record->item_holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
                record->item_spot.get(), game_control_.get(), item->path, manager_);
            talvo::kiln::PropertySpotHolder& holder = *record->item_holder;
            DelayLoadSimpleImageRenderable* picture = record->picture.get();
            talvo::properties::get_position(
                holder, "position", {0, 0},
                talvo::kiln::make_point_value_updater([item](const math::Point2<int>& p) { item->set_position(p); }));
            talvo::properties::get_dimensions(holder, "dimensions", {50, 50},
                                              talvo::kiln::make_dimensions_value_updater(
                                                  [item](const math::Dimensions2<int>& d) { item->set_dimensions(d); }));
            // A second reader of the same "position" setting: the one above feeds the item, this
            // one the picture, so both begin at the same place.
            talvo::properties::get_position(holder, "position", {0, 0},
                                            talvo::kiln::make_point_value_updater([picture](const math::Point2<int>& p) {
                                                picture->set_position(PointI{p.x, p.y});
                                            }));
            holder.get_string("image_id", "",
                              talvo::properties::make_string_property_value_updater([picture, item](const std::string& id) {
                                  // The picture and the item get the same id; the item's copy is
                                  // what save writes and what a later rebuild starts from.
                                  picture->set_image_name(id);
                                  item->set_image_id(id);
                              }));
            holder.get_int("value", 0, talvo::kiln::make_int_value_updater([item](int v) {
                               item->set_value(static_cast<std::uint32_t>(v));
                           }));
            // Comes after the holders have set both positions. An item whose settings put it on
            // its own target starts as done.
            item->set_done(item->position == spot_position(*record->target));
            if (design && resources)
                if (const std::shared_ptr<Kiln::Image> image = resources->image(item->image_id)) {
                    // In design mode the picture's size replaces the size from the settings, for
                    // the item and its target alike.
                    record->item_holder->set_dimensions({image->GetWidth(), image->GetHeight()});
                    record->target_holder->set_dimensions({image->GetWidth(), image->GetHeight()});
                }
        } else {
            // No updaters are attached here, so the settings cannot overwrite a position reached
            // in play.
            record->picture->set_position(PointI{item->position.x, item->position.y});
        }
        records_.push_back(std::move(record));
    }
    box_holder_ = std::make_shared<talvo::kiln::PropertySpotHolder>(&box_, game_control_.get(), node_ + "/box", manager_);
    meter_target_holder_ =
        std::make_shared<talvo::kiln::PropertySpotHolder>(&meter_target_, game_control_.get(), node_ + "/target", manager_);
    // All targets may differ in size; the meter spot takes that of the first one, and without
    // records it keeps its own.
    if (design && !records_.empty())
        meter_target_holder_->set_dimensions(records_.front()->target->dimensions());
}

void ShyupMiniGameControl::update(float seconds)
{
    // This list holds the fader picture and the field's background; the item pictures are in the
    // field's own list.
    render_list_.update(seconds);
    game_control_->update(seconds);
}

void ShyupMiniGameControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    render_list_.draw(*g);
    const math::Point2<int> field = game_control_->position();
    // Item pictures are placed from the field's corner, so the drawing is shifted by it: an item
    // at (20, 30) in a field at (100, 50) appears at (120, 80). The opposite shift below restores
    // the origin for whatever is drawn next.
    g->Translate(field.x, field.y);
    game_control_->render_list().draw(*g);
    g->Translate(-field.x, -field.y);
}

// --- the scene object ----------------------------------------------------------------------

ShyupMiniGameSceneObject::ShyupMiniGameSceneObject() = default;

ShyupMiniGameSceneObject::ShyupMiniGameSceneObject(const std::string& name) : BaseMiniGameSceneObject(name) {}

ShyupMiniGameSceneObject::~ShyupMiniGameSceneObject()
{
    // The screen may still hold the fades; their ends must not reach here.
    for (auto* fader : {&fade_in_fader_, &completion_fader_, &leave_fader_})
        drop_fader(*fader);
    control_.reset();
}

std::string ShyupMiniGameSceneObject::manager_id() const { return scene() ? scene()->name() : std::string(); }

std::string ShyupMiniGameSceneObject::game_node() const { return node_path() + "/game"; }

// Writes the kind's version, the base state, two flags, the counted item records and the closing
// fade's flag. load reads the same sequence, so a change here needs the same change there and in
// item_record_bytes.
void ShyupMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    write_kind_version(stream);
    BaseMiniGameSceneObject::save(stream);
    service_io::write_byte(stream, initialised_);
    service_io::write_byte(stream, leaving_);
    stream.write_value(static_cast<std::uint32_t>(items_.size()));
    for (const ShyupItem& item : items_) {
        stream.write_value(std::int32_t{0});
        stream.write_string(item.path);
        stream.write_value(item.value());
        service_io::write_byte(stream, item.done());
        stream.write_string(item.image_id);
        stream.write_value(static_cast<std::int32_t>(item.position.x));
        stream.write_value(static_cast<std::int32_t>(item.position.y));
        stream.write_value(static_cast<std::int32_t>(item.dimensions.width));
        stream.write_value(static_cast<std::int32_t>(item.dimensions.height));
    }
    // A closing fade cut short by saving has ended for the loaded game.
    service_io::write_byte(stream, completion_fade_done_ || completion_fader_ != nullptr);
}

void ShyupMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    read_kind_version(stream);
    BaseMiniGameSceneObject::load(stream);
    initialised_ = service_io::read_byte(stream);
    leaving_ = service_io::read_byte(stream);
    // The smallest record has 33 bytes: 4 + 4 + 4 + 1 + 4 + 8 + 8, with both strings empty.
    const std::uint32_t count = service_io::read_count(stream, item_record_bytes);
    std::vector<ShyupItem> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        service_io::read<std::int32_t>(stream);
        // The reference is used only within this pass, since the next emplace_back may move the
        // records.
        ShyupItem& item = read.emplace_back(service_io::read_string(stream));
        item.set_value(service_io::read<std::uint32_t>(stream));
        item.set_done(service_io::read_byte(stream));
        item.image_id = service_io::read_string(stream);
        item.position.x = service_io::read<std::int32_t>(stream);
        item.position.y = service_io::read<std::int32_t>(stream);
        item.dimensions.width = service_io::read<std::int32_t>(stream);
        item.dimensions.height = service_io::read<std::int32_t>(stream);
    }
    completion_fade_done_ = service_io::read_byte(stream);
    items_ = std::move(read);
    // A loaded game shows its control at once when it goes live, without the opening fade, unless
    // it was saved while leaving.
    loaded_ = true;
}

bool ShyupMiniGameSceneObject::all_items_done() const
{
    // An empty list does not count as done, so a game without items does not complete on its own.
    if (items_.empty())
        return false;
    for (const ShyupItem& item : items_)
        if (!item.done())
            return false;
    return true;
}

// Runs when the "items_count" setting is delivered. It discards the present items and makes new
// ones that hold just their node path; the rebuild then fills in the rest from the settings.
void ShyupMiniGameSceneObject::read_items(int count)
{
    if (count < 0) {
        log_warning.write("ShyupMiniGameSceneObject: the game ")
            << name() << " has items_count " << count << "; it counts as no items\n";
        count = 0;
    }
    items_.clear();
    items_.reserve(static_cast<std::size_t>(count));
    const std::string node = game_holder_ ? game_holder_->id() : game_node();
    // The nodes are numbered from 1: a count of 3 gives item_1, item_2 and item_3.
    for (int i = 1; i <= count; ++i)
        items_.emplace_back(node + "/item_" + std::to_string(i));
    // The control's records still point at the discarded items, so they are replaced here.
    if (control_)
        control_->rebuild(true);
}

void ShyupMiniGameSceneObject::drop_fader(std::shared_ptr<AlphaFaderImageRenderable>& fader)
{
    if (!fader)
        return;
    // The callback is cleared before the removal, so a fade that is dropped cannot run its end
    // action. An empty pointer is accepted and left alone.
    fader->on_complete = nullptr;
    fader->remove();
    fader.reset();
}

std::shared_ptr<AlphaFaderImageRenderable> ShyupMiniGameSceneObject::start_fader(float from, float to, float seconds,
                                                                                 std::function<void()> on_end)
{
    // Needs an existing control_, which the callers make sure of. The fader is made from the
    // control before that is hidden, and then stands in for it on the screen.
    std::shared_ptr<AlphaFaderImageRenderable> fader = make_control_fader(*control_, from, to, seconds, std::move(on_end));
    control_->hide();
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fader, 0, 2));
    return fader;
}

void ShyupMiniGameSceneObject::on_game_attached()
{
    BaseMiniGameSceneObject::on_game_attached();
    // The control exists before the settings are read, because read_items rebuilds it as soon as
    // the count arrives.
    control_ = std::make_shared<ShyupMiniGameControl>(*this);
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_.get(), 1, -1));
    if (initialised_) {
        // The items already hold their state from a load or an earlier opening, so they are shown
        // as they are.
        control_->rebuild(false);
    } else {
        game_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(game_node(), manager_id());
        game_holder_->get_int("items_count", 0, talvo::kiln::make_int_value_updater([this](int n) { read_items(n); }));
    }
    drop_fader(fade_in_fader_);
    // A new game fades in, and so does a loaded one that was leaving; any other loaded game
    // appears directly.
    if (!loaded_ || leaving_) {
        leaving_ = false;
        // A zero-length update brings the meter text up to date before the fade is made from the
        // control.
        control_->update(0.0f);
        fade_in_fader_ = start_fader(0.0f, 1.0f, 1.0f, [this] {
            // start_fader hid the control, so the end of the fade has to show it again.
            if (control_)
                control_->set_visible(true);
        });
    }
    enable_scene_input(scene(), false);
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler([](const std::weak_ptr<logic::BaseSceneObject>&) { return 0.0f; });
    // Set last, since the branch above depends on the old value. From now on the items are kept
    // rather than read again.
    initialised_ = true;
}

void ShyupMiniGameSceneObject::on_game_detached()
{
    BaseMiniGameSceneObject::on_game_detached();
    control_.reset();
    game_holder_.reset();
    drop_fader(fade_in_fader_);
    // Its end would leave the game after it opens again; leaving stays set,
    // so the game fades in again when it goes live.
    drop_fader(leave_fader_);
    if (completion_fader_) {
        drop_fader(completion_fader_);
        // drop_fader cleared the callback that would have set this flag. An interrupted closing
        // fade counts as ended, so it is not played again when the game opens next.
        completion_fade_done_ = true;
    }
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler({});
    enable_scene_input(scene(), true);
}

// Collects the fades that have ended, then acts on at most one thing: leaving comes before
// completing.
void ShyupMiniGameSceneObject::on_update(float elapsed)
{
    BaseMiniGameSceneObject::on_update(elapsed);
    if (control_)
        control_->update(elapsed);
    if (fade_in_fader_ && fade_in_fader_->is_removed())
        fade_in_fader_.reset();
    if (completion_fader_ && completion_fader_->is_removed()) {
        completion_fader_.reset();
        // The fade's own callback sets the same flag; setting it here too covers a fader that was
        // removed in another way.
        completion_fade_done_ = true;
    }
    if (leave_fader_ && leave_fader_->is_removed()) {
        leave_fader_.reset();
        // The game leaves only after the leaving fade has gone from the screen.
        set_leave(true);
        return;
    }
    if (control_ && control_->leave_requested()) {
        // The request stays set during the fade. Returning here keeps a second fade from starting
        // and holds back completion.
        if (leave_fader_)
            return;
        // Remembered and saved, so that the game fades in when it opens again.
        leaving_ = true;
        // No end callback is needed, since the removed fader is noticed above.
        leave_fader_ = start_fader(1.0f, 0.0f, 0.5f, {});
        return;
    }
    // The first update with every item done starts a two-second fade and completes nothing yet. If
    // that fade has already ended, also in a saved game, completion follows at once.
    if (!completion_fader_ && all_items_done()) {
        if (completion_fade_done_) {
            set_complete(true);
            return;
        }
        if (control_)
            completion_fader_ = start_fader(1.0f, 0.0f, 2.0f, [this] { completion_fade_done_ = true; });
    }
    // Covers the update in which the callback has set the flag but the fader is not removed yet,
    // so the block above was skipped.
    if (completion_fade_done_)
        set_complete(true);
}

} // namespace talvo::kiln_game::kv_engine
