/*
 * Builds the seeds in two stages. body lays out a list's fields by hand, and read_into or the
 * Ambrith3 list's load turns such bytes into a live list, which write then saves again through a
 * shared reference. The seeds handed out therefore come from the classes' own save, while the
 * hand-made bytes only fill the lists. The order and width of the hand-written fields must stay in
 * step with what the two load methods read.
 */
#pragma once
// The find-by-name lists' records that the seed writer makes and the fuzz
// target reads: the engine's list with shown, pushed, taken and in-flight
// objects and stored task contexts, and the Ambrith3 list with its name
// places, written by reference with findable objects of a class of the
// fuzzer's own.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "talvo/Factory.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::task_list_records {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// Only the name is saved, so load has one string to read; the other answers are constants, apart
// from state_name, which gives the name too.
class Findable : public logic::BaseSceneObject, public kv::ItemByNameSceneObjectFace {
public:
    Findable() = default;
    explicit Findable(std::string name) : name_(std::move(name)) {}
    void save(talvo::io::OStream& s) const override { s.write_string(name_); }
    void load(talvo::io::IStream& s) override { s.read_string(name_); }
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    const std::string& state_name() const override { return name_; }
    const std::vector<std::string>& dependencies() const override { return none_; }

private:
    std::string name_;
    // A member because dependencies returns a reference; nothing fills it, so that list stays
    // empty.
    std::vector<std::string> none_;
};

// The local static registers the class on the first call, and later calls change nothing. seeds
// does not call this, so the caller has to.
inline void install() { static const talvo::PersistentClass<Findable> findable("class fuzz::Findable"); }

inline std::string write(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::io::write_shared_ref(out, object);
    return buffer.str();
}

// Reads the list's own record into it.
inline void read_into(kv::NecessaryObjectsByNameSceneObject& list, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    list.load(in);
}

// Uses indices 0 to 4 unchecked, so items needs at least five entries. With the names from seeds,
// cup and vase are shown, key is pushed, coin is taken and lamp comes near the end.
inline std::string body(const std::vector<std::shared_ptr<Findable>>& items)
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    s.write_uint32(1);
    s.write_uint32(2); // shown
    talvo::io::write_shared_ref(s, items[0]);
    talvo::io::write_shared_ref(s, items[1]);
    s.write_uint32(1); // pushed
    talvo::io::write_shared_ref(s, items[2]);
    s.write_uint32(1); // taken
    talvo::io::write_shared_ref(s, items[3]);
    s.write_uint32(1); // in flight
    // The vase again, already written among the shown objects, so the record refers to one object
    // twice.
    talvo::io::write_shared_ref(s, items[1]);
    s.write_value(std::uint8_t{0});
    s.write_value(std::int32_t{4});
    s.write_value(std::uint8_t{1});
    s.write_string("attic");
    s.write_uint32(1);
    s.write_string("");
    s.write_uint32(0);
    s.write_uint32(1);
    talvo::io::write_shared_ref(s, items[4]);
    s.write_uint32(0);
    s.write_value(std::uint8_t{0});
    return buffer.str();
}

// Lists of both kinds, by reference.
inline std::vector<std::string> seeds()
{
    std::vector<std::shared_ptr<Findable>> items;
    for (const char* name : {"cup", "vase", "key", "coin", "lamp"})
        items.push_back(std::make_shared<Findable>(name));
    std::vector<std::string> out;
    auto list = std::make_shared<kv::NecessaryObjectsByNameSceneObject>();
    read_into(*list, body(items));
    out.push_back(write(list));
    out.push_back(write(std::make_shared<kv::NecessaryObjectsByNameSceneObject>()));

    auto grid = std::make_shared<kv::Ambrith3NecessaryObjectsByNameSceneObject>();
    {
        std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
        talvo::io::OStream s(&buffer, nullptr);
        s.write_uint32(0);
        // The same body the plain list reads, here placed after one leading number and before the
        // name places.
        const std::string base = body(items);
        s.write_bytes(base.data(), base.size());
        // Two groups follow: the first counts two entries, cup and coin, and the second, cellar,
        // counts none, so a filled and an empty group are both read.
        s.write_uint32(2);
        s.write_string("");
        s.write_uint32(2);
        s.write_uint32(1);
        s.write_string("");
        s.write_string("cup");
        s.write_wstring(std::wstring_view(L"Cup"));
        s.write_value(std::uint8_t{1});
        s.write_uint32(0);
        s.write_string("coin");
        s.write_wstring(std::wstring_view(L"Coin"));
        s.write_value(std::uint8_t{0});
        s.write_string("cellar");
        s.write_uint32(0);
        std::stringbuf in_buffer(buffer.str(), std::ios::in | std::ios::binary);
        talvo::io::IStream in(&in_buffer, nullptr);
        grid->load(in);
    }
    out.push_back(write(grid));
    return out;
}

} // namespace fuzz::task_list_records
