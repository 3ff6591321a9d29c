// The studio layer as scripts see it: value types with their operators and
// chained setters, geometry, property reads, control handles, packets and
// interpolators, driven from Lua in a real state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/bindings/LuaProperties.h"
#include "scripting/bindings/LuaViews.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/properties/ValueText.h"
#include "support/scripting/core_bindings_fixture.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace core_bindings_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kg = talvo::kiln_game;

// Both sides are text: the Lua expression and the printed form of its result. Numbers and booleans
// are thus compared as a script would see them printed.
struct Expression {
    const char* code;
    const char* expected;
};

class CoreBindings : public CoreBindingsFixture {
protected:
    // The check inside is non-fatal and prints the expression, so one run shows every failing row.
    void expect_all(std::initializer_list<Expression> cases)
    {
        for (const Expression& c : cases)
            EXPECT_EQ(eval(c.code), c.expected) << c.code;
    }
};

// The y axis points down. An angle of 0 looks towards negative y, positive x gives -90 and
// negative x gives 90. Straight down is compared through math.abs, so either sign of 180 is
// accepted.
TEST_F(CoreBindings, GeometryFollowsTheScreensAxes)
{
    // Rotating (1, 0) by 90 gives (0, 1), with the tiny float remainder of the cosine left in the
    // output. The segment functions clamp to the ends, so x = 15 becomes 10, while the line
    // function keeps 15. Parallel lines yield "0; 0" as their intersection, which could also be a
    // real point, so line_is_intersect is what tells the cases apart. The last pair meets at x =
    // 4.5, beyond both pairs of points, and still counts because lines are endless.
    expect_all({
        {"angle(Position(0, 0), Position(0, -10)) == 0", "true"},
        {"angle(Position(0, 0), Position(10, 0))", "-90"},
        {"angle(Position(0, 0), Position(-10, 0))", "90"},
        {"math.abs(angle(Position(0, 0), Position(0, 10)))", "180"},
        {"length(Position(1, 1), Position(4, 5))", "5"},
        {"rotate_point(Position(0, 0), Position(1, 0), 90)", "-4.37114e-08; 1"},
        {"rotate_point(Position(5, 5), Position(6, 5), 180)", "4; 5"},
        {"segment_nearest_point(Position(0, 0), Position(10, 0), Position(15, 3))", "10; 0"},
        {"segment_nearest_point(Position(0, 0), Position(10, 0), Position(-2, 3))", "0; 0"},
        {"segment_nearest_point(Position(0, 0), Position(10, 0), Position(4, 3))", "4; 0"},
        {"line_nearest_point(Position(0, 0), Position(10, 0), Position(15, 3))", "15; 0"},
        {"line_intersection(Position(0, 0), Position(10, 10), Position(0, 10), Position(10, 0))", "5; 5"},
        {"line_intersection(Position(0, 0), Position(1, 0), Position(0, 1), Position(1, 1))", "0; 0"},
        {"line_is_intersect(Position(0, 0), Position(1, 0), Position(0, 1), Position(1, 1))", "false"},
        {"line_is_intersect(Position(0, 0), Position(1, 0), Position(5, 1), Position(6, 3))", "true"},
    });
}

TEST_F(CoreBindings, SegmentsMeetWithTheirEndsIncluded)
{
    // In the last row the second segment lies on x + y = 4 and would cross the diagonal at (2, 2),
    // but it ends at x = 1, so the segments do not meet although their lines do.
    const struct {
        const char* segments;
        bool meet;
    } cases[] = {
        {"Position(0, 0), Position(10, 10), Position(0, 10), Position(10, 0)", true},
        {"Position(0, 0), Position(10, 0), Position(10, -5), Position(10, 5)", true}, // touches at b
        {"Position(0, 0), Position(10, 0), Position(11, -5), Position(11, 5)", false},
        {"Position(0, 0), Position(10, 0), Position(0, 1), Position(10, 1)", false}, // parallel
        {"Position(0, 0), Position(0, 10), Position(0, 5), Position(0, 15)", false}, // both vertical
        {"Position(0, 0), Position(4, 4), Position(0, 4), Position(1, 3)", false},   // short of the crossing
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(std::string("segment_is_intersect(") + c.segments + ")"), c.meet ? "true" : "false") << c.segments;
}

