// Framework dialogs: layout, drawing, dragging and results.

#include "framework/core/widgets/Dialog.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/widgets/WidgetFont.h"
#include "framework/core/widgets/WidgetManager.h"

namespace Kiln {

namespace {

constexpr int kDialogColors[][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255},
};
constexpr int kDialogColorCount = 7;

constexpr int kHeaderFontSize = 14;
constexpr int kLinesFontSize = 12;

// How far a dragged dialog may leave the manager, and how far inside the
// dialog its grab point stays.
constexpr int kDragSlack = 8;

std::unique_ptr<DialogButton> MakeButton(const std::shared_ptr<Image>& image, int id, const std::wstring& label,
                                         ButtonListener* listener)
{
    auto button = std::make_unique<DialogButton>(image, id, listener);
    button->label = label;
    return button;
}

} // namespace

Dialog::Dialog(std::shared_ptr<Image> component, std::shared_ptr<Image> buttonComponent, int dialogId, bool modal,
               const std::wstring& headerText, const std::wstring& linesText, const std::wstring& footerText, int mode)
    : componentImage(std::move(component)), header(headerText), footer(footerText), lines(linesText), buttonMode(mode),
      id(dialogId), isModal(modal)
{
    if (KilnAppBase* app = GetKilnApp())
        dialogListener = app;
    hasTransparencies = true;
    hasAlpha = true;

    switch (buttonMode) {
    case BUTTONS_YES_NO:
        yesButton = MakeButton(buttonComponent, ID_YES, L"YES", this);
        noButton = MakeButton(buttonComponent, ID_NO, L"NO", this);
        break;
    case BUTTONS_OK_CANCEL:
        yesButton = MakeButton(buttonComponent, ID_YES, L"OK", this);
        noButton = MakeButton(buttonComponent, ID_NO, L"CANCEL", this);
        break;
    case BUTTONS_FOOTER:
        yesButton = MakeButton(buttonComponent, ID_YES, footer, this);
        break;
    default:
        break;
    }
    if (buttonComponent)
        buttonHeight = MakeGraphics(nullptr)->GetImageHeight(buttonComponent.get());

    // The default grey button face carries black labels. The change is made
    // to this dialog's own copy of the defaults.
    int colors[kDialogColorCount][3];
    std::copy(&kDialogColors[0][0], &kDialogColors[0][0] + kDialogColorCount * 3, &colors[0][0]);
    if (!buttonComponent) {
        for (int index : {COLOR_BUTTON_TEXT, COLOR_BUTTON_TEXT_HILITE})
            colors[index][0] = colors[index][1] = colors[index][2] = 0;
    }
    SetColorsRGB(colors, kDialogColorCount);
}

Dialog::~Dialog()
{
    yesButton.reset();
    noButton.reset();
}

void Dialog::EnsureFonts()
{
    EnsureWidgetFont(headerFont, kHeaderFontSize, 0);
    EnsureWidgetFont(linesFont, kLinesFontSize, 0);
}

bool Dialog::EnsureFontsInDraw()
{
    const bool header = EnsureWidgetFontInDraw(headerFont, kHeaderFontSize, 0);
    const bool lines = EnsureWidgetFontInDraw(linesFont, kLinesFontSize, 0);
    return header && lines;
}

void Dialog::SetCursor(int cursor)
{
    if (manager)
        manager->SetAppCursor(cursor);
}

void Dialog::OnAddedToManager(WidgetManager* newManager)
{
    Widget::OnAddedToManager(newManager);
    if (yesButton)
        newManager->AddChild(yesButton.get());
    if (noButton)
        newManager->AddChild(noButton.get());
}

void Dialog::OnRemovedFromManager(WidgetManager* oldManager)
{
    Widget::OnRemovedFromManager(oldManager);
    if (!oldManager)
        return;
    if (yesButton)
        oldManager->RemoveChild(yesButton.get());
    if (noButton)
        oldManager->RemoveChild(noButton.get());
}

void Dialog::Update()
{
    Widget::Update();
    // The fonts are made here rather than in the first draw, so a missing
    // system font fails outside drawing.
    if (!header.empty() || !lines.empty() || !footer.empty())
        EnsureFonts();
}

void Dialog::OnOrderChanged()
{
    if (!manager)
        return;
    if (yesButton)
        manager->PlaceInFront(yesButton.get(), this);
    if (noButton)
        manager->PlaceInFront(noButton.get(), this);
}

void Dialog::SetColorAt(int index, const Color& color)
{
    Widget::SetColorAt(index, color);
    const int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                            : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                                : -1;
    if (buttonIndex < 0)
        return;
    if (yesButton)
        yesButton->SetColorAt(buttonIndex, color);
    if (noButton)
        noButton->SetColorAt(buttonIndex, color);
}

void Dialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    LayoutButtons();
}

void Dialog::LayoutButtons()
{
    const Insets& b = backgroundInsets;
    const Insets& c = contentInsets;
    const int buttonY = y + height - c.bottom - b.bottom - buttonHeight;
    if (yesButton && noButton) {
        const int buttonWidth =
            std::max(0, (width - 2 * buttonSideMargin - c.right - b.right - b.left - c.left - buttonGap) / 2);
        yesButton->Resize(b.left + c.left + buttonSideMargin + x, buttonY, buttonWidth, buttonHeight);
        noButton->Resize(yesButton->x + buttonGap + buttonWidth, buttonY, buttonWidth, buttonHeight);
    } else if (yesButton) {
        yesButton->Resize(b.left + c.left + x, buttonY, std::max(0, width - c.right - b.right - b.left - c.left),
                          buttonHeight);
    }
}

void Dialog::SetButtonFont(std::shared_ptr<Font> font)
{
    if (yesButton)
        yesButton->SetFont(font);
    if (noButton)
        noButton->SetFont(font);
}

