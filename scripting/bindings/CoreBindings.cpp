// The luabind registrations of the core classes: one translation unit, so
// luabind's templates are compiled once.
#include "scripting/bindings/CoreBindings.h"

#include <array>
#include <memory>
#include <string>

extern "C" {
#include <lua.h>
}

// The shared-pointer converter before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <luabind/return_reference_to_policy.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/bindings/LuaInterpolators.h"
#include "scripting/bindings/LuaProperties.h"
#include "scripting/bindings/LuaSerializers.h"
#include "scripting/bindings/LuaValueTypes.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/host/LuaMessageBox.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using math::DimensionsI;
using math::Point3F;
using math::PositionF;
using math::VectorF;

// Type names of the records, as saved games know them.
const char* position_typename() { return "class talvo::math::Point2<float>"; }
// A fixed text, not taken from the C++ type, and bound as __typename of the class. Moving or
// renaming the type must leave it unchanged, since stored data is matched against it.
const char* dimensions_typename() { return "class talvo::math::Dimensions2<int>"; }
const char* vector_typename() { return "class talvo::math::Vector2<float>"; }
const char* point3_typename() { return "class talvo::math::Point3<float>"; }

// The window takes a C string; the pointer belongs to text and is valid only during this call.
void wnd_print_html(const std::string& text) { lua_debug_wnd::DebugLuaWndCallback::instance()->print_html(text.c_str()); }
void wnd_print(const std::string& text) { lua_debug_wnd::DebugLuaWndCallback::instance()->print(text.c_str()); }
void wnd_clear() { lua_debug_wnd::DebugLuaWndCallback::instance()->clear(); }

// Position.
float position_x(const PositionF& p) { return p.x; }
float position_y(const PositionF& p) { return p.y; }
// Takes and returns the object by reference, so a script changes the value it holds and not a
// copy. The registration uses return_reference_to(_1), which hands Lua the first argument again in
// place of a new object, so calls chain: for a Position(1, 2), p:set_x(5):set_y(7) leaves p at (5,
// 7). The setters of Dimensions and Point3 follow the same pattern.
PositionF& position_set_x(PositionF& p, float x)
{
    p.x = x;
    return p;
}
PositionF& position_set_y(PositionF& p, float y)
{
    p.y = y;
    return p;
}
VectorF position_vector(const PositionF& p) { return math::to_vector(p); }
// The comparison is exact, without a tolerance: coordinates that differ in the last bit are
// unequal, and a NaN equals nothing, not even itself.
bool position_eq(const PositionF& a, const PositionF& b) { return a.x == b.x && a.y == b.y; }
bool position_eq_vector(const PositionF& a, const VectorF& b) { return a.x == b.x && a.y == b.y; }
// Two overloads share each operator name, and luabind picks one by the operand types. The left
// operand decides the result: Position plus Vector is a Position, Vector plus Position a Vector,
// with the same coordinates either way, so (1, 2) and (3, 4) give (4, 6).
PositionF position_add(const PositionF& a, const PositionF& b) { return a + b; }
PositionF position_add_vector(const PositionF& a, const VectorF& b) { return a + b; }
// The difference of two positions is again a Position; a script that wants a Vector calls vector()
// on the result or constructs one from the two positions.
PositionF position_sub(const PositionF& a, const PositionF& b) { return a - b; }
PositionF position_sub_vector(const PositionF& a, const VectorF& b) { return a - b; }
std::string position_text(const PositionF& p) { return pair_text(p.x, p.y); }

// Dimensions.
int dimensions_width(const DimensionsI& d) { return d.width; }
int dimensions_height(const DimensionsI& d) { return d.height; }
// Bound under two names, set_width and set_lx, as the height setter is under set_height and
// set_ly; a change here shows under both.
DimensionsI& dimensions_set_width(DimensionsI& d, int width)
{
    d.width = width;
    return d;
}
DimensionsI& dimensions_set_height(DimensionsI& d, int height)
{
    d.height = height;
    return d;
}
// The casts are needed because list initialisation refuses the narrowing from int to float. Values
// up to 16777216 stay exact; 16777217 would become 16777216.
VectorF dimensions_vector(const DimensionsI& d) { return {static_cast<float>(d.width), static_cast<float>(d.height)}; }
std::string dimensions_text(const DimensionsI& d) { return pair_text(d.width, d.height); }

