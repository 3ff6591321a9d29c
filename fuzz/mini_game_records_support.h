#pragma once
// The mini-game records that the seed writer makes and the fuzz target
// reads: the framework game's base record, the placeholder game and the
// inventory item lock with its places, the pipes game with its board,
// find the differences with a spot and in progress, the star sky, the bee
// rondo, the swap and move blocks games with their boards, the monolith,
// and the keypad's password holder and note pad.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/EngineClasses.h"
#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/BeeRondoMiniGame.h"
#include "game/engine/mini_games/DefaultMiniGame.h"
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"
#include "game/engine/mini_games/MonolithMiniGame.h"
#include "game/engine/mini_games/MoveBlocksMiniGame.h"
#include "game/engine/mini_games/PasswordHolders.h"
#include "game/engine/mini_games/PipesMiniGame.h"
#include "game/engine/mini_games/ShootBatsMiniGame.h"
#include "game/engine/mini_games/ShyupMiniGame.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "game/engine/mini_games/SwapBlocksMiniGame.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::mini_game_records {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

inline std::string write(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::io::write_shared_ref(out, object);
    return buffer.str();
}

// A shyup game with two items, one on its place.
inline std::shared_ptr<kv::ShyupMiniGameSceneObject> shyup()
{
    auto game = std::make_shared<kv::ShyupMiniGameSceneObject>("shy");
    game->read_items(2);
    game->items()[0].set_done(true);
    game->items()[0].set_value(7);
    game->items()[0].set_image_id("cup");
    game->items()[1].set_position({40, 60});
    return game;
}

// A shoot the bats game in progress, read from its own record: the
// scene's input handler kept, one bat left and one in flight.
inline std::shared_ptr<kv::ShootBatsMiniGameSceneObject> bats_in_flight()
{
    // Reading the references needs the saved classes' factories; another
    // seed writer may have registered them already.
    talvo::kiln_game::PersistentFactories& factories = talvo::kiln_game::PersistentFactories::instance();
    if (factories.registered_names().empty()) {
        kv::bind_engine_classes(factories);
        factories.register_all();
    }
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    out.write_value(std::int32_t{0});
    out.write_string(std::string("bats"));
    talvo::io::write_shared_ref(out,
                                std::shared_ptr<logic::BaseSceneObject>(std::make_shared<kv::KelvaneSceneInputHandler>()));
    out.write_value(std::int32_t{1});
    out.write_string(std::string("bat_2"));
    out.write_value(std::int32_t{1});
    talvo::io::write_shared_ref(
        out, std::shared_ptr<logic::BaseSceneObject>(std::make_shared<kv::ItemByNameSceneObject>("bat_1", 3)));
    out.write_value(std::uint8_t{0});
    std::stringbuf in(buffer.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    auto game = std::make_shared<kv::ShootBatsMiniGameSceneObject>();
    game->load(stream);
    return game;
}

// A find-the-differences game in progress, read from its own record: two
// spots in play, one of two differences found.
inline std::shared_ptr<kv::FindDifferenciesMiniGameSceneObject> differences_in_play()
{
    talvo::kiln_game::PersistentFactories& factories = talvo::kiln_game::PersistentFactories::instance();
    if (factories.registered_names().empty()) {
        kv::bind_engine_classes(factories);
        factories.register_all();
    }
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    out.write_value(std::int32_t{0});
    out.write_string(std::string("diff"));
    out.write_value(std::uint32_t{2});
    for (const char* spot : {"cup", "veil"})
        talvo::io::write_shared_ref(out, std::shared_ptr<logic::BaseSceneObject>(
                                             std::make_shared<kv::FindDifferenciesSpotSceneObject>(spot, "diff")));
    out.write_value(std::uint8_t{0});
    out.write_value(std::uint32_t{2});
    out.write_value(std::uint32_t{1});
    std::stringbuf in(buffer.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    auto game = std::make_shared<kv::FindDifferenciesMiniGameSceneObject>();
    game->load(stream);
    return game;
}

// Each kind with its flags set in turn.
inline std::vector<std::string> seeds()
{
    auto base = std::make_shared<kv::BaseMiniGameSceneObject>("door");
    base->set_leave(true);
    base->set_ready(false);
    auto placeholder = std::make_shared<kv::DefaultMiniGameSceneObject>("shelf");
    placeholder->set_complete(true);
    auto lock = std::make_shared<kv::InventoryItemLockMiniGameSceneObject>("lock");
    lock->state()->places = {"gear", "star", "moon"};
    lock->state()->placed = {"star"};
    auto pipes = std::make_shared<kv::PipesMiniGameSceneObject>("pipes");
    pipes->board().resize(2, 1);
    pipes->board().cell(0, 0) = talvo::kiln_game::pipes::PipeConnectors(0, 1, 0, 0);
    pipes->board().add_chain({0, {0, 0}, {1, 0}});
    auto swap = std::make_shared<kv::SwapBlocksMiniGameSceneObject>("swap");
    swap->state()->table = {{{"red", "blue", true}, {"blue", "red", false}}, {{"red", "red", true}, {"blue", "", true}}};
    auto move = std::make_shared<kv::MoveBlocksMiniGameSceneObject>("move");
    move->set_leave(true);
    move->state()->items = {{"user", 2, "hor", 0, 1}, {"post", 3, "ver", 2, 0}};
    move->state()->table_dim = {4, 3};
    move->state()->user_block = "user";
    move->state()->target = {2, 1};
    auto bee = std::make_shared<kv::BeeRondoMiniGameSceneObject>("bee");
    bee->set_complete(true);
    return {write(base),
            write(placeholder),
            write(lock),
            write(std::make_shared<kv::InventoryItemLockMiniGameSceneObject>("empty")),
            write(pipes),
            write(std::make_shared<kv::FindDifferenciesMiniGameSceneObject>("diff")),
            write(differences_in_play()),
            write(std::make_shared<kv::StarSkyMiniGameSceneObject>("sky")),
            write(std::make_shared<kv::FindDifferenciesSpotSceneObject>("cup", "diff")),
            write(bee),
            write(swap),
            write(std::make_shared<kv::SwapBlocksMiniGameSceneObject>("fresh")),
            write(move),
            write(std::make_shared<kv::MoveBlocksMiniGameSceneObject>("fresh")),
            write(std::make_shared<kv::MonolithMiniGameSceneObject>("plates")),
            write(shyup()),
            write(std::make_shared<kv::ShyupMiniGameSceneObject>("fresh")),
            write(std::make_shared<kv::ShootBatsMiniGameSceneObject>("bats")),
            write(bats_in_flight()),
            write(std::make_shared<kv::PasswordHolderSceneObject>("40719")),
            write(std::make_shared<kv::PasswordHolderSceneObject>()),
            write(std::make_shared<kv::NotePadPrintPasswordHolderSceneObject>("note_pad", 2))};
}

} // namespace fuzz::mini_game_records
