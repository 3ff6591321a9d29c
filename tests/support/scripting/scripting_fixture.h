#pragma once
// The scripting tests' fixture: a fresh working folder, the message boxes
// recorded with scripted answers, no pak interface unless a test mounts
// one, and a new Lua state from the host.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/host/LuaHost.h"
#include "scripting/host/LuaScriptsLoader.h"
#include "support/core_fixture.h"

namespace scripting_test {

namespace kv = talvo::kiln_game::kv_engine;

struct Box {
    std::string caption;
    std::string text;
    std::uint32_t flags = 0;
    int answer = 0;
};

class ScriptingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        previous_hook_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            int answer = platform::message_box_default_answer(request.flags);
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            boxes.push_back({platform::utf8_from_utf16(request.caption), platform::utf8_from_utf16(request.text),
                             request.flags, answer});
            return answer;
        });
        previous_pak_ = Kiln::SetSharedPakInterface(nullptr);
        kv::create_lua_state();
        L = kv::lua_state();
        ASSERT_NE(L, nullptr);
    }

    void TearDown() override
    {
        kv::close_lua_state();
        kv::LuaScriptsLoader::instance().error_filter = {};
        talvo::lua_debug_wnd::DebugLuaWndCallback::destroy_instance();
        pak_.reset();
        Kiln::SetSharedPakInterface(previous_pak_);
        platform::set_message_box_hook(std::move(previous_hook_));
        std::filesystem::current_path(previous_folder_);
    }

    // A file below the working folder.
    void write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(folder_.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        core_test::write_file(path.string(), text);
    }

    // Packs the folder below the working folder into an archive, mounts it
    // alone, and removes the folder from the disk.
    void mount_as_archive(const std::string& relative)
    {
        Kiln::PakWriter writer;
        ASSERT_TRUE(writer.AddFolder(folder_ / relative, relative)) << writer.GetError();
        const std::string archive = folder_ / "test.pak";
        ASSERT_TRUE(writer.Write(archive)) << writer.GetError();
        std::filesystem::remove_all(folder_ / relative);
        pak_ = std::make_unique<PakInterface>();
        ASSERT_TRUE(pak_->MountArchive(archive));
        Kiln::SetSharedPakInterface(pak_.get());
    }

    // Runs Lua code; the error message, or empty.
    std::string run(const std::string& code)
    {
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            const char* text = lua_tostring(L, -1);
            error = text ? text : "(no message)";
        }
        lua_settop(L, top);
        return error;
    }

    // The text of what the expression gives ("nil" for nil).
    std::string eval(const std::string& expression)
    {
        const int top = lua_gettop(L);
        std::string value = "(error)";
        if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
            value = lua_tostring(L, -1);
        else
            value = std::string("(error) ") + lua_tostring(L, -1);
        lua_settop(L, top);
        return value;
    }

    core_test::TempFolder folder_{"orvelle-scripting-"};
    lua_State* L = nullptr;
    std::vector<Box> boxes;
    std::deque<int> answers; // the next boxes' answers; then the default button

private:
    std::filesystem::path previous_folder_;
    platform::message_box_hook previous_hook_;
    PakInterface* previous_pak_ = nullptr;
    std::unique_ptr<PakInterface> pak_;
};

} // namespace scripting_test
