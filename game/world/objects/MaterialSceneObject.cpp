/*
 * Drives a clickable scene object from its properties: action lists per state, cursor, hit mask,
 * hover contour and blink data. Attaching binds the "normal" lists, other states are bound the
 * first time state_data() needs them, and on_resources_ready() then loads the mask and restores
 * the blink. Property updaters write later edits back into the object, holding only weak pointers,
 * so they do nothing once their target is gone. Hovering runs through on_over() and on_leave(),
 * which share over_ and contour_renderable_, while click() only dispatches an action. save() and
 * load() carry the cursor, the hover and blink flags and the click lists, so their field order
 * must stay in step.
 */
#include "game/world/objects/MaterialSceneObject.h"

#include <cmath>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PictureTests.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// current_state_actions() returns a reference, so a state without an entry needs an empty list
// that outlives the call. The function-local static provides one that callers share.
const ActionPackets& no_packets()
{
    static const ActionPackets none;
    return none;
}

// The list node of a state: under the object's set for "normal", under
// its state set otherwise.
std::string list_path(const std::string& object_path, const std::string& state, const std::string& list)
{
    // With the object path "a/b" and the list "actions", the state "normal" gives "a/b/actions"
    // and the state "open" gives "a/b/states/open/actions".
    return state == "normal" ? object_path + "/" + list : object_path + "/states/" + state + "/" + list;
}

} // namespace

ContourStyle read_contour_style(const std::string& name)
{
    kiln::KilnPropertyHolder holder("root/gui/contours/" + name, std::string(kiln::common_property_manager_id));
    ContourStyle style;
    style.color = properties::get_color(holder, "color", style.color);
    style.min_alpha = holder.get_int("min_alpha", style.min_alpha);
    style.depth = holder.get_int("depth", style.depth);
    style.colorize_min_alpha = holder.get_bool("colorize_min_alpha", style.colorize_min_alpha);
    const std::string type = holder.get_string("contour_type", "outside");
    // Text other than "inside" or "outside" falls through to 2, both. A missing property takes the
    // default text "outside" and so gives 1.
    style.kind = type == "inside" ? 0 : type == "outside" ? 1 : 2;
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(holder.id(), "contour_type",
                      properties::make_strings_selecter("inside; outside; both", false, false, false));
    return style;
}

// MaterialSceneObjectPropHolder

MaterialSceneObjectPropHolder::MaterialSceneObjectPropHolder(MaterialSceneObject& object)
    : RenderableSceneObjectPropHolder(object)
{
}

// Decides between mask and plain rectangle for the three overrides below. The cast gives null for
// a null object or one of another type, so callers test only the returned pointer.
const MaterialSceneObject* MaterialSceneObjectPropHolder::masked() const
{
    const auto* material = dynamic_cast<const MaterialSceneObject*>(object());
    return material && material->input_mask() ? material : nullptr;
}

math::Point2<int> MaterialSceneObjectPropHolder::position()
{
    const MaterialSceneObject* material = masked();
    if (!material)
        return RenderableSceneObjectPropHolder::position();
    // The mask's corner is the object's rounded position plus the mask offset: an object at (100,
    // 200) with offset (5, 7) reports (105, 207). set_position() undoes the same sum, so the two
    // must change together.
    const Kiln::IntPoint at = material->rounded_position();
    const Kiln::IntPoint offset = material->mask_offset();
    return {at.x + offset.x, at.y + offset.y};
}

math::Dimensions2<int> MaterialSceneObjectPropHolder::dimensions()
{
    if (const MaterialSceneObject* material = masked())
        return {material->input_mask()->GetWidth(), material->input_mask()->GetHeight()};
    return RenderableSceneObjectPropHolder::dimensions();
}