// The operators accept points and vectors mixed, and the left operand decides the result's type: a
// point minus a point stays a Point2, and a vector plus a point stays a Vector2. Printing keeps
// six significant digits, so 1234567 appears as 1.23457e+06. A colour made from three parts gets
// alpha 255, and a part above 255 wraps: 300 - 256 = 44.
TEST_F(CoreBindings, ValueTypesMixInOperatorsAndPrintInTheCLocale)
{
    expect_all({
        {"Position(1, 2) + Vector(Position(0, 0), Position(3, 4))", "4; 6"},
        {"Position(1, 2) + Position(3, 4)", "4; 6"},
        {"Position(5, 5) - Position(1, 2)", "4; 3"},
        {"(Position(5, 5) - Position(1, 2)).__typename()", "class talvo::math::Point2<float>"},
        {"(Vector(Position(0, 0), Position(1, 2)) + Position(1, 1)).__typename()", "class talvo::math::Vector2<float>"},
        {"Vector(Position(1, 1), Position(4, 5)):length()", "5"},
        {"Vector(Position(0, 0), Position(1, 2)) * 3", "3; 6"},
        {"Vector(Position(0, 0), Position(3, 6)) / 3", "1; 2"},
        {"Vector(Position(0, 0), Position(1, 2)) - Vector(Position(0, 0), Position(1, 1))", "0; 1"},
        {"Position(1.5, 2)", "1.5; 2"},
        {"Position(1234567, 0.1)", "1.23457e+06; 0.1"},
        {"Dimensions(3, 4)", "3; 4"},
        {"Dimensions(3, 4):vector()", "3; 4"},
        {"Dimensions(1, 2).__typename()", "class talvo::math::Dimensions2<int>"},
        {"Point3(1, 2, 3).__typename()", "class talvo::math::Point3<float>"},
        {"Position(1, 2):__eq(Vector(Position(0, 0), Position(1, 2)))", "true"},
        {"Position(1, 2) == Position(1, 2)", "true"},
        {"Position(1, 2) == Position(1, 3)", "false"},
        {"Color(1, 2, 3):alpha()", "255"},
        {"Color(1, 2, 3, 4):alpha()", "4"},
        {"Color(300, 2, 3):red()", "44"},
    });
    // Called with a colon, __typename receives the object as an argument and no overload takes
    // one. The rows above call it with a dot for that reason.
    EXPECT_NE(eval("(Position(5, 5) - Position(1, 2)):__typename()").find("No matching overload found"), std::string::npos);
}

TEST_F(CoreBindings, SettersChainOnTheSameObject)
{
    // An empty string from run means the script finished without an error; a failed assert would
    // return its message here. The script uses rawequal because == compares values and would also
    // accept a copy returned by a setter. The Dimensions lines show that width and lx, and height
    // and ly, reach the same stored numbers.
    EXPECT_EQ(run("p = Position(0, 0)\n"
                  "q = p:set_x(3):set_y(4)\n"
                  "assert(rawequal(p, q))\n"
                  "assert(p:x() == 3 and p:y() == 4)\n"
                  "d = Dimensions(1, 1)\n"
                  "assert(rawequal(d:set_width(7):set_ly(9), d))\n"
                  "assert(d:lx() == d:width() and d:lx() == 7 and d:height() == 9)\n"
                  "t = Point3(0, 0, 0):set_x(1):set_y(2):set_z(3)\n"
                  "assert(t:x() == 1 and t:y() == 2 and t:z() == 3)\n"
                  "v = Vector(Position(0, 0), Position(1, 2))\n"
                  "v:scale(2)\n"
                  "assert(v:x() == 2 and v:y() == 4 and v:position():y() == 4)\n"),
              "");
}

TEST_F(CoreBindings, CallsThatMatchNoOverloadRaiseTheBindingsError)
{
    // The list covers a wrong count, a wrong argument type, a setter without its value and print
    // with two arguments.
    const char* calls[] = {
        "Position(1)",  "Position('a', 2)", "length(Position(0, 0))",
        "Vector(1, 2)", "Color(1, 2)",      "Dimensions(1, 2):set_lx()",
        "print(1, 2)",
    };
    for (const char* call : calls) {
        const std::string error = run(call);
        // Searching backwards from position 0 can match just at the start, so a result of 0 means
        // the error begins with this text. The candidates that follow are left unchecked.
        EXPECT_EQ(error.rfind("No matching overload found, candidates:\n", 0), 0u) << call << ": " << error;
    }
    EXPECT_TRUE(boxes.empty());
}

