/*
 * Joins the players' profiles, the high-score table and the music into one running session and
 * carries out save and load requests. The music and the table can be made by functions held in two
 * program-wide slots, which must be filled before the make functions are called. A dispatched
 * action only sets a flag; on_update acts on the flags later, so the game is not replaced from
 * inside the action's handler. On destruction the profile is saved, then the listeners go, then
 * the game is detached.
 */
#include "game/engine/session/KelvaneGameSession.h"

#include <stdexcept>
#include <utility>

#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/SavedGames.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "game/world/common/NotInstalled.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A function-local static is constructed on first use, so a maker can be installed even during the
// start-up of other static objects.
MusicPlaylistMaker& music_maker()
{
    static MusicPlaylistMaker maker;
    return maker;
}

HighScoreTableMaker& high_score_maker()
{
    static HighScoreTableMaker maker;
    return maker;
}

} // namespace

MusicPlaylistMaker set_music_playlist_maker(MusicPlaylistMaker maker)
{
    // Passing an empty maker uninstalls the current one; the returned maker lets the caller put
    // the old one back.
    return std::exchange(music_maker(), std::move(maker));
}

HighScoreTableMaker set_high_score_table_maker(HighScoreTableMaker maker)
{
    return std::exchange(high_score_maker(), std::move(maker));
}

std::shared_ptr<MusicPlaylistFace> make_music_playlist()
{
    if (!music_maker())
        not_installed("The session's music playlist");
    return music_maker()();
}

std::shared_ptr<HighScoreTableFace> make_high_score_table()
{
    if (!high_score_maker())
        not_installed("The session's high-score table");
    return high_score_maker()();
}

KelvaneGameSession::KelvaneGameSession(std::shared_ptr<MusicPlaylistFace> music,
                                       std::shared_ptr<HighScoreTableFace> high_scores)
    : users_(profiles_folder()), high_scores_(std::move(high_scores)), music_(std::move(music)),
      listeners_(std::make_unique<logic::PacketActionRegistrator>(&dispatcher()))
{
    // The parameters were moved from in the initialiser list, so the members are tested. The test
    // must precede the load below, which goes through high_scores_.
    if (!music_ || !high_scores_)
        TALVO_THROW(std::invalid_argument("A game session needs its music and its high-score table"));
    high_scores_->load(high_scores_path());
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    listeners_->add(actions::save_game, listener);
    listeners_->add(actions::load_game, listener);
}

KelvaneGameSession::~KelvaneGameSession()
{
    if (user())
        users_.save_user(user());
    // The callbacks captured this, so they are released while the session is still whole and
    // before detaching the game can dispatch anything more.
    listeners_.reset();
    // An exception that leaves a destructor ends the program, so a failing detach is logged
    // instead.
    try {
        detach_game();
    } catch (const std::exception& e) {
        talvo::log_error << "Detaching the game of a closing session: " << e.what() << std::endl;
    }
}

void KelvaneGameSession::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::save_game)
        save_requested_ = true;
    else if (action.key() == actions::load_game)
        load_requested_ = true;
}

void KelvaneGameSession::on_update(float elapsed)
{
    // A change of scene whose worker has ended is finished first: the game
    // is not updated while it runs.
    if (auto* kelvane = dynamic_cast<KelvaneGame*>(game().get()))
        kelvane->finish_scene_change();
    music_->update(elapsed);
    if (save_requested_) {
        // Cleared before the work, so a failing save is not tried again on each update and a
        // request raised during the save is kept for the next one.
        save_requested_ = false;
        talvo::kiln::WriteFailure failure;
        // The game is detached only when the save returned false, a write failure was recorded and
        // goes_on_after_failed_save answers no. A save that returns false without a recorded
        // failure leaves the game attached.
        if (!save_game(game(), user(), &failure) && failure.failed() && !goes_on_after_failed_save(failure, LeaveTo::menu))
            detach_game();
    }
    if (load_requested_) {
        load_requested_ = false;
        // An empty result leaves the current game in place.
        if (std::shared_ptr<logic::BaseGame> loaded = load_game(user()))
            attach_game(loaded, true);
    }
}

void KelvaneGameSession::on_user_changed()
{
    if (user())
        user()->add_profile_object(create_tutorial_profile_object());
}

std::shared_ptr<logic::BaseProfileObject> KelvaneGameSession::create_tutorial_profile_object()
{
    return std::make_shared<TutorialProfileObject>();
}

} // namespace talvo::kiln_game::kv_engine
