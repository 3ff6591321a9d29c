/*
 * Asks for a time over a playing recording and turns the answer into a fast-forward target.
 * ShowDemoJumpDialog runs its own loop, drawing the replayed run's widgets underneath, until a
 * button, Enter or Escape sets the dialog's result or the application shuts down. On Ok the edit
 * text passes through GetTime, ParseDemoJumpTime and DemoJumpTarget to the recorder. The edit box
 * is a second child of the manager beside the dialog, so the dialog's overrides add, remove, stack
 * and place the two together.
 */
#include "framework/core/demo/DemoJumpDialog.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "framework/core/app/App.h"
#include "framework/core/util/Random.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

constexpr int kDialogWidth = 300;
constexpr int kEditHeight = 24;
constexpr int kGap = 10;
constexpr int kEscape = 27;
constexpr std::size_t kMaxStoredBytes = 1000;
// Small enough that value * 10, seconds * 60 and (seconds + 1) * 1000 all fit 64 bits after
// clamping.
constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40; // far beyond any recording
constexpr char kStoredTime[] = "DemoJumpTime";

std::int64_t SaturateSeconds(std::int64_t v) { return std::clamp(v, -kMaxSeconds, kMaxSeconds); }

// The C library's atoi, saturating.
std::int64_t ReadDecimal(const std::string& part)
{
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';
    std::int64_t value = 0;
    // Stops at the first character that is no digit: "12ab" reads as 12, and an empty part or a
    // lone sign as 0.
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = SaturateSeconds(value * 10 + (part[i] - '0'));
    return negative ? -value : value;
}

// The registry holds the last time typed; a program without a registry key
// or store has none.
bool HasRegistry(const KilnAppBase& app) { return !app.mRegKey.empty() && GetAppParts().readRegistryValue; }

std::wstring StoredTime(KilnAppBase& app)
{
    RegistryValue value;
    if (!HasRegistry(app) || !app.ReadRegistryValue(kStoredTime, value) || value.type != REGISTRY_SZ)
        return {};
    if (value.data.size() > kMaxStoredBytes)
        value.data.resize(kMaxStoredBytes);
    // Each byte up to the first zero becomes one character. StoreTime writes plain ASCII, so its
    // text comes back unchanged.
    std::wstring text;
    for (std::uint8_t byte : value.data) {
        if (byte == 0)
            break;
        text += static_cast<wchar_t>(byte);
    }
    return text;
}

void StoreTime(KilnAppBase& app, const std::string& text)
{
    if (!HasRegistry(app) || !GetAppParts().writeRegistryValue)
        return;
    // With its terminating zero.
    app.WriteRegistryValue(kStoredTime, REGISTRY_SZ, reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1);
}

} // namespace

// Empty parts count as 0, so "5:" is 300 and an empty text is 0. A sign belongs to its own part:
// "1:-30" is 60 - 30 = 30.
std::int64_t ParseDemoJumpTime(const std::string& text)
{
    std::int64_t seconds = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        seconds = SaturateSeconds(seconds * 60 + ReadDecimal(part));
        if (colon == std::string::npos)
            return seconds;
        start = colon + 1;
    }
}

