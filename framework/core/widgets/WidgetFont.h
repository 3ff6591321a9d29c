#pragma once
// The system font the widgets make for themselves when they have none:
// "Arial Unicode MS", not bold, italic or underlined.

#include <memory>

namespace Kiln {

class Font;

// Makes the font into an empty `font`. Throws when no system font can be
// made (no maker registered, or the maker fails).
void EnsureWidgetFont(std::shared_ptr<Font>& font, int pointSize, int script);

// The same for a draw, which must not throw: a failure is logged (once per
// distinct message) and `font` stays empty. Whether a font is there.
bool EnsureWidgetFontInDraw(std::shared_ptr<Font>& font, int pointSize, int script) noexcept;

} // namespace Kiln
