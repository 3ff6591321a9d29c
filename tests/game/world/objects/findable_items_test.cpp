// The objects the task lists find and the inventory items of a scene: the
// click announcements, the level file's keys read once or live, the
// multi-part entry, the take conditions, and the saved records with their
// version gates. The level is a property file written by the test.

#include <gtest/gtest.h>

#include <fstream>

#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/services/ItemsByNameLookups.h"
#include "support/game/world/objects_fixture.h"

namespace findable_items_test {

namespace {

using namespace objectstest;

// Little-endian record bytes.
class Bytes {
public:
    Bytes& u8(std::uint8_t v)
    {
        data_.push_back(static_cast<char>(v));
        return *this;
    }
    // The value goes out low byte first, so 1 becomes 01 00 00 00. It is turned unsigned before
    // the shift, which keeps negative values well defined and their bit pattern intact.
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data_.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& raw(const std::string& text)
    {
        data_ += text;
        return *this;
    }
    // A string is its length as four bytes and then its characters, with no terminator: "attic"
    // takes 4 + 5 = 9 bytes.
    Bytes& str(const std::string& text) { return i32(static_cast<std::int32_t>(text.size())).raw(text); }
    // The implicit conversion lets a chain of calls be passed straight to load() or raw(). Inside
    // EXPECT_EQ the conversion is spelled out, because the macro deduces its argument types and
    // would compare a Bytes.
    operator std::string() const { return data_; }

private:
    std::string data_;
};

// The material part of an object's record.
std::string material_record(const kv::MaterialSceneObject& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    // The qualified name switches off virtual dispatch. A plain save() on a derived item would
    // write its whole record instead of the material part alone.
    object.MaterialSceneObject::save(s);
    return buffer.str();
}

// Each child of the objects node carries the settings of the scene object with the same name.
// Action nodes have a numbered name, but the action read from set_mark_1 is called set_mark. The
// name "nothing" among the cup's dependencies matches no object here and is still expected back as
// text.
const char* const level = R"(<root><scenes><hall><objects>
  <coin takeable="false" task_context="cellar">
    <on_take_actions actions="set_mark_1"><set_mark_1 name="coin_taken"/></on_take_actions>
  </coin>
  <cup group="kitchen"><task dependencies="coin; nothing" have_marks="lit; open" not_have_marks="dark"/></cup>
  <key slot_name="keys">
    <can_take conditions="false"/>
    <cant_take_actions actions="play_sound_1"><play_sound_1 name="locked"/></cant_take_actions>
  </key>
  <leaf type_name="leaves"/>
  <bell contour_group="brass" contour_image_id="bell_shape" use_orig_image="true"/>
</objects></hall></scenes></root>)";

class FindableItems : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        managers.unregister_property_manager("hall");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the next one registers it. The name "hall" is unregistered first so
        // that this level takes its place.
        std::ofstream(folder / "level.xml") << level;
        managers.register_property_manager("hall", folder / "level.xml");
        // Listens on the session's dispatcher and appends the name of each listed action to keys,
        // in the order of dispatch. Nothing clears keys between steps, so a test that wants only
        // the latest actions must clear it itself.
        listeners_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        for (const auto& key : {actions::click_material_object, actions::click_takeable_object,
                                actions::click_inventory_item, actions::item_by_name_change_title})
            listeners_->add(key, [this](const logic::BaseAction& action) { keys.push_back(action.key().name()); });
    }
    void TearDown() override
    {
        // The listeners were built on the session's dispatcher and their callbacks capture this
        // fixture, so they go before the base fixture is taken down.
        listeners_.reset();
        ObjectsFixture::TearDown();
    }

    template <class T>
    std::shared_ptr<T> item(const std::string& name)
    {
        // The picture is stored under the object's name before the object joins the scene, so that
        // it can be found while attaching. A name with no node in the level, such as "plate" or
        // "lamp", gives an item with default settings.
        pictures->images[name] = solid(10, 10);
        return add(std::make_shared<T>(name, 1));
    }

    std::vector<std::string> keys;

private:
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
};

