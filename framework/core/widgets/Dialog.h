#pragma once
// The framework's message box: a draggable widget with a header line,
// word-wrapped body lines and a footer, and up to two dialog buttons along
// its bottom edge. It listens to its own buttons and reports presses and
// clicks to the application as its dialog listener.

#include <climits>
#include <memory>
#include <string>

#include "framework/core/widgets/ButtonListener.h"
#include "framework/core/widgets/ButtonWidget.h"
#include "framework/core/widgets/DialogListener.h"
#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Font;
class Image;

class Dialog : public Widget, public ButtonListener {
public:
    enum {
        ID_YES = 1000, // yes, OK or the footer button
        ID_NO = 1001,  // no or cancel
    };
    enum {
        BUTTONS_NONE = 0,
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3,
    };
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
    };
    static constexpr int kNoResult = INT_MAX;

    Dialog(std::shared_ptr<Image> componentImage, std::shared_ptr<Image> buttonComponentImage, int dialogId, bool isModal,
           const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int buttonMode);
    // Destroys the buttons (which leave the manager first).
    ~Dialog() override;

    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void Update() override;
    void OnOrderChanged() override;
    void SetColorAt(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void OnMouseDown(int x, int y, int button, int clickCount) override;
    void OnMouseUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;

    // Virtual operations added, in their fixed order.
    virtual void SetButtonFont(std::shared_ptr<Font> font);
    virtual void SetHeaderFont(std::shared_ptr<Font> font);
    virtual void SetLinesFont(std::shared_ptr<Font> font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's update steps until a button is clicked or the
    // dialog is detached; with autoKill the application then removes it.
    // kNoResult when the dialog went away first.
    virtual int WaitForResult(bool autoKill = false);

    // Button listener: presses and clicks of the two buttons.
    void OnButtonPress(int buttonId) override;
    void OnButtonClick(int buttonId) override;

    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    DialogListener* dialogListener = nullptr;
    std::shared_ptr<Image> componentImage;
    std::unique_ptr<DialogButton> yesButton;
    std::unique_ptr<DialogButton> noButton;
    std::wstring header;
    std::wstring footer;
    std::wstring lines;
    int buttonMode;
    std::shared_ptr<Font> headerFont;
    std::shared_ptr<Font> linesFont;
    int textJustification = 0;
    int lineSpacingOffset = 0;
    int buttonHeight = 24;
    Insets backgroundInsets;
    Insets contentInsets{24, 24, 24, 24};
    int headerSpacing = 10;
    bool dragging = false;
    int dragX = 0;
    int dragY = 0;
    int id;
    bool isModal;
    int result = kNoResult;
    int buttonGap = 8;
    int buttonSideMargin = 0;

private:
    // Makes the missing fonts; throws when they cannot be made.
    void EnsureFonts();
    // The same inside a draw; whether both fonts are there.
    bool EnsureFontsInDraw();
    void LayoutButtons();
    void SetCursor(int cursor);

    // Expires with the dialog, so a nested wait notices its deletion.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Kiln
