// The marker list of playback: a framework dialog listing the marks of the
// recording that lie ahead, with the time from each to the end; a double
// click on one fast-forwards to it. It runs its own loop, in which the game
// stands still and only the list takes input.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/Dialog.h"
#include "framework/core/widgets/WidgetFont.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace Kiln {

using namespace platform;

namespace {

constexpr int kListFontSize = 10;
constexpr int kMinRows = 4;
constexpr int kMaxRows = 15;
constexpr int kMinListWidth = 200;
constexpr std::uint32_t kLoopPauseMs = 10;

struct MarkerEntry {
    std::wstring text;
    std::int32_t step = 0;
};

// "name (hh:mm:ss)": the time from the marker to the end of the recording.
std::wstring MarkerText(const DemoMarker& marker, int demoLength, int frameTime)
{
    const std::int64_t ms = (std::int64_t(demoLength) - marker.step) * frameTime;
    char time[64];
    std::snprintf(time, sizeof time, " (%02lld:%02lld:%02lld)", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60));
    std::wstring text = talvo::to_wstring(marker.name);
    text.append(time, time + std::char_traits<char>::length(time));
    return text;
}

// A list of lines, one selectable at a time, scrolled with the wheel.
class MarkerListBox final : public Widget {
public:
    MarkerListBox(std::vector<MarkerEntry> entries, std::shared_ptr<Font> font, int rowHeight)
        : entries_(std::move(entries)), font_(std::move(font)), rowHeight_(std::max(rowHeight, 1))
    {
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(255, 255, 255));
        g->FillRect(0, 0, width, height);
        g->SetColor(Color(128, 128, 128));
        g->DrawRect(0, 0, width - 1, height - 1);
        g->SetFont(font_);
        const int ascent = g->GetFontAscent();
        for (int row = top_; row < static_cast<int>(entries_.size()) && row < top_ + VisibleRows(); ++row) {
            const int y = 1 + (row - top_) * rowHeight_;
            if (row == selected_) {
                g->SetColor(Color(0, 0, 128));
                g->FillRect(1, y, width - 2, rowHeight_);
                g->SetColor(Color(255, 255, 255));
            } else {
                g->SetColor(Color(0, 0, 0));
            }
            g->DrawString(entries_[static_cast<std::size_t>(row)].text, 3, y + ascent);
        }
    }

    void OnMouseDown(int, int py, int button, int clickCount) override
    {
        if (button != 0)
            return;
        const int row = top_ + (py - 1) / rowHeight_;
        if (py < 1 || row >= static_cast<int>(entries_.size()))
            return;
        selected_ = row;
        if (clickCount == 2)
            chosen_ = row;
        Invalidate();
    }

    void OnMouseWheel(int delta) override
    {
        const int last = std::max(0, static_cast<int>(entries_.size()) - VisibleRows());
        top_ = std::clamp(top_ - delta, 0, last);
        Invalidate();
    }

    // The step of the entry double-clicked; -1 while none is.
    std::int32_t ChosenStep() const { return chosen_ < 0 ? -1 : entries_[static_cast<std::size_t>(chosen_)].step; }
    bool Chosen() const { return chosen_ >= 0; }

private:
    int VisibleRows() const { return std::max(1, (height - 2) / rowHeight_); }

    std::vector<MarkerEntry> entries_;
    std::shared_ptr<Font> font_;
    int rowHeight_;
    int selected_ = -1;
    int chosen_ = -1;
    int top_ = 0;
};

} // namespace

