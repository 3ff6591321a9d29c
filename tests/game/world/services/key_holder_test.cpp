// The scene's marks: "set_mark" and "reset_mark" with name lists, their
// exact names, the listener's lifetime with the live scene, and the saved
// record byte by byte.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "game/logic/ActionExecutor.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "support/game/logic/logic_doubles.h"
#include "support/game/world/world_fixture.h"
#include "talvo/io/Stream.h"

namespace key_holder_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using Marks = std::set<std::string>;
using logictest::TestGame;
using logictest::TestScene;
using logictest::TestSession;

// A null name leaves the parameter out altogether, which is a different case from an empty name;
// the tests use both.
kv::ActionPacket packet(const std::string& kind, const std::string* name)
{
    talvo::kiln_game::NamedProperties p(kind);
    if (name)
        p.set_string("name", *name);
    return kv::ActionPacket(p);
}

void act(kv::KeyHolderSceneObject& holder, const std::string& kind, const std::string& name)
{
    holder.on_action(packet(kind, &name));
}

TEST(KeyHolder, CustomActionsSetAndClearListsOfExactNames)
{
    struct Step {
        std::string kind;
        std::string name;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Marks marks;
    };
    // Marks form a set and are not counted, so one reset undoes two sets. The kinds
    // "set_global_mark" and "reset_marks" are close to the real ones on purpose: the kind has to
    // match exactly.
    const Case cases[] = {
        {"three names, blanks after the separators", {{"set_mark", "a;b; c"}}, {"a", "b", "c"}},
        {"blanks around a name are not part of it", {{"set_mark", " door ;  key "}}, {"door", "key"}},
        {"set twice, reset once", {{"set_mark", "a"}, {"set_mark", "a"}, {"reset_mark", "a"}}, {}},
        {"resetting an unset mark", {{"set_mark", "a"}, {"reset_mark", "b"}}, {"a"}},
        {"case counts", {{"set_mark", "Key;key"}}, {"Key", "key"}},
        {"another kind changes nothing", {{"set_mark", "a"}, {"set_global_mark", "b"}, {"reset_marks", "a"}}, {"a"}},
        {"an empty name list", {{"set_mark", ""}}, {}},
        {"resetting several", {{"set_mark", "a;b;c"}, {"reset_mark", "c; a"}}, {"b"}},
    };
    for (const Case& c : cases) {
        // A new holder for each case, so marks do not leak from one row into the next.
        kv::KeyHolderSceneObject holder;
        for (const Step& s : c.steps)
            act(holder, s.kind, s.name);
        // Comparing the whole set also catches marks that should not be there, which asking for
        // the expected names alone would miss.
        EXPECT_EQ(holder.marks(), c.marks) << c.what;
        for (const std::string& m : c.marks)
            EXPECT_TRUE(holder.have_mark(m)) << c.what;
    }

    kv::KeyHolderSceneObject holder;
    holder.on_action(packet("set_mark", nullptr));
    EXPECT_TRUE(holder.marks().empty()) << "no name parameter";
    holder.add_mark("x");
    holder.add_mark("x");
    EXPECT_TRUE(holder.have_mark("x"));
    holder.remove_mark("x");
    // Removing a mark that is already gone is allowed and changes nothing.
    holder.remove_mark("x");
    EXPECT_FALSE(holder.have_mark("x"));
    EXPECT_FALSE(holder.have_mark("X"));
}

TEST(KeyHolder, ListensOnlyWhileItsSceneIsLive)
{
    TestSession session;
    TestGame game;
    auto scene = std::make_shared<TestScene>("hall");
    kv::KeyHolderSceneObject holder;
    // The holder has to sit in a scene of an attached game before it is told about the attachment,
    // since it is then that it starts to hear the session's dispatcher.
    session.attach(game);
    game.add(scene);
    scene->add(holder);
    holder.on_game_attached();

    const std::string names = "drawer;key";
    session.dispatcher().dispatch(packet("set_mark", &names));
    EXPECT_EQ(holder.marks(), (Marks{"drawer", "key"}));

    // Detaching ends the listening but leaves the marks alone, so they can still be read or saved.
    holder.on_game_detached();
    const std::string more = "late";
    session.dispatcher().dispatch(packet("set_mark", &more));
    EXPECT_EQ(holder.marks(), (Marks{"drawer", "key"})) << "the set survives; later actions are not heard";
    // The holder was the one listener for custom actions here, so none may be left once it is
    // detached.
    EXPECT_FALSE(session.dispatcher().has_listeners(talvo::kiln_game::actions::custom_action));
    // The holder is declared after the scene and is destroyed first, so it is taken out while both
    // still exist.
    scene->remove(holder);
}

std::string saved(const kv::KeyHolderSceneObject& holder)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    holder.save(s);
    return buffer.str();
}

TEST(KeyHolder, SavesItsMarksInAscendingOrderAndLoadsThemBack)
{
    kv::KeyHolderSceneObject holder;
    // Added out of order. Upper-case letters sort before lower-case ones, so "Alpha" comes first,
    // and the record is a zero word, the count and then the names.
    for (const char* m : {"zeta", "Alpha", "beta"})
        holder.add_mark(m);
    const std::string bytes = saved(holder);
    EXPECT_EQ(bytes, std::string(worldtest::Bytes().i32(0).u32(3).str("Alpha").str("beta").str("zeta")));

    kv::KeyHolderSceneObject loaded;
    // A mark set before loading must vanish: the record replaces the set and is not merged into
    // it.
    loaded.add_mark("stale");
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&in, nullptr);
    loaded.load(s);
    EXPECT_EQ(loaded.marks(), holder.marks());

    // A short record keeps the names read before the end.
    const std::string cut = std::string(worldtest::Bytes().i32(0).u32(5).str("a").str("b").raw("\x09"));
    // Five names are promised, but two are there, followed by one stray byte where the third
    // should begin. Unlike the exit rectangles, the holder does not throw on this; it drops its
    // former marks and keeps "a" and "b".
    std::stringbuf short_in(cut, std::ios::in | std::ios::binary);
    talvo::io::IStream short_stream(&short_in, nullptr);
    loaded.load(short_stream);
    EXPECT_EQ(loaded.marks(), (Marks{"a", "b"}));

    // No marks still make a full record, with a count of zero.
    const std::string empty = saved(kv::KeyHolderSceneObject());
    EXPECT_EQ(empty, std::string(worldtest::Bytes().i32(0).u32(0)));
}

} // namespace

} // namespace key_holder_test
