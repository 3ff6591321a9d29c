/*
 * Keeps, for each task context, a list of name places that the grid panel can address by index.
 * Asking for a slot's place finds or creates it, and removing an entry marks its place inactive
 * instead of erasing it, so indexes stay put. Saving and loading carry these lists along with the
 * base list's record. The remaining code ties the object to its game: it listens for show and hide
 * packets while attached, builds the panel through an installed maker, and creates the burn-out
 * effect for a taken object.
 */
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"

#include <stdexcept>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PictureTests.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "game/world/services/NecessaryObjectByNameSlot.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using NamePlace = Ambrith3NecessaryObjectsByNameSceneObject::NamePlace;

// The one maker shared by all objects of this class. Being a local static, it is constructed at
// first use and so can be set during static initialization elsewhere.
NecessaryObjectsByNameSceneObject::PanelMaker& grid_panel_maker()
{
    static NecessaryObjectsByNameSceneObject::PanelMaker maker;
    return maker;
}

// The animations of the object's game resources; none for an object
// outside a game.
class ObjectAnimationLoader : public talvo::kiln::Animation3dLoader {
public:
    explicit ObjectAnimationLoader(const logic::BaseSceneObject* object)
    {
        try {
            // A logic_error here means no resources rather than a failure: resources_ stays null
            // and load() then returns null for every name.
            resources_ = object_game_resources(object);
        } catch (const std::logic_error&) {
        }
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> load(const std::string& name) override
    {
        return resources_ ? resources_->animation(name) : nullptr;
    }

private:
    std::shared_ptr<GameResources> resources_;
};

// The title comes from the object's task face; an object without one gets an empty title.
std::wstring title_of(const logic::BaseSceneObject& object)
{
    const auto* task = dynamic_cast<const ItemByNameTaskFace*>(&object);
    return task ? task->task_title() : std::wstring();
}

} // namespace

NecessaryObjectsByNameSceneObject::PanelMaker
Ambrith3NecessaryObjectsByNameSceneObject::set_grid_panel_maker(PanelMaker maker)
{
    return std::exchange(grid_panel_maker(), std::move(maker));
}

Ambrith3NecessaryObjectsByNameSceneObject::Ambrith3NecessaryObjectsByNameSceneObject() = default;

Ambrith3NecessaryObjectsByNameSceneObject::~Ambrith3NecessaryObjectsByNameSceneObject() = default;

void Ambrith3NecessaryObjectsByNameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    NecessaryObjectsByNameSceneObject::save(stream);
    stream.write_uint32(static_cast<std::uint32_t>(name_places_.size()));
    for (const auto& [context, places] : name_places_) {
        stream.write_string(context);
        stream.write_uint32(static_cast<std::uint32_t>(places.size()));
        for (const NamePlace& place : places) {
            // A non-zero word tells load() that the context string follows. With 0 there it reads
            // the name next and leaves the context empty.
            stream.write_uint32(1);
            stream.write_string(place.context);
            stream.write_string(place.name);
            stream.write_wstring(std::wstring_view(place.title));
            service_io::write_byte(stream, place.active);
        }
    }
}

void Ambrith3NecessaryObjectsByNameSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::uint32_t>(stream);
    NecessaryObjectsByNameSceneObject::load(stream);
    // The old places go only after the base record has loaded, so an exception from the base
    // leaves them as they were.
    name_places_.clear();
    // A context takes its key and a count at the least.
    for (std::uint32_t n = service_io::read_count(stream, 8); n > 0; --n) {
        std::string context = service_io::read_string(stream);
        std::vector<NamePlace> places;
        // A place takes its word, two strings, a title and a byte.
        for (std::uint32_t m = service_io::read_count(stream, 17); m > 0; --m) {
            NamePlace place;
            if (service_io::read<std::uint32_t>(stream) != 0)
                place.context = service_io::read_string(stream);
            place.name = service_io::read_string(stream);
            stream.read_wstring(place.title);
            service_io::check(stream);
            place.active = service_io::read_byte(stream);
            places.push_back(std::move(place));
        }
        // The list is stored under the key read before it; if a key occurs twice in the stream,
        // the later list replaces the earlier.
        name_places_[std::move(context)] = std::move(places);
    }
}

void Ambrith3NecessaryObjectsByNameSceneObject::on_game_attached()
{
    NecessaryObjectsByNameSceneObject::on_game_attached();
    custom_action_registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    // The handler captures this, so the registrator must not outlive the object's time in the
    // game; on_game_detached() resets it.
    custom_action_registrator_->add(actions::custom_action,
                                    [this](const logic::BaseAction& action) { on_custom_action(action); });
    // Without gui properties the delay keeps its present value, which is 0 for a new object and
    // not the 0.25 default. The updater is given the member's address, so the member has to stay
    // valid while the updater is in use.
    if (gui_properties())
        remove_from_list_delay_ = gui_properties()->get_float(
            "remove_from_list_delay", 0.25f, properties::make_float_value_updater(&remove_from_list_delay_));
}

