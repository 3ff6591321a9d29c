/*
 * Runs the game layer that adds the diary, info and exit-shine objects, saves the interface
 * balance and picks the effect for a change of scene. The effect name selects the branch in two
 * hooks: one makes the effect that leaves the old scene, the other the one that brings in the new.
 * Fade and zoom renderables come from an installed Ambrith3EffectParts, while the captured fade
 * comes from the game play parts. Where the needed parts are not installed, the hooks log an error
 * and return null, so the change goes on without that effect.
 */
#include "game/engine/session/Ambrith3Game.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/interface/SceneExitsShineGameObject.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const std::string params_path = "root/common/params";
constexpr float effect_seconds = 0.25f;
constexpr float fade_show_seconds = 0.5f;
constexpr float fade_fade_seconds = 0.25f;

// Guards the pointer alone: the lock is released before a caller uses the parts, so installed
// parts must outlive every such use.
std::mutex effect_parts_lock;
Ambrith3EffectParts* effect_parts = nullptr;

Ambrith3EffectParts* installed_effect_parts(const char* what)
{
    std::lock_guard hold(effect_parts_lock);
    if (!effect_parts)
        talvo::log_error << what << " is not built yet: the change of scene shows no such effect" << std::endl;
    return effect_parts;
}

// Walks the objects in index order and matches by dynamic type, so an object of a derived class is
// found too. Null when nothing matches.
template <class T>
std::shared_ptr<logic::BaseGameObject> first_of(const logic::BaseGame& game)
{
    for (std::size_t i = 0; i < game.object_count(); ++i) {
        std::shared_ptr<logic::BaseGameObject> object = game.object_at(i);
        if (dynamic_cast<T*>(object.get()))
            return object;
    }
    return nullptr;
}

class SceneChangeEffectParts : public Ambrith3EffectParts {
public:
    std::shared_ptr<BaseChangeSceneRenderable> make_fade_out(float seconds) override
    {
        return std::make_shared<FadeOutCurrentSceneRenderable>(seconds);
    }
    std::shared_ptr<BaseChangeSceneRenderable> make_fade_in(float seconds) override
    {
        return std::make_shared<FadeInCurrentSceneRenderable>(seconds);
    }
    std::shared_ptr<BaseChangeSceneRenderable> make_zoom_in(logic::BaseGame& game, std::shared_ptr<Kiln::Image> scene,
                                                            std::shared_ptr<Kiln::Image> interface, int x, int y, int width,
                                                            float time, float fade_time) override
    {
        const auto* kelvane = dynamic_cast<const GameInPlayFace*>(&game);
        // The predicate keeps a raw pointer to the game, so the game must outlive the renderable.
        // For a game that is not a GameInPlayFace it answers false, meaning no change is pending.
        ChangePending pending = [kelvane] { return kelvane && kelvane->is_scene_change_thread_running(); };
        // A negative width is raised to 0 before the cast; -1 cast directly to unsigned would
        // become a huge width.
        return std::make_shared<ShowSceneZoomInRenderable>(std::move(pending), std::move(scene), std::move(interface),
                                                           PointI{x, y}, static_cast<unsigned>(std::max(width, 0)), time,
                                                           fade_time);
    }
};

} // namespace

Ambrith3EffectParts* set_ambrith3_effect_parts(Ambrith3EffectParts* parts)
{
    std::lock_guard hold(effect_parts_lock);
    return std::exchange(effect_parts, parts);
}

Ambrith3EffectParts* ambrith3_effect_parts()
{
    std::lock_guard hold(effect_parts_lock);
    return effect_parts;
}

Ambrith3EffectParts& scene_change_effect_parts()
{
    // Lives until the program ends, so its address can stay installed as a raw pointer.
    static SceneChangeEffectParts parts;
    return parts;
}

std::shared_ptr<logic::BaseGameObject> find_diary_object(const logic::BaseGame& game)
{
    return first_of<DiaryGameObjectFace>(game);
}

std::shared_ptr<logic::BaseGameObject> find_info_object(const logic::BaseGame& game)
{
    return first_of<InfoGameObject>(game);
}

