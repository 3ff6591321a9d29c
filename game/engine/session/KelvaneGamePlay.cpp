// The game in play: its update, its actions, the change of scene and the
// preparation of the scenes reachable from the current one.

#include <exception>
#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "game/engine/MessageText.h"
#include "game/engine/developer/DesignMarks.h"
#include "game/engine/session/GameLua.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneUtilities.h"
#include "game/world/services/AmbientSoundsManager.h"
#include "game/world/services/SoundsSceneObject.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "resources/GroupResourceManager.h"
#include "scripting/host/LuaScriptsLoader.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Guards the pointer below, not the object it points to: a caller of game_play_parts() uses the
// parts after the lock is released, so whoever installs them must keep them alive as long as a
// game may ask for them.
std::mutex play_parts_lock;
GamePlayParts* play_parts = nullptr;

// The change of scene's renderables sit above the interface.
constexpr int change_effect_layer = 2;
constexpr int show_scene_layer = 2;
constexpr int show_scene_sub_layer = 3;
constexpr float show_scene_seconds = 0.5f;

// Counts a renderable taken off the screen early as ended too. Without that, a change waiting for
// its effect would wait for a finish that never comes.
bool finished_or_removed(const BaseChangeSceneRenderable& renderable)
{
    return renderable.is_finished() || renderable.is_removed();
}

KelvaneScene* as_engine_scene(const std::shared_ptr<logic::BaseScene>& scene)
{
    return dynamic_cast<KelvaneScene*>(scene.get());
}

std::shared_ptr<SceneResourcesObject> resources_of(const std::shared_ptr<logic::BaseScene>& scene)
{
    // A null scene, or one that is not a KelvaneSceneFace, gives null here, so callers test the
    // result instead of the scene.
    auto* face = dynamic_cast<KelvaneSceneFace*>(scene.get());
    return face ? face->resources_object() : nullptr;
}

bool resources_complete(const std::shared_ptr<logic::BaseScene>& scene)
{
    // A scene without a resources object counts as not complete, while an empty set (0 of 0)
    // counts as complete. start_scene_change shows its picture only for a complete scene, so this
    // answer also decides between the path with a picture and the plain one.
    const std::shared_ptr<SceneResourcesObject> resources = resources_of(scene);
    return resources && resources->loaded_count() == resources->resources_count();
}

class ShowScenePlayParts : public GamePlayParts {
public:
    std::shared_ptr<BaseChangeSceneRenderable> make_show_scene_renderable(std::shared_ptr<Kiln::Image> capture,
                                                                          float picture_time, float black_time, int x, int y,
                                                                          std::function<bool()> pending) override
    {
        // The constructor takes the pending callback before the two times, in another order than
        // this method's own parameters. The times are both floats, so swapping them would still
        // compile.
        auto effect =
            std::make_shared<ShowSceneRenderable>(std::move(capture), std::move(pending), picture_time, black_time);
        effect->set_position({x, y});
        return effect;
    }
};

} // namespace

GamePlayParts* set_game_play_parts(GamePlayParts* parts)
{
    std::lock_guard hold(play_parts_lock);
    // Returns the parts that were set before, so a caller can put them back later. No ownership
    // changes hands, and null switches the scene change picture off.
    return std::exchange(play_parts, parts);
}

GamePlayParts* game_play_parts()
{
    std::lock_guard hold(play_parts_lock);
    return play_parts;
}

GamePlayParts& scene_change_play_parts()
{
    // Built on the first call and kept until the program ends, so the reference can be handed to
    // set_game_play_parts without any care for its lifetime.
    static ShowScenePlayParts parts;
    return parts;
}

// Hooks.

std::shared_ptr<BaseChangeSceneRenderable> KelvaneGame::create_change_scene_effect(const std::shared_ptr<logic::BaseScene>&,
                                                                                   const std::shared_ptr<logic::BaseScene>&,
                                                                                   int&, int&)
{
    // Null means that no effect runs before the change: start_scene_change then has nothing to
    // wait for and can go ahead at the next update. An override may also alter the two layer
    // numbers, which are passed by reference.
    return nullptr;
}

std::shared_ptr<BaseChangeSceneRenderable>
KelvaneGame::create_scene_change_renderable(const std::shared_ptr<logic::BaseScene>&,
                                            const std::shared_ptr<logic::BaseScene>&)
{
    GamePlayParts* parts = game_play_parts();
    // Without parts the change still takes place, just with no picture. start_scene_change tests
    // the result for null before it uses it.
    if (!parts) {
        talvo::log_error << "ShowSceneRenderable is not built yet: the change of scene shows no capture" << std::endl;
        return nullptr;
    }
    const talvo::math::Point2<std::int32_t> offset = talvo::kiln::wide_screen_offset();
    // The screen is captured during this call, so it must come before the old scene is taken
    // apart. The picture time is 1 second and the black time 0.5. The callback holds a bare
    // pointer to the game, so the renderable must not call it once the game is gone.
    return parts->make_show_scene_renderable(capture_screen(), 1.0f, show_scene_seconds, offset.x, offset.y,
                                             [this] { return is_scene_change_thread_running(); });
}

