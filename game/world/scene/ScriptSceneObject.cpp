/*
 * Runs an instance of a Lua class as a scene object, passing it the scene's life cycle, updates
 * and mouse events. The script calls back through its owner to fill three maps of drags, rotations
 * and target angles; mouse moves apply the first two and updates step the third, each before the
 * script's own callback. The maps are keyed by object address but hold the objects weakly, so
 * expired entries have to be dropped or skipped. Removal is a flag that the next update carries
 * out. Saving and loading must keep the same field order, with the Lua state last.
 */
#include "game/world/scene/ScriptSceneObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/renderables/LuaDebugDrawRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/LuaActionListening.h"
#include "game/world/scene/LuaScriptRenderables.h"
#include "game/world/scene/SceneLua.h"
#include "scripting/wrappers/LuaSceneMiniGameWrapper.h"
#include "scripting/wrappers/LuaSceneScriptHandle.h"
#include "talvo/Log.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr float full_turn = 6.2831855f;

// Called after the reads below, so that a failed stream ends in an exception before a value read
// from it is used.
void check_script_read(talvo::io::IStream& stream)
{
    if (logic::detail::failed(stream))
        throw talvo::io::Failure("The saved script object is damaged or ends too early");
}

template <class T>
T read_script_value(talvo::io::IStream& stream)
{
    T value{};
    stream.read_value(value);
    check_script_read(stream);
    return value;
}

std::string read_text(talvo::io::IStream& stream)
{
    std::string text;
    stream.read_string(text);
    check_script_read(stream);
    return text;
}

void write_flag(talvo::io::OStream& stream, bool flag) { stream.write_value(static_cast<std::uint8_t>(flag ? 1 : 0)); }

// A byte other than 0 counts as true, though write_flag writes just 0 or 1.
bool read_flag(talvo::io::IStream& stream) { return read_script_value<std::uint8_t>(stream) != 0; }

void write_point(talvo::io::OStream& stream, const math::Point2<float>& point)
{
    stream.write_value(point.x);
    stream.write_value(point.y);
}

math::Point2<float> read_point(talvo::io::IStream& stream)
{
    math::Point2<float> point;
    point.x = read_script_value<float>(stream);
    point.y = read_script_value<float>(stream);
    return point;
}

math::Point2<int> rounded(const math::Point2<float>& point)
{
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return {static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y))};
}

// The angle of q about c, measured from straight up (the screen's y points
// down).
float angle_about(const math::Point2<float>& c, const math::Point2<float>& q)
{
    // Both differences are negated, so a point straight above c gives 0, one to its left about
    // 1.57 and one to its right about -1.57.
    return std::atan2(-(q.x - c.x), -(q.y - c.y));
}

// Into 0 .. 2 pi.
float within_turn(float angle)
{
    // Infinity or NaN would come out of fmod as NaN and pass both comparisons below, so it is
    // replaced by 0 first.
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle, full_turn);
    if (angle < 0.0f)
        angle += full_turn;
    // fmod keeps the sign, hence the added turn above. A tiny negative angle such as -1e-9 plus a
    // full turn rounds to the full turn itself, which this step brings back to 0.
    if (angle >= full_turn)
        angle -= full_turn;
    return angle;
}

// Reads the object of an entry; a stream failure ends the reading.
bool read_entry_object(talvo::io::IStream& stream, std::weak_ptr<logic::BaseSceneObject>& object)
{
    std::shared_ptr<logic::BaseSceneObject> shared;
    talvo::io::read_shared_ref(stream, shared);
    check_script_read(stream);
    // The entry keeps a weak reference. The stream's held objects keep a loaded object from
    // expiring when the local pointer goes, before anything else owns it.
    if (shared)
        stream.held_objects().insert(shared);
    object = shared;
    // Steps over the int32 that save writes after each object reference; the value is not used.
    read_script_value<std::int32_t>(stream);
    return true;
}

template <class Map>
std::uint32_t live_count(const Map& map)
{
    // save writes this number ahead of the entries and then skips the expired ones, so both must
    // apply the same test or the reader would lose its place.
    std::uint32_t count = 0;
    for (const auto& entry : map)
        if (!entry.second.object.expired())
            ++count;
    return count;
}

template <class Map>
void drop_gone(Map& map)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second.object.expired() ? map.erase(it) : std::next(it);
}