// Vector.
float vector_x(const VectorF& v) { return v.x; }
float vector_y(const VectorF& v) { return v.y; }
float vector_length(const VectorF& v) { return math::length(v); }
// Changes the vector in place and returns nothing, unlike the * operator, which gives a new one:
// scaling (3, 4) by 2 leaves (6, 8) in the script's own value. No coordinate setters are bound for
// Vector, so this is the one bound call that modifies it.
void vector_scale(VectorF& v, float k) { v = v * k; }
PositionF vector_position(const VectorF& v) { return math::to_position(v); }
bool vector_eq(const VectorF& a, const VectorF& b) { return a.x == b.x && a.y == b.y; }
bool vector_eq_position(const VectorF& a, const PositionF& b) { return a.x == b.x && a.y == b.y; }
VectorF vector_add(const VectorF& a, const VectorF& b) { return a + b; }
// The position is converted first, so that the vector operator is used and the result stays a
// Vector.
VectorF vector_add_position(const VectorF& a, const PositionF& b) { return a + math::to_vector(b); }
VectorF vector_sub(const VectorF& a, const VectorF& b) { return a - b; }
VectorF vector_sub_position(const VectorF& a, const PositionF& b) { return a - math::to_vector(b); }
// The number has to stand on the right: v * 2 matches this overload, while 2 * v matches none that
// is registered.
VectorF vector_mul(const VectorF& a, float k) { return a * k; }
VectorF vector_div(const VectorF& a, float k) { return a / k; }
std::string vector_text(const VectorF& v) { return pair_text(v.x, v.y); }

// Point3.
float point3_x(const Point3F& p) { return p.x; }
float point3_y(const Point3F& p) { return p.y; }
float point3_z(const Point3F& p) { return p.z; }
Point3F& point3_set_x(Point3F& p, float v)
{
    p.x = v;
    return p;
}
Point3F& point3_set_y(Point3F& p, float v)
{
    p.y = v;
    return p;
}
Point3F& point3_set_z(Point3F& p, float v)
{
    p.z = v;
    return p;
}

// Color.
int color_alpha(const LuaColor& c) { return c.alpha; }
int color_red(const LuaColor& c) { return c.red; }
int color_green(const LuaColor& c) { return c.green; }
int color_blue(const LuaColor& c) { return c.blue; }

// Properties.
void properties_set_selecter(LuaProperties& p, const std::string& name, const std::string& items)
{
    // This form turns all three flags off; the two forms below always turn the first one on.
    p.set_selecter(name, items, {false, false, false});
}
void properties_set_selecter_multi(LuaProperties& p, const std::string& name, const std::string& items)
{
    p.set_selecter(name, items, {true, false, false});
}
// Shares the Lua name set_selecter_multi_value with the function above, and luabind tells them
// apart by the number of arguments. Name and items alone give {true, false, false}; with false and
// true added the flags are {true, false, true}.
void properties_set_selecter_multi_flags(LuaProperties& p, const std::string& name, const std::string& items, bool second,
                                         bool third)
{
    p.set_selecter(name, items, {true, second, third});
}

// IOStream: one value at a time between the stack and the stream.
void io_save(LuaIOStreamWrapper& stream, const luabind::object& value)
{
    lua_State* state = value.interpreter();
    // The stream works on stack slots and not on luabind objects, so the value is pushed first and
    // its absolute index noted. An absolute index stays right while more values are pushed above
    // it.
    value.push(state);
    const int index = lua_gettop(state);
    try {
        stream.save(index);
    } catch (...) {
        // Resetting to index - 1 drops the value and anything left above it: with 3 values before
        // the push, index is 4 and the stack goes back to 3. It is done before the rethrow as
        // well, so that a failed save leaves nothing behind.
        lua_settop(state, index - 1);
        throw;
    }
    lua_settop(state, index - 1);
}