std::shared_ptr<Kiln::Image> KelvaneGame::capture_screen() { return talvo::kiln::create_screen_render_image(); }

bool KelvaneGame::ask(const std::string& text, const std::string& caption)
{
    // Any answer other than Yes, closing the box included, counts as a no.
    return platform::message_box(nullptr, utf16(text), utf16(caption), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::IDYES;
}

void KelvaneGame::notify(const std::string& text, const std::string& caption, bool warning)
{
    platform::message_box(nullptr, utf16(text), utf16(caption),
                          platform::MB_OK | (warning ? platform::MB_ICONWARNING : platform::MB_ICONINFORMATION));
}

std::shared_ptr<logic::BaseScene> KelvaneGame::create_scenario_scene(std::uint32_t index)
{
    if (!scenario_)
        return nullptr;
    // Making a scene and registering or unregistering a property level share this lock, because
    // preparers may be making scenes on their own threads at the same time.
    std::lock_guard hold(scene_creation_lock());
    return scenario_->create_scene(index);
}

// Actions.

void KelvaneGame::handle_action(const logic::BaseAction& action)
{
    // The key alone decides which type the action is cast to, without a check at run time. An
    // action sent under one of these keys must therefore be of the matching class.
    const logic::ActionKey key = action.key();
    if (key == actions::scene_complete) {
        if (KelvaneScene* scene = as_engine_scene(current_scene_))
            scene->queue_execute("on_complete");
    } else if (key == actions::restart_current_scene) {
        // Only notes the request; on_update carries it out, so that the scene is not replaced
        // while it may still be handling this very action.
        restart_pending_ = true;
        // The flag adds up over requests made before the next update: one with true followed by
        // one with false still reloads the conditions.
        restart_reload_conditions_ = restart_reload_conditions_ || static_cast<const logic::FlagAction&>(action).flag;
    } else if (key == actions::import_scene_from_psd) {
        import_scene_from_psd();
    } else if (key == actions::draw_marks) {
        // Works as a toggle: the first action creates the marks and shows them on layer 2, the
        // next removes them.
        if (design_marks_) {
            design_marks_->remove();
            design_marks_.reset();
        } else {
            design_marks_ = std::make_shared<DesignMarksRenderable>();
            logic::game_dispatcher(*this).dispatch(AddRenderableAction(design_marks_, 2, 0));
        }
    } else if (key == actions::custom_action) {
        handle_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

void KelvaneGame::handle_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string name;
    // Kinds that work on a name do nothing when the packet has none, so an incomplete packet
    // leaves marks, counters and scripts as they are.
    const bool has_name = packet.get_string("name", name);
    if (kind == "set_global_mark") {
        if (has_name)
            global_marks_.insert(name);
    } else if (kind == "reset_global_mark") {
        // Resetting splits the name as a list and can clear several marks at once, whereas setting
        // stores the whole text as one mark.
        if (has_name)
            for (const std::string& mark : name_list(name))
                global_marks_.erase(mark);
    } else if (kind == "inc_counter") {
        if (has_name)
            ++counters_[name];
    } else if (kind == "dec_counter") {
        // A counter that would reach 0 is erased instead of being stored as 0: from 2 it goes to
        // 1, and from 1 the entry disappears. A name not counted yet starts at 0 and so becomes
        // -1.
        if (has_name) {
            const auto found = counters_.find(name);
            if (found != counters_.end() && found->second == 1)
                counters_.erase(found);
            else
                --counters_[name];
        }
    } else if (kind == "start_global_script") {
        std::string class_name;
        if (has_name && !name.empty()) {
            // A script without a class name of its own, or with an empty one, uses its name as the
            // class.
            if (!packet.get_string("class_name", class_name) || class_name.empty())
                class_name = name;
            lua_->start_script(name, class_name);
        }
    } else if (kind == "change_scene") {
        request_scene_change(packet);
    } else if (kind == "set_objects_min_deep_level") {
        std::string level;
        // Text that does not start with a number gives 0, as atoi does.
        if (packet.get_string("deep_level", level))
            logic::game_dispatcher(*this).dispatch(logic::LayerFloorAction(0, 0, std::atoi(level.c_str())));
    } else if (kind == "reset_objects_min_deep_level") {
        logic::game_dispatcher(*this).dispatch(logic::LayerFloorAction(0, 0, logic::LayerFloorAction::no_floor));
    } else if (kind == "enter_music_mode") {
        std::string mode;
        if (packet.get_string("mode", mode)) {
            auto* session = dynamic_cast<KelvaneGameSession*>(this->session());
            if (!session || !session->music())
                not_installed("The music playlist of the game session");
            session->music()->enter_music_mode(mode);
        }
    } else if (kind == "remove_from_visited") {
        remove_from_visited(packet);
    } else if (kind == "scenario_complete") {
        // The game is not ended here, in the middle of handling an action, but at the end of the
        // update that sees the flag.
        scene_index_ = -1;
        scenario_completed_ = true;
    } else if (kind == "survey") {
        survey_requested_ = true;
    }
}

void KelvaneGame::remove_from_visited(const NamedProperties& packet)
{
    std::string text;
    packet.get_string("name", text);
    bool auto_load = true;
    packet.get_bool("next_time_auto_load", auto_load);
    // Dropping the state makes the next entry count as a first visit, so "on_start" runs again.
    // With next_time_auto_load false the name is also barred from preparation until the scene is
    // entered again.
    const auto forget = [&](const std::string& name) {
        scene_states_.erase(name);
        if (!auto_load)
            no_auto_load_scenes_.insert(name);
    };
    const auto forget_current = [&] {
        if (current_scene_)
            forget(current_scene_->name());
    };
    std::vector<std::string> items;
    talvo::kiln::split_list(items, text);
    // A packet without names means the current scene, just as the item "current" does.
    if (items.empty()) {
        forget_current();
        return;
    }
    for (const std::string& item : items) {
        if (item.empty() || item == "current") {
            forget_current();
        } else if (item == "all") {
            // The names are copied first because forget() erases from the map that is being
            // walked. Scenes that were prepared but not yet visited keep their state.
            std::vector<std::string> visited;
            for (const auto& [name, state] : scene_states_)
                if (state.visited)
                    visited.push_back(name);
            for (const std::string& name : visited)
                forget(name);
            // "all" ends the list: in "a,all,b" the item b is not looked at on its own, though it
            // is forgotten with the rest if it was visited.
            return;
        } else if (const auto found = scene_states_.find(item); found != scene_states_.end() && found->second.visited) {
            forget(item);
        }
    }
}

void KelvaneGame::request_scene_change(const NamedProperties& packet)
{
    std::string effect = "default";
    packet.get_string("effect", effect);
    // A request made while a change is showing is dropped, not queued; only design mode tells the
    // user so.
    if (is_changing_scene()) {
        if (design_mode())
            notify("Попытка сменить сцену в момент эффекта смены сцены", "WARNING!!!", true);
        return;
    }
    std::string name;
    bool start_new = false;
    // Both values are required: start_new has no default, and a packet without it changes nothing.
    if (!packet.get_string("name", name) || name.empty() || !packet.get_bool("start_new", start_new))
        return;
    if (!scenario_)
        return;
    std::uint32_t index = scenario_->scene_index(name);
    // An index at or past the scene count means that the scenario does not know the name. In
    // design mode the user may add it; if they decline, the index stays out of range and the next
    // test ends the request.
    if (design_mode() && index >= scenario_->scene_count() &&
        ask("Добавить параметры в сценарий для сцены " + name + "?", "Добавить параметры сцены в сценарий"))
        index = scenario_->add_scene(name);
    if (index >= scenario_->scene_count())
        return;

    // The scene comes from the first source that fits: made afresh when start_new asks for it,
    // then the kept one with its state, then the one a preparer has made, and last a new one. A
    // fresh start drops the old state first, so that the entry counts as a first visit.
    if (start_new) {
        scene_states_.erase(name);
        next_scene_ = create_scenario_scene(index);
    } else if (const auto kept = scene_states_.find(name); kept != scene_states_.end() && kept->second.scene) {
        next_scene_ = kept->second.scene;
    } else if (const auto prepared = preparers_.find(name); prepared != preparers_.end()) {
        next_scene_ = prepared->second->take_scene();
        preparers_.erase(prepared);
        // A preparer may have no scene to give; the scene is then made here, as if nothing had
        // been prepared.
        if (!next_scene_)
            next_scene_ = create_scenario_scene(index);
    } else {
        next_scene_ = create_scenario_scene(index);
    }
    // The scene index and the effect name are changed only after this test, so a scene that could
    // not be made leaves both as they were.
    if (!next_scene_)
        return;
    change_effect_name_ = effect;
    scene_index_ = static_cast<std::int32_t>(index);

    // A preparation left over for a kept scene hands its resources over.
    if (const auto left = preparers_.find(name); left != preparers_.end()) {
        const std::shared_ptr<logic::BaseScene> prepared = left->second->take_scene();
        preparers_.erase(left);
        // A preparer begun with start_with_scene can return the kept scene itself. Exchanging a
        // scene's resources with its own would push the same object twice, hence the comparison.
        if (prepared && prepared != next_scene_) {
            const std::shared_ptr<SceneResourcesObject> theirs = resources_of(prepared);
            const std::shared_ptr<SceneResourcesObject> ours = resources_of(next_scene_);
            // Both sets are taken out before either is put in, so neither scene holds two sets at
            // any moment. The local pointers keep them alive in between. The used set then goes
            // with the prepared scene when this block ends.
            if (theirs)
                prepared->remove_object(theirs.get());
            if (ours)
                next_scene_->remove_object(ours.get());
            if (theirs)
                next_scene_->push_back_object(theirs);
            if (ours)
                prepared->push_back_object(ours);
        }
    }

    // The hold begins with the request and not with the change itself, so it also covers the
    // effect that runs before the old scene is left.
    hold_demo(true);
    int layer = change_effect_layer;
    int sub_layer = 0;
    change_scene_effect_ = create_change_scene_effect(current_scene_, next_scene_, layer, sub_layer);
    if (change_scene_effect_)
        logic::game_dispatcher(*this).dispatch(AddRenderableAction(change_scene_effect_->renderable(), layer, sub_layer));
}

// The update.

void KelvaneGame::restart_current_scene(bool reload_conditions)
{
    if (!current_scene_ || !scenario_)
        return;
    const std::uint32_t index = scenario_->scene_index(current_scene_->name());
    if (index == KelvaneGameScenario::no_scene)
        return;
    logic::game_dispatcher(*this).dispatch(logic::LayerFloorAction(0, 0, logic::LayerFloorAction::no_floor));
    // Without its state the scene counts as never visited, so entering it again runs "on_start" as
    // well as "on_visit".
    scene_states_.erase(current_scene_->name());
    next_scene_ = create_scenario_scene(index);
    // Loading is finished here, on the calling thread, before the change starts. The new scene has
    // the current one's name, so start_scene_change skips the picture and the worker and goes
    // straight to change_scene.
    if (const std::shared_ptr<SceneResourcesObject> resources = resources_of(next_scene_)) {
        if (!resources->has_loader())
            resources->prepare_load(next_scene_->name());
        resources->load_all();
    }
    remove_game_objects();
    create_game_objects();
    // The running scripts are cleared before their sources are read again, so none goes on with
    // the old text.
    lua_->clear();
    kv_engine::LuaScriptsLoader::instance().reload();
    game_start_actions_pending_ = true;
    if (reload_conditions)
        pending_conditions_ = true;
}

void KelvaneGame::on_update(float elapsed)
{
    if (restart_pending_) {
        // Both flags are cleared before the restart runs, so a request made during it stays for
        // the next update instead of being wiped.
        const bool reload_conditions = std::exchange(restart_reload_conditions_, false);
        restart_pending_ = false;
        restart_current_scene(reload_conditions);
        // The flag is used up even when the restart made no scene, so it cannot carry over to a
        // later restart.
        if (std::exchange(reread_layout_after_restart_, false))
            if (KelvaneScene* scene = as_engine_scene(next_scene_))
                scene->reread_layer_positions();
    }
    run_game_start_actions();
    // Waits until no scene is next and no worker is loading, so that the conditions are reconciled
    // against the scene that stays.
    if (pending_conditions_ && !next_scene_ && !is_scene_change_thread_running() && current_scene_) {
        pending_conditions_ = false;
        reconcile_conditions();
    }
    play_time_ += elapsed;
    end_shown_scene_change();
    // The old scene's ambient sounds outlive it here. Its resources are let go only once the last
    // sound has faded, because the sounds may still need them.
    if (fading_ambients_) {
        fading_ambients_->update(elapsed);
        if (fading_ambients_->empty()) {
            fading_ambients_.reset();
            fading_scene_resources_.reset();
        }
    }
    collect_prepared_scenes();
    // Scripts stand still until the resources are in. In the one setup update that objects_held()
    // lets through, time is still held, so they run with 0 seconds.
    if (current_scene_ && resources_idle() && !objects_held())
        lua_->update(time_held() ? 0.0f : elapsed);
    if (!is_scene_change_thread_running() && next_scene_)
        start_scene_change();
    // Comes after the start of the change, which may already have removed the effect while leaving
    // the old scene; hence the null test.
    if (change_scene_effect_ && finished_or_removed(*change_scene_effect_))
        remove_renderable(change_scene_effect_);
    // A change ends its hold once its picture has faded (or it had none), the
    // new scene's resources have loaded and it has set itself up. From the
    // frame that shows the new scene on, what the player does in it waits
    // for the hold's end, so that a recording keeps it.
    if (demo_held_ && !next_scene_ && !is_changing_scene() && !is_scene_change_thread_running()) {
        if (resources_idle() && !scene_setup_pending_)
            hold_demo(false);
        else
            hold_input(true);
    }
    // These come last because ending or leaving detaches the game from its session, and no member
    // is used after them. At most one runs per update: a survey goes before completion, and
    // completion before leaving.
    if (survey_requested_) {
        survey_requested_ = false;
        end_game(true);
    } else if (scenario_completed_) {
        end_game(false);
    } else if (leave_requested_) {
        leave_requested_ = false;
        leave_game();
    }
}

bool KelvaneGame::time_held() const
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // A suspended demo holds time only while something is recorded or played; in ordinary play a
    // change of scene does not stop the game's time.
    return app && app->Demo().IsSuspended() && app->Demo().IsRecordingOrPlaying();
}

bool KelvaneGame::objects_held() const
{
    // The change of scene's own hold too lasts as long as its loading and
    // its picture take: a new scene that ran under it would come out of it
    // with more or fewer updates run (and numbers drawn) from run to run.
    // Its one setup update, once its resources are in, is the same in every
    // run.
    if (!time_held())
        return false;
    // The single exception needs everything at once: setup still due, no other holder of the
    // suspension, no further scene waiting, no worker and all resources loaded. The application is
    // not tested for null because time_held() was true and has proved it present.
    return !(scene_setup_pending_ && Kiln::GetKilnApp()->IsDemoSuspendedOnlyBy(this) && !next_scene_ &&
             !is_scene_change_thread_running() && resources_idle());
}

void KelvaneGame::on_objects_updated()
{
    // Clearing the flag is what lets the hold end: after the first update of the objects, the next
    // on_update finds the setup done. Later calls return here.
    if (!std::exchange(scene_setup_pending_, false))
        return;
    // What the setup drew stays drawn when the hold ends.
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && app->Demo().IsRecordingOrPlaying())
        app->KeepDemoSuspensionRandoms();
}

