// Saved games: writing and reading a game that keeps 20 scenes of 300
// objects each, through the engine's save (object stream, temporary file,
// backups shifted, rename) and load, against a Boost.Serialization binary
// archive of the same data written to and read from one file. Writing runs
// with the flush to the disk and without it. Each pair runs in the same
// loop.

#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "peer_support.h"
#include "studio/kiln/Paths.h"
#include "talvo/Factory.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace {

namespace fs = std::filesystem;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

constexpr int kept_scenes = 20;
constexpr int objects_per_scene = 300;

// A scene object with the fields of a simple placed picture.
struct Placed : logic::BaseSceneObject {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    float alpha = 1.0f;
    bool visible = true;
    // The fields carry no tags in the stream, so load must read them in this order and with these
    // widths. A new field has to be added to both.
    void save(talvo::io::OStream& s) const override
    {
        s.write_value(std::int32_t{0});
        s.write_string(name);
        s.write_value(x);
        s.write_value(y);
        s.write_value(alpha);
        // Stored as one byte of fixed width, 0 or 1. load takes a nonzero byte as true.
        s.write_value(std::uint8_t{visible});
    }
    void load(talvo::io::IStream& s) override
    {
        // Read to move past the leading number that save writes. Its value does not change how the
        // rest is read.
        std::int32_t version = 0;
        std::uint8_t shown = 0;
        s.read_value(version);
        s.read_string(name);
        s.read_value(x);
        s.read_value(y);
        s.read_value(alpha);
        s.read_value(shown);
        visible = shown != 0;
    }
};

struct BenchScene : logic::BaseScene {
    using BaseScene::BaseScene;
    // A scene adds nothing of its own to the stream. What is stored is what the base class writes,
    // and load mirrors it.
    void save(talvo::io::OStream& s) const override { BaseScene::save(s); }
    void load(talvo::io::IStream& s) override { BaseScene::load(s); }
};

// The using declarations make these members public, so that make_game can fill them and the read
// benchmark can count the scenes. The empty overrides keep game logic out of the measurement.
struct BenchGame : kv::KelvaneGame {
    using KelvaneGame::current_scene_;
    using KelvaneGame::scenario_path_;
    using KelvaneGame::scene_index_;
    using KelvaneGame::scene_states_;
    void on_update(float) override {}
    void handle_action(const logic::BaseAction&) override {}

protected:
    void prepare_next_scenes_resources() override {}
};

// Objects at namespace scope, so each class is tied to its name before a benchmark runs. The game
// read back is expected as a BenchGame, which the cast in BM_ReadSavedGame checks.
const talvo::PersistentClass<Placed> placed_class("class bench::Placed");
const talvo::PersistentClass<BenchScene> scene_class("class bench::Scene");
const talvo::PersistentClass<BenchGame> game_class("class bench::Game");

// The same data for Boost.Serialization.
struct PeerPlaced {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    float alpha = 1.0f;
    bool visible = true;
    // One function serves both directions: & writes with an output archive and reads with an input
    // archive, so the order of the fields cannot drift apart.
    template <class Archive>
    void serialize(Archive& a, unsigned)
    {
        a& name;
        a& x;
        a& y;
        a& alpha;
        a& visible;
    }
};
struct PeerScene {
    std::string name;
    std::vector<std::shared_ptr<PeerPlaced>> objects;
    // Matches the true that make_game stores beside each of our scenes.
    bool visited = true;
    template <class Archive>
    void serialize(Archive& a, unsigned)
    {
        a& name;
        a& objects;
        a& visited;
    }
};
struct PeerGame {
    std::string scenario_path;
    std::int32_t scene_index = 0;
    std::vector<std::shared_ptr<PeerScene>> scenes;
    // Points to one of the objects in scenes. Boost tracks shared pointers, so the scene is
    // written once and both pointers lead to the same object after reading.
    std::shared_ptr<PeerScene> current;
    template <class Archive>
    void serialize(Archive& a, unsigned)
    {
        a& scenario_path;
        a& scene_index;
        a& scenes;
        a& current;
    }
};

// Used for the scenario's elements as well as for the scenes of both games, so the names agree:
// "scene_0" to "scene_19".
std::string scene_name(int i) { return "scene_" + std::to_string(i); }

// The working folder with its scenario and the user-data folder.
struct Folder {
    // The process id keeps benchmarks running at the same time out of each other's folders.
    fs::path path = fs::temp_directory_path() / ("saved_game_bench_" + std::to_string(::getpid()));
    Folder()
    {
        // The folders have to exist first: current_path throws on a missing folder, and the stream
        // below does not create one. With XDG_DATA_HOME inside this folder, user data kept there
        // goes when the folder is removed.
        fs::create_directories(path / "xml");
        fs::create_directories(path / "appdata");
        ::setenv("XDG_DATA_HOME", (path / "appdata").c_str(), 1);
        fs::current_path(path);
        std::string scenario = "<root><kv_engine><scenario><scenes>";
        for (int i = 0; i < kept_scenes; ++i)
            scenario += "<" + scene_name(i) + " type=\"hidden_objects\"/>";
        scenario += "</scenes></scenario></kv_engine></root>";
        // The temporary stream is closed at the end of this statement, so the scenario is complete
        // on disk before anything reads it.
        std::ofstream(path / "xml/scenario.xml") << scenario;
        talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/bench");
        talvo::kiln::set_language("en");
    }
    ~Folder()
    {
        // Leaves the folder before it is deleted, so the process is not left with a working
        // directory that no longer exists.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(path);
    }
};

