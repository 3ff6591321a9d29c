#pragma once
// Draws a script's debug output (its on_debug_draw) in design mode. It
// holds the script weakly: once the script is gone it draws nothing.

#include <memory>

#include "game/logic/RenderLayers.h"

namespace talvo::kiln_game::kv_engine {

class LuaScriptWrapperBase;

class LuaDebugDrawRenderable : public BaseRenderable {
public:
    explicit LuaDebugDrawRenderable(std::weak_ptr<LuaScriptWrapperBase> script) : script_(std::move(script)) {}

    void draw(Kiln::Graphics& graphics) override;

private:
    std::weak_ptr<LuaScriptWrapperBase> script_;
};

} // namespace talvo::kiln_game::kv_engine
