// System fonts made by the widgets.

#include "framework/core/widgets/WidgetFont.h"

#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "framework/core/app/Graphics.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

// Makes the widgets' system font on first need and keeps it in the caller's pointer, so a pointer
// already filled returns at once. The drawing variant calls the throwing one and turns its
// exception into a log entry and a false result.
const char kWidgetFontFace[] = "Arial Unicode MS";

} // namespace

void EnsureWidgetFont(std::shared_ptr<Font>& font, int pointSize, int script)
{
    if (font)
        return;
    font = MakeSysFont(kWidgetFontFace, pointSize, script, false, false, false);
    if (!font)
        TALVO_THROW(talvo::Exception(std::string("The system font ") + kWidgetFontFace + " could not be made"));
}

bool EnsureWidgetFontInDraw(std::shared_ptr<Font>& font, int pointSize, int script) noexcept
{
    try {
        EnsureWidgetFont(font, pointSize, script);
    } catch (const std::exception& e) {
        static std::mutex lock;
        static std::set<std::string> reported;
        // The function is noexcept, so an exception from the lock, the set or the log would end
        // the program if it escaped here.
        try {
            std::lock_guard hold(lock);
            if (reported.insert(e.what()).second)
                talvo::log_error.write("A widget drew without its font: ") << e.what() << '\n';
        } catch (...) {
        }
    }
    return font != nullptr;
}

} // namespace Kiln