std::uint32_t read_count(talvo::io::IStream& stream)
{
    std::uint32_t count = read_script_value<std::uint32_t>(stream);
    // The first number may be an escape value, in which case the count itself follows as a second
    // uint32.
    if (count == talvo::io::long_count_escape)
        count = read_script_value<std::uint32_t>(stream);
    // A damaged count could otherwise start a very long loop, so it is tested against the least
    // number of bytes that many references need before any entry is read.
    if (count != 0 && logic::detail::room_for(stream, count, logic::detail::min_shared_ref_bytes) < 0)
        check_script_read(stream);
    return count;
}

} // namespace

// ScriptSceneObject.

void ScriptSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    KVSceneObject::save(stream);
}

void ScriptSceneObject::load(talvo::io::IStream& stream)
{
    // Read to step over the number save puts in front of the base body; its value is not tested.
    read_script_value<std::int32_t>(stream);
    KVSceneObject::load(stream);
    check_script_read(stream);
}

void ScriptSceneObject::on_mouse_move(const Kiln::IntPoint&) {}
void ScriptSceneObject::on_lb_down(const Kiln::IntPoint&) {}
void ScriptSceneObject::on_lb_up(const Kiln::IntPoint&) {}

// LuaScriptSceneObject.

LuaScriptSceneObject::LuaScriptSceneObject() = default;

LuaScriptSceneObject::LuaScriptSceneObject(std::string name, std::string class_name)
    : name_(std::move(name)), class_name_(std::move(class_name))
{
}

LuaScriptSceneObject::~LuaScriptSceneObject()
{
    // The renderable was handed to the dispatcher as a shared pointer, so dropping this reference
    // alone need not end it.
    if (debug_renderable_)
        debug_renderable_->remove();
}

void LuaScriptSceneObject::set_params(std::string param_1, std::string param_2, std::string param_3)
{
    params_[0] = std::move(param_1);
    params_[1] = std::move(param_2);
    params_[2] = std::move(param_3);
}

bool LuaScriptSceneObject::mini_game_can_complete(std::string& name) const
{
    // A missing handle and an expired script both end as a null pointer here, which the cast
    // passes on, so either gives false. The name is written just for a true result.
    const std::shared_ptr<LuaScriptWrapperBase> script = script_ ? script_->script().lock() : nullptr;
    auto* mini_game = dynamic_cast<LuaSceneMiniGameWrapper*>(script.get());
    if (!mini_game || mini_game->is_complete() || !mini_game->can_complete())
        return false;
    name = mini_game->name();
    return true;
}

void LuaScriptSceneObject::create_script()
{
    if (script_ || removed_)
        return;
    std::unique_ptr<LuaSceneScriptHandle> made = LuaSceneScriptHandle::create(class_name_, name_, *this);
    if (!made) {
        log_error.write("Script object ") << name_ << " has no Lua object: the class '" << class_name_
                                          << "' makes no Script\n";
        return;
    }
    // A new script gets no mouse events until on_resources_ready has attached it.
    attached_ = false;
    script_ = std::move(made);
}

void LuaScriptSceneObject::release_script()
{
    // The flag goes with the script, as the mouse handlers and on_game_detached rely on it.
    attached_ = false;
    script_.reset();
}

// Life cycle.

void LuaScriptSceneObject::on_game_attached()
{
    ScriptSceneObject::on_game_attached();
    // Does nothing when load has already made the script, so a restored Lua state is kept.
    create_script();
}

void LuaScriptSceneObject::on_resources_ready()
{
    // The local copy keeps the handle alive through the callbacks even if script_ is reset while
    // one of them runs. The other callbacks use the same pattern.
    const std::shared_ptr<LuaSceneScriptHandle> script = script_;
    if (!script)
        return;
    // The debug renderable is made once per attachment; on_game_detached removes it and clears the
    // pointer so that the next attachment makes a new one.
    if (design_mode() && !debug_renderable_) {
        debug_renderable_ = std::make_shared<LuaDebugDrawRenderable>(script->script());
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(debug_renderable_, 0, 3));
    }
    if (!created_) {
        // Set before the call so that a nested entry cannot create twice. The flag is saved, so an
        // object loaded with it set gets on_attach without a second on_create.
        created_ = true;
        script->on_create();
    }
    // Set before on_attach, so a detach that happens inside the callback is still answered with
    // on_detach.
    attached_ = true;
    script->on_attach();
}

