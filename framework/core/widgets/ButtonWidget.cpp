// Push buttons and dialog buttons.

#include "framework/core/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetFont.h"
#include "framework/core/widgets/WidgetManager.h"

namespace Kiln {

namespace {

// The constructors pass the row count 6 by hand; a change in the number of rows here or in the
// dialog table must be made there too.
constexpr int kButtonColors[][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

constexpr int kDialogButtonColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

// A cell with a width stands for a picture inside buttonImage, so a state can have a picture
// without an image of its own.
bool HasImageOrCell(const std::shared_ptr<Image>& image, const IntRect& cell) { return image || cell.width != 0; }

// Maps an opacity of 0 to 1 onto 0 to 255, cutting off the fraction: 0.5 gives 127.
Color HoverTint(double overAlpha) { return Color(255, 255, 255, static_cast<int>(overAlpha * 255)); }

} // namespace

// ---------------------------------------------------------------------------
// ButtonWidget

ButtonWidget::ButtonWidget(int buttonId, ButtonListener* buttonListener) : id(buttonId), listener(buttonListener)
{
    hasAlpha = true;
    SetColorsRGB(kButtonColors, 6);
}

void ButtonWidget::EnsureFont()
{
    if (!label.empty())
        EnsureWidgetFont(font, defaultFontSize, defaultFontScript);
}

// The result tells whether a font is present, not whether there is a label: a font given through
// SetFont counts even when the label is empty.
bool ButtonWidget::EnsureFontInDraw()
{
    if (!label.empty())
        EnsureWidgetFontInDraw(font, defaultFontSize, defaultFontScript);
    return font != nullptr;
}

// Asks for a redraw just when hovering can change the picture: the button is held down, it has a
// hover picture, or the two label colours differ.
void ButtonWidget::InvalidateForHover()
{
    if (isDown || HasOver())
        Invalidate();
    else if (GetColorAt(COLOR_LABEL_HILITE) != GetColorAt(COLOR_LABEL))
        Invalidate();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Made here rather than in the first draw, so a missing system font
    // fails outside drawing.
    EnsureFont();
    // Fades out only when the button is neither held nor hovered; if it is held and the pointer
    // has left, the opacity stays where it is. With a speed of 0.25 a full highlight is gone after
    // four updates, and with a speed of 0 after one.
    if (!isDown && !isOver && overAlpha > 0) {
        overAlpha = overAlphaFadeOutSpeed > 0 ? std::max(0.0, overAlpha - overAlphaFadeOutSpeed) : 0.0;
        Invalidate();
    } else if (isOver && overAlphaFadeInSpeed > 0 && overAlpha < 1) {
        overAlpha = std::min(1.0, overAlpha + overAlphaFadeInSpeed);
        Invalidate();
    }
    // Repeats on each update while the button is held under the pointer. It comes last, so no
    // member is used after the listener returns.
    if (isDown && isOver && listener)
        listener->OnButtonHeld(id);
}

void ButtonWidget::SetDisabled(bool disable)
{
    Widget::SetDisabled(disable);
    // Without a disabled picture this override requests no redraw itself.
    if (HasImageOrCell(disabledImage, disabledRect))
        Invalidate();
}

void ButtonWidget::OnMouseEnter()
{
    Widget::OnMouseEnter();
    // Without a fade-in, what is left of an earlier fade-out must go: any opacity above 0 would
    // make Draw show a tinted hover picture instead of the plain one.
    if (overAlphaFadeInSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    InvalidateForHover();
    if (listener)
        listener->OnButtonMouseEnter(id);
}

void ButtonWidget::OnMouseLeave()
{
    Widget::OnMouseLeave();
    // Without a fade-out the highlight ends at once. With one, a button that had no fade-in still
    // has opacity 0, so it starts from 1 to give Update something to fade.
    if (overAlphaFadeOutSpeed == 0 && overAlpha > 0)
        overAlpha = 0;
    else if (overAlphaFadeOutSpeed > 0 && overAlpha == 0)
        overAlpha = 1;
    InvalidateForHover();
    if (listener)
        listener->OnButtonMouseLeave(id);
}

void ButtonWidget::OnMouseMove(int px, int py)
{
    Widget::OnMouseMove(px, py);
    if (listener)
        listener->OnButtonMouseMove(id, px, py);
}

// The listener comes last: it may remove or destroy the button.
void ButtonWidget::OnMouseDown(int px, int py, int button, int clickCount)
{
    Widget::OnMouseDown(px, py, button, clickCount);
    Invalidate();
    if (listener)
        listener->OnButtonPressCount(id, clickCount);
}

void ButtonWidget::OnMouseUp(int px, int py, int button, int clickCount)
{
    Widget::OnMouseUp(px, py, button, clickCount);
    // A release counts as a click only over the button, with a manager attached and the
    // application in focus. The answer is kept in a local before the listener is called.
    const bool click = isOver && manager && manager->appHasFocus;
    Invalidate();
    if (click && listener)
        listener->OnButtonClick(id);
}

// A cell with a width selects a part of buttonImage and the image argument is then ignored;
// without buttonImage nothing is drawn. A cell of width 0 means the separate image is drawn whole.
void ButtonWidget::DrawButtonImage(Graphics* g, const std::shared_ptr<Image>& image, const IntRect& cell, int px, int py)
{
    if (cell.width != 0) {
        if (buttonImage)
            g->DrawImageSrcRect(buttonImage.get(), px, py, cell);
    } else if (image) {
        g->DrawImage(image.get(), px, py);
    }
}

void ButtonWidget::SetFont(std::shared_ptr<Font> newFont) { font = std::move(newFont); }

// Dragging the pointer off a held button ends the pressed look, and coming back restores it.
bool ButtonWidget::IsButtonDown() { return isDown && isOver && !disabled; }

void ButtonWidget::Draw(Graphics* g)
{
    if (noDraw)
        return;
    EnsureFontInDraw();
    int labelX = 0;
    int labelY = 0;
    const bool hasLabel = font && !label.empty();
    if (font) {
        g->SetFont(font);
        const int labelWidth = g->GetFontStringWidth(label);
        const int ascent = g->GetFontAscent();
        // Justification 0 centres, 1 aligns right and other values align left: a 40 pixel label in
        // a width of 100 starts at 30, 60 or 0.
        labelX = labelJustification == 0 ? (width - labelWidth) / 2 : labelJustification == 1 ? width - labelWidth : 0;
        // With height 30 and ascent 12 this is (30 - 2 - 1 + 12) / 2 = 19 in integer arithmetic.
        labelY = (height - ascent / 6 - 1 + ascent) / 2;
    }
    // Acts as an exclusive or: an inverted button looks pressed at rest and raised while held.
    const bool pressed = IsButtonDown() != inverted;
    const Color& labelColor = GetColorAt(isOver ? COLOR_LABEL_HILITE : COLOR_LABEL);

    // A hover or disabled image alone does not select image mode; such a button is drawn in
    // colours.
    if (buttonImage || downImage) {
        if (pressed) {
            // A down picture is drawn in place. Without one, the hover or normal picture is moved
            // by one pixel to suggest the press, and the label moves along in either case.
            if (HasImageOrCell(downImage, downRect))
                DrawButtonImage(g, downImage, downRect, 0, 0);
            else if (HasOver())
                DrawButtonImage(g, overImage, overRect, 1, 1);
            else
                DrawButtonImage(g, buttonImage, normalRect, 1, 1);
            if (hasLabel) {
                g->SetColor(GetColorAt(COLOR_LABEL_HILITE));
                g->DrawString(label, labelX + 1, labelY + 1);
            }
            return;
        }
        const bool hasNormal = HasImageOrCell(buttonImage, normalRect);
        // The order sets the priority: disabled, then a fade in progress, then plain hover, then
        // normal. A disabled button without a disabled picture goes on to the later cases.
        if (disabled && HasImageOrCell(disabledImage, disabledRect)) {
            DrawButtonImage(g, disabledImage, disabledRect, 0, 0);
        } else if (overAlpha > 0 && HasOver()) {
            // The normal picture lies under a partly transparent highlight; at full opacity it is
            // not needed.
            if (hasNormal && overAlpha < 1)
                DrawButtonImage(g, buttonImage, normalRect, 0, 0);
            g->SetColorizeImages(true);
            g->SetColor(HoverTint(overAlpha));
            DrawButtonImage(g, overImage, overRect, 0, 0);
            // Switched off again so that the tint does not reach later image draws on the same
            // Graphics.
            g->SetColorizeImages(false);
        } else if ((isOver || isDown) && HasOver()) {
            DrawButtonImage(g, overImage, overRect, 0, 0);
        } else if (hasNormal) {
            DrawButtonImage(g, buttonImage, normalRect, 0, 0);
        }
        if (hasLabel) {
            g->SetColor(labelColor);
            g->DrawString(label, labelX, labelY);
        }
        return;
    }

    // Colour mode: a face with a bevel of filled one-pixel lines.
    if (!frameless) {
        g->SetColor(GetColorAt(COLOR_BKG));
        g->FillRect(0, 0, width, height);
        // Swapping the two outline colours makes the face look sunken instead of raised.
        const Color& topLeft = GetColorAt(pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
        const Color& bottomRight = GetColorAt(pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
        g->SetColor(topLeft);
        // The top and left lines stop one pixel short, and the bottom and right ones run the full
        // length and own the shared corners. At width 80 the top line covers x 0 to 78 and the
        // right line is x 79.
        g->FillRect(0, 0, width - 1, 1);
        g->FillRect(0, 0, 1, height - 1);
        g->SetColor(bottomRight);
        g->FillRect(0, height - 1, width, 1);
        g->FillRect(width - 1, 0, 1, height);
        g->SetColor(GetColorAt(COLOR_MEDIUM_OUTLINE));
        // The inner shade lies next to the dark outline: top and left when pressed, bottom and
        // right otherwise.
        if (pressed) {
            g->FillRect(1, 1, width - 3, 1);
            g->FillRect(1, 1, 1, height - 3);
        } else {
            g->FillRect(1, height - 2, width - 2, 1);
            g->FillRect(width - 2, 1, 1, height - 2);
        }
    }
    if (hasLabel) {
        g->SetColor(labelColor);
        g->DrawString(label, labelX + (pressed ? 1 : 0), labelY + (pressed ? 1 : 0));
    }
}

// ---------------------------------------------------------------------------
// DialogButton

DialogButton::DialogButton(std::shared_ptr<Image> image, int buttonId, ButtonListener* buttonListener)
    : ButtonWidget(buttonId, buttonListener), componentImage(std::move(image))
{
    // The base constructor has already run, so these values replace its colours and font defaults.
    wantsHandCursor = true;
    defaultFontSize = 12;
    defaultFontScript = 1;
    SetColorsRGB(kDialogButtonColors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (noDraw)
        return;
    if (!componentImage) {
        ButtonWidget::Draw(g);
        return;
    }
    // Unlike the base drawing, the inverted flag has no effect once there is a component image.
    const bool pressed = IsButtonDown();
    const IntRect dest(0, 0, width, height);
    Image* image = componentImage.get();

    // Without a normal cell the whole image serves all states, and shifting the origin first moves
    // the picture together with the label. With cells the down cell shows the press, so the shift
    // comes after the picture and moves the label alone.
    if (normalRect.width == 0) {
        if (pressed)
            g->Translate(pressOffsetX, pressOffsetY);
        g->DrawImageBox(dest, image);
    } else {
        if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
            g->DrawImageBox(disabledRect, dest, image);
        } else if (pressed) {
            g->DrawImageBox(downRect, dest, image);
        } else if (overAlpha > 0) {
            if (overAlpha < 1)
                g->DrawImageBox(normalRect, dest, image);
            g->SetColorizeImages(true);
            g->SetColor(HoverTint(overAlpha));
            g->DrawImageBox(overRect, dest, image);
            g->SetColorizeImages(false);
        } else {
            // Reached at opacity 0, so a button without a fade still gets its hover cell.
            g->DrawImageBox(isOver ? overRect : normalRect, dest, image);
        }
        if (pressed)
            g->Translate(pressOffsetX, pressOffsetY);
    }

    if (EnsureFontInDraw()) {
        g->SetFont(font);
        g->SetColor(GetColorAt(isOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        const int labelX = (width - g->GetFontStringWidth(label)) / 2 + labelOffsetX;
        const int ascent = g->GetFontAscent();
        // As in the base class, but less the font's ascent padding: height 40, ascent 12 and
        // padding 2 give (40 - 2 - 2 - 1 + 12) / 2 = 23 before the offset.
        const int labelY = (height - ascent / 6 - g->GetFontAscentPadding() - 1 + ascent) / 2 + labelOffsetY;
        g->DrawString(label, labelX, labelY);
    }
    // Both branches above shifted the origin if pressed; undoing it keeps later drawing on this
    // Graphics in place.
    if (pressed)
        g->Translate(-pressOffsetX, -pressOffsetY);
}

} // namespace Kiln
