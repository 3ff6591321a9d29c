#pragma once
// The scripting fixture with the core bindings registered in its state.

// The shared-pointer converter comes before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "scripting/bindings/CoreBindings.h"
#include "support/scripting/scripting_fixture.h"

namespace scripting_test {

class CoreBindingsFixture : public ScriptingFixture {
protected:
    void SetUp() override
    {
        ScriptingFixture::SetUp();
        if (!L)
            return;
        kv::register_core_lua_bindings(L);
    }

    // Sets a global of the state to a value made by luabind.
    template <class T>
    void set_global(const char* name, const T& value)
    {
        luabind::globals(L)[name] = value;
    }
};

} // namespace scripting_test