TEST_F(FindableItems, AClickAnnouncesTheMaterialThenTheTakeableObject)
{
    auto coin = item<kv::TakeableSceneObject>("coin");
    coin->click();
    EXPECT_EQ(keys, (std::vector<std::string>{"click_material_object", "click_takeable_object"}));
    ASSERT_EQ(coin->on_take_actions().size(), 1u);
    EXPECT_EQ(coin->on_take_actions()[0]->name(), "set_mark");
    EXPECT_EQ(coin->task_context(), "cellar");

    // The scene runs the on-take actions when a list takes the object.
    sent.clear();
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_object, coin));
    EXPECT_EQ(sent, (std::vector<std::string>{"set_mark:coin_taken"}));
}

TEST_F(FindableItems, TheTaskListsReadAnItemsContextThroughItsFace)
{
    // The find-by-name lists compare each item's context by this lookup.
    auto coin = item<kv::ItemByNameSceneObject>("coin");
    auto cup = item<kv::ItemByNameSceneObject>("cup");
    EXPECT_EQ(kv::item_task_context(*coin), "cellar");
    EXPECT_EQ(kv::item_task_context(*cup), "");
}

TEST_F(FindableItems, TheLevelSetsTakeableOnceInTheObjectsLife)
{
    auto coin = item<kv::TakeableSceneObject>("coin");
    EXPECT_FALSE(coin->takeable()) << "the level's value";
    coin->set_takeable(true);
    const std::string bytes = saved(*coin);
    // The record is a version of 0, the material part, and two flag bytes: the takeable value and
    // the note that the level's value has been read. Both are 1 here.
    EXPECT_EQ(bytes, std::string(Bytes().i32(0).raw(material_record(*coin)).u8(1).u8(1)));

    // The first object leaves before its loaded copy, which has the same name, takes its place.
    // The level still says takeable="false", so a true value after add() can only come from the
    // record.
    hall->remove_object(coin.get());
    auto loaded = std::make_shared<kv::TakeableSceneObject>();
    ASSERT_TRUE(load(*loaded, bytes));
    EXPECT_EQ(loaded->name(), "coin");
    add(loaded);
    EXPECT_TRUE(loaded->takeable()) << "the saved value outlives the level's";

    // A record cut after the material part keeps the defaults.
    kv::TakeableSceneObject cut;
    // The result of load() is not asserted, because the bytes end where the two flags would begin.
    // What counts is that the fields keep their initial values.
    load(cut, Bytes().i32(0).raw(material_record(*coin)));
    EXPECT_TRUE(cut.takeable());
    EXPECT_FALSE(cut.takeable_read());
}

TEST_F(FindableItems, AByNameItemReadsItsTaskAndKeepsAGroupThatWasSet)
{
    auto cup = item<kv::ItemByNameSceneObject>("cup");
    EXPECT_EQ(cup->group(), "kitchen");
    EXPECT_EQ(cup->dependencies(), (std::vector<std::string>{"coin", "nothing"}));
    EXPECT_EQ(cup->have_marks(), (std::set<std::string>{"lit", "open"}));
    EXPECT_EQ(cup->not_have_marks(), (std::set<std::string>{"dark"}));
    auto plain = item<kv::ItemByNameSceneObject>("plate");
    EXPECT_EQ(plain->group(), "default");
    EXPECT_TRUE(plain->dependencies().empty());

    // Version 1 writes the group only once it was set.
    EXPECT_EQ(saved(*plain).substr(0, 8), std::string(Bytes().i32(1).i32(0)));
    // The last byte of a version 1 record without a group is the flag saying so, and no string
    // follows it.
    EXPECT_EQ(saved(*plain).back(), '\0') << "group not set";
    cup->set_group("attic");
    const std::string bytes = saved(*cup);
    // The tail is 1 flag byte, 4 length bytes and the 5 letters of "attic", 10 bytes in all.
    EXPECT_EQ(bytes.substr(bytes.size() - 10), std::string(Bytes().u8(1).str("attic")));

    hall->remove_object(cup.get());
    auto loaded = std::make_shared<kv::ItemByNameSceneObject>();
    ASSERT_TRUE(load(*loaded, bytes));
    add(loaded);
    EXPECT_EQ(loaded->group(), "attic") << "the level's group is not read again";

    // A version 0 record has no group: the level's applies.
    hall->remove_object(loaded.get());
    // Cutting the same 10 bytes removes flag and group together. The version is stored low byte
    // first, so clearing byte 0 turns version 1 into version 0.
    std::string old = bytes.substr(0, bytes.size() - 10);
    old[0] = 0;
    auto first = std::make_shared<kv::ItemByNameSceneObject>();
    ASSERT_TRUE(load(*first, old));
    EXPECT_FALSE(first->group_set());
    add(first);
    EXPECT_EQ(first->group(), "kitchen");

    // The title is the key of the object's name without a skin.
    EXPECT_EQ(first->task_title(), L"root/object_names/hall/@cup");
}