void MaterialSceneObjectPropHolder::set_position(const math::Point2<int>& position)
{
    const MaterialSceneObject* material = masked();
    if (!material) {
        RenderableSceneObjectPropHolder::set_position(position);
        return;
    }
    const Kiln::IntPoint at = material->rounded_position();
    const Kiln::IntPoint offset = material->mask_offset();
    // Here the object stays put and the offset takes up the whole difference: with the object at
    // (100, 200), a move to (130, 250) stores the offset (30, 50). The value goes through the
    // property, whose updater, registered in load_input_mask(), is what sets input_offset_.
    if (material->dimensions() == math::Dimensions2<int>{1, 1}) {
        const std::string text = kiln::int_pair_text(math::Point2<int>{position.x - at.x, position.y - at.y});
        if (properties::Property* property = find_or_add_property("input_offset", text))
            property->set_value(text);
        return;
    }
    // The point is where the mask should land, so the offset is taken off before the object moves:
    // a target of (105, 207) with offset (5, 7) puts the object at (100, 200).
    RenderableSceneObjectPropHolder::set_position({position.x - offset.x, position.y - offset.y});
}

// MaterialSceneObject

MaterialSceneObject::MaterialSceneObject() = default;

MaterialSceneObject::MaterialSceneObject(const std::string& name, std::int32_t deep_level)
    : RenderableSceneObject(name, deep_level)
{
}

// The contour was also handed to the game screen by show_renderable(), so it is told to go
// explicitly; dropping this object's pointer is not relied on to take it off the screen.
MaterialSceneObject::~MaterialSceneObject()
{
    if (contour_renderable_)
        contour_renderable_->remove();
}

std::shared_ptr<RenderableSceneObjectPropHolder> MaterialSceneObject::create_prop_holder()
{
    return std::make_shared<MaterialSceneObjectPropHolder>(*this);
}

// Looks only in the map that load() and the click-list updater fill; it reads no properties and
// binds no state by itself.
const ActionPackets& MaterialSceneObject::current_state_actions() const
{
    const auto found = state_actions_.find(state_);
    return found == state_actions_.end() ? no_packets() : found->second;
}

// The flag makes the choice stick: on_game_attached() then leaves the cursor alone instead of
// reading the property, and save() writes the name.
void MaterialSceneObject::set_cursor(const std::string& cursor)
{
    cursor_ = cursor;
    cursor_saved_ = true;
}

// The lists.

void MaterialSceneObject::fill_state_data(const std::string& state, const std::shared_ptr<StateData>& data)
{
    const std::string path = property_path();
    const std::string manager = scene_name();
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    std::weak_ptr<StateData> weak = data;
    struct List {
        const char* name;
        ActionPackets StateData::*packets;
        std::shared_ptr<kiln::KilnPropertyHolder> StateData::*holder;
        bool click;
    };
    // One pass per list; the member pointers select which packets and which holder of StateData
    // the pass fills. Only the click list is marked true, because it alone is mirrored into
    // state_actions_, which is what current_state_actions() reads and save() writes.
    for (const List& list : {List{"actions", &StateData::actions, &StateData::actions_holder, true},
                             List{"on_over_actions", &StateData::on_over_actions, &StateData::on_over_holder, false},
                             List{"on_leave_actions", &StateData::on_leave_actions, &StateData::on_leave_holder, false}}) {
        const std::string node = list_path(path, state, list.name);
        auto holder = std::make_shared<kiln::KilnPropertyHolder>(node, manager);
        (*data).*list.holder = holder;
        // The lambda copies its list entry, since the initializer list is gone after the loop
        // while the updater may run later. It holds the object and the StateData weakly: the
        // StateData owns the holder, and a strong pointer back could keep both alive for good.
        auto updater = std::make_shared<properties::PropertyValueUpdater<const std::string&>>(
            [self, weak, state, node, manager, list](const std::string& names) {
                const auto alive = self.lock();
                const std::shared_ptr<StateData> target = weak.lock();
                if (!alive || !target)
                    return;
                enum_actions(names, node, manager, (*target).*list.packets);
                if (list.click)
                    static_cast<MaterialSceneObject*>(*alive)->state_actions_[state] = target->actions;
            });
        // The returned text is dropped on purpose: names become packets only inside the updater,
        // so a call without it would leave the list empty.
        holder->get_string("actions", "", updater);
    }
}

