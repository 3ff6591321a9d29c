/*
 * Plain structs implement the engine's interfaces over public fields, so a test sets a state
 * directly, lets a script act and reads the fields back. RecordingExecutor takes the place of the
 * current Lua action executor, turns each packet into a SentPacket and puts the former executor
 * back when it is destroyed. It casts the scene of a packet to FakeScene without a check, so
 * actions sent while it is installed must come from that double.
 */
#pragma once
// Doubles of the engine's game, scenes and scene objects as the script
// bindings reach them, and an action executor that records its packets.

#include <map>
#include <vector>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "talvo/kiln/NamedProperties.h"

namespace scripting_test {

namespace kv = talvo::kiln_game::kv_engine;

struct FakeScene : kv::LuaSceneFace {
    std::string name;
    explicit FakeScene(std::string name) : name(std::move(name)) {}
};

struct FakeGame : kv::LuaGameFace {
    // Null until a test sets it, which stands for a game without a current scene.
    std::shared_ptr<kv::LuaSceneFace> scene;
    std::shared_ptr<kv::LuaSceneFace> current_scene() override { return scene; }
};

struct FakeObject : kv::LuaSceneObjectFace {
    std::string object_name = "cup";
    // Not owned: the test keeps the scene alive for as long as the object may be asked for it.
    // Null means no scene.
    kv::LuaSceneFace* owner = nullptr;
    talvo::math::Point2<float> at;
    float opacity = 1;
    float size = 1;
    float turn = 0;
    talvo::math::Point2<float> centre;
    bool visible = true;
    talvo::math::Point2<int> hit_from{0, 0};
    talvo::math::Point2<int> hit_to{-1, -1}; // an empty box: no hit

    std::vector<Saveable> saveable;
    int level = 0;

    // Calls are kept in order with repeats, so a test can also count them.
    void set_saveable(Saveable which) override { saveable.push_back(which); }
    talvo::math::Point2<float> rotation_center() const override { return centre; }
    int deep_level() const override { return level; }
    void set_deep_level(int l) override { level = l; }
    bool shown() const override { return visible; }
    bool hit_test(const talvo::math::Point2<int>& p) const override
    {
        // Both corners belong to the box: from (0, 0) to (9, 9) the point (9, 9) is a hit and (10,
        // 9) is not.
        return p.x >= hit_from.x && p.y >= hit_from.y && p.x <= hit_to.x && p.y <= hit_to.y;
    }
    const std::string& name() const override { return object_name; }
    kv::LuaSceneFace* scene() override { return owner; }
    talvo::math::Point2<float> position() const override { return at; }
    void set_position(const talvo::math::Point2<float>& p) override { at = p; }
    float alpha() const override { return opacity; }
    void set_alpha(float a) override { opacity = a; }
    float scale() const override { return size; }
    void set_scale(float s) override { size = s; }
    float angle() const override { return turn; }
    // The centre is stored along with the angle, so rotation_center() gives the point of the
    // latest turn.
    void set_angle(float radians, const talvo::math::Point2<float>& c) override
    {
        turn = radians;
        centre = c;
    }
};

// One packet as sent: the scene's name, the kind and the parameters.
struct SentPacket {
    std::string scene;
    std::string kind;
    std::map<std::string, std::string> parameters;
};

// Installs itself as the executor for its lifetime.
class RecordingExecutor {
public:
    // The installed function holds this object's address, which is why copying is ruled out below.
    RecordingExecutor()
        : previous_(kv::set_lua_action_executor([this](const kv::LuaPacketList& packets, kv::LuaSceneFace& scene) {
              // Packets sent together become separate entries in their order, without a mark of
              // where one sending ended.
              for (const auto& packet : packets)
                  sent.push_back({static_cast<FakeScene&>(scene).name, packet->name(), packet->properties()});
          }))
    {
    }
    // Recorders that overlap must be destroyed in reverse order, since each one puts back what it
    // found.
    ~RecordingExecutor() { kv::set_lua_action_executor(std::move(previous_)); }
    RecordingExecutor(const RecordingExecutor&) = delete;
    RecordingExecutor& operator=(const RecordingExecutor&) = delete;

    std::vector<SentPacket> sent;

private:
    // Initialised by the call that installs the recorder. It is declared after sent, so the list
    // already exists when the first packet can arrive.
    kv::LuaActionExecutor previous_;
};

} // namespace scripting_test
