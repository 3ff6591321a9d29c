/*
 * Delivers button events by button id, with empty defaults so that a listener overrides just what
 * it needs.
 */
#pragma once
// Receiver of button notifications.

namespace Kiln {

class ButtonListener {
public:
    // An override of this one replaces the forwarding to OnButtonPress.
    virtual void OnButtonPressCount(int id, int /*clickCount*/) { OnButtonPress(id); }
    virtual void OnButtonPress(int) {}
    virtual void OnButtonClick(int) {}
    virtual void OnButtonHeld(int) {}
    virtual void OnButtonMouseEnter(int) {}
    virtual void OnButtonMouseLeave(int) {}
    virtual void OnButtonMouseMove(int, int, int) {}

protected:
    // Protected and non-virtual, so outside code cannot delete a listener through this type.
    ~ButtonListener() = default;
};

} // namespace Kiln