void KelvaneGame::hold_demo(bool hold)
{
    demo_held_ = hold;
    // The game passes itself as the holder, so its hold is told apart from those of others;
    // objects_held() relies on this.
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SetDemoSuspended(hold, this);
    // Input waits only at a hold's end (see the update).
    hold_input(false);
}

void KelvaneGame::hold_input(bool hold)
{
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->HoldInput(hold, this);
}

void KelvaneGame::end_shown_scene_change()
{
    // Under the worker the game is not updated; its end comes first.
    if (!show_scene_renderable_ || !finished_or_removed(*show_scene_renderable_) || !update_enabled() ||
        scene_change_thread_.joinable())
        return;
    // A scene not set up yet keeps the hold; the update's check ends it.
    if (!scene_setup_pending_)
        hold_demo(false);
    else
        hold_input(true);
    remove_renderable(show_scene_renderable_);
}

void KelvaneGame::remove_renderable(std::shared_ptr<BaseChangeSceneRenderable>& renderable)
{
    // The handler goes first, so nothing set off by the removal can call back into
    // end_shown_scene_change. The pointer must not be null, and the caller's own member is reset
    // through the reference.
    renderable->set_seen_end_handler(nullptr);
    if (!renderable->is_removed())
        renderable->remove();
    renderable.reset();
}

