/*
 * Runs a scene as a shooting gallery: while attached it stands in for the scene's own input
 * handler, and a left press takes a shown bat under the cursor. A taken bat moves from the name
 * set to the flight list; the end of its flight sets a landed flag, and the next update sends a
 * take_object action for it. Once both collections are empty, an update removes the object from
 * its scene, and detaching puts the saved handler back.
 */
#include "game/engine/mini_games/ShootBatsMiniGame.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Image.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PictureTests.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "talvo/Log.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// The bat's animation box on the screen, its corner and size rounded half
// away from zero as its frame picture is drawn.
struct Box {
    math::Point2<int> position;
    math::Dimensions2<int> size;
};

Box screen_box(const Animation3dSceneObjectRenderable& renderable)
{
    const FloatRect box = renderable.bounding_box();
    return {{static_cast<int>(std::lround(box.left)), static_cast<int>(std::lround(box.top))},
            {std::max(0, static_cast<int>(std::lround(box.right - box.left))),
             std::max(0, static_cast<int>(std::lround(box.bottom - box.top)))}};
}

// Empty both for another kind of renderable and for one without an animation, so callers need a
// single test.
std::shared_ptr<Animation3dSceneObjectRenderable> animation_of(const RenderableSceneObjectFace& object)
{
    auto renderable = std::dynamic_pointer_cast<Animation3dSceneObjectRenderable>(object.renderable());
    return renderable && renderable->animation() ? renderable : nullptr;
}

std::shared_ptr<NecessaryObjectsByNameSceneObject> task_list(const logic::BaseScene& scene)
{
    return std::dynamic_pointer_cast<NecessaryObjectsByNameSceneObject>(find_necessary_objects_by_name(scene));
}

// A bat's record: an empty name is its smallest form.
constexpr std::uint32_t bat_record_bytes = 4;
// A flight's: an empty reference and the landed byte.
constexpr std::uint32_t flight_record_bytes = 5;

} // namespace

// --- the hint marker ------------------------------------------------------------------------

BatsHintRenderable::BatsHintRenderable(std::weak_ptr<RenderableSceneObject> object)
    : RenderableSceneObjectHintRenderable(object)
{
    // An expired object leaves animation_ empty as well, so the branch below removes the marker in
    // that case too.
    if (const std::shared_ptr<RenderableSceneObject> bat = object.lock())
        animation_ = animation_of(*bat);
    if (!animation_) {
        remove();
        return;
    }
    follow();
}

void BatsHintRenderable::follow()
{
    // The marker sits on the middle of the box: left 100 and right 141 give 120.5, which rounds to
    // 121.
    const FloatRect box = animation_->bounding_box();
    set_position(math::Point2<int>{static_cast<int>(std::lround(0.5f * (box.left + box.right))),
                                   static_cast<int>(std::lround(0.5f * (box.top + box.bottom)))});
}

void BatsHintRenderable::update(float dt)
{
    RenderableSceneObjectHintRenderable::update(dt);
    // animation_ is a shared pointer and stays set after the bat has gone, so the object is tested
    // too. A finishing marker stays at its last place.
    if (animation_ && object() && !is_finishing())
        follow();
}

// --- the game -----------------------------------------------------------------------------------

ShootBatsMiniGameSceneObject::ShootBatsMiniGameSceneObject() = default;

ShootBatsMiniGameSceneObject::ShootBatsMiniGameSceneObject(const std::string& name) : name_(name) {}

ShootBatsMiniGameSceneObject::~ShootBatsMiniGameSceneObject() = default;

// Without a scene the scene's part of the path is empty, which gives "root/scenes//mini_games/"
// and the name.
std::string ShootBatsMiniGameSceneObject::node_path() const
{
    const logic::BaseScene* owner = scene();
    return "root/scenes/" + (owner ? owner->name() : std::string()) + "/mini_games/" + name_;
}

void ShootBatsMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(name_);
    talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(saved_input_handler_));
    stream.write_value(static_cast<std::int32_t>(bats_.size()));
    for (const std::string& bat : bats_)
        stream.write_string(bat);
    stream.write_value(static_cast<std::int32_t>(flights_.size()));
    for (const auto& [bat, landed] : flights_) {
        talvo::io::write_shared_ref(stream, std::static_pointer_cast<logic::BaseSceneObject>(bat));
        service_io::write_byte(stream, landed);
    }
}

// Reads in exactly the order that save writes. The handler, the names and the flights go into
// locals first and are moved into the members together at the end.
void ShootBatsMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    auto handler =
        std::dynamic_pointer_cast<logic::BaseInputHandler>(service_io::read_object<logic::BaseInputHandler>(stream));
    std::set<std::string> names;
    const std::uint32_t bat_count = service_io::read_count(stream, bat_record_bytes);
    for (std::uint32_t i = 0; i < bat_count; ++i)
        names.insert(service_io::read_string(stream));
    std::vector<Flight> read;
    const std::uint32_t flight_count = service_io::read_count(stream, flight_record_bytes);
    for (std::uint32_t i = 0; i < flight_count; ++i) {
        auto bat = std::dynamic_pointer_cast<ItemByNameSceneObject>(service_io::read_object<ItemByNameSceneObject>(stream));
        // The byte is read although its value is not used, since the next record starts right
        // after it. An object of another kind, or one already in the list, is dropped after this
        // read, so the stream stays in step.
        service_io::read_byte(stream);
        // Cut short by the save: it lands at the first update.
        if (bat && std::none_of(read.begin(), read.end(), [&](const Flight& f) { return f.first == bat; }))
            read.emplace_back(std::move(bat), true);
    }
    saved_input_handler_ = std::move(handler);
    bats_ = std::move(names);
    flights_ = std::move(read);
}

void ShootBatsMiniGameSceneObject::on_attached()
{
    logic::BaseInputHandler::on_attached();
    logic::BaseScene* owner = scene();
    if (!owner)
        return;
    if (auto handler = std::dynamic_pointer_cast<logic::BaseInputHandler>(find_scene_input_handler(*owner))) {
        // The member is set before the removal, so the handler has an owner while it is outside
        // the scene. When the scene has no handler, one read by load is kept.
        saved_input_handler_ = handler;
        owner->remove_object(handler.get());
    }
    read_bats();
}

// Replaces the names with those of the "bats" setting, makes their objects visible and then drops
// each name that take could not handle.
void ShootBatsMiniGameSceneObject::read_bats()
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (!owner)
        return;
    // The node path holds the scene's name, so this needs the object to be attached.
    properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(node_path(), owner->name());
    std::vector<std::string> names;
    talvo::kiln::split_list(names, properties_->get_string("bats", ""));
    bats_ = std::set<std::string>(names.begin(), names.end());
    // Visibility is set in a pass of its own before the checks below, because one of them drops
    // names whose object is not shown. Counting down with i-- makes no pass over an empty scene.
    for (std::size_t i = owner->ordered_objects_count(); i-- > 0;) {
        const std::shared_ptr<RenderableSceneObjectFace> object = owner->ordered_object(i).lock();
        if (!object || bats_.count(object->name()) == 0)
            continue;
        if (auto shown = std::dynamic_pointer_cast<RenderableSceneObject>(object))
            shown->set_visible(true);
    }
    // A name that can never be taken would keep the game, and the scene's
    // own input handler away, for ever.
    const bool has_list = task_list(*owner) != nullptr;
    for (auto it = bats_.begin(); it != bats_.end();) {
        const std::shared_ptr<RenderableSceneObjectFace> object = find_ordered_object(*owner, *it);
        // The first check that fails gives the reason for the log; a null reason keeps the name.
        const char* why = nullptr;
        if (!object)
            why = "no such object is in the scene";
        else if (!dynamic_cast<const ItemByNameSceneObject*>(object.get()))
            why = "it is not a by-name task object";
        else if (!object->shown())
            why = "it is not shown";
        else if (!has_list)
            why = "the scene has no by-name task list";
        if (!why) {
            ++it;
            continue;
        }
        // The name is logged before erase, which makes the iterator invalid; the loop goes on from
        // the one erase returns.
        log_warning.write("ShootBatsMiniGameSceneObject: the bat ")
            << *it << " of " << name_ << " is dropped: " << why << "\n";
        it = bats_.erase(it);
    }
}

