#pragma once
// The views the engine hands to a script for the length of one call: an
// action packet (Lua "NamedProperties") and an object stream (Lua
// "IOStream"). Lua may keep the object after the call; the engine closes
// the view when the call returns, and every later use raises an error
// instead of reaching what the view pointed to.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

struct lua_State;

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game {

class NamedProperties;

// Raised by a view used after its call (a Lua error in the script).
class LuaClosedView : public std::runtime_error {
public:
    explicit LuaClosedView(const char* view);
};

// A view made for one call: handed to Lua by shared pointer, closed when
// the call's scope ends.
template <class View>
class ScopedLuaView {
public:
    template <class... Args>
    explicit ScopedLuaView(Args&&... args) : view_(std::make_shared<View>(std::forward<Args>(args)...))
    {
    }
    ~ScopedLuaView() { view_->close(); }
    ScopedLuaView(const ScopedLuaView&) = delete;
    ScopedLuaView& operator=(const ScopedLuaView&) = delete;

    const std::shared_ptr<View>& get() const { return view_; }
    View* operator->() const { return view_.get(); }

private:
    std::shared_ptr<View> view_;
};

class LuaNamedProperties {
public:
    explicit LuaNamedProperties(const NamedProperties& packet) : packet_(&packet) {}

    std::string name() const;
    // The parameter's text, or the empty text.
    std::string string(const std::string& key) const;
    // The text by the C library's text-to-double rule, as a float; 0 when absent.
    float number(const std::string& key) const;
    // True only when present and exactly "true".
    bool boolean(const std::string& key) const;

    void close() { packet_ = nullptr; }
    bool open() const { return packet_ != nullptr; }

private:
    const NamedProperties& packet() const;

    const NamedProperties* packet_;
};

class LuaIOStreamWrapper {
public:
    // Exactly one stream is given; the state is the one the values live in.
    LuaIOStreamWrapper(io::OStream& out, lua_State* state) : out_(&out), state_(state) {}
    LuaIOStreamWrapper(io::IStream& in, lua_State* state) : in_(&in), state_(state) {}

    // Writes the value at the index (one record); nothing without an output
    // stream.
    void save(int index);
    // Reads one record and pushes its value; nil without an input stream.
    void load();
    // When loading pushes load(), else saves the value at the index and
    // pushes it again.
    void serialize(int index);
    bool loading() const;

    void close();
    bool open() const { return state_ != nullptr; }
    lua_State* state() const { return state_; }

private:
    lua_State* checked_state() const;

    io::OStream* out_ = nullptr;
    io::IStream* in_ = nullptr;
    lua_State* state_ = nullptr;
};

} // namespace talvo::kiln_game
