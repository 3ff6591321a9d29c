/*
 * Turns presses into a miss count and, at the limit, into a timed input lock. Presses and custom
 * actions reach on_action through listeners made on attach; judge_press asks is_miss for a verdict
 * and moves the count, and start_penalty creates the renderable, locks input and sends the
 * renderable off to be drawn. The renderable never calls back: on_update watches for its removal
 * and then runs stop_penalty, which undoes the lock. Scene change and detach end a running penalty
 * the same way, and they must do so while the input handler reference still resolves.
 */
#include "game/world/services/ClickPenaltySceneObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/Conditions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

bool finished(const kiln::a3d::AnimationRender& render) { return render.time() >= render.play_time(); }

} // namespace

// --- the renderable -----------------------------------------------------------

ClickPenaltyRenderable::ClickPenaltyRenderable(const std::shared_ptr<KelvaneSceneInputHandler>& handler)
{
    // A null handler gives null resources and then a null fog, so the early return below covers
    // that case too and handler->x() is reached only with a live handler.
    const std::shared_ptr<GameResources> resources = handler ? object_game_resources(handler.get()) : nullptr;
    const auto fog =
        resources ? resources->animation(std::string("game/click_penalty_overed_fog") + (is_wide_screen() ? "_wide" : ""))
                  : nullptr;
    // The object still gets built, but already marked as removed; start_penalty tests for that
    // right after creation and gives up before it locks anything.
    if (!fog) {
        remove();
        return;
    }
    fog_render_ = std::make_shared<kiln::a3d::AnimationRender>();
    fog_render_->set_animation(fog);
    // The cursor animation is optional: without it the fog plays alone. Its position is taken
    // once, here, so it stays put if the pointer moves later.
    if (const auto cursor = resources->animation("game/click_penalty_cursor_dissapear")) {
        cursor_render_ = std::make_shared<kiln::a3d::AnimationRender>();
        cursor_render_->set_animation(cursor);
        cursor_render_->set_position({static_cast<float>(handler->x()), static_cast<float>(handler->y())});
    }
}

ClickPenaltyRenderable::~ClickPenaltyRenderable() = default;

void ClickPenaltyRenderable::update(float dt)
{
    if (!fog_render_) {
        remove();
        return;
    }
    fog_render_->update(dt);
    // The fog alone decides the lifetime. A shorter cursor animation is dropped when it ends and
    // the fog plays on; a longer one is cut off with the fog.
    if (finished(*fog_render_)) {
        remove();
    } else if (cursor_render_) {
        cursor_render_->update(dt);
        if (finished(*cursor_render_))
            cursor_render_.reset();
    }
}

void ClickPenaltyRenderable::draw(Kiln::Graphics& graphics)
{
    if (fog_render_)
        fog_render_->render(graphics);
    // Drawn after the fog, so that the vanishing cursor lies on top of it.
    if (cursor_render_)
        cursor_render_->render(graphics);
}

// --- the scene object ---------------------------------------------------------

ClickPenaltySceneObject::ClickPenaltySceneObject() = default;

ClickPenaltySceneObject::~ClickPenaltySceneObject() = default;

void ClickPenaltySceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    KVSceneObject::save(stream);
}

void ClickPenaltySceneObject::load(talvo::io::IStream& stream)
{
    // The version number is read to move past it and is not compared with anything; the base
    // record is read only if that read succeeded.
    std::int32_t version = 0;
    if (stream.read_value(version))
        KVSceneObject::load(stream);
}