void ShootBatsMiniGameSceneObject::on_detached()
{
    logic::BaseScene* owner = scene();
    // The handler goes back only if it is in no scene, so one that has already been placed is not
    // added twice.
    if (owner && saved_input_handler_ && saved_input_handler_->scene() == nullptr)
        owner->push_back_object(saved_input_handler_);
    saved_input_handler_.reset();
    properties_.reset();
    logic::BaseInputHandler::on_detached();
}

void ShootBatsMiniGameSceneObject::on_game_attached()
{
    logic::BaseInputHandler::on_game_attached();
    added_renderables_ = std::make_shared<AddedRenderables>(&logic::scene_object_dispatcher(*this));
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr)) {
        // The callback captures a raw this and may be called after the game object is destroyed.
        // The weak flag has expired by then, and the answer is a price of 0.
        const std::weak_ptr<bool> alive = alive_;
        hint->set_hint_handler([this, alive](const std::weak_ptr<logic::BaseSceneObject>& object) {
            return alive.expired() ? 0.0f : this->hint(object);
        });
    }
}

void ShootBatsMiniGameSceneObject::on_game_detached()
{
    logic::BaseInputHandler::on_game_detached();
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler({});
    properties_.reset();
    added_renderables_.reset();
}

float ShootBatsMiniGameSceneObject::hint(const std::weak_ptr<logic::BaseSceneObject>& object)
{
    HintHandlerFace* holder = find_hint_handler_holder(scene() ? scene()->game() : nullptr);
    if (!holder)
        return 0.0f;
    // An object that is gone or of another type becomes an empty reference here, and the marker
    // then removes itself. The price returned below is the same either way.
    auto marker = std::make_shared<BatsHintRenderable>(std::dynamic_pointer_cast<RenderableSceneObject>(object.lock()));
    if (added_renderables_)
        added_renderables_->add(marker, 1, 0, "hint");
    return holder->direct_hint_price();
}

void ShootBatsMiniGameSceneObject::on_lb_down(bool handled)
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    // A press that something else has handled does not count as a shot.
    if (handled || !owner)
        return;
    const Kiln::IntPoint cursor{x(), y()};
    // The search runs from the end of the order and stops at the first hit, so one press takes at
    // most one bat even where several overlap.
    for (std::size_t i = owner->ordered_objects_count(); i-- > 0;) {
        const std::shared_ptr<RenderableSceneObjectFace> object = owner->ordered_object(i).lock();
        if (!object || !object->shown() || bats_.count(object->name()) == 0)
            continue;
        const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
        if (!renderable || !renderable->inside(cursor))
            continue;
        auto bat = std::dynamic_pointer_cast<ItemByNameSceneObject>(object);
        if (!bat)
            continue;
        // The press is used up here even if take declines the bat; the bats behind it are not
        // tried.
        take(bat);
        return;
    }
}