// Turns the top of the stack into an object and removes it there. The object takes its own
// reference to the value before the pop; popped first, the value could be collected or its slot
// reused.
luabind::object pop_object(lua_State* state)
{
    luabind::object result(luabind::from_stack(state, -1));
    lua_pop(state, 1);
    return result;
}

// luabind fills in the lua_State parameter itself, so a script calls load() without arguments.
luabind::object io_load(LuaIOStreamWrapper& stream, lua_State* state)
{
    stream.load();
    // The loaded value lies on top of the stack of the stream's own state, so it is popped from
    // there; the caller's state serves only when the stream has none.
    return pop_object(stream.state() ? stream.state() : state);
}

// One call for both directions: the result is whatever lies on top of the stack after the stream's
// work. If the stream pushes nothing, that is still the argument, and the script gets its own
// value back.
luabind::object io_serialize(LuaIOStreamWrapper& stream, const luabind::object& value)
{
    lua_State* state = value.interpreter();
    value.push(state);
    const int index = lua_gettop(state);
    try {
        stream.serialize(index);
    } catch (...) {
        lua_settop(state, index - 1);
        throw;
    }
    // Taken before the stack is reset, because the reset removes the slot it is read from.
    luabind::object result(luabind::from_stack(state, -1));
    lua_settop(state, index - 1);
    return result;
}

// Serializers of the bound records: 32-bit words, little-endian.
template <class Record, class Field>
bool read_record(io::IStream& in, Record& record, Field Record::*first, Field Record::*second)
{
    // The fields are read in the order given, which has to match the order in which the writer put
    // them out. When the first read fails, the second is not tried.
    return in.read_value(record.*first) && in.read_value(record.*second);
}

// Gives a pointer to the record inside the Lua value at the index, or null when the value is of
// another type. The failed cast is caught here so that the writers can put out a default record in
// its place.
template <class Record>
const Record* record_at(lua_State* state, int index)
{
    try {
        // The luabind object is a temporary, but the pointer refers to the value in the stack
        // slot, so it holds for as long as that slot keeps the value.
        return luabind::object_cast<const Record*>(luabind::object(luabind::from_stack(state, index)));
    } catch (const luabind::cast_failed&) {
        return nullptr;
    }
}

// Writes two floats in every case, x before y. A value that is no Position is written as a default
// one, which keeps the length of the record fixed and the values after it in place for the reader.
void write_position(io::OStream& out, lua_State* state, int index)
{
    const PositionF* p = record_at<PositionF>(state, index);
    const PositionF value = p ? *p : PositionF();
    out.write_value(value.x);
    out.write_value(value.y);
}

// Pushes exactly one value whether or not the reads succeed, so the caller can count on one new
// stack slot.
void read_position(io::IStream& in, lua_State* state)
{
    PositionF value;
    read_record(in, value, &PositionF::x, &PositionF::y);
    // The record is copied into Lua, so the local variable may go out of scope afterwards.
    luabind::object(state, value).push(state);
}

void write_dimensions(io::OStream& out, lua_State* state, int index)
{
    const DimensionsI* d = record_at<DimensionsI>(state, index);
    const DimensionsI value = d ? *d : DimensionsI();
    // The cast fixes the stored word at 32 bits whatever integer type the field has;
    // read_dimensions expects width and height in this order.
    out.write_value(static_cast<std::int32_t>(value.width));
    out.write_value(static_cast<std::int32_t>(value.height));
}

void read_dimensions(io::IStream& in, lua_State* state)
{
    DimensionsI value;
    read_record(in, value, &DimensionsI::width, &DimensionsI::height);
    luabind::object(state, value).push(state);
}

// The bytes have the same layout as those of a Position. Only the type name under which the pair
// is registered tells the two apart, so the records cannot be told from their data alone.
void write_vector(io::OStream& out, lua_State* state, int index)
{
    const VectorF* v = record_at<VectorF>(state, index);
    const VectorF value = v ? *v : VectorF();
    out.write_value(value.x);
    out.write_value(value.y);
}

void read_vector(io::IStream& in, lua_State* state)
{
    VectorF value;
    read_record(in, value, &VectorF::x, &VectorF::y);
    luabind::object(state, value).push(state);
}

