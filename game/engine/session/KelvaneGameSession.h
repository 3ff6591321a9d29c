#pragma once
// The hidden-object engine's game session: besides the dispatcher, the
// player, the game resources and the game it owns the players' profiles,
// the high-score table and the music playlist. "save_game" and "load_game"
// dispatched on it are noted and carried out at the end of its update,
// after the game was updated; a save and a load in one frame both run, the
// save first.

#include <functional>
#include <memory>

#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/Users.h"

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

// The game's music (a layer above this one).
class MusicPlaylistFace {
public:
    virtual ~MusicPlaylistFace() = default;
    virtual void update(float elapsed) = 0;
    virtual void enter_music_mode(const std::string& mode) = 0;
};

// The high-score table of the menus (a layer above this one).
class HighScoreTableFace {
public:
    virtual ~HighScoreTableFace() = default;
    // Fills the table from its file.
    virtual void load(const std::string& path) = 0;
};

// The makers of the session's music and high-score table, which the
// composition installs; each returns the previous one. Without one,
// make_music_playlist and make_high_score_table fail with NotInstalled.
using MusicPlaylistMaker = std::function<std::shared_ptr<MusicPlaylistFace>()>;
using HighScoreTableMaker = std::function<std::shared_ptr<HighScoreTableFace>()>;
MusicPlaylistMaker set_music_playlist_maker(MusicPlaylistMaker maker);
HighScoreTableMaker set_high_score_table_maker(HighScoreTableMaker maker);
std::shared_ptr<MusicPlaylistFace> make_music_playlist();
std::shared_ptr<HighScoreTableFace> make_high_score_table();

class KelvaneGameSession : public KelvaneGameSessionFace {
public:
    // Opens the players on the profiles folder, fills the table from its
    // file and listens to "save_game" and "load_game". Both parts are
    // required (std::invalid_argument without).
    KelvaneGameSession(std::shared_ptr<MusicPlaylistFace> music, std::shared_ptr<HighScoreTableFace> high_scores);
    // Saves the current player's profile (not the game) and detaches the
    // game.
    ~KelvaneGameSession() override;

    logic::Users& users() noexcept { return users_; }
    const std::shared_ptr<HighScoreTableFace>& high_scores() const noexcept { return high_scores_; }
    const std::shared_ptr<MusicPlaylistFace>& music() const noexcept { return music_; }
    bool save_requested() const noexcept { return save_requested_; }
    bool load_requested() const noexcept { return load_requested_; }

    // "save_game" and "load_game" set their request.
    void on_action(const logic::BaseAction& action);
    // The music, then a requested save, then a requested load (a game that
    // comes back is attached and shown).
    void on_update(float elapsed) override;
    // Offers the new player a tutorial profile object (one read from the
    // player's file stays).
    void on_user_changed() override;

protected:
    virtual std::shared_ptr<logic::BaseProfileObject> create_tutorial_profile_object();

private:
    logic::Users users_;
    std::shared_ptr<HighScoreTableFace> high_scores_;
    std::shared_ptr<MusicPlaylistFace> music_;
    bool save_requested_ = false;
    bool load_requested_ = false;
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
};

// The intermediate layer's session: a new player gets no profile object.
class Ambrith3GameSession : public KelvaneGameSession {
public:
    using KelvaneGameSession::KelvaneGameSession;
    void on_user_changed() override {}
};

} // namespace talvo::kiln_game::kv_engine
