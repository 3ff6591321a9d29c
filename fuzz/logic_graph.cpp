/*
 * Saves and loads a small graph of shared objects. write_tree() starts from three collections,
 * whose references lead into the holders and from there to the items; read_tree() takes the same
 * path back. No counts or tags are written here beyond what the reference helpers do, so each load
 * must mirror its save step by step. The classes have to be registered before a tree is read.
 */
#include "logic_graph.h"

#include "game/logic/ObjectRefs.h"
#include "game/logic/PersistentFactories.h"

namespace fuzz {

void LogicItem::save(talvo::io::OStream& s) const
{
    s.write_value(value);
    s.write_string(name);
}

void LogicItem::load(talvo::io::IStream& s)
{
    s.read_value(value);
    s.read_string(name);
}

void LogicHolder::save(talvo::io::OStream& s) const
{
    talvo::io::write_shared_ref(s, item);
    talvo::kiln_game::logic::write_game_object_refs(s, items);
    talvo::kiln_game::logic::write_shared_ref_map(s, named);
}

// Same order as save(): the single item, the list, then the map.
void LogicHolder::load(talvo::io::IStream& s)
{
    talvo::io::read_shared_ref(s, item);
    talvo::kiln_game::logic::read_game_object_refs(s, items);
    talvo::kiln_game::logic::read_shared_ref_map(s, named);
}

void register_logic_classes()
{
    // The static's initializer runs once, even with several callers, and the binds come first so
    // that register_all() finds the three classes.
    static const bool done = [] {
        talvo::kiln_game::PersistentFactories& factories = talvo::kiln_game::PersistentFactories::instance();
        factories.bind<LogicItem>("InventoryItemGameObject");
        factories.bind<LogicSpecialItem>("Ambrith3InventoryGameObject");
        factories.bind<LogicHolder>("ContainerSceneObject");
        factories.register_all();
        return true;
    }();
    (void)done;
}

// The scene goes first, so in sample_tree() the key and the lamp are already met through the
// holders when the list and the map name them again.
void write_tree(talvo::io::OStream& s, const LogicTree& tree)
{
    talvo::kiln_game::logic::write_scene_object_refs(s, tree.scene);
    talvo::kiln_game::logic::write_game_object_refs(s, tree.game);
    talvo::kiln_game::logic::write_shared_ref_map(s, tree.named);
}

void read_tree(talvo::io::IStream& s, LogicTree& tree)
{
    talvo::kiln_game::logic::read_scene_object_refs(s, tree.scene);
    talvo::kiln_game::logic::read_game_object_refs(s, tree.game);
    talvo::kiln_game::logic::read_shared_ref_map(s, tree.named);
}

LogicTree sample_tree()
{
    auto key = std::make_shared<LogicItem>();
    key->value = 7;
    key->name = "key";
    auto lamp = std::make_shared<LogicSpecialItem>();
    lamp->value = -1;
    lamp->name = "lamp";
    auto box = std::make_shared<LogicHolder>();
    box->item = key;
    // The key is held four times: twice as a plain reference here, once in this holder's map and
    // once in the tree's list. The null entries cover empty references in a list and in a map.
    box->items = {lamp, nullptr, key};
    box->named = {{"first", key}, {"none", nullptr}};
    auto shelf = std::make_shared<LogicHolder>();
    shelf->item = lamp;

    LogicTree tree;
    tree.scene = {box, shelf, nullptr};
    tree.game = {key, lamp};
    tree.named = {{"lamp", lamp}};
    return tree;
}

} // namespace fuzz