// Binds a state once and serves it from the cache afterwards. The cache is looked up before the
// scene, so a state already bound is still answered without one.
std::shared_ptr<MaterialSceneObject::StateData> MaterialSceneObject::state_data()
{
    if (const auto found = state_cache_.find(state_); found != state_cache_.end())
        return found->second;
    if (!scene())
        return nullptr;
    auto data = std::make_shared<StateData>();
    // The map keeps a strong pointer to the data, while the updaters made in fill_state_data()
    // hold it only weakly.
    state_cache_[state_] = data;
    fill_state_data(state_, data);
    return data;
}

void MaterialSceneObject::run_actions(const ActionPackets& packets)
{
    if (packets.empty())
        return;
    // A null scene and a scene that is not a KelvaneSceneFace both give null here, and the packets
    // are then not run.
    if (auto* owner = dynamic_cast<KelvaneSceneFace*>(scene()))
        dispatch_custom_actions(packets, owner);
}

void MaterialSceneObject::run_leave_actions()
{
    // Copied: the actions may change the lists.
    if (const std::shared_ptr<StateData> data = state_data()) {
        const ActionPackets packets = data->on_leave_actions;
        run_actions(packets);
    }
}

// Life cycle.

void MaterialSceneObject::on_game_attached()
{
    RenderableSceneObject::on_game_attached();
    // A cursor set by set_cursor() or restored by load() wins over the property, and
    // default_cursor() serves only when the property has no value.
    if (!cursor_saved_)
        cursor_ = prop_holder_->get_string("cursor", default_cursor());
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    // on_over() reads contour_ at each entry, so a name changed through the updater shows the next
    // time the cursor enters.
    contour_ = prop_holder_->get_string(
        "contour", "",
        std::make_shared<properties::PropertyValueUpdater<const std::string&>>([self](const std::string& text) {
            if (const auto alive = self.lock())
                static_cast<MaterialSceneObject*>(*alive)->set_contour(text);
        }));
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(prop_holder_->id(), "cursor", std::make_shared<CursorsPropertyValueSelecter>());
    // Dropping the old StateData also expires the weak pointers in updaters bound during an
    // earlier attachment, so these can no longer write lists. "normal" is bound again at once, the
    // other states on demand.
    state_cache_.clear();
    auto normal = std::make_shared<StateData>();
    state_cache_["normal"] = normal;
    fill_state_data("normal", normal);
}

std::string input_mask_resource(const std::string& object) { return "inputs/" + safe_path_component(object) + "_input"; }

void MaterialSceneObject::load_input_mask()
{
    const std::shared_ptr<ScenePictures> pictures = scene_pictures();
    if (pictures) {
        // Masks made before the tool wrote one-component names keep the raw
        // name.
        const std::string safe = input_mask_resource(name_);
        const std::string raw = "inputs/" + name_ + "_input";
        input_mask_ = pictures->image(safe);
        if (!input_mask_ && raw != safe)
            input_mask_ = pictures->image(raw);
    } else {
        input_mask_ = nullptr;
    }
    // Without a mask the offset is not read and input_offset_ keeps its value; inside() uses it
    // only together with a mask.
    if (!input_mask_ || !prop_holder_)
        return;
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    input_offset_ = properties::get_offset(*prop_holder_, "input_offset", {0, 0},
                                           std::make_shared<properties::PropertyValueUpdater<const math::Vector2<int>&>>(
                                               [self](const math::Vector2<int>& offset) {
                                                   if (const auto alive = self.lock())
                                                       static_cast<MaterialSceneObject*>(*alive)->set_input_offset(offset);
                                               }));
}

void MaterialSceneObject::on_resources_ready()
{
    RenderableSceneObject::on_resources_ready();
    // The mask must be loaded before enable_blink(), which in design mode takes the blink's
    // default place from the mask's size and offset.
    load_input_mask();
    const bool property = prop_holder_ && prop_holder_->get_bool("blink_enabled", false);
    // The object's own flags outrank the property. A blink turned on by a call or a saved game
    // comes back whatever the property says, and one turned off by disable_blink() stays off even
    // when "blink_enabled" is true.
    if (blink_enabled_ || (property && !blink_disabled_))
        enable_blink();
    // over_ can still be set here from a saved game. The flag is cleared first, then the leave
    // actions run, so the object starts as not hovered and the next entry is a fresh one.
    if (over_) {
        over_ = false;
        run_leave_actions();
    }
}