void KelvaneGame::run_game_start_actions()
{
    // Without a current scene the flag stays set, so the actions wait for the first scene instead
    // of being lost.
    if (!game_start_actions_pending_ || !current_scene_)
        return;
    // Cleared before the dispatch, so the actions run once even if one of them leads back here.
    game_start_actions_pending_ = false;
    const std::string path = scene_stored_actions_path(common_scene_name()) + "/on_game_start";
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyHolder holder(selecter ? selecter->find_property_manager(common_scene_name()) : nullptr,
                                             path);
    const std::string text = holder.get_string("actions", "");
    if (text.empty())
        return;
    ActionPackets packets;
    enum_actions(text, path, common_scene_name(), packets);
    dispatch_custom_actions(packets, dynamic_cast<KelvaneSceneFace*>(current_scene_.get()));
}

void KelvaneGame::end_game(bool survey)
{
    // The session drops the game when it detaches it: this keeps it alive
    // until the update returns.
    logic::BaseGameSession* session = this->session();
    if (!session)
        return;
    const std::shared_ptr<logic::BaseGame> self = session->game();
    std::shared_ptr<Kiln::Image> screen;
    // Taken while the last scene is still shown, before it is detached below.
    if (!survey)
        screen = capture_screen();
    ActionDispatcher& dispatcher = session->dispatcher();
    if (current_scene_) {
        // The local pointer keeps the scene alive while it is removed from the game and announced
        // as detached.
        const std::shared_ptr<logic::BaseScene> scene = current_scene_;
        remove_game_object(scene.get());
        dispatcher.dispatch(logic::ObjectAction(actions::detach_scene, scene));
        current_scene_.reset();
    }
    const std::shared_ptr<logic::User> user = session->user();
    if (survey) {
        scene_index_ = -1;
        // A survey is announced while the game is still attached, unlike a completion, whose
        // record goes out after the detaching. It carries no picture or play time.
        dispatcher.dispatch(logic::BaseAction(actions::survey));
        session->detach_game();
        if (user && save_exists(user))
            delete_save(user);
        return;
    }
    const float play_time = play_time_;
    session->detach_game();
    // The save is deleted after the detaching, so one written during it would go too. A finished
    // game can then not be continued.
    if (user && save_exists(user))
        delete_save(user);
    dispatcher.dispatch(ScenarioCompleteRecord(play_time, user, self, std::move(screen)));
}

