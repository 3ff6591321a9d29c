#pragma once
// Draws a script's debug output (its on_debug_draw) in design mode. It
// holds the script weakly: once the script is gone it draws nothing.

#include <memory>

#include "game/logic/RenderLayers.h"
#include "scripting/wrappers/LuaScriptFaces.h"

namespace talvo::kiln_game::kv_engine {

class LuaScriptWrapperBase;

class LuaDebugDrawRenderable : public BaseRenderable, public LuaDebugDrawing {
public:
    explicit LuaDebugDrawRenderable(std::weak_ptr<LuaScriptWrapperBase> script) : script_(std::move(script)) {}

    void remove() override { BaseRenderable::remove(); }

    void draw(Kiln::Graphics& graphics) override;

private:
    std::weak_ptr<LuaScriptWrapperBase> script_;
};

} // namespace talvo::kiln_game::kv_engine