void MaterialSceneObject::on_game_detached()
{
    // Leaving is played out before the base class detaches, because run_actions() needs the owning
    // scene.
    if (over_) {
        over_ = false;
        run_leave_actions();
    }
    RenderableSceneObject::on_game_detached();
    input_mask_.reset();
    // Only the data goes; blink_enabled_ stays set, so on_resources_ready() builds the blink anew
    // after the next attachment.
    blink_.reset();
    if (contour_renderable_) {
        contour_renderable_->remove();
        contour_renderable_.reset();
    }
    // The property holders are released but the packets remain in the cache until the next
    // attachment clears it. Entries are never null, since each is stored as a newly made
    // StateData.
    for (auto& [state, data] : state_cache_) {
        data->actions_holder.reset();
        data->on_over_holder.reset();
        data->on_leave_holder.reset();
    }
}

// Input.

void MaterialSceneObject::show_renderable(const std::shared_ptr<BaseRenderable>& renderable)
{
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(renderable, 0, 0));
}

void MaterialSceneObject::on_over()
{
    over_ = true;
    if (const std::shared_ptr<StateData> data = state_data()) {
        const ActionPackets packets = data->on_over_actions;
        run_actions(packets);
    }
    // A contour from the previous visit may still be fading out; it is removed first so that two
    // outlines do not overlap. This happens even if no new contour follows.
    if (contour_renderable_) {
        contour_renderable_->remove();
        contour_renderable_.reset();
    }
    if (contour_.empty() || !renderable_)
        return;
    std::shared_ptr<Kiln::Image> picture = renderable_picture(renderable_);
    if (!picture)
        return;
    const ContourStyle style = read_contour_style(contour_);
    math::Point2<int> offset{0, 0};
    // The clamp comes before the narrowing to eight bits: a min_alpha of 300 becomes 255, where a
    // bare cast would wrap it to 44. The call also fills offset, which is added to the object's
    // position below to place the outline.
    std::shared_ptr<Kiln::MemoryImage> outline = make_outline_image(
        picture.get(), style.color, style.kind, static_cast<std::uint8_t>(std::clamp(style.min_alpha, 0, 255)), style.depth,
        style.colorize_min_alpha, &offset);
    if (!outline)
        return;
    contour_renderable_ =
        std::make_shared<AlphaFaderImageRenderable>(outline, deep_level_ + 1, 0.0f, 1.0f, contour_fade_time, false);
    // The fader sets its alpha at its first update: it starts invisible
    // rather than at full strength for a frame.
    contour_renderable_->set_alpha(0.0f);
    const Kiln::IntPoint at = rounded_position();
    contour_renderable_->set_position(math::Point2<int>{at.x + offset.x, at.y + offset.y});
    show_renderable(contour_renderable_);
}

// Replaces the fading-in contour with a new one fading out from the alpha reached so far, so a
// short visit causes no jump in brightness.
void MaterialSceneObject::on_leave()
{
    over_ = false;
    run_leave_actions();
    if (!contour_renderable_)
        return;
    // remove() does not end the object's life, as contour_renderable_ still holds it; its image,
    // alpha and position are read afterwards for the replacement.
    contour_renderable_->remove();
    std::shared_ptr<Kiln::Image> picture = contour_renderable_->image();
    if (!picture) {
        contour_renderable_.reset();
        return;
    }
    const float alpha = contour_renderable_->alpha();
    const math::Point2<int> at = contour_renderable_->position();
    // The time shrinks with the alpha, which keeps the fading speed constant: from 1.0 it takes
    // 0.25 seconds, from 0.5 it takes 0.125.
    auto fading =
        std::make_shared<AlphaFaderImageRenderable>(picture, deep_level_ + 1, alpha, 0.0f, alpha * contour_fade_time, true);
    fading->set_position(at);
    fading->set_alpha(alpha);
    contour_renderable_ = fading;
    show_renderable(fading);
}

