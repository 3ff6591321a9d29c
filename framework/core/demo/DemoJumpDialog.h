#pragma once
// The jump dialog of a playing recording: a time typed as [[h:]m:]s,
// counted back from the end of the recording, becomes the fast-forward
// target. It runs modally on a widget manager of its own, so the replayed
// run's widgets never see its input.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/widgets/Dialog.h"
#include "framework/core/widgets/EditWidget.h"

namespace Kiln {

// The seconds of a typed time: its ':'-separated parts, each read as a
// decimal integer the way the C library's atoi does, folded left to right
// as seconds * 60 + part (1:30 is 90, 2:0:5 is 7205). Saturates instead of
// overflowing.
std::int64_t ParseDemoJumpTime(const std::string& text);

// The update step (seconds + 1) seconds before the end of a recording of
// demoLength steps of frameTime ms, within the range of a step count.
std::int32_t DemoJumpTarget(std::int32_t demoLength, std::int64_t seconds, int frameTime);

class DemoJumpDialog : public Dialog, public EditListener {
public:
    static constexpr int kEditId = 100;
    static constexpr int kMaxChars = 500;
    // Dialog results: Ok and Cancel (also for closing).
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    DemoJumpDialog();
    ~DemoJumpDialog() override;

    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void OnOrderChanged() override;
    void Resize(int x, int y, int width, int height) override;

    // Enter chooses Ok, Escape Cancel.
    void OnEditText(int id, const std::wstring& text) override;
    bool AllowKey(int id, int key) override;
    bool AllowChar(int, wchar_t) override { return true; }
    bool AllowText(int, const std::wstring&) override { return true; }

    // Puts the dialog in the middle of an area of this size.
    void Center(int areaWidth, int areaHeight);
    // The edit text as 8-bit text (characters beyond ASCII become '?').
    std::string GetTime() const;

    std::unique_ptr<EditWidget> edit;
};

// Shows the jump dialog over the playing recording and waits for it (the
// replayed run stands still meanwhile). Ok stores the text as
// "DemoJumpTime" in the registry and sets the fast-forward target. Returns
// DemoJumpDialog::kOk or kCancel, or -1 when no recording is playing or the
// dialog cannot be made.
int ShowDemoJumpDialog();

} // namespace Kiln
