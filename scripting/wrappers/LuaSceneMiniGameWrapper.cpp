/*
 * Runs a mini-game's life on top of the scene script: a start put off to the first update, then a
 * skip, a completion or a leave. Actions heard from the scene only set a request or retry the
 * start; on_update carries out the skip and the closing phase. finish_mini_game is the shared end
 * of skip and completion, and complete_ lets it take effect once. started_ records that the
 * skippable block has been entered and not yet left, so it decides which packets still have to be
 * sent.
 */
#include "scripting/wrappers/LuaSceneMiniGameWrapper.h"

#include "framework/core/util/Strings.h"
#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/wrappers/LuaScriptStreams.h"
#include "studio/kiln/ConfigAttribute.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

LuaStatisticsSink& statistics_sink()
{
    static LuaStatisticsSink sink;
    return sink;
}

// The time of "root/common/skipable_block" in the common properties.
float skippable_block_time()
{
    kiln::PropertyManagerSelecter* selecter = kiln::PropertyManagerSelecter::instance();
    const std::shared_ptr<kiln::KilnPropertyHolder> holder =
        selecter ? selecter->property_holder("root/common/skipable_block", kiln::common_property_manager_id) : nullptr;
    return holder ? holder->get_float("time", 120.0f) : 120.0f;
}

} // namespace

LuaStatisticsSink set_lua_statistics_sink(LuaStatisticsSink sink)
{
    LuaStatisticsSink previous = std::move(statistics_sink());
    statistics_sink() = std::move(sink);
    return previous;
}

LuaSceneMiniGameWrapper::LuaSceneMiniGameWrapper() = default;
LuaSceneMiniGameWrapper::~LuaSceneMiniGameWrapper() = default;

void LuaSceneMiniGameWrapper::on_attach()
{
    // A game loaded as complete hears neither skips nor start checks.
    if (!complete_) {
        mini_game_listeners_.reset();
        if (owner())
            mini_game_listeners_ = owner()->scene_listeners();
        if (mini_game_listeners_) {
            const auto hear = [this](const LuaHeardAction& action) { on_mini_game_action(action); };
            mini_game_listeners_->listen("skipable_block_skipped", hear);
            mini_game_listeners_->listen("custom_action", hear);
        }
    }
    // The start waits for the first on_update. A detach before that update sends no leave packet,
    // even when started_ was loaded as true.
    start_pending_ = true;
    LuaSceneScriptWrapper::on_attach();
}

void LuaSceneMiniGameWrapper::on_detach()
{
    if (!start_pending_)
        leave_mini_game();
    LuaSceneScriptWrapper::on_detach();
    mini_game_listeners_.reset();
}

void LuaSceneMiniGameWrapper::on_mini_game_action(const LuaHeardAction& action)
{
    if (action.name == "skipable_block_skipped") {
        // While finish_mini_game sends its own skip_block, skipping_ is set, so a skip action
        // heard during that send is not taken for a new request.
        if (!skipping_ && action.text == name())
            skip_requested_ = true;
    } else if (action.name == "custom_action" && action.packet && action.packet->name() == "check_minigame_enter_skip") {
        // Gives a game whose can_complete was false at the first update another chance to start.
        start_mini_game();
    }
}

void LuaSceneMiniGameWrapper::on_update(float dt)
{
    if (start_pending_) {
        start_pending_ = false;
        start_mini_game();
    }
    if (skip_requested_) {
        skip_requested_ = false;
        // Cleared before finishing, so neither finish_mini_game nor a later detach sends a packet
        // for a block that has already been skipped.
        started_ = false;
        finish_mini_game(false);
        statistics("skip");
    } else if (update_complete_pending_) {
        // In the closing phase the scene script's own update no longer runs; only the controllers
        // advance until on_update_complete returns true, and then the script removes itself.
        update_controllers(dt);
        if (on_update_complete(dt)) {
            update_complete_pending_ = false;
            remove();
        }
    } else {
        LuaSceneScriptWrapper::on_update(dt);
    }
}