void Ambrith3NecessaryObjectsByNameSceneObject::on_game_detached()
{
    NecessaryObjectsByNameSceneObject::on_game_detached();
    custom_action_registrator_.reset();
}

void Ambrith3NecessaryObjectsByNameSceneObject::on_custom_action(const logic::BaseAction& action)
{
    // The cast is unchecked: the action handed in must be an ActionPacket.
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() != "show_object" && packet.name() != "hide_object")
        return;
    std::string name;
    if (!packet.get_string("name", name) || name.empty() || !panel())
        return;
    // Showing and hiding are treated alike, since the packet only triggers a refresh. One match is
    // enough because the mark covers the whole panel, and names not in the list cause none.
    for (const Item& entry : shown_items())
        if (item_name(*entry) == name) {
            mark_panel_dirty();
            return;
        }
}

void Ambrith3NecessaryObjectsByNameSceneObject::on_entry_removed(std::size_t position)
{
    // The entry must still be in the shown list when this runs, because its context and name are
    // read from there; a position past the end throws.
    const Item& entry = shown_items().at(position);
    const std::string& context = item_task_context(*entry);
    const std::string& name = item_name(*entry);
    // An unknown context gets an empty list from this lookup, which place_at() then treats
    // differently from a missing one.
    for (NamePlace& place : name_places_[context]) {
        if (place.name != name)
            continue;
        place.context = context;
        place.title = title_of(*entry);
        place.active = false;
        return;
    }
}

std::shared_ptr<NecessaryObjectsByNameControlFace> Ambrith3NecessaryObjectsByNameSceneObject::create_control()
{
    if (!grid_panel_maker())
        not_installed("Ambrith3NecessaryObjectsByNameControl");
    return grid_panel_maker()(*this);
}

std::shared_ptr<TakeItemByNameRenderable>
Ambrith3NecessaryObjectsByNameSceneObject::create_take_renderable(const Item& object, const Kiln::IntPoint&, const IntSize&)
{
    std::shared_ptr<Kiln::Image> picture;
    Kiln::IntPoint position{};
    if (const auto* renderable_object = dynamic_cast<const RenderableSceneObjectFace*>(object.get())) {
        position = renderable_object->rounded_position();
        if (const auto renderable = renderable_object->renderable()) {
            picture = object_renderable_image(renderable.get());
            if (const auto* animation = dynamic_cast<const AnimationRenderableFace*>(renderable.get())) {
                // An animation's picture starts at its bounding box, not at the object's position.
                // An object at (100, 50) with a box from (-12.4, 3.2) gives (88, 53).
                const FloatRect box = animation->bounding_box();
                position.x += round_half_away(box.left);
                position.y += round_half_away(box.top);
            }
        }
    }
    // The picture serves as its own mask unless a material object brings an input mask. That mask
    // is placed from the object's position and its own offset, without the animation box added
    // above.
    std::shared_ptr<Kiln::Image> mask = picture;
    Kiln::IntPoint mask_position = position;
    if (const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(object.get()))
        if (auto input_mask = material->input_mask()) {
            mask = std::move(input_mask);
            const Kiln::IntPoint offset = material->mask_offset();
            const Kiln::IntPoint rounded = material->rounded_position();
            mask_position = {rounded.x + offset.x, rounded.y + offset.y};
        }
    ObjectAnimationLoader loader(object.get());
    return std::make_shared<BurnOutTakeItemByNameRenderable>(loader, picture, position, mask, mask_position,
                                                             remove_from_list_delay_);
}

std::size_t Ambrith3NecessaryObjectsByNameSceneObject::places_count() const
{
    // Looks up with find, so that asking about a context without places does not create an entry
    // for it.
    const auto found = name_places_.find(current_context());
    return found == name_places_.end() ? 0 : found->second.size();
}

const NamePlace& Ambrith3NecessaryObjectsByNameSceneObject::place_at(std::size_t index) const
{
    static const NamePlace empty;
    const auto found = name_places_.find(current_context());
    if (found == name_places_.end())
        return empty;
    // Only a missing context yields the empty place. A context whose list exists but is empty
    // throws even for index 0.
    if (index >= found->second.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return found->second[index];
}

std::size_t Ambrith3NecessaryObjectsByNameSceneObject::place_of(const NecessaryObjectByNameSlot& slot)
{
    std::vector<NamePlace>& places = name_places_[slot.task_context()];
    // The size stands for "no free place found yet". The whole list is searched before a free
    // place is used, since the name may sit further back. With A active, B and C inactive, asking
    // for C returns 2, while a new name D takes over index 1.
    std::size_t free = places.size();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].name == slot.name())
            return i;
        if (!places[i].active && free == places.size())
            free = i;
    }
    NamePlace place{slot.task_context(), slot.name(), slot.title(), true};
    if (free < places.size()) {
        places[free] = std::move(place);
        return free;
    }
    // Growing the list can move its elements, so references obtained from place_at() must not be
    // kept across this call.
    places.push_back(std::move(place));
    return places.size() - 1;
}

} // namespace talvo::kiln_game::kv_engine