// Finds the owning pointer by comparing addresses over the scene's objects, so the cost grows with
// their number. Making a new shared_ptr from this instead would create a second owner and a double
// delete.
std::shared_ptr<logic::BaseSceneObject> MaterialSceneObject::shared_self() const
{
    if (const logic::BaseScene* owner = scene())
        for (std::size_t i = 0; i < owner->object_count(); ++i)
            if (owner->object_at(i).get() == this)
                return owner->object_at(i);
    return {};
}

// Runs no action list itself: it sends click_material_object through the dispatcher, with an empty
// object pointer when the scene does not hold this object.
void MaterialSceneObject::click()
{
    logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_material_object, shared_self()));
}

void MaterialSceneObject::on_lb_up(const math::Point2<int>&) {}

bool MaterialSceneObject::inside(const math::Point2<int>& point) const
{
    // Without a mask the renderable decides, and with neither the object cannot be hit.
    if (!input_mask_)
        return renderable_ && renderable_->inside({point.x, point.y});
    const Kiln::IntPoint at = rounded_position();
    int x = point.x;
    int y = point.y;
    // The mask itself is never rotated. The point is turned back by the object's angle around the
    // rotation centre instead, and then tested against the upright mask.
    if (angle_ != 0.0f) {
        const float cx = static_cast<float>(at.x) + rotation_center_.x;
        const float cy = static_cast<float>(at.y) + rotation_center_.y;
        const float dx = static_cast<float>(point.x) - cx;
        const float dy = static_cast<float>(point.y) - cy;
        // Example: object at (100, 100), centre (10, 10), a quarter turn. The point (110, 120) has
        // dx 0 and dy 10; c is 0 and s is -1, so it becomes (120, 110), which is mask pixel (20,
        // 10) at a zero offset. Rounding absorbs the small float error.
        const float c = std::cos(-angle_);
        const float s = std::sin(-angle_);
        x = static_cast<int>(std::lround(cx + dx * c - dy * s));
        y = static_cast<int>(std::lround(cy + dx * s + dy * c));
    }
    const int left = at.x + input_offset_.x;
    const int top = at.y + input_offset_.y;
    // The right and bottom edges are exclusive: a mask 20 wide at left 100 covers x from 100 to
    // 119. This check also keeps the pixel reads below within the image.
    if (x < left || y < top || x >= left + input_mask_->GetWidth() || y >= top + input_mask_->GetHeight())
        return false;
    // An InputMaskImage answers through its own solid() test; for other images a pixel counts as
    // hit as soon as its alpha is not 0.
    if (const auto* mask = dynamic_cast<const InputMaskImage*>(input_mask_.get()))
        return mask->solid(x - left, y - top);
    return input_mask_->ReadPixel(x - left, y - top).mAlpha != 0;
}

// Blinks.

void MaterialSceneObject::enable_blink()
{
    blink_disabled_ = false;
    blink_enabled_ = true;
    // A repeated call builds new data, so a pointer taken earlier from blink_data() no longer
    // follows the object.
    blink_ = std::make_shared<BlinkDataProp>();
    blink_->data = std::make_shared<BlinkData>();
    // This is only the default for the "offset" property. A 100 x 60 object gives (50, 30); in
    // design mode, a 40 x 20 mask at offset (5, 7) gives (25, 17), the mask's centre.
    math::Vector2<int> offset{dimensions_.width / 2, dimensions_.height / 2};
    if (design_mode() && input_mask_)
        offset = {input_offset_.x + input_mask_->GetWidth() / 2, input_offset_.y + input_mask_->GetHeight() / 2};
    const std::string path = property_path() + "/blink";
    blink_->holder = std::make_shared<kiln::KilnPropertyHolder>(path, scene_name());
    // blink_ keeps the only strong pointer made here, so after disable_blink() a late property
    // change finds nothing to write to, unless a caller still holds the data.
    std::weak_ptr<BlinkData> data = blink_->data;
    blink_->data->blink_type = blink_->holder->get_string(
        "blink_type", "small",
        std::make_shared<properties::PropertyValueUpdater<const std::string&>>([data](const std::string& text) {
            if (const auto alive = data.lock())
                alive->blink_type = text;
        }));
    blink_->data->offset =
        properties::get_offset(*blink_->holder, "offset", offset,
                               std::make_shared<properties::PropertyValueUpdater<const math::Vector2<int>&>>(
                                   [data](const math::Vector2<int>& value) {
                                       if (const auto alive = data.lock())
                                           alive->offset = value;
                                   }));
    blink_->data->area_dim =
        properties::get_dimensions(*blink_->holder, "area_dim", {0, 0},
                                   std::make_shared<properties::PropertyValueUpdater<const math::Dimensions2<int>&>>(
                                       [data](const math::Dimensions2<int>& value) {
                                           if (const auto alive = data.lock())
                                               alive->area_dim = value;
                                       }));
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance()) {
        registry->set(blink_->holder->id(), "blink_type",
                      properties::make_strings_selecter("small; hos", false, false, false));
        registry->set(blink_->holder->id(), "offset", position_picker(path, false));
    }
}