void KelvaneGame::leave_game()
{
    // The session drops the game when it detaches it: this keeps it alive
    // until the update returns.
    if (logic::BaseGameSession* session = this->session()) {
        const std::shared_ptr<logic::BaseGame> self = session->game();
        session->detach_game();
    }
}

// Preparation of the next scenes.

void collect_next_scene_names(const logic::BaseScene& scene, std::set<std::string>& out)
{
    // The set is emptied first, so the result holds this scene's exits alone. They come from two
    // places, the scene's property sets and its exit rectangles, and the set merges duplicates.
    out.clear();
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    if (talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(scene.name()) : nullptr) {
        static const std::string suffix = "change_scene";
        for (const auto& [id, set] : manager->sets()) {
            // Matches ids by their ending: "door/change_scene" has 17 characters and is compared
            // from position 5, where the 12 of the suffix begin. The length test must come first,
            // since the subtraction is unsigned and a shorter id would give a huge position.
            if (!set || id.size() < suffix.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            if (talvo::properties::Property* name = set->own_property("name"))
                out.insert(name->value());
        }
    }
    if (const auto* engine_scene = dynamic_cast<const KelvaneScene*>(&scene); engine_scene && engine_scene->has_services())
        for (const std::string& name : engine_scene->exit_rects().exit_scene_names())
            out.insert(name);
}

void KelvaneGame::prepare_next_scenes_resources()
{
    talvo::ProfileBlock block("KelvaneGame::prepare_next_scenes_resources()");
    if (!current_scene_)
        return;
    request_preload_group(current_scene_->name());
    std::set<std::string> names;
    collect_next_scene_names(*current_scene_, names);
    for (const std::string& name : names) {
        // Empty names can come from the property sets and are dropped here, along with scenes
        // barred from preparation by remove_from_visited or by being visited once.
        if (name.empty() || no_auto_load_scenes_.count(name) != 0)
            continue;
        scenes_scheme_[current_scene_->name()].insert(name);
        request_preload_group(name);
        // One preparer per name: a job already under way is left to go on.
        if (preparers_.count(name) != 0)
            continue;
        if (const auto kept = scene_states_.find(name); kept != scene_states_.end()) {
            const std::shared_ptr<SceneResourcesObject> resources = resources_of(kept->second.scene);
            // A kept scene is not made again; only its missing resources are loaded. With 7 of 10
            // loaded it gets a preparer, with 10 of 10 it gets none.
            if (resources && resources->loaded_count() < resources->resources_count()) {
                auto preparer = std::make_shared<NextScenePreparer>();
                preparer->start_with_scene(kept->second.scene);
                preparers_[name] = std::move(preparer);
            }
            continue;
        }
        const std::uint32_t index = scenario_ ? scenario_->scene_index(name) : KelvaneGameScenario::no_scene;
        if (!scenario_ || index >= scenario_->scene_count())
            continue;
        {
            // The level is registered here, so that the preparer's thread
            // finds it and changes nothing the main thread uses.
            std::lock_guard hold(scene_creation_lock());
            ensure_property_level_loaded(name, level_file_path(name));
        }
        auto preparer = std::make_shared<NextScenePreparer>();
        preparer->start(scenario_, static_cast<std::int32_t>(index));
        preparers_[name] = std::move(preparer);
    }
}

void KelvaneGame::collect_prepared_scenes()
{
    for (auto it = preparers_.begin(); it != preparers_.end();) {
        // A job still running stays in the map and is looked at again in the next update, so this
        // pass does not wait for it.
        if (!it->second->is_loaded()) {
            // A job that failed is dropped; the scene is made afresh when it is needed.
            if (it->second->is_finished() && it->second->failed())
                it = preparers_.erase(it);
            else
                ++it;
            continue;
        }
        std::shared_ptr<logic::BaseScene> scene = it->second->take_scene();
        if (scene) {
            // An existing entry gets the scene but keeps its visited flag, so preparing a known
            // scene does not make "on_start" run again. A new entry starts as not visited.
            const auto kept = scene_states_.find(it->first);
            if (kept != scene_states_.end())
                kept->second.scene = std::move(scene);
            else
                scene_states_[it->first] = SceneState{std::move(scene), false};
        }
        it = preparers_.erase(it);
    }
}

// The change of scene.

bool KelvaneGame::may_enter_next_scene()
{
    if (next_scene_ && names_scene(next_scene_->name()))
        return true;
    if (next_scene_)
        talvo::log_warning << "Scene \"" << next_scene_->name() << "\" is not entered: the scenario does not name it"
                           << std::endl;
    // The refused scene is dropped, or on_update would try it and log the warning again in every
    // update.
    next_scene_.reset();
    return false;
}

void KelvaneGame::start_scene_change()
{
    // The next scene stays set while the effect runs, so on_update calls again until the effect
    // has ended.
    if (change_scene_effect_ && !finished_or_removed(*change_scene_effect_))
        return;
    if (!may_enter_next_scene())
        return;
    ActionDispatcher& dispatcher = logic::game_dispatcher(*this);
    dispatcher.dispatch(logic::SetCursorAction(""));
    // A picture still fading from the change before is cut short, along with its hold, so that two
    // never overlap.
    if (show_scene_renderable_) {
        hold_demo(false);
        remove_renderable(show_scene_renderable_);
    }
    // The picture needs an old scene, a new one with another name and all resources loaded. The
    // first scene of a game, a restart and a scene not fully loaded take the plain path below.
    if (current_scene_ && current_scene_->name() != next_scene_->name() && resources_complete(next_scene_)) {
        hold_demo(true);
        show_scene_renderable_ = create_scene_change_renderable(current_scene_, next_scene_);
        if (show_scene_renderable_) {
            // The hold ends with the frame that shows the change's end, not
            // at an update after it: a click on the room drawn whole counts.
            show_scene_renderable_->set_seen_end_handler([this] { end_shown_scene_change(); });
            dispatcher.dispatch(
                AddRenderableAction(show_scene_renderable_->renderable(), show_scene_layer, show_scene_sub_layer));
        }
        change_effect_name_.clear();
        if (use_scene_change_thread()) {
            for (int layer = 0; layer < 3; ++layer)
                dispatcher.dispatch(logic::ControlLayerAction(actions::show_control_layer, layer, false));
            for (int layer = 0; layer < 3; ++layer)
                dispatcher.dispatch(logic::ControlLayerAction(actions::freeze_control_layer, layer, true));
            // Updates stop and the old scene is left on this thread before the worker starts, so
            // the worker finds the new scene already current and has just its resources to load.
            disable_update();
            leave_old_scene();
            // Set before the thread exists. If the thread set it itself, finish_scene_change could
            // see a joinable thread that is not running yet and enter the scene before it is
            // loaded.
            scene_change_thread_running_.store(true, std::memory_order_release);
            scene_change_thread_ = std::thread([this] {
                // An exception leaving a thread's function ends the program, so this call handles
                // load errors itself and the flag below is still cleared after one.
                load_next_scene_resources();
                scene_change_thread_running_.store(false, std::memory_order_release);
            });
            // The change is only half done here: finish_scene_change joins the thread, enters the
            // scene and turns the layers and updates back on.
            return;
        }
    }
    change_scene();
    // The request suspended the demo. Without the old scene's fading
    // picture the hold ends once the new scene's resources have loaded and
    // it has set itself up.
    if (!is_changing_scene() && resources_idle() && !scene_setup_pending_)
        hold_demo(false);
}

void KelvaneGame::change_scene()
{
    // Tested again because leave_old_scene reads the next scene without a null test. The three
    // steps below are those of the threaded path, where the middle one runs on the worker.
    if (!may_enter_next_scene())
        return;
    leave_old_scene();
    load_next_scene_resources();
    enter_new_scene();
}

void KelvaneGame::leave_old_scene()
{
    // Stays empty when there is no old scene, which tells enter_new_scene that there is no
    // property level to give back.
    old_scene_name_.clear();
    talvo::resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager();
    if (current_scene_) {
        if (change_scene_effect_)
            remove_renderable(change_scene_effect_);
        fading_ambients_.reset();
        for (std::size_t i = 0; i < current_scene_->object_count(); ++i) {
            auto* sounds = dynamic_cast<SoundsSceneObject*>(current_scene_->object_at(i).get());
            if (!sounds)
                continue;
            // Only the first sounds object is used. The ambients are taken out of it so that they
            // can fade after the scene is gone, and on_update drives them from then on.
            fading_ambients_ = sounds->take_ambients();
            if (fading_ambients_) {
                fading_ambients_->fade_out_all(ambients_fade_out_time());
                fading_scene_resources_ = resources_of(current_scene_);
            }
            break;
        }
        // While the old scene still listens: its input handler takes a
        // pending "enable_input" as well as the panel its interface packets.
        if (auto* leaving = dynamic_cast<KelvaneScene*>(current_scene_.get()))
            leaving->finish_passing_changes();
        old_scene_name_ = current_scene_->name();
        // Keeps the old scene alive after current_scene_ moves on. The new scene is made current
        // before the old one is removed, so code called by the removal or the detaching already
        // finds the new one.
        const std::shared_ptr<logic::BaseScene> old = current_scene_;
        current_scene_ = next_scene_;
        remove_game_object(old.get());
        if (session())
            logic::game_dispatcher(*this).dispatch(logic::ObjectAction(actions::detach_scene, old));
        if (manager)
            manager->pop_group();
    }
    release_preload_groups();
    current_scene_ = next_scene_;
    next_scene_.reset();
    const std::string& name = current_scene_->name();
    // The old scene's group was popped above, so one push for each pop keeps the group stack level
    // from scene to scene.
    if (manager)
        manager->push_group(name);
    {
        std::lock_guard hold(scene_creation_lock());
        // The level must be in place before the scene is entered, since its stored actions are
        // read from there.
        ensure_property_level_loaded(name, level_file_path(name));
    }
    if (manager) {
        manager->wait(name);
        manager->load_now(nullptr);
    }
}

void KelvaneGame::load_next_scene_resources() noexcept
{
    // Only the new scene's own resource set is touched here: it is in no
    // game yet and no other thread uses it.
    try {
        // The new scene is already the current one here, despite the method's name:
        // leave_old_scene has moved it over and cleared next_scene_.
        const std::shared_ptr<SceneResourcesObject> resources = resources_of(current_scene_);
        if (!resources)
            return;
        if (!resources->has_loader())
            resources->prepare_load(current_scene_->name());
        resources->load_all();
    } catch (const std::exception& error) {
        // A failed load does not stop the change: the error is logged and the scene is still
        // entered, where load_all is called once more.
        talvo::log_error << "The resources of scene " << current_scene_->name() << " did not load: " << error.what()
                         << std::endl;
    }
}

void KelvaneGame::enter_new_scene()
{
    // The old scene ran a number of updates under the change's hold that
    // follows the loading's real time: the new scene starts from the
    // random numbers the hold began with, the same in every run.
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && app->Demo().IsRecordingOrPlaying())
        app->RestartDemoSuspensionRandoms();
    const std::shared_ptr<logic::BaseScene> scene = current_scene_;
    add_game_object(scene);
    if (const std::shared_ptr<SceneResourcesObject> resources = resources_of(scene))
        resources->load_all();
    // try_emplace leaves an existing entry untouched, so the visited flag of a kept scene
    // survives. The reference is valid until the entry is erased further down for a scene visited
    // once, and it must not be used after that.
    SceneState& state = scene_states_.try_emplace(scene->name(), SceneState{scene, false}).first->second;
    auto* face = dynamic_cast<KelvaneSceneFace*>(scene.get());
    if (face)
        dispatch_stored_actions(face);
    KelvaneScene* engine_scene = as_engine_scene(scene);
    // "on_start" is queued on the first visit alone and ahead of "on_visit", which every entry
    // queues. A scene's first entry thus queues both, in that order, and a later one just
    // "on_visit".
    if (!state.visited) {
        state.visited = true;
        std::string object_name;
        std::string dependency;
        if (design_mode() && find_missing_dependency(*scene, object_name, dependency))
            notify("Dependencies not found: " + object_name + " -> " + dependency, "Warning", false);
        if (engine_scene)
            engine_scene->queue_execute("on_start");
    }
    if (engine_scene)
        engine_scene->queue_execute("on_visit");
    // Entering a scene lifts the bar on preparing it; a scene visited once is barred again at once
    // and loses its state, so it is made afresh the next time.
    no_auto_load_scenes_.erase(scene->name());
    if (engine_scene && engine_scene->visit_once()) {
        no_auto_load_scenes_.insert(scene->name());
        scene_states_.erase(scene->name());
    }
    if (session())
        logic::game_dispatcher(*this).dispatch(logic::ObjectAction(actions::attach_scene, scene));
    // An old scene with no kept state gives its property level back. A restart is left out by the
    // comparison of names, because the new scene uses the same level; the lock keeps preparers
    // from making scenes meanwhile.
    if (!old_scene_name_.empty() && old_scene_name_ != scene->name() && scene_states_.count(old_scene_name_) == 0)
        if (PropertyManagerSelecterFace* selecter = property_manager_selecter()) {
            std::lock_guard hold(scene_creation_lock());
            selecter->unregister_property_manager(old_scene_name_);
        }
    prepare_next_scenes_resources();
    save_after_scene_change();
    // What the entry drew, from the same numbers in every run, stays drawn
    // when the hold ends; the scene then sets itself up under the hold.
    scene_setup_pending_ = false;
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && app->Demo().IsRecordingOrPlaying()) {
        app->KeepDemoSuspensionRandoms();
        // Setup is awaited only if this game's hold is still on during a recording or playback. In
        // ordinary play the flag stays false and the hold need not wait for it.
        scene_setup_pending_ = app->Demo().IsSuspended() && demo_held_;
    }
}