std::shared_ptr<logic::BaseGameObject> find_scene_exits_shine_object(const logic::BaseGame& game)
{
    return first_of<SceneExitsShineGameObject>(game);
}

Ambrith3Game::Ambrith3Game()
    : params_(std::make_unique<talvo::kiln::KilnPropertyHolder>(params_path, talvo::kiln::common_property_manager_id))
{
    // The updater is given the field's address, so the property holder must not outlive the field.
    ambients_fade_out_time_ = params_->get_float("changing_scene_ambients_fade_out_time", 1.0f,
                                                 properties::make_float_value_updater(&ambients_fade_out_time_));
}

// Members are destroyed in reverse order of declaration, which would end the fade-out time before
// params_. Resetting here drops the holder, and the updater registered through it, while the field
// still exists.
Ambrith3Game::~Ambrith3Game() { params_.reset(); }

// load reads in this same order. The version comes first because it decides whether a balance
// follows the engine's body.
void Ambrith3Game::save(talvo::io::OStream& stream) const
{
    stream.write_value(body_version);
    KelvaneGame::save(stream);
    stream.write_value(interface_balance_);
}

void Ambrith3Game::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    // Has to come before the loop below, which works on the scene states and the current scene.
    KelvaneGame::load(stream);
    // Reset first, so that loading a version 0 body into a game already played does not keep the
    // old balance.
    interface_balance_ = 0;
    if (version > 0)
        stream.read_value(interface_balance_);
    // A save from before scenes finished their passing changes on leaving
    // may keep a kept scene's pending show of the interface: the panel would
    // stay hidden everywhere else. Those changes count as done.
    for (auto& [name, state] : scene_states_) {
        auto* scene = dynamic_cast<KelvaneScene*>(state.scene.get());
        // The current scene keeps its pending changes. The cast also gives null for a state
        // without a scene, which is skipped here.
        if (!scene || state.scene == current_scene_)
            continue;
        // A loaded balance of -1 and one pending show_interface in a kept scene give 0, as if the
        // show had already run. Several packets add up, each moving the balance by one.
        for (const NamedProperties& packet : scene->take_passing_changes()) {
            if (packet.name() == "show_interface")
                ++interface_balance_;
            else if (packet.name() == "hide_interface")
                --interface_balance_;
            else if (auto* lock = dynamic_cast<SceneInputLockFace*>(scene->input_handler().get())) {
                bool enable = false;
                // A packet without an "enable" value leaves the input lock as it is.
                if (packet.get_bool("enable", enable))
                    lock->enable_input(enable, 1);
            }
        }
    }
}

std::shared_ptr<KelvaneGameScenario> Ambrith3Game::create_scenario() { return std::make_shared<Ambrith3GameScenario>(); }

void Ambrith3Game::create_game_objects()
{
    KelvaneGame::create_game_objects();
    add_game_object(create_diary_object());
    // A derived game may return null here to go without an info object; the diary and the shine
    // are added unchecked.
    if (std::shared_ptr<logic::BaseGameObject> info = create_info_object())
        add_game_object(info);
    add_game_object(create_scene_exits_shine_object());
}

void Ambrith3Game::remove_game_objects()
{
    KelvaneGame::remove_game_objects();
    // Finds the objects by type because the game keeps no pointers to them; an absent one is
    // skipped. A replacement from one of the create methods must still derive from the type its
    // finder looks for, or it stays in the game.
    for (const auto& find : {&find_diary_object, &find_info_object, &find_scene_exits_shine_object}) {
        if (std::shared_ptr<logic::BaseGameObject> object = find(*this))
            remove_game_object(object.get());
    }
}

std::shared_ptr<logic::BaseGameObject> Ambrith3Game::create_inventory()
{
    return std::make_shared<Ambrith3InventoryGameObject>();
}

std::shared_ptr<logic::BaseGameObject> Ambrith3Game::create_hint_object()
{
    return std::make_shared<Ambrith3HintGameObject>();
}

std::shared_ptr<logic::BaseGameObject> Ambrith3Game::create_info_object() { return std::make_shared<InfoGameObject>(); }

std::shared_ptr<logic::BaseGameObject> Ambrith3Game::create_diary_object() { return std::make_shared<DiaryGameObject>(); }