// A looping interpolator that passes its end goes back to 0 and drops the excess: updates of 1 and
// 1.5 against a total of 2 give time 0, not 0.5. Without a loop the time runs on, so two updates
// of 2 reach 4 with a total of 3, and the value stays at the end.
TEST_F(CoreBindings, InterpolatorsLoopByRestartingAndGrowTheirTotalTime)
{
    // The linear keys hold 0 at time 1 and 10 at time 3, so time 2 gives 5 and time 1.5 gives 2.5.
    // Times before the first key give its value. The third key repeats time 3 and changes neither
    // the total nor the end value of 10. An interpolator without keys answers 0 for both value and
    // total time.
    EXPECT_EQ(run("c = CubicInterpolatorF()\n"
                  "c:add_key(0, 0) c:add_key(10, 2) c:set_loop()\n"
                  "c:update(1) c:update(1.5)\n"
                  "assert(c:time() == 0, c:time())\n"
                  "assert(c:total_time() == 2)\n"
                  "l = LinearInterpolatorF()\n"
                  "l:add_key(0, 1) l:add_key(10, 3) l:add_key(99, 3)\n"
                  "assert(l:total_time() == 3)\n"
                  "assert(l:value(2) == 5 and l:value(0) == 0 and l:value(5) == 10)\n"
                  "l:update(2) l:update(2)\n"
                  "assert(l:time() == 4 and l:value() == 10)\n"
                  "l:set_time(1.5) assert(l:value() == 2.5)\n"
                  "e = LinearInterpolatorF() assert(e:value() == 0 and e:total_time() == 0)\n"),
              "");
}

// Two kinds of argument are in play: added_point and added_time take an index counted from 1,
// while point takes a time.
TEST_F(CoreBindings, CubicPointsAreReadFromOneAndOutOfRangeRaises)
{
    // c and c3 are globals on purpose, because the loop below runs further scripts against the
    // same two objects. The single point of c3 is also its whole curve, so its own time of 0.5
    // returns z = 3.
    EXPECT_EQ(run("c = CubicInterpolator()\n"
                  "c:add_point(Position(0, 0), 0) c:add_point(Position(10, 20), 1)\n"
                  "assert(c:points_count() == 2)\n"
                  "assert(c:added_point(2) == Position(10, 20) and c:added_time(2) == 1)\n"
                  "local p = c:point(1) assert(p:x() == 10 and p:y() == 20, tostring(p))\n"
                  "c3 = CubicInterpolator3()\n"
                  "c3:add_point(Point3(1, 2, 3), 0.5)\n"
                  "assert(c3:added_point(1):z() == 3 and c3:total_time() == 0.5)\n"
                  "c3:set_z_ra(1) c3:set_z_rb(1)\n"
                  "assert(c3:point(0.5):z() == 3)\n"),
              "");
    // With two points in c, the indices 0, 3 and -1 all fall outside 1 to 2, and c3 holds one
    // point, so 2 is already too far. Each must surface as a Lua error carrying this text.
    for (const char* call : {"c:added_point(0)", "c:added_point(3)", "c:added_time(-1)", "c3:added_point(2)"})
        EXPECT_NE(run(call).find("invalid vector<T> subscript"), std::string::npos) << call;
}

TEST_F(CoreBindings, PropertiesCacheTheFirstReadAndFollowTheProperty)
{
    talvo::properties::PropertyManager manager;
    auto holder = std::make_shared<talvo::properties::PropertyHolder>(&manager, "scene/script");
    // Reading with a default creates the property holding that default. This seeds the holder
    // before the script reads it, which is why the script's own default of 9 for speed loses to
    // 2.5.
    holder->get_string("speed", "2.5");
    holder->get_string("table", "{{a}{b}}{{c}}");
    set_global("props", std::make_shared<kg::LuaProperties>(holder));

    // The first read of a missing name stores its default, so asking for "missing" with 5 still
    // answers 4. Position defaults are rounded to whole numbers with halves going away from zero:
    // 1.5 becomes 2 and -2.5 becomes -3. Array cells are addressed by row, then item, both from 1,
    // so (1, 2) is "b" and (2, 1) is "c". Cells outside the table read as an empty string instead
    // of raising.
    EXPECT_EQ(run("assert(props:number('speed', 9) == 2.5)\n"
                  "assert(props:number('missing', 4) == 4)\n"
                  "assert(props:number('missing', 5) == 4)\n" // the first default stays
                  "assert(props:bool('flag', true) == true)\n"
                  "assert(props:string('name', 'x') == 'x')\n"
                  "local p = props:position('at', Position(1.5, -2.5))\n"
                  "assert(p:x() == 2 and p:y() == -3, tostring(p))\n"
                  "assert(props:dimensions('size', Dimensions(3, 4)):width() == 3)\n"
                  "assert(props:color('tint', Color(1, 2, 3)):alpha() == 255)\n"
                  "arr = props:array('table')\n"
                  "assert(arr:width() == 2 and arr:height() == 2)\n"
                  "assert(arr:value(1, 2) == 'b' and arr:value(2, 1) == 'c')\n"
                  "assert(arr:value(1, 3) == '' and arr:value(3, 1) == '' and arr:value(0, 1) == '')\n"
                  "assert(props:array('none'):width() == 0 and props:array('none'):height() == 0)\n"),
              "");
    // The rounded default is what reaches the property itself, not just the value handed to the
    // script.
    EXPECT_EQ(holder->properties()->property("at")->value(), "2; -3");

    // These writes bypass the script object, so the next reads show whether its cached values
    // follow the properties.
    holder->properties()->property("speed")->set_value("7");
    holder->properties()->property("at")->set_value("10; 20");
    holder->properties()->property("table")->set_value("{{x}}");
    // arr is the global kept from the first script and is not fetched again, so an array handed
    // out earlier must show the new table as well.
    EXPECT_EQ(run("assert(props:number('speed', 0) == 7)\n"
                  "assert(props:position('at', Position(0, 0)) == Position(10, 20))\n"
                  "assert(arr:width() == 1 and arr:value(1, 1) == 'x')\n"),
              "");
}