TEST_F(FindableItems, AMultiItemCountsDownItsPartsAndIsTakenWithTheLast)
{
    // The entry refers to its parts without owning them, so the parts vector also serves to keep
    // them alive and to pick them by index.
    auto multi = std::make_shared<kv::MultiItemByNameSceneObject>("vase", 1);
    std::vector<std::shared_ptr<kv::ItemByNameSceneObject>> parts;
    for (const char* name : {"shard_1", "shard_2", "shard_3"}) {
        parts.push_back(item<kv::ItemByNameSceneObject>(name));
        multi->add_part(parts.back());
    }
    add(multi);
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::EmptySceneObjectRenderable>(multi->renderable())) << "no picture of its own";

    // Another object, or a part taken twice, changes nothing.
    auto other = item<kv::ItemByNameSceneObject>("cup");
    // The cup is not a part of the vase, so taking it must not announce a title change.
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_object, other));
    EXPECT_TRUE(keys.empty());
    sent.clear();
    struct Step {
        std::size_t part;
        std::size_t left;
        std::vector<std::string> keys;
        std::vector<std::string> sent;
    };
    // The steps share one entry, and keys and sent are never cleared between them, so each row
    // lists everything gathered so far. Part 1 goes first and leaves 2; its repeat adds nothing;
    // part 0 leaves 1 and adds a second title change. The last part leaves 0 and sends take_object
    // for the vase instead of a third title change.
    const Step steps[] = {
        {1, 2, {"item_by_name_change_title"}, {}},
        {1, 2, {"item_by_name_change_title"}, {}},
        {0, 1, {"item_by_name_change_title", "item_by_name_change_title"}, {}},
        {2, 0, {"item_by_name_change_title", "item_by_name_change_title"}, {"take_object:vase"}},
    };
    for (const Step& step : steps) {
        session.dispatcher().dispatch(logic::ObjectAction(actions::take_object, parts[step.part]));
        EXPECT_EQ(multi->item_parts().size(), step.left);
        EXPECT_EQ(keys, step.keys);
        EXPECT_EQ(sent, step.sent);
    }
}

TEST_F(FindableItems, AMultiItemsRecordWritesAGonePartAsAnEmptyReference)
{
    auto multi = std::make_shared<kv::MultiItemByNameSceneObject>("vase", 1);
    auto kept = std::make_shared<kv::ItemByNameSceneObject>("shard_1", 1);
    multi->add_part(kept);
    // The second part is a temporary held by nobody else. It dies at the end of this statement,
    // which leaves an expired reference in the list.
    multi->add_part(std::make_shared<kv::ItemByNameSceneObject>("shard_2", 1));
    ASSERT_TRUE(multi->item_parts()[1].expired());

    // The buffer is open both ways, since the record is written into it and then read back from
    // the same place.
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        talvo::io::OStream s(&buffer, nullptr);
        multi->save(s);
    }
    talvo::io::IStream in(&buffer, nullptr);
    kv::MultiItemByNameSceneObject loaded;
    loaded.load(in);
    ASSERT_TRUE(in);
    // The gone part keeps its slot: the list comes back with two entries, the second one expired,
    // so the positions of the others do not shift.
    ASSERT_EQ(loaded.item_parts().size(), 2u);
    ASSERT_TRUE(loaded.item_parts()[0].lock());
    EXPECT_EQ(loaded.item_parts()[0].lock()->name(), "shard_1");
    EXPECT_TRUE(loaded.item_parts()[1].expired());
}

TEST_F(FindableItems, TypeAndContourItemsReadTheirKeys)
{
    auto leaf = item<kv::ItemByTypeSceneObject>("leaf");
    EXPECT_EQ(leaf->type_name(), "leaves");
    const kv::ItemByTypeSceneObjectFace& face = *leaf;
    EXPECT_EQ(face.item_type(), "leaves") << "the face the interface's item pick asks";
    auto bell = item<kv::ItemByContourSceneObject>("bell");
    EXPECT_EQ(bell->contour_group(), "brass");
    EXPECT_EQ(bell->contour_image_id(), "bell_shape");
    EXPECT_TRUE(bell->use_orig_image());
    auto plain = item<kv::ItemByContourSceneObject>("plain");
    EXPECT_EQ(plain->contour_group(), "default_contour");
    EXPECT_FALSE(plain->use_orig_image());
    // Two version numbers of 0 lead each record: the item's own, then that of the layer below it,
    // which is written ahead of the material part.
    for (const std::string& bytes : {saved(*leaf), saved(*bell)})
        EXPECT_EQ(bytes.substr(0, 8), std::string(Bytes().i32(0).i32(0)));
}