std::shared_ptr<logic::BaseGameObject> Ambrith3Game::create_scene_exits_shine_object()
{
    return std::make_shared<SceneExitsShineGameObject>();
}

std::shared_ptr<BaseChangeSceneRenderable> Ambrith3Game::create_change_scene_effect(const std::shared_ptr<logic::BaseScene>&,
                                                                                    const std::shared_ptr<logic::BaseScene>&,
                                                                                    int&, int&)
{
    // Only "default" has a leaving effect: 0.25 is passed for the fade-out here and again for the
    // fade-in of the new scene. "fade" and "zoom" do all their work in
    // create_scene_change_renderable.
    if (change_effect_name_ != "default")
        return nullptr;
    Ambrith3EffectParts* parts = installed_effect_parts("FadeOutCurrentSceneRenderable");
    return parts ? parts->make_fade_out(effect_seconds) : nullptr;
}

std::shared_ptr<BaseChangeSceneRenderable>
Ambrith3Game::create_scene_change_renderable(const std::shared_ptr<logic::BaseScene>&,
                                             const std::shared_ptr<logic::BaseScene>&)
{
    if (change_effect_name_ == "default") {
        Ambrith3EffectParts* parts = installed_effect_parts("FadeInCurrentSceneRenderable");
        return parts ? parts->make_fade_in(effect_seconds) : nullptr;
    }
    if (change_effect_name_ == "fade") {
        GamePlayParts* parts = game_play_parts();
        // Checked before the capture, so no screen is captured when nothing could show it.
        if (!parts) {
            talvo::log_error << "ShowSceneRenderable is not built yet: the change of scene shows no capture" << std::endl;
            return nullptr;
        }
        const math::Point2<std::int32_t> offset = talvo::kiln::wide_screen_offset();
        // The lambda holds this, so the renderable must not be asked about the change after the
        // game is gone.
        return parts->make_show_scene_renderable(capture_screen(), fade_show_seconds, fade_fade_seconds, offset.x, offset.y,
                                                 [this] { return is_scene_change_thread_running(); });
    }
    if (change_effect_name_ == "zoom")
        return create_zoom_in();
    // An unknown effect name gives no effect and logs nothing.
    return nullptr;
}

// Takes two captures of the screen, one for the scene and one for the interface, by switching
// control layers off and on around them. The order matters: each capture shows the layers as they
// were set just before it.
std::shared_ptr<BaseChangeSceneRenderable> Ambrith3Game::create_zoom_in()
{
    // A local holder, so the three values are read anew for every zoom and need no updaters.
    talvo::kiln::KilnPropertyHolder zoom(params_path + "/change_scene_zoom_in", talvo::kiln::common_property_manager_id);
    const int width = zoom.get_int("width", 256);
    const float time = zoom.get_float("time", 0.75f);
    const float fade_time = zoom.get_float("fade_time", 0.25f);

    ActionDispatcher& dispatcher = logic::game_dispatcher(*this);
    const auto show = [&dispatcher](int layer, bool on) {
        dispatcher.dispatch(logic::ControlLayerAction(actions::show_control_layer, layer, on));
    };
    // The scene picture is taken without layer 1, the interface picture with layer 1 but without
    // layers 0 and 2. All three are switched on again by the end, whether or not parts are
    // installed.
    show(1, false);
    std::shared_ptr<Kiln::Image> scene = capture_screen();
    show(1, true);
    show(0, false);
    show(2, false);
    std::shared_ptr<Kiln::Image> interface = capture_screen();
    show(0, true);
    show(2, true);

    // The zoom is centred on the input handler's last position in the current scene; without a
    // KelvaneScene or a handler it stays at (0, 0).
    int x = 0;
    int y = 0;
    if (const auto* current = dynamic_cast<const KelvaneScene*>(current_scene_.get())) {
        if (const std::shared_ptr<logic::BaseInputHandler>& handler = current->input_handler()) {
            x = handler->x();
            y = handler->y();
        }
    }
    Ambrith3EffectParts* parts = installed_effect_parts("ShowSceneZoomInRenderable");
    return parts ? parts->make_zoom_in(*this, std::move(scene), std::move(interface), x, y, width, time, fade_time)
                 : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
