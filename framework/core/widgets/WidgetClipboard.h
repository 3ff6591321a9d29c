#pragma once
// Clipboard text as the widgets use it: UTF-8, through operations named as
// the application's own clipboard operations. The application installs
// itself once it offers a clipboard; until one is installed, both
// operations throw.

#include <string>

namespace Kiln {

class ClipboardAccess {
public:
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboard() = 0;

protected:
    ~ClipboardAccess() = default;
};

// The installed clipboard, or one whose operations throw talvo::Exception
// when none is installed.
ClipboardAccess& GetWidgetClipboard();
// Installs a clipboard (null removes it); returns the previous one.
ClipboardAccess* SetWidgetClipboard(ClipboardAccess* clipboard);

} // namespace Kiln