void LuaSceneMiniGameWrapper::save(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    io::OStream& out = stream->output();
    write_script_int(out, 0);
    LuaSceneScriptWrapper::save(stream);
    write_script_flag(out, complete_);
    write_script_flag(out, started_);
    write_script_flag(out, update_complete_pending_);
}

void LuaSceneMiniGameWrapper::load(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    io::IStream& in = stream->input();
    // Moves past the leading int32; the reads that follow must keep the order in which save
    // writes.
    read_script_int(in, "mini game version");
    LuaSceneScriptWrapper::load(stream);
    complete_ = read_script_flag(in, "mini game's complete flag");
    started_ = read_script_flag(in, "mini game's started flag");
    update_complete_pending_ = read_script_flag(in, "mini game's closing flag");
}

bool LuaSceneMiniGameWrapper::on_update_complete(float dt) { return ask_lua("on_update_complete", true, dt); }

void LuaSceneMiniGameWrapper::on_complete() { call_lua("on_complete"); }

bool LuaSceneMiniGameWrapper::can_complete() { return ask_lua("can_complete", true); }

bool LuaSceneMiniGameWrapper::complete()
{
    // complete_ is tested first, so a finished game does not ask Lua again.
    if (complete_ || !can_complete())
        return false;
    finish_mini_game(true);
    statistics("complete");
    return true;
}

void LuaSceneMiniGameWrapper::start_mini_game()
{
    // can_complete may call into Lua. The test of started_ keeps a repeated check, or a game
    // loaded as started, from entering the block a second time.
    if (!can_complete() || complete_ || started_)
        return;
    send("enter_skipable_block", {{"name", name()}, {"time", kiln::float_to_string(skippable_block_time())}});
    // For a script named "Lock" the text key is "root/game_info/@lock".
    set_game_info("root/game_info/@" + Kiln::StringToLower(name()));
    started_ = true;
    statistics("start");
}

void LuaSceneMiniGameWrapper::finish_mini_game(bool forced)
{
    if (complete_)
        return;
    // Set before any packet or Lua call below, so a complete() made from on_complete returns false
    // instead of finishing twice.
    complete_ = true;
    // Only a completion with the block still entered has to close it; after a player's skip, or
    // when the game never started, no packet is needed.
    if (forced && started_) {
        skipping_ = true;
        try {
            send("skip_block", {{"name", name()}, {"forced", "true"}, {"action_delay", kiln::float_to_string(-1.0f)}});
        } catch (...) {
            // Without this reset a failed send would leave the game deaf to later skip actions.
            skipping_ = false;
            throw;
        }
        started_ = false;
        skipping_ = false;
    }
    set_game_info("");
    on_complete();
    stop_listening();
    mini_game_listeners_.reset();
    // A script with its own on_update_complete stays for the closing phase; any other is removed
    // at once.
    update_complete_pending_ = have_lua_function_implementation("on_update_complete");
    if (!update_complete_pending_)
        remove();
}

void LuaSceneMiniGameWrapper::leave_mini_game()
{
    // Completion and skip have both cleared started_ by now, so a detach after either reports no
    // leave.
    if (!started_)
        return;
    send("leave_skipable_block", {{"name", name()}});
    set_game_info("");
    started_ = false;
    statistics("leave");
}

void LuaSceneMiniGameWrapper::send(const std::string& kind,
                                   std::initializer_list<std::pair<const char*, std::string>> parameters)
{
    // The local pointer keeps the scene alive while the packet runs.
    const std::shared_ptr<LuaSceneFace> scene = this->scene();
    send_lua_packet(scene.get(), kind, parameters);
}

void LuaSceneMiniGameWrapper::set_game_info(const std::string& text_key) { send("set_game_info", {{"text_key", text_key}}); }

void LuaSceneMiniGameWrapper::statistics(const char* action) const
{
    // A game named "Lock" that starts yields "minigame:Lock&action=start".
    const std::string event = "minigame:" + name() + "&action=" + action;
    if (statistics_sink())
        statistics_sink()(event);
    else
        kiln::WebStatistics::instance().add_event(event);
}

} // namespace talvo::kiln_game::kv_engine