int KilnAppBase::ShowMarkerList()
{
    if (mDemo.IsMarkerListOpen() || !mWidgetManager)
        return -1;
    const int frameTime = std::max(mClock.FrameTime(), 1);
    std::vector<MarkerEntry> entries;
    for (const DemoMarker& marker : mDemo.Markers())
        if (static_cast<std::int64_t>(marker.step) > mUpdateCount)
            entries.push_back({MarkerText(marker, mDemo.Length(), frameTime), static_cast<std::int32_t>(marker.step)});

    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<MarkerListBox> list;
    try {
        std::shared_ptr<Font> font;
        EnsureWidgetFont(font, kListFontSize, 0);
        std::unique_ptr<Graphics> g = MakeGraphics(nullptr);
        g->SetFont(font);
        int widest = 0;
        for (const MarkerEntry& e : entries)
            widest = std::max(widest, g->GetFontStringWidth(e.text));
        const int rowHeight = std::max(1, g->GetFontHeight());
        const int rows = std::clamp(static_cast<int>(entries.size()), kMinRows, kMaxRows);

        dialog = std::make_unique<Dialog>(nullptr, nullptr, 0, true, L"Marker List", L"", L"CLOSE", Dialog::BUTTONS_FOOTER);
        // Its button tells the list, not the game.
        dialog->dialogListener = nullptr;
        const Dialog::Insets& c = dialog->contentInsets;
        const int listWidth =
            std::clamp(widest + g->GetFontCharWidth(L'x') + 6, kMinListWidth, std::max(kMinListWidth, mWidth - 80));
        const int listHeight = rows * rowHeight + 2;
        const int dialogWidth = listWidth + c.left + c.right;
        const int baseHeight = dialog->GetPreferredHeight(dialogWidth);
        g->SetFont(dialog->headerFont);
        const int listY = c.top + g->GetFontHeight() - g->GetFontAscentPadding() + dialog->headerSpacing;
        const int dialogHeight = baseHeight + listHeight + dialog->headerSpacing;
        dialog->Resize((mWidth - dialogWidth) / 2, std::max(0, (mHeight - dialogHeight) / 2), dialogWidth, dialogHeight);
        list = std::make_unique<MarkerListBox>(std::move(entries), font, rowHeight);
        list->Resize(c.left, listY, listWidth, listHeight);
        dialog->AddChild(list.get());
    } catch (const std::exception& e) {
        talvo::log_error.write("The marker list cannot be shown: ") << e.what() << '\n';
        return -1;
    }

    // However the loop ends, the dialog leaves the manager before it goes.
    struct Shown {
        KilnAppBase& app;
        Dialog& dialog;
        ~Shown()
        {
            app.Demo().CloseMarkerList();
            app.mWidgetManager->PopModalWidget(&dialog);
            app.mWidgetManager->RemoveChild(&dialog);
        }
    };
    mWidgetManager->AddChild(dialog.get());
    mWidgetManager->PushModalWidget(dialog.get());
    mDemo.OpenMarkerList();
    {
        Shown shown{*this, *dialog};
        std::vector<Widget*> updated{dialog.get(), list.get()};
        if (dialog->yesButton)
            updated.push_back(dialog->yesButton.get());
        RunDeveloperModalLoop(updated, [&] { return dialog->result != Dialog::kNoResult || list->Chosen(); });
    }
    const std::int32_t step = list->ChosenStep();
    list.reset();
    if (step > mUpdateCount) {
        mDemo.FastForwardTo(step);
        return 1;
    }
    return 0;
}

void KilnAppBase::RunDeveloperModalLoop(const std::vector<Widget*>& updated, const std::function<bool()>& done)
{
    // Messages queued before the loop are the main loop's.
    std::list<QueuedMessage> earlier;
    earlier.swap(mDeferredMessages);
    while (!mShutdown && !done()) {
        msg m;
        while (!mShutdown && peek_message(m)) {
            translate_message(m);
            dispatch_message(m);
        }
        bool closing = false;
        while (!mDeferredMessages.empty() && !closing) {
            const QueuedMessage q = mDeferredMessages.front();
            mDeferredMessages.pop_front();
            switch (q.message) {
            case WM_CLOSE:
                // The program is being closed: the loop ends and the main
                // loop takes the close.
                earlier.push_back(q);
                closing = true;
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Keys reach the widgets only; the developer keys acted in
                // the window procedure already.
                mWidgetManager->HandleKeyDown(static_cast<int>(q.wparam));
                break;
            default:
                HandleQueuedMessage(q);
                break;
            }
        }
        if (closing)
            break;
        for (Widget* widget : updated)
            widget->Update();
        if (done())
            break;
        DrawDirtyStuff();
        sleep_ms(kLoopPauseMs);
    }
    mDeferredMessages.splice(mDeferredMessages.begin(), earlier);

    // What was held down in the loop is not held in the game; the time spent
    // is not caught up.
    ClearKeyStates();
    if (mWidgetManager->capturedButtons != 0) {
        mWidgetManager->ReleaseCapturedButtons();
        release_capture();
    }
    mClock.ResetTimer();
}

} // namespace Kiln