Folder& folder()
{
    // Built on the first call, shared by both benchmarks and removed at exit. Later calls only
    // return it.
    static Folder f;
    return f;
}

// Fills both games with equal data, so that the two sides store the same content: object 5 of each
// scene is "object_5" at (15, 35) with alpha 0.5.
void make_game(std::shared_ptr<BenchGame>& ours, PeerGame& theirs)
{
    ours = std::make_shared<BenchGame>();
    ours->scenario_path_ = "root/kv_engine/scenario";
    theirs.scenario_path = ours->scenario_path_;
    for (int s = 0; s < kept_scenes; ++s) {
        auto scene = std::make_shared<BenchScene>(scene_name(s));
        auto peer = std::make_shared<PeerScene>();
        peer->name = scene_name(s);
        for (int o = 0; o < objects_per_scene; ++o) {
            auto object = std::make_shared<Placed>();
            auto peer_object = std::make_shared<PeerPlaced>();
            object->name = peer_object->name = "object_" + std::to_string(o);
            object->x = peer_object->x = o * 3;
            object->y = peer_object->y = o * 7;
            object->alpha = peer_object->alpha = 0.5f;
            scene->push_back_object(object);
            peer->objects.push_back(peer_object);
        }
        ours->scene_states_[scene->name()] = {scene, true};
        theirs.scenes.push_back(peer);
    }
    // The current scene is one of the kept ones and not a copy, on both sides. This needs at least
    // one kept scene, as begin() and front() have no element otherwise.
    ours->current_scene_ = ours->scene_states_.begin()->second.scene;
    ours->add_game_object(ours->current_scene_);
    theirs.current = theirs.scenes.front();
}

// Writes without the flush to the disk.
struct UnflushedFiles : kv::SaveFileSystem {
    // Reports success without touching the descriptor, so the save carries on as if the data had
    // been flushed.
    bool flush(int) override { return true; }
};

void write_peer(const PeerGame& game, const std::string& path, bool flush)
{
    std::ostringstream bytes(std::ios::binary);
    {
        // The archive is destroyed before the bytes are taken, so anything it still holds has
        // reached the stream by then.
        boost::archive::binary_oarchive archive(bytes);
        archive << game;
    }
    const std::string data = bytes.str();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), file);
    // fsync covers only what the kernel has been given, so the stdio buffer must be emptied first.
    std::fflush(file);
    if (flush)
        ::fsync(::fileno(file));
    std::fclose(file);
}

void BM_WriteSavedGame(benchmark::State& state)
{
    // Called for its effect: the scenario, the working folder and the user folder settings must be
    // in place before a game is made or saved.
    folder();
    const bool flush = state.range(0) != 0;
    UnflushedFiles unflushed;
    // The earlier file system is kept and put back after the runs. The installed pointer may refer
    // to the local unflushed, which must not stay in use once this function returns.
    kv::SaveFileSystem* before = kv::set_save_file_system(flush ? nullptr : &unflushed);
    std::shared_ptr<BenchGame> ours;
    PeerGame theirs;
    make_game(ours, theirs);
    auto player = std::make_shared<logic::User>(L"Bench", "0");
    const std::string peer_path = (folder().path / "peer.bin").string();
    bench::run_against_peer(state, {[&] {
                                        if (!kv::save_game(ours, player))
                                            state.SkipWithError("the game was not saved");
                                    },
                                    [&] { write_peer(theirs, peer_path, flush); },
                                    {}});
    kv::set_save_file_system(before);
    // 20 scenes of 300 objects make 6000 items per pass.
    state.SetItemsProcessed(state.iterations() * kept_scenes * objects_per_scene);
}
BENCHMARK(BM_WriteSavedGame)->ArgName("flush")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadSavedGame(benchmark::State& state)
{
    folder();
    std::shared_ptr<BenchGame> ours;
    PeerGame theirs;
    make_game(ours, theirs);
    auto player = std::make_shared<logic::User>(L"Bench", "0");
    const std::string peer_path = (folder().path / "peer.bin").string();
    // Writes its own files, so reading does not depend on the write benchmark having run before.
    if (!kv::save_game(ours, player))
        state.SkipWithError("the game was not saved");
    write_peer(theirs, peer_path, false);
    // Lets go of the original before timing, so the passes work from the saved file and not beside
    // a live copy.
    ours.reset();
    bench::run_against_peer(state, {[&] {
                                        // The cast gives null for a failed load as well as for a
                                        // game of another class, and the size is looked at only
                                        // when it succeeded.
                                        auto read = std::dynamic_pointer_cast<BenchGame>(kv::load_game(player));
                                        if (!read || read->scene_states_.size() != kept_scenes)
                                            state.SkipWithError("our game did not come back");
                                    },
                                    [&] {
                                        // The archive reads its header when constructed and the
                                        // stream ends up past the data, so each pass opens both
                                        // anew. Opening the file is thus part of the peer's time.
                                        std::ifstream in(peer_path, std::ios::binary);
                                        boost::archive::binary_iarchive archive(in);
                                        PeerGame read;
                                        archive >> read;
                                        if (read.scenes.size() != kept_scenes)
                                            state.SkipWithError("their game did not come back");
                                    },
                                    {}});
    state.SetItemsProcessed(state.iterations() * kept_scenes * objects_per_scene);
}
BENCHMARK(BM_ReadSavedGame)->Unit(benchmark::kMillisecond);

} // namespace