// Starts the bat's flight, sends its state's actions and hides it. The requirements are tested
// before anything changes, so a declined bat keeps its name and can be pressed again.
void ShootBatsMiniGameSceneObject::take(const std::shared_ptr<ItemByNameSceneObject>& bat)
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    const std::shared_ptr<NecessaryObjectsByNameSceneObject> list = owner ? task_list(*owner) : nullptr;
    const std::shared_ptr<Animation3dSceneObjectRenderable> animation = animation_of(*bat);
    if (!list || !list->find_listed_entry(bat.get()) || !animation)
        return;
    const Box box = screen_box(*animation);
    // The defaults make the flight end where it starts; they stand when there is no panel or the
    // slot index is not below the slot count.
    Kiln::IntPoint end{box.position.x, box.position.y};
    math::Dimensions2<int> size = box.size;
    if (const std::shared_ptr<NecessaryObjectsByNameControlFace>& panel = list->panel()) {
        const std::uint32_t slot = panel->slot_index(bat.get());
        if (slot < panel->slot_count()) {
            const SlotTarget target = panel->slot_target(slot);
            const IntSize entry = panel->slot_size(slot);
            const Kiln::IntPoint origin = panel->absolute_position();
            math::Point2<int> offset{0, 0};
            talvo::kiln::fit_size_centered({entry.width, entry.height}, size, offset);
            // The parts add up to a screen position: a panel at (10, 500), a target at (40, 8) and
            // a centring offset of (3, 2) give (53, 510).
            end = {origin.x + target.x + offset.x, origin.y + target.y + offset.y};
        }
    }
    // The current frame in a picture of the box's size.
    auto flight = std::make_shared<TakeObjectRenderable>(object_renderable_image(animation.get()),
                                                         Kiln::IntPoint{box.position.x, box.position.y}, end,
                                                         IntSize{size.width, size.height}, 0);
    const std::weak_ptr<bool> alive = alive_;
    // The flight holds the bat weakly, so a picture still in the air does not keep the object
    // alive.
    const std::weak_ptr<ItemByNameSceneObject> weak = bat;
    flight->set_on_finish([this, alive, weak] {
        if (alive.expired())
            return;
        if (const std::shared_ptr<ItemByNameSceneObject> landed = weak.lock())
            on_flight_landed(landed);
    });
    if (added_renderables_)
        added_renderables_->add(flight, 1, 0, "flight");
    // The flight is recorded before the actions go out and before the name is erased below. The
    // bat is thus in at least one collection throughout, and the game cannot look finished in
    // between.
    flights_.emplace_back(bat, false);
    const ActionPackets& actions = bat->current_state_actions();
    if (!actions.empty())
        dispatch_custom_actions(actions, owner);
    // Hidden only after its box was measured, its current frame was handed to the flight and its
    // actions were sent.
    bat->hide();
    play_sound("take_item_by_name");
    bats_.erase(bat->name());
}

void ShootBatsMiniGameSceneObject::on_flight_landed(const std::shared_ptr<ItemByNameSceneObject>& bat)
{
    // Only the flag changes here; the entry stays in the list until on_update collects it.
    for (Flight& flight : flights_)
        if (flight.first == bat)
            flight.second = true;
}

// Goes through the scene's actions with a take_object packet that names the bat, rather than
// changing the task list directly.
void ShootBatsMiniGameSceneObject::strike_out(const std::shared_ptr<ItemByNameSceneObject>& bat)
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (!owner)
        return;
    auto packet = std::make_shared<NamedProperties>("take_object");
    packet->set_string("name", bat->name());
    packet->set_bool("instantly", true);
    dispatch_custom_actions(ActionPackets{packet}, owner);
}

void ShootBatsMiniGameSceneObject::on_update(float elapsed)
{
    logic::BaseInputHandler::on_update(elapsed);
    if (added_renderables_)
        added_renderables_->purge_removed();
    if (!bats_.empty() || !flights_.empty()) {
        // The landed bats are moved to a local list before any action is sent. Code reached by an
        // action could change flights_, which must not happen during the loop over it.
        std::vector<std::shared_ptr<ItemByNameSceneObject>> landed;
        for (auto it = flights_.begin(); it != flights_.end();) {
            if (!it->second) {
                ++it;
                continue;
            }
            landed.push_back(it->first);
            it = flights_.erase(it);
        }
        for (const std::shared_ptr<ItemByNameSceneObject>& bat : landed)
            strike_out(bat);
        // Returns even when the last flight was just struck out, so the game leaves at the next
        // update at the earliest.
        return;
    }
    // Reached when both collections are empty, which also holds if read_bats kept no name; such a
    // game leaves at its first update.
    if (logic::BaseScene* owner = scene()) {
        // Keeps this object alive to the end of the call.
        const std::shared_ptr<logic::BaseSceneObject> self = owner->remove_object(this);
    }
}

} // namespace talvo::kiln_game::kv_engine
