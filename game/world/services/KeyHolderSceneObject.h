#pragma once
// The scene's own marks: named flags that action lists, conditions and
// scripts set, clear and test ("set_mark" and "reset_mark" custom actions
// with a ";"-separated "name" list). Saved with the scene, in ascending
// order.

#include <memory>
#include <set>
#include <string>

#include "game/logic/BaseObjects.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class KeyHolderSceneObject : public logic::BaseSceneObject, public KeyHolderSceneObjectFace, public LocalMarksFace {
public:
    KeyHolderSceneObject();
    ~KeyHolderSceneObject() override;

    // Version 0, the count, then the names in ascending order.
    void save(talvo::io::OStream& stream) const override;
    // Replaces the marks; stops at a stream failure, keeping what was read.
    void load(talvo::io::IStream& stream) override;
    // Listens for "custom_action" on the scene's dispatcher while live.
    void on_game_attached() override;
    void on_game_detached() override;

    bool have_mark(const std::string& name) const override { return marks_.count(name) != 0; }
    void add_mark(const std::string& name) { marks_.insert(name); }
    void remove_mark(const std::string& name) { marks_.erase(name); }
    const std::set<std::string>& marks() const { return marks_; }
    const std::set<std::string>& local_marks() const override { return marks_; }

    // "set_mark" sets and "reset_mark" clears each name of the packet's
    // "name" list; anything else changes nothing.
    void on_action(const logic::BaseAction& action);

private:
    std::set<std::string> marks_;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
};

} // namespace talvo::kiln_game::kv_engine
