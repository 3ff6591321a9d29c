/*
 * Lays out the names of the objects to find in a centred row, slides them to their places and
 * handles the cursor over them. Setters and size changes only raise a dirty flag; the next draw
 * rebuilds the slots, reusing those whose object is still listed, and sets a target for each. The
 * update step then moves every slot towards the target with the same index. A select press on the
 * hovered name asks for a hint, and a context press can take objects directly when cheats are
 * enabled. The last function installs the makers for this panel and its relatives.
 */
#include "game/engine/interface/NecessaryObjectsByNameControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "game/engine/interface/Ambrith3NecessaryObjectsByNameControl.h"
#include "game/engine/interface/NecessaryObjectsByContourControl.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "game/world/services/NecessaryObjectByNameSlot.h"
#include "platform/win/win_constants.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "tables/StringKeys.h"
#include "talvo/Text.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The engine's pick of an item by type; empty outside the engine's scenes.
NecessaryObjectsByNameControl::Object find_object_to_hint(logic::BaseScene& scene, const std::string& name)
{
    const auto* kelvane = dynamic_cast<const KelvaneSceneFace*>(&scene);
    return kelvane ? std::dynamic_pointer_cast<logic::BaseSceneObject>(pick_item_by_type(*kelvane, name)) : nullptr;
}

NecessaryObjectsByNameControl::HintObjectFinder& hint_object_finder()
{
    // One finder is shared by all panels. It lives in a function static, so it exists on first use
    // and set_hint_object_finder can exchange it.
    static NecessaryObjectsByNameControl::HintObjectFinder finder = find_object_to_hint;
    return finder;
}

bool is_multi_item(const logic::BaseSceneObject* object)
{
    return dynamic_cast<const MultiItemByNameSceneObjectFace*>(object) != nullptr;
}

const std::string* group_of(const logic::BaseSceneObject* object)
{
    const auto* grouped = dynamic_cast<const ItemByNameGroupFace*>(object);
    // The pointer leads into the object itself, so it may be used only while the object is alive.
    // Null means the object has no group at all, which differs from an empty group name.
    return grouped ? &grouped->group() : nullptr;
}

bool takeable(const logic::BaseSceneObject& object)
{
    // The task face is asked first, so an object that has both interfaces is judged by its task.
    // An object with neither counts as not takeable.
    if (const auto* task = dynamic_cast<const ItemByNameTaskFace*>(&object))
        return task->takeable();
    if (const auto* item = dynamic_cast<const TakeableSceneObject*>(&object))
        return item->takeable();
    return false;
}

} // namespace

NecessaryObjectsByNameControl::NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject& list) : list_(list)
{
    namespace props = talvo::properties;
    // Both holders read the same path, but from different property managers: placement and images
    // come from the common one, fonts and colours from the language one.
    const std::string path = properties_path();
    control_holder_ =
        std::make_unique<talvo::kiln::PropertyControlHolder>(*this, path, std::string(tables::common_property_manager_id));
    language_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(path, std::string(tables::lang_property_manager_id));

    // The getter returns the present value, which is applied at once, and the updater runs the
    // same setter when the property changes later. The updaters capture this, so the holders must
    // not outlive the panel.
    set_background(control_holder_->get_string(
        "background", "interface/by_name_bg",
        props::make_string_property_value_updater([this](const std::string& name) { set_background(name); })));
    set_slot_distance(control_holder_->get_int(
        "slot_distance", 0, talvo::kiln::make_int_value_updater([this](int d) { set_slot_distance(d); })));
    set_delimeter_image(control_holder_->get_string(
        "delimeter_image", "",
        props::make_string_property_value_updater([this](const std::string& name) { set_delimeter_image(name); })));
    delimiter_offset_ = props::get_position(*control_holder_, "delimeter_offset", {0, 0},
                                            props::make_point_value_updater(&delimiter_offset_));
    set_font(language_holder_->get_string(
        "font", "", props::make_string_property_value_updater([this](const std::string& name) { set_font(name); })));
    set_small_font(language_holder_->get_string(
        "small_font", "",
        props::make_string_property_value_updater([this](const std::string& name) { set_small_font(name); })));
    set_color(props::get_color(*language_holder_, "color", {0, 0, 0, 255},
                               props::make_color_property_value_updater([this](const Kiln::Color& c) { set_color(c); })));
    active_color_ = props::get_color(*language_holder_, "active_color", {255, 255, 255, 255},
                                     props::make_color_value_updater(&active_color_));
    dirty_ = true;
}

