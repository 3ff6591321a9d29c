#pragma once
// What draws the software cursor as the last thing of every frame: an update
// step with the time since the previous frame and a draw step at the cursor
// position.

namespace Kiln {

class Graphics;

class BaseCursorDrawer {
public:
    virtual ~BaseCursorDrawer() = default;
    // Advances the drawer by the seconds since the previous frame.
    virtual void update(float) {}
    // Draws the cursor with its hot spot at (x, y).
    virtual void draw(Graphics& graphics, int x, int y) = 0;
};

} // namespace Kiln