TEST_F(FindableItems, AnInventoryItemThatCannotBeTakenRunsItsCantTakeActions)
{
    auto key = item<kv::InventoryItemSceneObject>("key");
    EXPECT_EQ(key->slot_name(), "keys");
    EXPECT_EQ(key->cursor(), "active_object");
    EXPECT_FALSE(key->can_take()) << "its condition fails";
    sent.clear();
    // The material click is announced even though the item cannot be taken. The failed condition
    // replaces click_inventory_item with the cant_take_actions list.
    key->click();
    EXPECT_EQ(keys, (std::vector<std::string>{"click_material_object"}));
    EXPECT_EQ(sent, (std::vector<std::string>{"play_sound:locked"}));

    // Without conditions it is taken, until the inventory blocks its name.
    auto lamp = item<kv::InventoryItemSceneObject>("lamp");
    EXPECT_EQ(lamp->slot_name(), "lamp");
    ASSERT_TRUE(lamp->can_take_packet()) << "made empty by the first attach";
    EXPECT_TRUE(lamp->can_take());
    // The key's click is still in the list and would otherwise be counted with the lamp's.
    keys.clear();
    lamp->click();
    EXPECT_EQ(keys, (std::vector<std::string>{"click_material_object", "click_inventory_item"}));
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    EXPECT_TRUE(lamp->can_take());
    talvo::kiln_game::NamedProperties block("inventory_item_takeable");
    block.set_string("name", "lamp");
    block.set_bool("takeable", false);
    // An inventory in the game blocks nothing by itself, as the check above shows. This packet
    // names the lamp, and from then on can_take() fails although the item's own conditions are
    // unchanged.
    session.dispatcher().dispatch(kv::ActionPacket(block));
    EXPECT_FALSE(lamp->can_take());
}

TEST_F(FindableItems, InventoryItemRecordsOfBothVersionsLoad)
{
    auto key = item<kv::GlobalInventoryItemSceneObject>("key");
    const std::string bytes = saved(*key);
    const std::string material = material_record(*key);
    std::stringbuf packet_buffer(std::ios::out | std::ios::binary);
    {
        talvo::io::OStream s(&packet_buffer, nullptr);
        // The packet is written apart with its own writer, so the expected record can be assembled
        // from its pieces.
        talvo::kiln_game::NamedProperties::write(s, *key->can_take_packet());
    }
    // The global item adds only its own version, 0, in front of the inventory item's record. That
    // one has version 1, the material part, the slot name, a flag that a packet follows, and the
    // packet.
    EXPECT_EQ(bytes, std::string(Bytes().i32(0).i32(1).raw(material).str("keys").u8(1).raw(packet_buffer.str())));

    kv::GlobalInventoryItemSceneObject loaded;
    ASSERT_TRUE(load(loaded, bytes));
    EXPECT_EQ(loaded.slot_name(), "keys");
    ASSERT_TRUE(loaded.can_take_packet());
    // Compares the contents of the two packets, not the pointers.
    EXPECT_EQ(*loaded.can_take_packet(), *key->can_take_packet());

    // Version 0 ends after the slot name; the packet comes back at attach.
    hall->remove_object(key.get());
    auto old = std::make_shared<kv::InventoryItemSceneObject>();
    ASSERT_TRUE(load(*old, Bytes().i32(0).raw(material).str("keys")));
    EXPECT_FALSE(old->can_take_packet());
    // Having no packet is different from having an empty one: until attaching supplies the packet,
    // the item cannot be taken.
    EXPECT_FALSE(old->can_take());
    add(old);
    ASSERT_TRUE(old->can_take_packet());
    std::string conditions;
    old->can_take_packet()->get_string("conditions", conditions);
    // The conditions can only come from the level's can_take node, since the version 0 record held
    // none.
    EXPECT_EQ(conditions, "false");
}

} // namespace

} // namespace findable_items_test