NecessaryObjectsByNameControl::~NecessaryObjectsByNameControl()
{
    // The holders' updaters point at this panel.
    language_holder_.reset();
    control_holder_.reset();
}

std::string NecessaryObjectsByNameControl::properties_path()
{
    // A wide screen uses its own node, root/gui/necessary_objects_by_name_wide, with separate
    // values for all settings.
    std::string path = "root/gui/necessary_objects_by_name";
    if (is_wide_screen())
        path += "_wide";
    return path;
}

// Returns the finder that was in use, so a caller can put it back later.
NecessaryObjectsByNameControl::HintObjectFinder
NecessaryObjectsByNameControl::set_hint_object_finder(HintObjectFinder finder)
{
    // An empty finder puts the engine's pick back.
    return std::exchange(hint_object_finder(), finder ? std::move(finder) : HintObjectFinder(find_object_to_hint));
}

// --- resources and setters -------------------------------------------------------

std::shared_ptr<Kiln::Font> NecessaryObjectsByNameControl::resource_font(const std::string& name) const
{
    // An empty name, or a list without a scene or game, gives no font. Setting an empty font name
    // therefore clears the font.
    if (name.empty() || !list_.scene() || !list_.scene()->game())
        return {};
    const auto resources = scene_game_resources(*list_.scene());
    return resources ? resources->font(name) : nullptr;
}

std::shared_ptr<Kiln::Image> NecessaryObjectsByNameControl::resource_image(const std::string& name) const
{
    if (name.empty() || !list_.scene() || !list_.scene()->game())
        return {};
    const auto resources = scene_game_resources(*list_.scene());
    return resources ? resources->image(name) : nullptr;
}

// No rebuild is needed for this image or the delimiter: on_draw reads both anew, and neither takes
// part in the slots' layout.
void NecessaryObjectsByNameControl::set_background(const std::string& name) { background_ = resource_image(name); }

void NecessaryObjectsByNameControl::set_slot_distance(int distance)
{
    // The distance is part of the row's width, so it moves every slot and can also decide between
    // the two fonts.
    slot_distance_ = distance;
    dirty_ = true;
}

void NecessaryObjectsByNameControl::set_delimeter_image(const std::string& name) { delimiter_ = resource_image(name); }

void NecessaryObjectsByNameControl::set_font(const std::string& name) { set_font(resource_font(name)); }

void NecessaryObjectsByNameControl::set_small_font(const std::string& name) { set_small_font(resource_font(name)); }

void NecessaryObjectsByNameControl::set_font(std::shared_ptr<Kiln::Font> font)
{
    font_ = std::move(font);
    dirty_ = true;
}

void NecessaryObjectsByNameControl::set_small_font(std::shared_ptr<Kiln::Font> font)
{
    small_font_ = std::move(font);
    dirty_ = true;
}

void NecessaryObjectsByNameControl::set_color(const Kiln::Color& color)
{
    color_ = color;
    // Slots that are kept by a rebuild are not coloured there, so existing ones must get the new
    // colour here.
    for (const Slot& slot : slots_)
        slot->set_color(color);
    dirty_ = true;
}

// --- what the list drives --------------------------------------------------------

std::uint32_t NecessaryObjectsByNameControl::slot_index(const logic::BaseSceneObject* entry) const
{
    // A slot whose object has expired never matches, and neither does a null entry; both end in
    // no_slot.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (const auto object = slots_[i]->object().lock(); object && object.get() == entry)
            return static_cast<std::uint32_t>(i);
    return no_slot;
}

IntSize NecessaryObjectsByNameControl::slot_size(std::uint32_t index) const
{
    // The index must belong to an existing slot: at() throws std::out_of_range otherwise, so a
    // no_slot result has to be checked before it is passed here.
    const math::Dimensions2<int>& size = slots_.at(index)->size();
    return {size.width, size.height};
}