// Setting blink_disabled_, and not merely clearing blink_enabled_, is what stops the property from
// turning the blink on again in on_resources_ready().
void MaterialSceneObject::disable_blink()
{
    blink_.reset();
    blink_disabled_ = true;
    blink_enabled_ = false;
}

// Saving.

void MaterialSceneObject::save(talvo::io::OStream& stream) const
{
    const auto byte = [&stream](bool value) { stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0)); };
    // The version goes ahead of the base body because load() needs it to know which later fields
    // exist. A new field needs a higher version and a matching test there.
    stream.write_value(body_version);
    RenderableSceneObject::save(stream);
    // The name follows only when this flag is 1, and load() relies on the flag to know whether to
    // read one.
    byte(cursor_saved_);
    if (cursor_saved_)
        stream.write_string(cursor_);
    byte(over_);
    byte(blink_disabled_);
    byte(blink_enabled_);
    stream.write_uint32(static_cast<std::uint32_t>(state_actions_.size()));
    for (const auto& [state, packets] : state_actions_) {
        stream.write_string(state);
        stream.write_uint32(static_cast<std::uint32_t>(packets.size()));
        for (const auto& packet : packets)
            NamedProperties::write_shared(stream, packet);
    }
}

void MaterialSceneObject::load(talvo::io::IStream& stream)
{
    // On a failed read the flag keeps its old value; otherwise any nonzero byte counts as true.
    const auto byte = [&stream](bool& value) {
        std::uint8_t raw = 0;
        if (!stream.read_value(raw))
            return false;
        value = raw != 0;
        return true;
    };
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    RenderableSceneObject::load(stream);
    if (!stream || !byte(cursor_saved_))
        return;
    if (cursor_saved_) {
        if (version >= 1) {
            if (!stream.read_string(cursor_))
                return;
        } else {
            // Version 0 has a 32-bit number in place of the cursor name. It must still be
            // consumed, or the fields after it would be read from the wrong place; the cursor
            // becomes "normal".
            std::int32_t skipped = 0;
            if (!stream.read_value(skipped))
                return;
            cursor_ = "normal";
        }
    }
    // Fields came in steps: the hover flag from version 2, the two blink flags from 3, the click
    // lists from 4. A field the version lacks leaves the member as it was.
    if (version > 1 && !byte(over_))
        return;
    if (version > 2 && (!byte(blink_disabled_) || !byte(blink_enabled_)))
        return;
    if (version <= 3)
        return;
    state_actions_.clear();
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string state;
        if (!stream.read_string(state))
            return;
        // If a state name occurs twice, both reach the same entry, and the clear makes the later
        // list replace the earlier one.
        ActionPackets& packets = state_actions_[state];
        packets.clear();
        std::uint32_t size = 0;
        if (!stream.read_uint32(size))
            return;
        // This value is a marker and not a count: the real count follows in the next 32 bits.
        if (size == talvo::io::long_count_escape && !stream.read_uint32(size))
            return;
        for (std::uint32_t j = 0; j < size; ++j) {
            std::shared_ptr<NamedProperties> packet;
            NamedProperties::read_shared(stream, packet);
            // read_shared() is checked through the stream's state. On failure the current packet
            // is not stored, while the lists and packets read before it stay in place.
            if (!stream)
                return;
            packets.push_back(std::move(packet));
        }
    }
}

} // namespace talvo::kiln_game::kv_engine