// Registers the pair under the type name of the sample value on top of the
// stack, which it pops.
void add_serializer(lua_State* state, LuaSerializerWriter writer, LuaSerializerReader reader)
{
    // The name is kept in a string of its own before the pop, since the sample may be collected
    // once it has left the stack. The pop comes before the check, so the stack is balanced even
    // when no name is found and nothing is registered.
    const std::string name = lua_type_name(state, -1);
    lua_pop(state, 1);
    if (!name.empty())
        LuaSerializerRegistry::instance().add(name, writer, reader);
}

} // namespace

// Fills the shared serializer registry with one writer and reader pair per type. Each sample
// pushed here is popped by add_serializer, so the stack ends as it began.
void register_lua_serializers(lua_State* state)
{
    // Only the type of a sample matters, not its value. Taking the name from a real value keeps
    // the registry key equal to what lua_type_name gives for such a value later.
    lua_pushboolean(state, 1);
    add_serializer(state, &write_lua_boolean, &read_lua_boolean);
    lua_pushnumber(state, 0);
    add_serializer(state, &write_lua_number, &read_lua_number);
    lua_pushstring(state, "");
    add_serializer(state, &write_lua_string, &read_lua_string);
    // luabind can push this record only after its class is registered in the same state, and the
    // same holds for the two records below.
    luabind::object(state, PositionF()).push(state);
    add_serializer(state, &write_position, &read_position);
    luabind::object(state, DimensionsI()).push(state);
    add_serializer(state, &write_dimensions, &read_dimensions);
    luabind::object(state, VectorF()).push(state);
    add_serializer(state, &write_vector, &read_vector);
    // Registered by name, without a sample: a Lua number sample already leads to the plain number
    // pair above.
    LuaSerializerRegistry::instance().add(lua_double_type_name, &write_lua_double, &read_lua_double);
}