void ClickPenaltySceneObject::on_game_attached()
{
    ProfileBlock block("ClickPenaltySceneObject::on_game_attached()");
    KVSceneObject::on_game_attached();
    miss_clicks_ = 0;
    std::string path = "root/common/click_penalty";
    const auto* game = scene() ? dynamic_cast<const GameInPlayFace*>(scene()->game()) : nullptr;
    // With difficulty rules the settings come from a suffixed path; without a game or rules the
    // plain path is used.
    if (const auto rules = game ? game->difficulty_rules() : nullptr)
        path = rules->add_key_suffix(path);
    settings_holder_ = std::make_shared<kiln::KilnPropertyHolder>(path, kiln::common_property_manager_id);
    // The holder is ours and goes before we do.
    max_miss_clicks_ = static_cast<unsigned int>(
        settings_holder_->get_int("max_miss_clicks", 5, properties::make_uint_value_updater(&max_miss_clicks_)));
    dec_miss_click_time_ = settings_holder_->get_float("dec_miss_click_time", 5.0f,
                                                       properties::make_float_value_updater(&dec_miss_click_time_));
    if (scene()) {
        input_handler_ref_ = find_scene_object_of<KelvaneSceneInputHandler>(*scene());
        by_name_list_ref_ = find_scene_object_of<NecessaryObjectsByNameSceneObject>(*scene());
        by_type_list_ref_ = find_scene_object_of<NecessaryObjectsByTypeSceneObject>(*scene());
        by_contour_list_ref_ = find_scene_object_of<NecessaryObjectsByContourSceneObject>(*scene());
    }
    // Both kinds of action go to the same method, which tells them apart by key. Resetting
    // listeners_ on detach drops this registration.
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    listeners_->add(actions::lb_down, [this](const logic::BaseAction& action) { on_action(action); });
    listeners_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
}

void ClickPenaltySceneObject::on_game_detached()
{
    // A veil ends with the scene's live time: a scene left or a game closed
    // under it keeps neither the lock, the hidden cursor nor the veil.
    if (penalty_renderable_) {
        penalty_renderable_->remove();
        penalty_renderable_.reset();
        // Must come before input_handler_ref_ is reset below: stop_penalty returns at once without
        // a handler, and input would stay locked.
        stop_penalty();
    }
    KVSceneObject::on_game_detached();
    listeners_.reset();
    input_handler_ref_.reset();
    by_name_list_ref_.reset();
    by_type_list_ref_.reset();
    by_contour_list_ref_.reset();
    settings_holder_.reset();
}

void ClickPenaltySceneObject::on_update(float elapsed)
{
    KVSceneObject::on_update(elapsed);
    // One miss is forgiven for each full quiet period. With a period of 5 s and a count of 2, the
    // count is 1 after 5 s and 0 after 10 s. The timer restarts from the full period without
    // carrying the excess, so a single update takes off one miss at most, however long it was.
    if (miss_clicks_ != 0) {
        dec_timer_ -= elapsed;
        if (dec_timer_ <= 0.0f) {
            dec_timer_ = dec_miss_click_time_;
            --miss_clicks_;
        }
    }
    if (penalty_renderable_ && penalty_renderable_->is_removed()) {
        // Cleared before stop_penalty because start_penalty refuses to run while this pointer is
        // set; an on_penalty_finished override can thus start another penalty.
        penalty_renderable_.reset();
        stop_penalty();
    }
}

void ClickPenaltySceneObject::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::lb_down) {
        ProfileBlock block("ClickPenaltySceneObject::lb_down_action");
        // The unchecked cast relies on lb_down actions being ObjectActions. A press on nothing, or
        // on an object of another type, arrives in judge_press as null.
        judge_press(std::dynamic_pointer_cast<MaterialSceneObject>(static_cast<const logic::ObjectAction&>(action).object));
        return;
    }
    // Whatever is not lb_down is taken for an ActionPacket. That holds for custom_action, the only
    // other key registered; a listener for another action type would need its own branch above.
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() != "change_scene" || !penalty_renderable_)
        return;
    penalty_renderable_->remove();
    penalty_renderable_.reset();
    stop_penalty();
}

