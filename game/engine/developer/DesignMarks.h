#pragma once
// The design marks overlay: a text list over the scene of what the level
// logic depends on (the game's global marks, the current scene's local
// marks, the active tasks and the counters). The game shows it on
// "draw_marks" and takes it away on the next one.

#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/logic/RenderLayers.h"

namespace Kiln {
class Graphics;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneGameFace;

// One line of the overlay.
struct DesignMarksLine {
    enum Kind { heading, empty_note, entry };
    Kind kind = entry;
    std::wstring text;
    // Drawn 5 pixels lower than the line before (a section's heading).
    bool gap = false;
};

// The overlay's lines for the game, in drawing order.
std::vector<DesignMarksLine> design_marks_lines(const KelvaneGameFace& game);
Kiln::Color design_marks_color(DesignMarksLine::Kind kind);

class DesignMarksRenderable : public BaseRenderable {
public:
    // Draws the lines of the running game in "Courier New" 12 from the top
    // left of the 4:3 play area; nothing without a game.
    void draw(Kiln::Graphics& graphics) override;
};

} // namespace talvo::kiln_game::kv_engine