// Registers everything in the global table, since module gets no name. Classes with a shared_ptr
// as second template argument are held through it, so Lua and C++ can share one object; the others
// are held by value. Small free functions serve as methods, with the object as first parameter,
// where the C++ type offers fields or needs fixed arguments. Methods overloaded in C++, such as
// value and point, need the static_cast, because the address of an overloaded method is ambiguous
// without it; scripts then choose by passing a time or nothing.
void register_core_lua_bindings(lua_State* state)
{
    using luabind::class_;
    using luabind::constructor;
    using luabind::def;
    using luabind::return_reference_to;

    // One scope (in parentheses: a comma list in a subscript).
    luabind::module(state)[(
        def("print", &lua_message_box), def("wnd_print_html", &wnd_print_html), def("wnd_print", &wnd_print),
        def("wnd_clear", &wnd_clear), def("length", &lua_length), def("angle", &lua_angle),
        def("rotate_point", &rotate_point), def("line_nearest_point", &line_nearest_point),
        def("segment_nearest_point", &segment_nearest_point), def("line_is_intersect", &line_is_intersect),
        def("segment_is_intersect", &segment_is_intersect), def("line_intersection", &line_intersection),

        class_<PositionF>("Position")
            .def(constructor<float, float>())
            .def("x", &position_x)
            .def("y", &position_y)
            .def("set_x", &position_set_x, return_reference_to(_1))
            .def("set_y", &position_set_y, return_reference_to(_1))
            .def("vector", &position_vector)
            .def("__eq", &position_eq)
            .def("__eq", &position_eq_vector)
            .def("__add", &position_add)
            .def("__add", &position_add_vector)
            .def("__sub", &position_sub)
            .def("__sub", &position_sub_vector)
            .def("__tostring", &position_text)
            .def("__typename", &position_typename),

        class_<DimensionsI>("Dimensions")
            .def(constructor<int, int>())
            .def("width", &dimensions_width)
            .def("height", &dimensions_height)
            .def("lx", &dimensions_width)
            .def("ly", &dimensions_height)
            .def("set_lx", &dimensions_set_width, return_reference_to(_1))
            .def("set_ly", &dimensions_set_height, return_reference_to(_1))
            .def("set_width", &dimensions_set_width, return_reference_to(_1))
            .def("set_height", &dimensions_set_height, return_reference_to(_1))
            .def("vector", &dimensions_vector)
            .def("__tostring", &dimensions_text)
            .def("__typename", &dimensions_typename),

        class_<VectorF>("Vector")
            .def(constructor<const PositionF&, const PositionF&>())
            .def("x", &vector_x)
            .def("y", &vector_y)
            .def("length", &vector_length)
            .def("scale", &vector_scale)
            .def("position", &vector_position)
            .def("__eq", &vector_eq)
            .def("__eq", &vector_eq_position)
            .def("__add", &vector_add)
            .def("__add", &vector_add_position)
            .def("__sub", &vector_sub)
            .def("__sub", &vector_sub_position)
            .def("__mul", &vector_mul)
            .def("__div", &vector_div)
            .def("__tostring", &vector_text)
            .def("__typename", &vector_typename),

        class_<Point3F>("Point3")
            .def(constructor<float, float, float>())
            .def("x", &point3_x)
            .def("y", &point3_y)
            .def("z", &point3_z)
            .def("set_x", &point3_set_x, return_reference_to(_1))
            .def("set_y", &point3_set_y, return_reference_to(_1))
            .def("set_z", &point3_set_z, return_reference_to(_1))
            .def("__typename", &point3_typename),

        class_<LuaColor>("Color")
            .def(constructor<int, int, int>())
            .def(constructor<int, int, int, int>())
            .def("alpha", &color_alpha)
            .def("red", &color_red)
            .def("green", &color_green)
            .def("blue", &color_blue),

        class_<LuaMatching>("Matching").def(constructor<>()).def("match", &LuaMatching::match),

        class_<LuaControlWrapper, std::shared_ptr<LuaControlWrapper>>("Control")
            .def("show", &LuaControlWrapper::show)
            .def("hide", &LuaControlWrapper::hide)
            .def("set_position", &LuaControlWrapper::set_position)
            .def("absolute_position", &LuaControlWrapper::absolute_position)
            .def("position", &LuaControlWrapper::position)
            .def("dimensions", &LuaControlWrapper::dimensions)
            .def("visible", &LuaControlWrapper::visible)
            .def("valid", &LuaControlWrapper::valid),

        class_<LuaProperties, std::shared_ptr<LuaProperties>>("Properties")
            .def("number", &LuaProperties::number)
            .def("bool", &LuaProperties::boolean)
            .def("string", &LuaProperties::string)
            .def("position", &LuaProperties::position)
            .def("dimensions", &LuaProperties::dimensions)
            .def("color", &LuaProperties::color)
            .def("array", &LuaProperties::array)
            .def("set_selecter", &properties_set_selecter)
            .def("set_selecter_multi_value", &properties_set_selecter_multi)
            .def("set_selecter_multi_value", &properties_set_selecter_multi_flags),

        class_<LuaPropertiesArray, std::shared_ptr<LuaPropertiesArray>>("PropertiesArray")
            .def("width", &LuaPropertiesArray::width)
            .def("height", &LuaPropertiesArray::height)
            .def("value", &LuaPropertiesArray::value),

        class_<LuaNamedProperties, std::shared_ptr<LuaNamedProperties>>("NamedProperties")
            .def("name", &LuaNamedProperties::name)
            .def("string", &LuaNamedProperties::string)
            .def("number", &LuaNamedProperties::number)
            .def("boolean", &LuaNamedProperties::boolean),

        class_<LuaLinearInterpolatorF>("LinearInterpolatorF")
            .def(constructor<>())
            .def("update", &LuaLinearInterpolatorF::update)
            .def("set_time", &LuaLinearInterpolatorF::set_time)
            .def("set_loop", &LuaLinearInterpolatorF::set_loop)
            .def("add_key", &LuaLinearInterpolatorF::add_key)
            .def("value", static_cast<float (LuaLinearInterpolatorF::*)() const>(&LuaLinearInterpolatorF::value))
            .def("value", static_cast<float (LuaLinearInterpolatorF::*)(float) const>(&LuaLinearInterpolatorF::value))
            .def("time", &LuaLinearInterpolatorF::time)
            .def("total_time", &LuaLinearInterpolatorF::total_time),

        class_<LuaCubicInterpolatorF>("CubicInterpolatorF")
            .def(constructor<>())
            .def("update", &LuaCubicInterpolatorF::update)
            .def("set_time", &LuaCubicInterpolatorF::set_time)
            .def("set_loop", &LuaCubicInterpolatorF::set_loop)
            .def("add_key", &LuaCubicInterpolatorF::add_key)
            .def("set_ra", &LuaCubicInterpolatorF::set_ra)
            .def("set_rb", &LuaCubicInterpolatorF::set_rb)
            .def("value", static_cast<float (LuaCubicInterpolatorF::*)()>(&LuaCubicInterpolatorF::value))
            .def("value", static_cast<float (LuaCubicInterpolatorF::*)(float)>(&LuaCubicInterpolatorF::value))
            .def("time", &LuaCubicInterpolatorF::time)
            .def("total_time", &LuaCubicInterpolatorF::total_time),

        class_<LuaCubicInterpolator>("CubicInterpolator")
            .def(constructor<>())
            .def("update", &LuaCubicInterpolator::update)
            .def("set_time", &LuaCubicInterpolator::set_time)
            .def("set_loop", &LuaCubicInterpolator::set_loop)
            .def("add_point", &LuaCubicInterpolator::add_point)
            .def("set_x_ra", &LuaCubicInterpolator::set_x_ra)
            .def("set_x_rb", &LuaCubicInterpolator::set_x_rb)
            .def("set_y_ra", &LuaCubicInterpolator::set_y_ra)
            .def("set_y_rb", &LuaCubicInterpolator::set_y_rb)
            .def("points_count", &LuaCubicInterpolator::points_count)
            .def("added_point", &LuaCubicInterpolator::added_point)
            .def("added_time", &LuaCubicInterpolator::added_time)
            .def("point", static_cast<PositionF (LuaCubicInterpolator::*)()>(&LuaCubicInterpolator::point))
            .def("point", static_cast<PositionF (LuaCubicInterpolator::*)(float)>(&LuaCubicInterpolator::point))
            .def("time", &LuaCubicInterpolator::time)
            .def("total_time", &LuaCubicInterpolator::total_time),

        class_<LuaCubicInterpolator3>("CubicInterpolator3")
            .def(constructor<>())
            .def("update", &LuaCubicInterpolator3::update)
            .def("set_time", &LuaCubicInterpolator3::set_time)
            .def("set_loop", &LuaCubicInterpolator3::set_loop)
            .def("add_point", &LuaCubicInterpolator3::add_point)
            .def("set_x_ra", &LuaCubicInterpolator3::set_x_ra)
            .def("set_x_rb", &LuaCubicInterpolator3::set_x_rb)
            .def("set_y_ra", &LuaCubicInterpolator3::set_y_ra)
            .def("set_y_rb", &LuaCubicInterpolator3::set_y_rb)
            .def("set_z_ra", &LuaCubicInterpolator3::set_z_ra)
            .def("set_z_rb", &LuaCubicInterpolator3::set_z_rb)
            .def("points_count", &LuaCubicInterpolator3::points_count)
            .def("added_point", &LuaCubicInterpolator3::added_point)
            .def("added_time", &LuaCubicInterpolator3::added_time)
            .def("point", static_cast<Point3F (LuaCubicInterpolator3::*)()>(&LuaCubicInterpolator3::point))
            .def("point", static_cast<Point3F (LuaCubicInterpolator3::*)(float)>(&LuaCubicInterpolator3::point))
            .def("time", &LuaCubicInterpolator3::time)
            .def("total_time", &LuaCubicInterpolator3::total_time),

        class_<LuaIOStreamWrapper, std::shared_ptr<LuaIOStreamWrapper>>("IOStream")
            .def("serialize", &io_serialize)
            .def("save", &io_save)
            .def("load", &io_load)
            .def("loading", &LuaIOStreamWrapper::loading))];
    // Has to follow the module call, because the samples for Position, Dimensions and Vector need
    // their classes registered.
    register_lua_serializers(state);
}

} // namespace talvo::kiln_game::kv_engine