// The order of the tests matters: an exit under the pointer or something in hand excuses the press
// whatever was hit, and only then does a null object count as a miss. The remaining tests each
// look for one reason why the object was worth pressing.
bool ClickPenaltySceneObject::is_miss(const std::shared_ptr<MaterialSceneObject>& object) const
{
    if (const auto handler = input_handler_ref_.lock()) {
        const auto* kelvane = dynamic_cast<const KelvaneScene*>(scene());
        auto* exits = kelvane && kelvane->has_services() ? dynamic_cast<SceneExitHitFace*>(&kelvane->exit_rects()) : nullptr;
        if (exits && !exits->exit_rect_inside({handler->x(), handler->y()}, true).empty())
            return false;
        if (handler->item_in_hand() || handler->object_in_hand())
            return false;
    }
    if (!object)
        return true;
    // Decides either way, so an object of this type never gets to the task lists or the state
    // actions.
    if (const auto* carried = dynamic_cast<const ObjectInHandSceneObject*>(object.get()))
        return !carried->can_take();
    // The item's type alone is no excuse; it must still be listed. An unlisted item goes on to the
    // tests below and may yet be excused by an active action.
    if (const auto list = by_name_list_ref_.lock(); list && dynamic_cast<const ItemByNameSceneObject*>(object.get()))
        if (list->find_listed_entry(object.get()))
            return false;
    if (const auto list = by_contour_list_ref_.lock(); list && dynamic_cast<const ItemByContourSceneObject*>(object.get()))
        if (find_listed_contour_object(*list, object))
            return false;
    if (const auto list = by_type_list_ref_.lock())
        if (const auto* typed = dynamic_cast<const ItemByTypeSceneObject*>(object.get()))
            if (find_items_by_type_entry(list->entries(), typed->type_name()))
                return false;
    auto* owner = dynamic_cast<KelvaneSceneFace*>(const_cast<logic::BaseScene*>(scene()));
    // One packet is enough to excuse the press if it is active and not a one-time action already
    // spent. Without an owner scene the spent test is skipped.
    for (const auto& packet : object->current_state_actions())
        if (packet && is_action_active(*packet, owner) && !(owner && owner->was_executed_once(*packet)))
            return false;
    return true;
}

void ClickPenaltySceneObject::judge_press(const std::shared_ptr<MaterialSceneObject>& object)
{
    // Restarted by hits as well as misses, so the decay measures time since the last press of
    // either kind.
    dec_timer_ = dec_miss_click_time_;
    if (is_miss(object)) {
        ++miss_clicks_;
        // With a limit of 5, three misses, a hit and three more misses count 1, 2, 3, 2, 3, 4, 5
        // and start the penalty. The comparison is >= because the limit comes from settings: at 0
        // or 1 the first miss is enough. The count is cleared first, so it starts afresh even if
        // start_penalty gives up.
        if (miss_clicks_ >= max_miss_clicks_) {
            miss_clicks_ = 0;
            start_penalty();
        }
    } else if (miss_clicks_ > 0) {
        --miss_clicks_;
    }
}

std::shared_ptr<BaseRenderable> ClickPenaltySceneObject::create_renderable()
{
    const auto handler = input_handler_ref_.lock();
    return handler ? std::make_shared<ClickPenaltyRenderable>(handler) : nullptr;
}

void ClickPenaltySceneObject::start_penalty()
{
    const auto handler = input_handler_ref_.lock();
    // A call during a running penalty does nothing, so each lock is matched by one stop_penalty.
    if (!handler || penalty_renderable_)
        return;
    penalty_renderable_ = create_renderable();
    // Tested before the lock, so a missing fog animation neither disables input nor hides the
    // cursor.
    if (!penalty_renderable_ || penalty_renderable_->is_removed()) {
        penalty_renderable_.reset();
        return;
    }
    handler->enable_input(false, 0);
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    if (changes_cursor())
        dispatcher.dispatch(logic::SetCursorAction("none"));
    // Our own pointer is kept beside the one in the action, since on_update has to ask it for
    // is_removed().
    dispatcher.dispatch(AddRenderableAction(penalty_renderable_, 2, 0));
    on_penalty_started();
}

// Leaves penalty_renderable_ alone; the callers in this class clear it first. Input is enabled
// whenever the handler lives, but the cursor action is sent only while the game still has a
// session.
void ClickPenaltySceneObject::stop_penalty()
{
    const auto handler = input_handler_ref_.lock();
    if (!handler)
        return;
    handler->enable_input(true, 0);
    if (changes_cursor() && scene() && scene()->game() && scene()->game()->session())
        logic::scene_object_dispatcher(*this).dispatch(logic::SetCursorAction("normal"));
    on_penalty_finished();
}

} // namespace talvo::kiln_game::kv_engine