void Dialog::SetHeaderFont(std::shared_ptr<Font> font) { headerFont = std::move(font); }

void Dialog::SetLinesFont(std::shared_ptr<Font> font) { linesFont = std::move(font); }

int Dialog::GetPreferredHeight(int preferredWidth)
{
    EnsureFonts();
    const Insets& b = backgroundInsets;
    const Insets& c = contentInsets;
    std::unique_ptr<Graphics> g = MakeGraphics(nullptr);
    int h = c.top + c.bottom + b.top + b.bottom;
    bool shown = false;
    if (!header.empty()) {
        g->SetFont(headerFont);
        h += g->GetFontHeight() - g->GetFontAscentPadding();
        shown = true;
    }
    if (!lines.empty()) {
        if (shown)
            h += headerSpacing;
        g->SetFont(linesFont);
        h += GetWordWrappedHeight(g.get(), preferredWidth - c.right - c.left - b.right - b.left - 4, lines,
                                  g->GetFontLineSpacing() + lineSpacingOffset);
        shown = true;
    }
    if (!footer.empty() && buttonMode != BUTTONS_FOOTER) {
        if (shown)
            h += 8;
        g->SetFont(headerFont);
        h += g->GetFontLineSpacing();
        shown = true;
    }
    if (yesButton) {
        if (shown)
            h += 8;
        h += buttonHeight + 8;
    }
    return h;
}

bool Dialog::IsModal() { return isModal; }

void Dialog::Draw(Graphics* g)
{
    const bool fonts = EnsureFontsInDraw();
    const Insets& b = backgroundInsets;
    const Insets& c = contentInsets;

    const IntRect background(b.left, b.top, width - b.left - b.right, height - b.bottom - b.top);
    if (componentImage) {
        g->DrawImageBox(background, componentImage.get());
    } else {
        g->SetColor(GetColorOr(COLOR_OUTLINE, Color(255, 255, 255)));
        g->DrawRect(12, 12, width - 25, height - 25);
        g->SetColor(GetColorOr(COLOR_BKG, Color(80, 80, 80)));
        g->FillRect(13, 13, width - 26, height - 26);
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(width - 12, 24, 12, height - 36);
        g->FillRect(24, height - 12, width - 24, 12);
    }
    if (!fonts)
        return;

    int textY = c.top + b.top;
    if (!header.empty()) {
        g->SetFont(headerFont);
        const int ascent = g->GetFontAscent();
        textY += ascent - g->GetFontAscentPadding();
        g->SetColor(GetColorAt(COLOR_HEADER));
        WriteCenteredLine(g, textY, header);
        textY += g->GetFontHeight() - ascent + headerSpacing;
    }

    g->SetFont(linesFont);
    g->SetColor(GetColorAt(COLOR_LINES));
    textY += WriteWordWrapped(g, {b.left + c.left + 2, textY, width - c.right - b.left - c.left - b.right - 4, 0}, lines,
                              g->GetFontLineSpacing() + lineSpacingOffset, textJustification);

    if (!footer.empty() && buttonMode != BUTTONS_FOOTER) {
        g->SetFont(headerFont);
        textY += g->GetFontLineSpacing() + 8;
        g->SetColor(GetColorAt(COLOR_FOOTER));
        WriteCenteredLine(g, textY, footer);
    }
}

void Dialog::OnMouseDown(int px, int py, int, int clickCount)
{
    if (clickCount != 1)
        return;
    SetCursor(2);
    dragging = true;
    dragX = px;
    dragY = py;
}

void Dialog::OnMouseUp(int, int, int, int)
{
    if (!dragging)
        return;
    SetCursor(0);
    dragging = false;
}

namespace {

// The new position along one axis: the dialog may leave the area by at
// most the slack on either side.
int DragPosition(int position, int size, int areaSize)
{
    if (position < -kDragSlack)
        position = -kDragSlack;
    if (position + size > areaSize + kDragSlack)
        position = areaSize - size + kDragSlack;
    return position;
}

// The grab point stays the slack inside the dialog.
int GrabPoint(int grab, int size)
{
    if (grab < kDragSlack)
        grab = kDragSlack;
    if (grab > size - kDragSlack - 1)
        grab = size - kDragSlack - 1;
    return grab;
}

} // namespace

void Dialog::OnMouseDrag(int px, int py)
{
    if (!dragging || !manager)
        return;
    const int newX = DragPosition(px + x - dragX, width, manager->width);
    const int newY = DragPosition(py + y - dragY, height, manager->height);
    dragX = GrabPoint(x - newX + px, width);
    dragY = GrabPoint(y - newY + py, height);
    MoveTo(newX, newY);
}

int Dialog::WaitForResult(bool autoKill)
{
    KilnAppBase* app = GetKilnApp();
    const std::weak_ptr<int> alive = life_;
    while (result == kNoResult && manager && app && app->UpdateAppStep()) {
        // A dialog removed and deleted during the step has no result.
        if (alive.expired())
            return kNoResult;
    }
    const int chosen = result;
    // Removes this dialog only: its id may belong to another one by now.
    if (autoKill && app)
        app->RemoveDialog(this);
    return chosen;
}

void Dialog::OnButtonPress(int buttonId)
{
    if ((buttonId == ID_YES || buttonId == ID_NO) && dialogListener)
        dialogListener->OnDialogButtonPress(id, buttonId);
}

void Dialog::OnButtonClick(int buttonId)
{
    if (buttonId != ID_YES && buttonId != ID_NO)
        return;
    result = buttonId;
    if (dialogListener)
        dialogListener->OnDialogButtonClick(id, buttonId);
}

} // namespace Kiln
