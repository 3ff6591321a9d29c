// The Lua members of way nodes, maps and ways: 1-based indexes, node
// names, and the debug drawing of maps and ways through the graphics view.
#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/bindings/LuaWayNodes.h"
#include "support/scripting/core_bindings_fixture.h"

namespace lua_way_node_bindings_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kv = talvo::kiln_game::kv_engine;

class WayNodeBindings : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        // The counter is global to the process. Starting it at 0 gives a, b and c the ids 0, 1 and
        // 2, which the tests read through tostring.
        kv::set_next_way_node_id(0);
        luabind::module(L)[(kv::lua_graphics_class(), kv::lua_way_node_classes())];
        ASSERT_EQ(run("a, b, c = WayNode(Position(0, 0)), WayNode(10, 0), WayNode(10, 10)\n"
                      "map = WayNodesMap()\n"
                      "map:add_node(a) map:add_node(b) map:add_node(c)\n"
                      "map:link(a, b) map:link(b, c)\n"),
                  "");
    }
};

TEST_F(WayNodeBindings, IndexesCountFromOne)
{
    // get_link(a, 2) reads the list that links_count(b) just built, a then c, hence the answer '2'
    // although a itself has one link. The way runs 10 across and 10 down, length 20. Occupying b
    // cuts the sole connection between a and c.
    EXPECT_EQ(run("assert(tostring(a) == '0' and tostring(c) == '2')\n"
                  "assert(map:nodes_count() == 3 and tostring(map:node(1)) == '0' and tostring(map:node(3)) == '2')\n"
                  "assert(map:links_count(b) == 2 and tostring(map:get_link(a, 2)) == '2')\n"
                  "local way = map:find_way(a, c)\n"
                  "assert(way:nodes_count() == 3 and tostring(way:node(3)) == '2' and way:length() == 20)\n"
                  "assert(map:node(2):position() == Position(10, 0))\n"
                  "map:occupy(b) assert(map:find_way(a, c) == nil and map:occupied(b))\n"
                  "assert(tostring(WayNode(Position(0, 0))) ~= tostring(WayNode(Position(0, 0))))\n"),
              "");
    // One step past each end: the map holds three nodes and a way from a to itself holds one.
    // get_link(a, 3) still meets the two-entry list of b counted above. C++ exceptions arrive in
    // the script as error messages.
    for (const char* call :
         {"map:node(0)", "map:node(4)", "map:get_link(a, 3)", "map:find_way(a, a):node(0)", "map:find_way(a, a):node(2)"})
        EXPECT_NE(run(call).find("invalid vector<T> subscript"), std::string::npos) << call;
}

TEST_F(WayNodeBindings, DebugDrawingDrawsFreeLinksAndWays)
{
    Kiln::MemoryImage image(nullptr);
    image.Create(16, 16);
    Kiln::ImageGraphics graphics(&image);
    {
        // The view ends with this block while the global "g" stays, which is what makes the later
        // draw_line fail.
        talvo::kiln_game::ScopedLuaView<kv::LuaGraphicsWrapper> view(graphics);
        set_global("g", view.get());
        EXPECT_EQ(run("g:set_color(255, 0, 0) map:occupy(c) map:debug_draw(g)"), "");
    }
    // a-b runs along y = 0 from x = 0 to 10, so (5, 0) lies on it; b-c runs down x = 10, so (10,
    // 5) would be red if it were drawn.
    EXPECT_EQ(image.ReadPixel(5, 0).mRed, 255) << "a-b is drawn";
    EXPECT_EQ(image.ReadPixel(10, 5).mRed, 0) << "b-c has an occupied end";
    EXPECT_NE(run("g:draw_line(0, 0, 1, 1)").find("Graphics used after the call"), std::string::npos);

    // A fresh image, so nothing drawn in red before can disturb the green checks.
    Kiln::MemoryImage second(nullptr);
    second.Create(16, 16);
    Kiln::ImageGraphics way_graphics(&second);
    talvo::kiln_game::ScopedLuaView<kv::LuaGraphicsWrapper> view(way_graphics);
    set_global("g", view.get());
    // c has to be freed first, otherwise no way from b to c is found and there is nothing to call
    // debug_draw on.
    EXPECT_EQ(run("map:free(c) g:set_color(Color(0, 255, 0))\n"
                  "map:find_way(a, a):debug_draw(g)\n"
                  "map:find_way(b, c):debug_draw(g)\n"),
              "");
    // (0, 0) is the position of a, the pixel that would turn green if a single node were drawn as
    // a dot.
    EXPECT_EQ(second.ReadPixel(0, 0).mGreen, 0) << "a way of one node draws nothing";
    EXPECT_EQ(second.ReadPixel(10, 5).mGreen, 255);
}

} // namespace

} // namespace lua_way_node_bindings_test
