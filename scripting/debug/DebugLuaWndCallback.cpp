/*
 * Connects the program to an optional debug window module, loaded on the first show() or hide().
 * Calls to the window ask the module's entry again through window(), and a null entry or a null
 * answer turns them into nothing. The single instance is made on demand and stays until
 * destroy_instance() takes it down.
 */
#include "scripting/debug/DebugLuaWndCallback.h"

#include "platform/module/module.h"

namespace talvo::lua_debug_wnd {

namespace {

DebugLuaWndCallback* g_instance = nullptr;

} // namespace

DebugLuaWndCallback::DebugLuaWndCallback() : string_table_(std::make_unique<std::map<std::string, std::string>>()) {}

DebugLuaWndCallback::~DebugLuaWndCallback() = default;

DebugLuaWndCallback* DebugLuaWndCallback::instance()
{
    if (!g_instance)
        g_instance = new DebugLuaWndCallback;
    return g_instance;
}

DebugLuaWndCallback* DebugLuaWndCallback::existing() { return g_instance; }

void DebugLuaWndCallback::destroy_instance()
{
    DebugLuaWndCallback* self = g_instance;
    if (!self)
        return;
    // Cleared first, so existing() already answers null while the teardown runs.
    g_instance = nullptr;
    if (self->module_) {
        self->interface_ = nullptr;
        // The detach must come while entry_ can still be called: entry_ points into the module, so
        // it is used here and cleared before module_ is released.
        if (luadebug_wnd::LuaDebugInterface* window = self->window())
            window->set_callback(nullptr);
        self->entry_ = nullptr;
        self->module_.reset();
    }
    delete self;
}

void DebugLuaWndCallback::load()
{
    if (load_tried_)
        return;
    // Set before the attempt, so a failed load is not tried again on later calls; only a new
    // instance starts over.
    load_tried_ = true;
    module_ = platform::module::load(luadebug_wnd::kLuaDebugModuleName);
    if (!module_)
        return;
    entry_ = reinterpret_cast<luadebug_wnd::LuaDebugInterfaceEntry>(module_->symbol(luadebug_wnd::kLuaDebugEntryName));
    if (!entry_)
        return;
    luadebug_wnd::LuaDebugInterface* window = entry_();
    if (window)
        window->set_callback(this);
    interface_ = window;
}

luadebug_wnd::LuaDebugInterface* DebugLuaWndCallback::window() const { return entry_ ? entry_() : nullptr; }

void DebugLuaWndCallback::show()
{
    load();
    if (luadebug_wnd::LuaDebugInterface* w = window()) {
        // Changed only when there is a window, so is_shown() stays false without the module.
        shown_ = true;
        w->show();
    }
}

void DebugLuaWndCallback::hide()
{
    load();
    if (luadebug_wnd::LuaDebugInterface* w = window()) {
        shown_ = false;
        w->hide();
    }
}

void DebugLuaWndCallback::clear()
{
    if (luadebug_wnd::LuaDebugInterface* w = window())
        w->clear();
}

void DebugLuaWndCallback::print(const char* text)
{
    if (luadebug_wnd::LuaDebugInterface* w = window())
        w->print(text ? text : "");
}

void DebugLuaWndCallback::print_html(const char* text)
{
    if (luadebug_wnd::LuaDebugInterface* w = window())
        w->print_html(text ? text : "");
}

} // namespace talvo::lua_debug_wnd