void NecessaryObjectsByNameControl::refresh_title(const std::string& name)
{
    // Only the first slot with this name drops its image. The dirty flag is raised even without a
    // match, so the row is measured again with the new text.
    for (const Slot& slot : slots_) {
        const auto object = slot->object().lock();
        if (object && item_name(*object) == name) {
            slot->drop_image();
            break;
        }
    }
    dirty_ = true;
}

Kiln::IntPoint NecessaryObjectsByNameControl::absolute_position() const
{
    const math::Point2<int> at = talvo::kiln::Control::absolute_position();
    return {at.x, at.y};
}

void NecessaryObjectsByNameControl::detach() { talvo::kiln::Control::detach(); }

void NecessaryObjectsByNameControl::update_slots(float elapsed)
{
    for (const Slot& slot : slots_)
        slot->update(elapsed);
    // Slots and targets are matched by index, and the second bound covers a moment when the two
    // lists differ in length.
    for (std::size_t j = 0; j < slots_.size() && j < targets_.size(); ++j) {
        NecessaryObjectByNameSlot& slot = *slots_[j];
        SlotTarget& target = targets_[j];
        // Positions are whole pixels, so the fraction cut off in the last step is added back. From
        // 100 to 105 at 32 ms a step, x becomes 100.5, stored as 100 with carry 0.5, then about
        // 100.95. Without the carry, the slot would stay at 100 for good.
        const float cur_x = static_cast<float>(slot.position().x) + target.carry_x;
        const float cur_y = static_cast<float>(slot.position().y) + target.carry_y;
        const float to_x = static_cast<float>(target.x);
        const float to_y = static_cast<float>(target.y);
        if (to_x == cur_x && to_y == cur_y)
            continue;
        // A tenth of the remaining way per 32 ms.
        const float k = elapsed / 0.032f * 0.1f;
        const float next_x = cur_x + (to_x - cur_x) * k;
        const float next_y = cur_y + (to_y - cur_y) * k;
        // Each step covers only a share of what is left, so the slot would creep without arriving.
        // Once less than a pixel would remain, it is put exactly on the target and the carry is
        // cleared.
        if (std::hypot(to_x - next_x, to_y - next_y) < 1.0f) {
            slot.set_position({target.x, target.y});
            target.carry_x = target.carry_y = 0.0f;
        } else {
            // Rounding down, not towards zero, keeps the carry between 0 and 1 for negative
            // positions too: -2.5 is stored as -3 with carry 0.5.
            const math::Point2<int> at{static_cast<int>(std::floor(next_x)), static_cast<int>(std::floor(next_y))};
            slot.set_position(at);
            target.carry_x = next_x - static_cast<float>(at.x);
            target.carry_y = next_y - static_cast<float>(at.y);
        }
    }
}

// --- layout ----------------------------------------------------------------------

NecessaryObjectsByNameControl::Slot NecessaryObjectsByNameControl::make_slot(const Object& object)
{
    return std::make_shared<NecessaryObjectByNameSlot>(object);
}

// Changes nothing here, so rebuild_slots keeps its default size: the width of the slot's image by
// the height of the panel.
void NecessaryObjectsByNameControl::adjust_slot_size(const Slot&, math::Dimensions2<int>&) {}

// Changes nothing here, so a new slot starts at the place rebuild_slots chose for it.
void NecessaryObjectsByNameControl::place_new_slot(const Slot&, math::Point2<int>&) {}

// Changes nothing here, so the targets form a single row at y 0.
void NecessaryObjectsByNameControl::place_slot_target(const Slot&, SlotTarget&) {}

std::wstring NecessaryObjectsByNameControl::measured_text(const Object& item) const
{
    const std::string& name = item_name(*item);
    // A named item is shown with the text that the skin holds for its scene, sub-scene and name.
    // Without a skin or such a key, the plain item name is measured instead.
    if (const auto* named = dynamic_cast<const ItemByNameSceneObject*>(item.get())) {
        const std::string key = object_name_text_key(named->scene_name(), named->sub_scene(), named->name());
        if (talvo::kiln::Skin* skin = talvo::kiln::skin(); skin && skin->has_path(key))
            return skin->text(key);
    }
    return talvo::to_wstring(name);
}

