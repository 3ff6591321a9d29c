#pragma once
// The object tree of the shared-reference target: scene objects hold game
// objects through shared references (one, a list and a keyed map); game
// objects hold none, so no input can make an owning cycle. The classes are
// bound to rows of the persistent name table, current and older names alike.
// The seed generator writes such trees with the same classes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "talvo/io/Stream.h"

namespace fuzz {

struct LogicItem : talvo::kiln_game::logic::BaseGameObject {
    std::int32_t value = 0;
    std::string name;
    void save(talvo::io::OStream& s) const override;
    void load(talvo::io::IStream& s) override;
};

// A second bound class, so that a stream can claim the wrong one.
struct LogicSpecialItem : LogicItem {};

struct LogicHolder : talvo::kiln_game::logic::BaseSceneObject {
    std::shared_ptr<talvo::kiln_game::logic::BaseGameObject> item;
    std::vector<std::shared_ptr<talvo::kiln_game::logic::BaseGameObject>> items;
    std::map<std::string, std::shared_ptr<LogicItem>> named;
    void save(talvo::io::OStream& s) const override;
    void load(talvo::io::IStream& s) override;
};

// What an owner saves: its scene objects, its game objects and a map.
struct LogicTree {
    std::vector<std::shared_ptr<talvo::kiln_game::logic::BaseSceneObject>> scene;
    std::vector<std::shared_ptr<talvo::kiln_game::logic::BaseGameObject>> game;
    std::map<std::string, std::shared_ptr<LogicItem>> named;
};

// Binds the classes to their rows and registers them (once per process).
void register_logic_classes();

void write_tree(talvo::io::OStream& s, const LogicTree& tree);
void read_tree(talvo::io::IStream& s, LogicTree& tree);

// A tree whose holders share items with its list and map.
LogicTree sample_tree();

} // namespace fuzz