void LuaScriptSceneObject::on_game_detached()
{
    ScriptSceneObject::on_game_detached();
    if (debug_renderable_) {
        debug_renderable_->remove();
        debug_renderable_.reset();
    }
    const std::shared_ptr<LuaSceneScriptHandle> script = script_;
    // Tests and clears the flag before the call, which pairs each on_detach with one earlier
    // attachment. The script itself stays, so attaching again continues with the same Lua object.
    if (script && attached_) {
        attached_ = false;
        script->on_detach();
    }
}

void LuaScriptSceneObject::on_update(float elapsed)
{
    ScriptSceneObject::on_update(elapsed);
    // set_removed may be called from inside a Lua callback, so it just raises the flag; taking the
    // object out of the scene and releasing the script wait until here. create_script refuses a
    // removed object, so the script is not made again.
    if (removed_) {
        if (logic::BaseScene* scene = this->scene()) {
            // The scene's walk holds this object while it is removed.
            scene->remove_object(this);
        }
        release_script();
        return;
    }
    // Angles are stepped before the script's update, so the script sees this frame's values.
    drop_gone_entries();
    step_angle_targets(elapsed);
    if (const std::shared_ptr<LuaSceneScriptHandle> script = script_)
        script->on_update(elapsed);
}

void LuaScriptSceneObject::step_angle_targets(float elapsed)
{
    for (auto it = angle_targets_.begin(); it != angle_targets_.end();) {
        const std::shared_ptr<logic::BaseSceneObject> object = it->second.object.lock();
        const std::shared_ptr<LuaSceneObjectFace> face = lua_object_of(object);
        if (!face) {
            it = angle_targets_.erase(it);
            continue;
        }
        const AngleTarget& entry = it->second;
        // A negative speed still turns towards the target.
        const float step = std::fabs(entry.speed) * elapsed;
        float angle = face->angle();
        // The limit stops an overshoot: at angle 0.9 with target 1.0, speed 2 and 0.1 seconds, the
        // step of 0.2 would reach 1.1 and is cut to 1.0.
        if (entry.target > angle)
            angle = std::min(angle + step, entry.target);
        else if (entry.target < angle)
            angle = std::max(angle - step, entry.target);
        face->set_angle(angle, entry.centre);
        if (entry.mark_saveable)
            face->set_saveable(LuaSceneObjectFace::Saveable::angle);
        // Exact comparison works because min and max return the target itself once it is reached.
        // With speed 0 an entry that is not at its target stays until it is reset or replaced.
        it = angle == entry.target ? angle_targets_.erase(it) : std::next(it);
    }
}

void LuaScriptSceneObject::drop_gone_entries()
{
    drop_gone(captures_);
    drop_gone(rotations_);
    drop_gone(angle_targets_);
}

// Mouse input.