void NecessaryObjectsByNameControl::rebuild_slots()
{
    // The flag is cleared first, so anything that marks the panel dirty during the rebuild brings
    // another one on the next draw.
    dirty_ = false;
    const math::Dimensions2<int> panel = dimensions();
    // The old slots are indexed by object so that a listed object keeps its slot, and with it its
    // position and colour. Slots whose object has expired are left out and dropped.
    std::map<Object, Slot, std::owner_less<Object>> index;
    for (const Slot& slot : slots_)
        if (auto object = slot->object().lock())
            index.emplace(std::move(object), slot);
    slots_.clear();
    targets_.clear();
    // Without a font nothing can be measured. The row stays empty until something such as set_font
    // marks the panel dirty again.
    if (!font_) {
        if (hovered_)
            hovered_.reset();
        return;
    }

    const std::size_t n = list_.entries_count();
    // This first pass measures all names in the main font, with a gap between neighbours but none
    // after the last. Widths 100, 80 and 120 with distance 10 give 320.
    int total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += font_->StringWidth(measured_text(list_.entry_at(i)));
        if (i + 1 < n)
            total += slot_distance_;
    }
    // One font serves the whole row, so the names never mix sizes. A total of 320 in a panel 300
    // wide picks the small font if there is one; a total of exactly 300 keeps the main font.
    const std::shared_ptr<Kiln::Font>& chosen = total > panel.width && small_font_ ? small_font_ : font_;

    std::size_t created = 0;
    int total2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Object& item = list_.entry_at(i);
        Slot slot;
        if (const auto found = index.find(item); found != index.end()) {
            slot = found->second;
            // What remains in the index after this loop are the objects no longer listed; the
            // hover check below depends on that.
            index.erase(found);
        } else {
            slot = make_slot(item);
            slot->set_color(color_);
            ++created;
        }
        slot->set_font(chosen);
        // The width is read after set_font, so it belongs to the chosen font, and the row is
        // summed again from these real sizes.
        math::Dimensions2<int> size{slot->image_size().width, panel.height};
        adjust_slot_size(slot, size);
        slot->set_size(size);
        slots_.push_back(slot);
        total2 += size.width;
        if (i + 1 < n)
            total2 += slot_distance_;
    }

    // A row of 600 in a panel of 800 starts at 100. A row wider than the panel gets a negative
    // start and sticks out equally on both sides.
    const int start = (panel.width - total2) / 2;
    targets_.resize(slots_.size());
    // The slots from this index on are placed as new ones. This fits a list that keeps its old
    // entries in front and appends new ones behind them.
    const std::size_t kept = slots_.size() - created;
    int x = start;
    int nx = start;
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        const Slot& slot = slots_[j];
        // New slots line up from the right edge, outside the panel, and slide in. In a panel 800
        // wide, a first new slot of width 90 with distance 10 starts at 800 and the next at 900.
        if (j == kept)
            nx = panel.width;
        if (j >= kept) {
            math::Point2<int> p{nx, 0};
            place_new_slot(slot, p);
            slot->set_position(p);
        }
        // Only the target is set for a kept slot. Its position is left alone, so update_slots
        // moves it smoothly when the row shifts.
        targets_[j] = SlotTarget{x, 0, 0.0f, 0.0f};
        place_slot_target(slot, targets_[j]);
        const int step = slot->size().width + slot_distance_;
        x += step;
        nx += step;
    }

    // An object still in the index was not taken over into the new row, so its slot must not stay
    // hovered or a press would still reach it.
    if (hovered_)
        if (const auto object = hovered_->object().lock(); object && index.count(object) != 0)
            hovered_.reset();
    if (design_mode())
        refresh_design_editors();
}

