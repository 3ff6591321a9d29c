#pragma once
// Push buttons: a label, optional state images (or cells of one image), an
// animated hover highlight and a listener told of presses, clicks, holds,
// enters, leaves and moves. The dialog button draws a nine-slice frame from
// one component image.

#include <memory>
#include <string>

#include "framework/core/types/IntRect.h"
#include "framework/core/widgets/ButtonListener.h"
#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    // Colour table indices.
    enum {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
    };

    ButtonWidget(int id, ButtonListener* listener);

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int button, int clickCount) override;
    void OnMouseUp(int x, int y, int button, int clickCount) override;

    // Virtual operations added, in their fixed order.
    virtual void DrawButtonImage(Graphics* g, const std::shared_ptr<Image>& image, const IntRect& cell, int x, int y);
    virtual void SetFont(std::shared_ptr<Font> font);
    virtual bool IsButtonDown();

    int id;
    std::wstring label;
    int labelJustification = 0; // 0 centred, 1 right, else left
    std::shared_ptr<Font> font;
    std::shared_ptr<Image> buttonImage;
    std::shared_ptr<Image> overImage;
    std::shared_ptr<Image> downImage;
    std::shared_ptr<Image> disabledImage;
    IntRect normalRect;
    IntRect overRect;
    IntRect downRect;
    IntRect disabledRect;
    bool inverted = false;
    bool noDraw = false;
    bool frameless = false;
    ButtonListener* listener;
    double overAlpha = 0.0;
    double overAlphaFadeOutSpeed = 0.0;
    double overAlphaFadeInSpeed = 0.0;

protected:
    // Makes the label font when there is none and the label is not empty;
    // throws when it cannot be made.
    void EnsureFont();
    // The same inside a draw, logging instead of throwing; whether there
    // is a font.
    bool EnsureFontInDraw();
    // Invalidates when the hover change shows.
    void InvalidateForHover();
    bool HasOver() const { return overImage || overRect.width != 0; }

    // The system font made on demand.
    int defaultFontSize = 10;
    int defaultFontScript = 0;
};

class DialogButton : public ButtonWidget {
public:
    DialogButton(std::shared_ptr<Image> componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;

    std::shared_ptr<Image> componentImage;
    int pressOffsetX = 1;
    int pressOffsetY = 1;
    int labelOffsetX = 0;
    int labelOffsetY = 0;
};

} // namespace Kiln