// With 10000 steps of 10 ms and 90 seconds, 91 * 1000 / 10 = 9100 steps are taken off, leaving
// step 900. A time longer than the recording gives a negative target, which fast-forwards nothing.
std::int32_t DemoJumpTarget(std::int32_t demoLength, std::int64_t seconds, int frameTime)
{
    // A frame time of 0 would divide by zero: count it as 1 ms.
    const std::int64_t target = demoLength - (seconds + 1) * 1000 / std::max(frameTime, 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(target, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

DemoJumpDialog::DemoJumpDialog()
    : Dialog(nullptr, nullptr, 0, true, L"Jump To Time", L"", L"", BUTTONS_OK_CANCEL),
      edit(std::make_unique<EditWidget>(kEditId, this))
{
    // The application hears nothing of this dialog's buttons.
    dialogListener = nullptr;
    yesButton->label = L"Ok";
    noButton->label = L"Cancel";
    edit->maxChars = kMaxChars;
}

DemoJumpDialog::~DemoJumpDialog() { edit.reset(); }

void DemoJumpDialog::OnAddedToManager(WidgetManager* newManager)
{
    Dialog::OnAddedToManager(newManager);
    newManager->AddChild(edit.get());
}

void DemoJumpDialog::OnRemovedFromManager(WidgetManager* oldManager)
{
    Dialog::OnRemovedFromManager(oldManager);
    if (oldManager)
        oldManager->RemoveChild(edit.get());
}

void DemoJumpDialog::OnOrderChanged()
{
    // Restacking the dialog alone could leave it covering the edit box. Outside a manager there is
    // no order to mend.
    Dialog::OnOrderChanged();
    if (manager)
        manager->PlaceInFront(edit.get(), this);
}

void DemoJumpDialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // The base class goes first because the edit box is placed from the position of the Ok button.
    Dialog::Resize(newX, newY, newWidth, newHeight);
    const int left = backgroundInsets.left + contentInsets.left;
    const int right = backgroundInsets.right + contentInsets.right;
    edit->Resize(x + left, yesButton->y - kGap - kEditHeight, std::max(0, width - left - right), kEditHeight);
}

void DemoJumpDialog::Center(int areaWidth, int areaHeight)
{
    const int w = std::min(kDialogWidth, std::max(areaWidth, 0));
    // The base class's height doesn't include the edit box, so its height and gap are added here.
    // An area 800 wide gives a width of 300 at x 250; one narrower than 300 is filled.
    const int h = GetPreferredHeight(w) + kEditHeight + kGap;
    Resize((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

void DemoJumpDialog::OnEditText(int, const std::wstring&) { OnButtonClick(ID_YES); }

bool DemoJumpDialog::AllowKey(int, int key)
{
    if (key != kEscape)
        return true;
    OnButtonClick(ID_NO);
    return false;
}

std::string DemoJumpDialog::GetTime() const
{
    std::string text;
    // The '?' ends the number it stands in when the text is parsed.
    for (wchar_t c : edit->text)
        text += c >= 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

int ShowDemoJumpDialog()
{
    KilnAppBase* app = GetKilnApp();
    if (!app || !app->IsPlayingDemo() || app->Demo().IsToolOpen() || !app->mWidgetManager)
        return -1;
    WidgetManager& widgets = *app->mWidgetManager;

    WidgetManager tool(app);
    // Both managers share one game rectangle, so the mouse maps to the same coordinates in each.
    tool.SetMouseMapping(widgets.gameRect, widgets.gameRect);
    tool.screenImage = widgets.screenImage;
    DemoJumpDialog dialog;

    // Whatever way the dialog ends, the tool is closed and the replayed run
    // goes on without counting the time it stood still.
    // The dialog's cursors (a text cursor over the edit box) are put back too.
    struct Closing {
        KilnAppBase& app;
        WidgetManager& tool;
        DemoJumpDialog& dialog;
        int cursor;
        ~Closing()
        {
            // The dialog is still outside the manager if something threw before AddChild. This
            // destructor runs before those of dialog and tool, as closing is declared after them.
            if (dialog.manager)
                tool.RemoveChild(&dialog);
            app.Demo().CloseTool();
            app.Clock().ResetTimer();
            if (app.mCursorNum != cursor) {
                app.mCursorNum = cursor;
                app.ApplyCursor();
            }
        }
    } closing{*app, tool, dialog, app->mCursorNum};

    try {
        dialog.edit->SetText(StoredTime(*app));
        dialog.Center(tool.width, tool.height);
        tool.AddChild(&dialog);
        tool.SetFocusTo(dialog.edit.get());
        // While the tool is marked open, the check at the top also refuses a second jump dialog.
        app->Demo().OpenTool();

        for (;;) {
            tool.UpdateFrame();
            {
                // Drawing takes nothing of the replayed run's random numbers.
                RandomSideScope side;
                widgets.DrawScreen();
                tool.DrawScreen();
            }
            app->Redraw(nullptr);
            app->HandleToolInput(tool);
            // A shutdown leaves the result unset, which is returned as kCancel below.
            if (dialog.result != Dialog::kNoResult || app->mShutdown)
                break;
            // At least 1 ms, so a frame time of 0 doesn't make the loop spin.
            platform::sleep_ms(static_cast<std::uint32_t>(std::max(app->Clock().FrameTime(), 1)));
        }
    } catch (const std::exception& e) {
        talvo::log_error.write("The jump dialog failed: ") << e.what() << '\n';
        return -1;
    }

    if (dialog.result != Dialog::ID_YES)
        return DemoJumpDialog::kCancel;
    const std::string time = dialog.GetTime();
    // The text is kept as typed, not as seconds, so the next dialog opens with "1:30" rather than
    // 90.
    StoreTime(*app, time);
    app->Demo().FastForwardTo(DemoJumpTarget(app->Demo().Length(), ParseDemoJumpTime(time), app->Clock().FrameTime()));
    return DemoJumpDialog::kOk;
}

} // namespace Kiln