void NecessaryObjectsByNameControl::refresh_design_editors()
{
    // Editors belong to places in the row, not to objects. An editor that exists is pointed at the
    // text key, position and size of whichever item now stands there, and surplus editors are
    // dropped.
    design_editors_.resize(slots_.size());
    if (!list_.scene() || !list_.scene()->game())
        return;
    const auto resources = scene_game_resources(*list_.scene());
    const std::string lang(tables::lang_property_manager_id);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Object object = slots_[i]->object().lock();
        const auto* named = dynamic_cast<const ItemByNameSceneObject*>(object.get());
        if (!named)
            continue;
        auto& editor = design_editors_[i];
        if (!editor) {
            const std::string path = "for_remove/necessary_objects_by_name/object_names/slot_" + std::to_string(i + 1);
            editor = std::make_shared<talvo::kiln::TextSpotProp>(this, path, gui::make_game_resources_font_loader(resources),
                                                                 "", lang, lang);
            for (talvo::properties::PropertyHolder* holder :
                 {static_cast<talvo::properties::PropertyHolder*>(&editor->property_holder()),
                  static_cast<talvo::properties::PropertyHolder*>(&editor->text_property_holder())})
                if (holder->properties())
                    holder->properties()->set_changed();
        }
        editor->set_text_key(object_name_text_key(named->scene_name(), named->sub_scene(), named->name()));
        // The name is copied into the callback, because the item may be gone by the time the text
        // is edited.
        editor->set_callback([this, name = named->name()] { refresh_title(name); });
        // The editor goes straight to the slot's target, not to where the slot is while it slides.
        editor->property_holder().set_position({targets_[i].x, targets_[i].y});
        editor->property_holder().set_dimensions(slots_[i]->size());
    }
}

void NecessaryObjectsByNameControl::on_dimensions_changed()
{
    talvo::kiln::Control::on_dimensions_changed();
    dirty_ = true;
}

// --- drawing ---------------------------------------------------------------------

void NecessaryObjectsByNameControl::on_draw(Kiln::Graphics* g)
{
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // The rebuild comes before the slots are drawn, so this frame already shows the new row.
    // Several changes between two frames cost a single rebuild.
    if (dirty_)
        rebuild_slots();
    for (const Slot& slot : slots_) {
        Kiln::Graphics& copy = *g;
        slot->draw(copy);
    }
    if (!delimiter_ || slots_.size() < 2)
        return;
    const int height = dimensions().height;
    for (std::size_t i = 0; i + 1 < slots_.size(); ++i) {
        const NecessaryObjectByNameSlot& slot = *slots_[i];
        // The delimiter is centred in the gap after the slot. A slot at 100 with width 80,
        // distance 20 and a delimiter 10 wide give 10 + 80 + 100 - 5 = 185, so its middle lies at
        // 190. The current position is used, so delimiters travel with sliding slots.
        const int x = slot_distance_ / 2 + slot.size().width + slot.position().x - delimiter_->GetWidth() / 2;
        const int y = height / 2 - delimiter_->GetHeight() / 2;
        talvo::kiln::draw_image(delimiter_.get(), g, x, y);
    }
}

NecessaryObjectsByNameControl::Slot NecessaryObjectsByNameControl::slot_at(const math::Point2<int>& point) const
{
    // The point must be in panel coordinates. It is tested against the slots' present positions,
    // not their targets, so a sliding name is hit where it is seen. The right and bottom edges are
    // excluded, and the first slot that matches wins.
    for (const Slot& slot : slots_) {
        const math::Point2<int>& at = slot->position();
        const math::Dimensions2<int>& size = slot->size();
        if (at.x <= point.x && point.x < at.x + size.width && at.y <= point.y && point.y < at.y + size.height)
            return slot;
    }
    return {};
}

// --- input -----------------------------------------------------------------------

talvo::kiln::EventFilterResult NecessaryObjectsByNameControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    if (dynamic_cast<const talvo::kiln::CursorEvent*>(&event))
        result.set();
    return result;
}

