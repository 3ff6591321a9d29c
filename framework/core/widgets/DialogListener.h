#pragma once
// Receiver of dialog button notifications.

namespace Kiln {

class DialogListener {
public:
    virtual void OnDialogButtonPress(int, int) {}
    virtual void OnDialogButtonClick(int, int) {}

protected:
    ~DialogListener() = default;
};

} // namespace Kiln
