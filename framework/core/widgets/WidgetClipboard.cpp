// The clipboard the widgets use.

#include "framework/core/widgets/WidgetClipboard.h"

#include <atomic>

#include "talvo/Exception.h"

namespace Kiln {

namespace {

// Gives widgets a clipboard reference that is never null: the installed object, or a fallback
// whose two operations throw. The installed pointer is read and exchanged atomically, without a
// lock.
class MissingClipboard final : public ClipboardAccess {
public:
    void CopyToClipboard(const std::string&) override { Fail(); }
    std::string GetClipboard() override { Fail(); }

private:
    [[noreturn]] static void Fail()
    {
        TALVO_THROW(talvo::Exception("The application's clipboard is not available in this build"));
    }
};

std::atomic<ClipboardAccess*> gClipboard{nullptr};

} // namespace

ClipboardAccess& GetWidgetClipboard()
{
    static MissingClipboard missing;
    ClipboardAccess* installed = gClipboard.load();
    return installed ? *installed : missing;
}

// The installed object is not owned here, so its installer must keep it alive until it is
// replaced.
ClipboardAccess* SetWidgetClipboard(ClipboardAccess* clipboard) { return gClipboard.exchange(clipboard); }

} // namespace Kiln