talvo::kiln::EventProcessResult NecessaryObjectsByNameControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        on_cursor_move(move->position(), result);
    } else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        // The press carries no position here: it goes to the slot that the last cursor move or
        // rebuild left hovered.
        if (!hovered_)
            return result;
        Object object = hovered_->object().lock();
        // A multi item stands for several parts, so one of them is drawn. If none is available,
        // the object is empty and the press stays unhandled.
        if (object && is_multi_item(object.get()))
            object = pick_sub_object(object);
        if (object && on_name_clicked(object))
            result.set();
    } else if (const auto* press = dynamic_cast<const talvo::kiln::ContextPressEvent*>(&event)) {
        // A context press inside the panel is used up whether or not cheats are enabled.
        if (inside(press->position()))
            result.set();
        if (cheat_enabled())
            take_cheat(press->position());
    }
    return result;
}

void NecessaryObjectsByNameControl::on_cursor_move(const math::Point2<int>& position,
                                                   talvo::kiln::EventProcessResult& result)
{
    const Slot hit = slot_at(position - talvo::kiln::Control::absolute_position());
    // The slot under the cursor is coloured on every move, even if it was hovered already, so a
    // colour set in between does not last.
    if (hit) {
        hit->set_color(active_color_);
        result.set();
    }
    // The old slot gets its normal colour back only when the cursor has really left it. An empty
    // hit also ends the hover.
    if (hovered_ && hovered_ != hit)
        hovered_->set_color(color_);
    hovered_ = hit;
}

bool NecessaryObjectsByNameControl::on_name_clicked(const Object& object)
{
    if (object->scene())
        logic::game_object_dispatcher(*object->scene()).dispatch(logic::ObjectAction(actions::want_hint, object));
    // The click counts as handled even when the object has no scene and no hint was asked for.
    return true;
}

NecessaryObjectsByNameControl::Object NecessaryObjectsByNameControl::pick_sub_object(const Object& object)
{
    const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(object.get());
    if (!multi)
        return object;
    const auto parts = multi->parts();
    if (parts.empty())
        return {};
    // The draw is made unsigned so that the remainder is a valid index for any number: 7 with 3
    // parts gives part 1. The result is still empty if that part has expired.
    const auto draw = static_cast<std::uint32_t>(task_list_random_int());
    return parts[draw % parts.size()].lock();
}

bool NecessaryObjectsByNameControl::list_contains(const logic::BaseSceneObject* object) const
{
    // Compares addresses, so another object with the same name does not count as listed.
    for (std::size_t i = 0; i < list_.entries_count(); ++i)
        if (list_.entry_at(i).get() == object)
            return true;
    return false;
}

bool NecessaryObjectsByNameControl::can_take_instantly(const logic::BaseSceneObject& object)
{
    if (!takeable(object))
        return false;
    const auto* renderable_object = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    const auto renderable = renderable_object ? renderable_object->renderable() : nullptr;
    if (!renderable || !renderable->has_image())
        return false;
    const IntSize size = renderable->dimensions();
    // A picture of 1 by 1 is refused, while one larger side is enough: 1 by 20 passes.
    return size.width > 1 || size.height > 1;
}