void KelvaneGame::save_after_scene_change()
{
    logic::BaseGameSession* session = this->session();
    if (!session)
        return;
    if (session->user()) {
        // The game cannot leave in the middle of its change: the player's
        // choice is carried out by the next update.
        talvo::kiln::WriteFailure failure;
        // The tests run from left to right, so the question is put only after a real write
        // failure; a save that was not made for another reason passes without it.
        if (!save_game(session->game(), session->user(), &failure) && failure.failed() &&
            !goes_on_after_failed_save(failure, LeaveTo::menu))
            leave_requested_ = true;
    } else
        talvo::log_error << "The game was not saved after the change of scene: no player" << std::endl;
}

void KelvaneGame::finish_scene_change()
{
    // Does nothing while the worker runs or when there is none, so it may be called repeatedly.
    // After the join the thread is no longer joinable, and one change is therefore entered once.
    if (!scene_change_thread_.joinable() || is_scene_change_thread_running())
        return;
    scene_change_thread_.join();
    enter_new_scene();
    ActionDispatcher& dispatcher = logic::game_dispatcher(*this);
    for (int layer = 0; layer < 3; ++layer)
        dispatcher.dispatch(logic::ControlLayerAction(actions::show_control_layer, layer, true));
    for (int layer = 0; layer < 3; ++layer)
        dispatcher.dispatch(logic::ControlLayerAction(actions::freeze_control_layer, layer, false));
    // Comes last, so no update sees the scene half entered or the layers still frozen. From here
    // end_shown_scene_change can also end the picture, as it waits for updates to be on and the
    // thread to be joined.
    enable_update(true);
}

} // namespace talvo::kiln_game::kv_engine