// Reading a property ties the script object to later changes of it. The inner scope destroys that
// object while the holder and its properties live on.
TEST_F(CoreBindings, PropertyUpdatesAfterTheScriptObjectWentChangeNothing)
{
    talvo::properties::PropertyManager manager;
    auto holder = std::make_shared<talvo::properties::PropertyHolder>(&manager, "set");
    {
        kg::LuaProperties properties(holder);
        EXPECT_EQ(properties.number("speed", 1), 1);
        EXPECT_EQ(properties.array("rows")->width(), 0);
    }
    // No assertion follows because the writes are the check: an update handler still pointing at
    // the destroyed object would run here.
    holder->properties()->property("speed")->set_value("3");
    holder->properties()->property("rows")->set_value("{{1}}");
}

TEST_F(CoreBindings, SelectersGoToTheSinkWithTheirFlags)
{
    struct Call {
        std::string set, name, items;
        std::array<bool, 3> flags;
    };
    std::vector<Call> calls;
    // The setter returns the sink it replaces. The new one captures the local calls by reference,
    // so it must be removed before this test returns.
    const kg::LuaSelecterSink previous = kg::set_lua_selecter_sink(
        [&](const std::string& set, const std::string& name, const std::string& items, const std::array<bool, 3>& flags) {
            calls.push_back({set, name, items, flags});
        });
    talvo::properties::PropertyManager manager;
    set_global("props",
               std::make_shared<kg::LuaProperties>(std::make_shared<talvo::properties::PropertyHolder>(&manager, "level")));
    // The first flag marks the multi-value form, and the two optional arguments fill the second
    // and third. The call with false, true therefore arrives as true, false, true, and leaving
    // them out means false for both.
    EXPECT_EQ(run("props:set_selecter('mode', 'a;b')\n"
                  "props:set_selecter_multi_value('modes', 'c')\n"
                  "props:set_selecter_multi_value('more', 'd', false, true)\n"),
              "");
    // The old sink goes back before the ASSERT below, since a failing ASSERT leaves the function
    // at once and would skip the restore.
    kg::set_lua_selecter_sink(previous);
    ASSERT_EQ(calls.size(), 3u);
    // The set's name comes from the holder, not from the script, which passes just the selecter's
    // name and items.
    EXPECT_EQ(calls[0].set, "level");
    EXPECT_EQ(calls[0].name, "mode");
    EXPECT_EQ(calls[0].items, "a;b");
    EXPECT_EQ(calls[0].flags, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(calls[1].flags, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(calls[2].flags, (std::array<bool, 3>{true, false, true}));
    // The Lua object outlives the sink, so a script may still call it after the restore and must
    // not get an error.
    EXPECT_EQ(run("props:set_selecter('quiet', 'x')"), "") << "no sink: nothing happens";
}

TEST_F(CoreBindings, PacketViewsAnswerDefaultsAndRefuseUseAfterTheirCall)
{
    // The values are stored as text and converted on reading: "2.50" is the number 2.5 but keeps
    // its trailing zero as a string. A boolean is true for the exact text "true", so "True" reads
    // as false. Absent names answer 0, an empty string or false.
    kg::NamedProperties packet("open_door");
    packet.set_string("speed", "2.50");
    packet.set_string("loud", "True");
    packet.set_string("quiet", "true");
    {
        // The view is bound to this block, while the Lua global set from it remains afterwards.
        // That leftover handle is what the last check uses, and it must raise an error instead of
        // reaching the packet.
        kg::ScopedLuaView<kg::LuaNamedProperties> view(packet);
        set_global("packet", view.get());
        EXPECT_EQ(run("assert(packet:name() == 'open_door')\n"
                      "assert(packet:number('speed') == 2.5 and packet:number('none') == 0)\n"
                      "assert(packet:string('speed') == '2.50' and packet:string('none') == '')\n"
                      "assert(packet:boolean('quiet') and not packet:boolean('loud'))\n"
                      "assert(not packet:boolean('none'))\n"),
                  "");
    }
    EXPECT_NE(run("packet:name()").find("NamedProperties used after the call"), std::string::npos);
}

// A control that stores what it is told, so the test can see that calls from Lua pass through the
// wrapper.
class FakeControl : public kg::LuaControlFace {
public:
    void show() override { shown = true; }
    void hide() override { shown = false; }
    void set_position(const talvo::math::Point2<int>& p) override { at = p; }
    // The offset of 100 keeps the two position queries apart, so a wrapper that mixed them up
    // would fail.
    talvo::math::Point2<int> absolute_position() const override { return {at.x + 100, at.y + 100}; }
    talvo::math::Point2<int> position() const override { return at; }
    talvo::math::Dimensions2<int> dimensions() const override { return {30, 40}; }
    bool visible() const override { return shown; }

    bool shown = false;
    talvo::math::Point2<int> at;
};

TEST_F(CoreBindings, ControlHandlesAnswerSafelyOnceTheControlIsGone)
{
    auto control = std::make_shared<FakeControl>();
    set_global("control", std::make_shared<kg::LuaControlWrapper>(control));
    // Lua positions are floats and the control takes whole numbers, so 2.5 and -2.5 arrive as 3
    // and -3. Adding the fake's offset gives 103 and 97.
    EXPECT_EQ(run("control:show()\n"
                  "control:set_position(Position(2.5, -2.5))\n"
                  "assert(control:visible() and control:valid())\n"
                  "assert(control:position() == Position(3, -3))\n"
                  "assert(control:absolute_position() == Position(103, 97))\n"
                  "assert(control:dimensions():width() == 30)\n"),
              "");
    // The test holds the owning pointer, and the wrapper must not keep the control alive by
    // itself. After this reset the handle in Lua has nothing behind it.
    control.reset();
    // On a dead handle the commands do nothing and the queries answer false or zeros, so a script
    // that kept the handle runs on without an error. valid() lets it tell a missing control from a
    // hidden one, since both answer false to visible().
    EXPECT_EQ(run("control:show() control:hide() control:set_position(Position(1, 1))\n"
                  "assert(not control:visible() and not control:valid())\n"
                  "assert(control:position() == Position(0, 0) and control:absolute_position() == Position(0, 0))\n"
                  "assert(control:dimensions():width() == 0)\n"),
              "");
}

// A row is added when its outer brace closes, which is why "{}" gives one empty row and the
// unclosed "{{a}" gives none. Text outside the outer braces is skipped. In the deepest case the
// first closing brace ends the item "deep"; the second has no open item, so it takes everything
// since the block began, "{{deep}"; the third closes the row.
TEST(BraceLists, RowsAreTheOuterBlocksAndItemsTheInnermostBraces)
{
    const struct {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"{{1}{2}{3}}{{4}{5}}", {{"1", "2", "3"}, {"4", "5"}}},
        {"{{a}{b}}", {{"a", "b"}}},
        {"", {}},
        {"x{{a}}y", {{"a"}}},
        {"{}", {{}}},
        {"{{a}", {}},                          // never closed
        {"}{{a}}", {{"a"}}},                   // a stray closing brace is ignored
        {"{a}b}}", {{}}},                      // the block "a" holds no item; the rest is outside
        {"{{{deep}}}", {{"deep", "{{deep}"}}}, // items do not nest; a closing brace without an item takes the block's start
    };
    for (const auto& c : cases) {
        // The output starts with a leftover row, so a parser that appended without clearing first
        // would fail each case, including the one with empty text.
        std::vector<std::vector<std::string>> rows{{"stale"}};
        // Unbalanced text is not reported as a failure: the result is true for malformed rows too,
        // so a caller has to look at the rows themselves.
        EXPECT_TRUE(talvo::properties::parse_brace_lists(c.text, rows));
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

} // namespace

} // namespace core_bindings_test