void LuaScriptSceneObject::on_mouse_move(const Kiln::IntPoint& cursor)
{
    // Entries restored by load wait as well until the script is attached.
    if (!attached_)
        return;
    drop_gone_entries();
    // Captures are applied before rotations, so an object that is both dragged and turned rotates
    // about its new position.
    for (const auto& [key, capture] : captures_) {
        const std::shared_ptr<logic::BaseSceneObject> object = capture.object.lock();
        if (const std::shared_ptr<LuaSceneObjectFace> face = lua_object_of(object)) {
            // The offset keeps the grabbed point under the cursor: an object at (100, 50) captured
            // with the cursor at (90, 45) has offset (10, 5), and a cursor at (200, 100) puts it
            // at (210, 105).
            face->set_position(
                {static_cast<float>(cursor.x + capture.offset_x), static_cast<float>(cursor.y + capture.offset_y)});
            // capture_object stores false here, so a true flag can come just from a loaded entry;
            // rotations and angle targets work the same way.
            if (capture.mark_saveable)
                face->set_saveable(LuaSceneObjectFace::Saveable::position);
        }
    }
    const math::Point2<float> at{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
    for (const auto& [key, rotation] : rotations_) {
        const std::shared_ptr<logic::BaseSceneObject> object = rotation.object.lock();
        const std::shared_ptr<LuaSceneObjectFace> face = lua_object_of(object);
        if (!face)
            continue;
        // The stored centre is relative to the object's position. Adding the current position on
        // each move lets the centre follow an object that is moved while it turns.
        const math::Point2<int> base = rounded(face->position());
        const math::Point2<float> centre{rotation.centre.x + static_cast<float>(base.x),
                                         rotation.centre.y + static_cast<float>(base.y)};
        // The angle is worked out from the start values each time, so rounding does not add up
        // over many moves. With start angle 0 and a start cursor straight above the centre, a
        // cursor to its right gives 0 + 0 + 1.57: turning clockwise on screen raises the angle.
        const float angle =
            within_turn(rotation.start_angle + angle_about(centre, rotation.start_cursor) - angle_about(centre, at));
        face->set_angle(angle, rotation.centre);
        if (rotation.mark_saveable)
            face->set_saveable(LuaSceneObjectFace::Saveable::angle);
    }
    // Called last, so the script finds the objects already moved and turned. A removed object's
    // script is no longer told.
    if (const std::shared_ptr<LuaSceneScriptHandle> script = script_; script && !removed_)
        script->on_mouse_move();
}

void LuaScriptSceneObject::on_lb_down(const Kiln::IntPoint&)
{
    // The position is not passed on; a script that needs it asks cursor(). Presses before
    // attachment or after removal are dropped.
    if (const std::shared_ptr<LuaSceneScriptHandle> script = script_; script && attached_ && !removed_)
        script->on_lb_down();
}

void LuaScriptSceneObject::on_lb_up(const Kiln::IntPoint&)
{
    if (const std::shared_ptr<LuaSceneScriptHandle> script = script_; script && attached_ && !removed_)
        script->on_lb_up();
}

// What the script reaches.

std::shared_ptr<LuaSceneFace> LuaScriptSceneObject::lua_scene()
{
    auto* scene = dynamic_cast<KelvaneScene*>(this->scene());
    return scene ? scene->lua_scene() : nullptr;
}

std::string LuaScriptSceneObject::scene_name()
{
    const logic::BaseScene* scene = this->scene();
    return scene ? scene->name() : std::string();
}

std::string LuaScriptSceneObject::param(int number)
{
    // Numbers start at 1, so 1 reads params_[0]; a number outside 1 to 3 gives the empty text.
    return number >= 1 && number <= 3 ? params_[number - 1] : std::string();
}

std::shared_ptr<LuaActionListeners> LuaScriptSceneObject::scene_listeners()
{
    if (!scene())
        return nullptr;
    // Made anew on each call, unlike the renderable owners below.
    return std::make_shared<DispatcherLuaListeners>(logic::scene_object_dispatcher(*this));
}

std::shared_ptr<LuaRenderableOwner> LuaScriptSceneObject::scene_renderables()
{
    // One owner is kept for later calls. As the wrappers hold it weakly, an owner stored nowhere
    // would expire once the caller let go of it.
    if (!scene_renderables_)
        scene_renderables_ = std::make_shared<LuaScriptRenderablesOwner>(*this, LuaScriptRenderablesOwner::Source::scene);
    return scene_renderables_;
}

std::shared_ptr<LuaRenderableOwner> LuaScriptSceneObject::game_renderables()
{
    if (!game_renderables_)
        game_renderables_ = std::make_shared<LuaScriptRenderablesOwner>(*this, LuaScriptRenderablesOwner::Source::game);
    return game_renderables_;
}

std::shared_ptr<LuaSceneObjectFace> LuaScriptSceneObject::renderable_object(const std::string& name)
{
    const logic::BaseScene* scene = this->scene();
    if (!scene)
        return nullptr;
    return lua_object_of(std::dynamic_pointer_cast<logic::BaseSceneObject>(find_renderable_object(*scene, name)));
}

std::shared_ptr<logic::BaseSceneObject> LuaScriptSceneObject::shared_of(LuaSceneObjectFace& object) const
{
    // The script passes a bare reference, while an entry needs a weak pointer. The owning pointer
    // is found by comparing addresses over the scene's object list, in time linear in its length.
    // An object outside this scene gives null, and the callers then leave their maps unchanged.
    const logic::BaseSceneObject* raw = scene_object_of(object);
    const logic::BaseScene* scene = this->scene();
    if (!raw || !scene)
        return nullptr;
    for (std::size_t i = 0; i < scene->object_count(); ++i)
        if (scene->object_at(i).get() == raw)
            return scene->object_at(i);
    return nullptr;
}

math::Point2<float> LuaScriptSceneObject::cursor() const
{
    const auto* scene = dynamic_cast<const KelvaneSceneFace*>(this->scene());
    const logic::BaseInputHandler* handler = scene ? scene->input_handler().get() : nullptr;
    // Without a suitable scene or an input handler the cursor is taken as (0, 0).
    if (!handler)
        return {};
    return {static_cast<float>(handler->x()), static_cast<float>(handler->y())};
}

void LuaScriptSceneObject::capture_object(LuaSceneObjectFace& object)
{
    const std::shared_ptr<logic::BaseSceneObject> shared = shared_of(object);
    if (!shared)
        return;
    // Both points are rounded before subtracting because on_mouse_move adds the offset to whole
    // cursor coordinates. Capturing an object again replaces its entry with a fresh offset.
    const math::Point2<int> at = rounded(object.position());
    const math::Point2<int> mouse = rounded(cursor());
    captures_.insert_or_assign(shared.get(), Capture{shared, at.x - mouse.x, at.y - mouse.y, false});
}

// Erasing needs just the address as key, so it also works for an object that has left the scene; a
// missing entry is no error.
void LuaScriptSceneObject::release_capture(LuaSceneObjectFace& object) { captures_.erase(scene_object_of(object)); }

void LuaScriptSceneObject::begin_rotate(LuaSceneObjectFace& object, const math::Point2<float>& centre)
{
    const std::shared_ptr<logic::BaseSceneObject> shared = shared_of(object);
    if (!shared)
        return;
    // Records the cursor and angle of this moment as the reference for later moves. A second call
    // for the same object restarts the rotation from its present angle.
    rotations_.insert_or_assign(shared.get(), Rotation{shared, centre, cursor(), object.angle(), false});
}

void LuaScriptSceneObject::end_rotate(LuaSceneObjectFace& object) { rotations_.erase(scene_object_of(object)); }

void LuaScriptSceneObject::set_angle_target(LuaSceneObjectFace& object, float angle, const math::Point2<float>& centre,
                                            float speed)
{
    const std::shared_ptr<logic::BaseSceneObject> shared = shared_of(object);
    if (!shared)
        return;
    // A new target replaces the old one, and the turning begins with the next update.
    angle_targets_.insert_or_assign(shared.get(), AngleTarget{shared, angle, speed, centre, false});
}

// The object keeps the angle it has reached so far.
void LuaScriptSceneObject::reset_angle_target(LuaSceneObjectFace& object) { angle_targets_.erase(scene_object_of(object)); }

bool LuaScriptSceneObject::have_angle_target(LuaSceneObjectFace& object)
{
    const auto found = angle_targets_.find(scene_object_of(object));
    // An expired entry can remain until the next update or mouse move, and a new object might by
    // then have the same address, so finding the key is not enough.
    return found != angle_targets_.end() && !found->second.object.expired();
}

// The saved body.

void LuaScriptSceneObject::save(talvo::io::OStream& stream) const
{
    // The version comes first because load chooses the later fields by it. attached_ is not saved:
    // a loaded object must be attached anew.
    stream.write_value(body_version);
    ScriptSceneObject::save(stream);
    stream.write_string(name_);
    stream.write_string(class_name_);
    write_flag(stream, created_);
    write_flag(stream, removed_);

    stream.write_uint32(live_count(captures_));
    // Entries are written in order of object address, so the same state may be saved in a
    // different order in another run. The addresses themselves are not saved.
    for (const auto& [key, capture] : captures_) {
        if (const std::shared_ptr<logic::BaseSceneObject> object = capture.object.lock()) {
            talvo::io::write_shared_ref(stream, object);
            stream.write_value(std::int32_t{0});
            stream.write_value(capture.offset_x);
            stream.write_value(capture.offset_y);
            write_flag(stream, capture.mark_saveable);
        }
    }
    stream.write_uint32(live_count(rotations_));
    for (const auto& [key, rotation] : rotations_) {
        if (const std::shared_ptr<logic::BaseSceneObject> object = rotation.object.lock()) {
            talvo::io::write_shared_ref(stream, object);
            stream.write_value(std::int32_t{0});
            write_point(stream, rotation.centre);
            write_point(stream, rotation.start_cursor);
            stream.write_value(rotation.start_angle);
            write_flag(stream, rotation.mark_saveable);
        }
    }
    stream.write_uint32(live_count(angle_targets_));
    for (const auto& [key, target] : angle_targets_) {
        if (const std::shared_ptr<logic::BaseSceneObject> object = target.object.lock()) {
            talvo::io::write_shared_ref(stream, object);
            stream.write_value(std::int32_t{0});
            stream.write_value(target.target);
            stream.write_value(target.speed);
            write_point(stream, target.centre);
            write_flag(stream, target.mark_saveable);
        }
    }
    for (const std::string& param : params_)
        stream.write_string(param);
    // A removed object or one without a script saves no Lua state, and the flag tells load that
    // the body ends here.
    const bool with_state = script_ && !removed_;
    write_flag(stream, with_state);
    // Failures are reported before the script writes its own state to the stream.
    if (logic::detail::failed(stream))
        throw talvo::io::Failure("The script object could not be written");
    if (with_state)
        script_->save(stream);
}

void LuaScriptSceneObject::load(talvo::io::IStream& stream)
{
    const auto version = read_script_value<std::int32_t>(stream);
    // A negative version is refused with the same exception as a version above 3.
    if (version > body_version || version < 0)
        throw talvo::io::IOVersionException(
            "Attempt to load a newer version (" + std::to_string(version) +
            ") of io-block LuaScriptSceneObject. The maximum supported loadable version: " + std::to_string(body_version));
    ScriptSceneObject::load(stream);
    name_ = read_text(stream);
    // Bodies before version 3 hold a single text, which serves as both the object's name and its
    // class.
    class_name_ = version >= 3 ? read_text(stream) : name_;
    // Version 0 has no such flag; taking it as true keeps on_create from running a second time.
    created_ = version >= 1 ? read_flag(stream) : true;
    removed_ = read_flag(stream);

    captures_.clear();
    for (std::uint32_t n = read_count(stream); n > 0; --n) {
        Capture capture;
        read_entry_object(stream, capture.object);
        capture.offset_x = read_script_value<std::int32_t>(stream);
        capture.offset_y = read_script_value<std::int32_t>(stream);
        capture.mark_saveable = read_flag(stream);
        // An entry whose object is null is dropped here, after all its fields were read, because
        // the next entry starts behind them. The key is the object's new address.
        if (const auto object = capture.object.lock())
            captures_.insert_or_assign(object.get(), std::move(capture));
    }
    rotations_.clear();
    for (std::uint32_t n = read_count(stream); n > 0; --n) {
        Rotation rotation;
        read_entry_object(stream, rotation.object);
        rotation.centre = read_point(stream);
        rotation.start_cursor = read_point(stream);
        rotation.start_angle = read_script_value<float>(stream);
        rotation.mark_saveable = read_flag(stream);
        if (const auto object = rotation.object.lock())
            rotations_.insert_or_assign(object.get(), std::move(rotation));
    }
    angle_targets_.clear();
    for (std::uint32_t n = read_count(stream); n > 0; --n) {
        AngleTarget target;
        read_entry_object(stream, target.object);
        target.target = read_script_value<float>(stream);
        target.speed = read_script_value<float>(stream);
        target.centre = read_point(stream);
        target.mark_saveable = read_flag(stream);
        if (const auto object = target.object.lock())
            angle_targets_.insert_or_assign(object.get(), std::move(target));
    }
    // Older bodies have no parameters, and those already set stay as they are. A version 1 body,
    // for example, has the created flag but neither a class name nor parameters.
    if (version >= 2)
        for (std::string& param : params_)
            param = read_text(stream);
    const bool with_state = read_flag(stream);
    // The old script goes even when no state follows, so it cannot carry on with the loaded name
    // and class; this also clears attached_. Without a saved state, on_game_attached makes the
    // script later.
    release_script();
    if (!with_state)
        return;
    create_script();
    // create_script also makes nothing when removed_ was loaded as true, so a body with both that
    // flag and a Lua state ends here too. save does not write that combination.
    if (!script_) {
        const std::string error = "The saved script object '" + name_ + "' of the class '" + class_name_ +
                                  "' has a Lua state, but its class makes no Script";
        throw talvo::io::Failure(error.c_str());
    }
    // Runs after the names, parameters and entries are restored, so they are in place while the
    // Lua state is read.
    script_->load(stream);
    check_script_read(stream);
}

} // namespace talvo::kiln_game::kv_engine