void NecessaryObjectsByNameControl::take_cheat(const math::Point2<int>& position)
{
    // The slot is looked up from the press itself and not from hovered_, so it does not depend on
    // an earlier cursor move.
    const Slot hit = slot_at(position - talvo::kiln::Control::absolute_position());
    const Object clicked = hit ? hit->object().lock() : nullptr;
    logic::BaseScene* scene = list_.scene();
    if (!clicked || !scene)
        return;
    const bool ctrl = KelvaneGameScreen::InputHandler::key_held()(platform::VK_CONTROL);

    // The finder has priority: once it returns an object, the function ends in this branch, even
    // if no target can be taken. The code below runs only when it finds nothing.
    if (const Object by_type = hint_object_finder()(*scene, item_name(*clicked))) {
        const auto* kind = dynamic_cast<const ItemByTypeSceneObjectFace*>(by_type.get());
        std::vector<Object> targets;
        // With Control held, every scene object of the same item type is gathered. Without it, or
        // when the found object has no item type, only that object is used.
        if (ctrl && kind) {
            for (std::size_t i = 0; i < scene->object_count(); ++i) {
                const Object candidate = scene->object_at(i);
                const auto* other = dynamic_cast<const ItemByTypeSceneObjectFace*>(candidate.get());
                if (other && other->item_type() == kind->item_type())
                    targets.push_back(candidate);
            }
        } else {
            targets.push_back(by_type);
        }
        // Dispatching starts only after the gathering is done, so the loop over scene indexes is
        // not disturbed by what the actions change.
        for (const Object& target : targets) {
            const auto* shown = dynamic_cast<const RenderableSceneObjectFace*>(target.get());
            if (shown && shown->shown() && takeable(*target))
                logic::scene_object_dispatcher(list_).dispatch(make_click_takeable_object_action(target));
        }
        return;
    }

    std::vector<Object> targets;
    if (ctrl) {
        const std::string* group = group_of(clicked.get());
        if (group) {
            // Listed items go in first and findable objects follow. The list_contains test below
            // keeps an object from being added twice, and multi items are left out because they
            // only stand for their parts.
            for (std::size_t i = 0; i < list_.entries_count(); ++i) {
                const Object& item = list_.entry_at(i);
                const std::string* own = group_of(item.get());
                if (own && *own == *group && !is_multi_item(item.get()))
                    targets.push_back(item);
            }
            for (const Object& item : collect_findable_objects(*scene)) {
                const std::string* own = group_of(item.get());
                if (own && *own == *group && !is_multi_item(item.get()) && !list_contains(item.get()))
                    targets.push_back(item);
            }
        }
        // Also taken when the clicked item has no group, since nothing was gathered then. For a
        // multi item, all parts that are still alive become targets.
        if (targets.empty()) {
            if (const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(clicked.get()))
                for (const auto& part : multi->parts())
                    if (auto alive = part.lock())
                        targets.push_back(std::move(alive));
        } else if (const auto manager = find_items_by_name_group_manager(*scene)) {
            // Reaching this branch means that targets were found through a group, so group is not
            // null here.
            const auto needed = static_cast<std::uint32_t>(manager->needed_count(*group));
            const auto collected = static_cast<std::uint32_t>(manager->collected_count(*group));
            const std::uint32_t left = needed - collected;
            // No more are taken than the group still lacks: with 5 needed, 3 collected and 4
            // targets, the first 2 remain. As listed items come first, they are preferred over
            // unlisted ones.
            if (targets.size() > left)
                targets.resize(left);
        }
    } else if (Object one = pick_sub_object(clicked)) {
        targets.push_back(std::move(one));
    }

    for (const Object& target : targets) {
        // Each target is checked just before its own packet, so one that an earlier packet made
        // untakeable is skipped.
        if (!can_take_instantly(*target))
            continue;
        // Every target gets its own packet. The object is given by its item name, not by pointer,
        // and the flag is the text "true".
        auto packet = std::make_shared<NamedProperties>("take_object");
        packet->set_string("name", item_name(*target));
        packet->set_string("instantly", "true");
        dispatch_custom_actions(ActionPackets{packet}, dynamic_cast<KelvaneSceneFace*>(scene));
    }
}

void install_task_panels()
{
    Ambrith3NecessaryObjectsByNameSceneObject::set_grid_panel_maker([](NecessaryObjectsByNameSceneObject& list) {
        auto* grid = dynamic_cast<Ambrith3NecessaryObjectsByNameSceneObject*>(&list);
        // A list that is not of the grid kind still gets a working panel, the plain one.
        if (!grid)
            return std::make_shared<NecessaryObjectsByNameControl>(list);
        // The conversion is written out because both returns of the lambda must have the same
        // type.
        return std::shared_ptr<NecessaryObjectsByNameControl>(
            std::make_shared<Ambrith3NecessaryObjectsByNameControl>(*grid));
    });
    set_contour_control_maker(
        [](NecessaryObjectsByContourSceneObject& list) { return std::make_shared<NecessaryObjectsByContourControl>(list); });
    NecessaryObjectsByNameSceneObject::set_panel_maker(
        [](NecessaryObjectsByNameSceneObject& list) { return std::make_shared<NecessaryObjectsByNameControl>(list); });
}

} // namespace talvo::kiln_game::kv_engine
