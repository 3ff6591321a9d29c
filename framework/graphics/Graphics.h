#pragma once
// The drawing context on an image. It is bound to one destination image and
// carries the drawing state (translation, scale, clip rectangle, colour,
// font, draw mode, the Direct3D state the back end reads per draw and the
// transforms of 3-D triangle drawing). Every primitive translates, clips and
// tints, stores the context as the destination's drawing graphics and ends in
// exactly one operation of the destination image.
//
// Kiln::Graphics is the abstract drawing face of the framework core (the
// widgets draw through it); ImageGraphics is its implementation, and every
// context of the program is one.

#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Matrix4.h"

namespace Kiln {

class Font;
class Image;

// The copyable state of a drawing context: what PushState saves.
class GraphicsState {
public:
    Image* mDestImage = nullptr; // not owned
    Image* mMaskImage = nullptr; // texture of the second stage, not owned
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    float mScaleX = 1.0f; // honoured by DrawImage and DrawImageSrcRect
    float mScaleY = 1.0f;
    float mScaleOrigX = 0.0f; // fixed point of that scale
    float mScaleOrigY = 0.0f;
    float mFogDensity = 0.0f;
    IntRect mClipRect; // destination pixels, translation applied
    Color mColor;
    Color mSecondColor; // fog colour
    std::shared_ptr<Font> mFont;
    int mDrawMode = 0;            // 0 alpha blending, 1 additive
    bool mColorizeImages = false; // tint blits with mColor, else white
    bool mFastStretch = false;
    bool mWriteColoredString = true; // text interprets colour marks
    bool mLinearBlend = true;
    bool mIsDrawingToScreen = false;
    int mColorOp = 4; // modulate
    int mAlphaOp = 4;
    int mSrcBlend = 5;  // source alpha
    int mDestBlend = 6; // inverse source alpha
    bool mNoCulling = true;
    bool mFogEnabled = false;
    bool mWrapU = false;
    bool mWrapV = false;
    bool mWrapU2 = false;
    bool mWrapV2 = false;
    int mAlphaRef = 0;
    int mAlphaFunc = 0;
    bool mAlphaTest = false;
    float mViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x, y, width, height
    Matrix4 mViewMatrix = Matrix4::Identity();
    Matrix4 mProjectionMatrix = Matrix4::Identity();
    Matrix4 mWorldMatrix = Matrix4::Identity();
    Matrix4 mTextureMatrix = Matrix4::Identity();
    Matrix4 mTextureMatrix2 = Matrix4::Identity();
};

class ImageGraphics : public Graphics, public GraphicsState {
public:
    // Draws into destination, or into the process-wide empty image when it
    // is null. Begins drawing on the destination.
    explicit ImageGraphics(Image* destination = nullptr);
    // The same state (font shared), an empty stack, not drawing.
    ImageGraphics(const ImageGraphics& other);
    ImageGraphics& operator=(const ImageGraphics&) = delete;
    // Ends drawing when this context began it.
    ~ImageGraphics() override;

    // The image context behind a face (an image's drawing graphics, say);
    // null for none or another implementation.
    static ImageGraphics* Of(Graphics* graphics) { return dynamic_cast<ImageGraphics*>(graphics); }

    // A copy made with the copy constructor.
    std::unique_ptr<Graphics> CreateCopy() const override;

    void BeginImageDraw() override;
    void EndImageDraw() override;
    bool IsDrawing() const { return mBeganDrawing; }

    void PushState() override;
    // Restores the newest pushed state (destination and font included);
    // nothing when the stack is empty.
    void PopState() override;
    std::size_t GetStateDepth() const { return mStateStack.size(); }

    // State access.
    Image* GetDestImage() const { return mDestImage; }
    void SetColor(const Color& color) override { mColor = color; }
    const Color& GetColor() const override { return mColor; }
    void SetSecondColor(const Color& color) { mSecondColor = color; }
    const Color& GetSecondColor() const { return mSecondColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool on) override { mColorizeImages = on; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool on) override { mFastStretch = on; }
    bool GetFastStretch() const { return mFastStretch; }
    void SetLinearBlend(bool on) override { mLinearBlend = on; }
    bool GetLinearBlend() const { return mLinearBlend; }
    void SetFont(const std::shared_ptr<Font>& font) override { mFont = font; }
    const std::shared_ptr<Font>& GetFontHandle() const override { return mFont; }
    Font* GetFont() const { return mFont.get(); }

    void Translate(int dx, int dy) override;
    void TranslateF(float dx, float dy) override;
    void SetTranslation(float x, float y);
    float GetTranslateX() const override { return mTransX; }
    float GetTranslateY() const override { return mTransY; }
    // Scale of DrawImage and DrawImageSrcRect about (originX, originY).
    void SetScale(float scaleX, float scaleY, float originX, float originY);

    void SetNoCulling(bool on) { mNoCulling = on; }
    bool GetNoCulling() const { return mNoCulling; }
    void SetWrapU(bool on) { mWrapU = on; }
    bool GetWrapU() const { return mWrapU; }
    void SetWrapV(bool on) { mWrapV = on; }
    bool GetWrapV() const { return mWrapV; }
    void SetWrapU2(bool on) { mWrapU2 = on; }
    bool GetWrapU2() const { return mWrapU2; }
    void SetWrapV2(bool on) { mWrapV2 = on; }
    bool GetWrapV2() const { return mWrapV2; }
    void SetColorOp(int op) { mColorOp = op; }
    int GetColorOp() const { return mColorOp; }
    void SetAlphaOp(int op) { mAlphaOp = op; }
    int GetAlphaOp() const { return mAlphaOp; }
    int GetSrcBlend() const { return mSrcBlend; }
    int GetDestBlend() const { return mDestBlend; }
    void SetFogEnabled(bool on) { mFogEnabled = on; }
    bool GetFogEnabled() const { return mFogEnabled; }
    void SetFogDensity(float density) { mFogDensity = density; }
    float GetFogDensity() const { return mFogDensity; }
    void SetViewport(float x, float y, float width, float height);
    const float* GetViewport() const { return mViewport; }
    bool GetAlphaTest() const { return mAlphaTest; }
    int GetAlphaFunc() const { return mAlphaFunc; }
    int GetAlphaRef() const { return mAlphaRef; }
    bool IsDrawingToScreen() const { return mIsDrawingToScreen; }

    const Matrix4& GetViewMatrix() const { return mViewMatrix; }
    const Matrix4& GetProjectionMatrix() const { return mProjectionMatrix; }
    const Matrix4& GetWorldMatrix() const { return mWorldMatrix; }
    const Matrix4& GetTextureMatrix() const { return mTextureMatrix; }
    const Matrix4& GetTextureMatrix2() const { return mTextureMatrix2; }
    void SetViewMatrix(const Matrix4& m) { mViewMatrix = m; }
    void SetProjectionMatrix(const Matrix4& m) { mProjectionMatrix = m; }
    void SetWorldMatrix(const Matrix4& m) { mWorldMatrix = m; }
    void SetTextureMatrix(const Matrix4& m) { mTextureMatrix = m; }
    void SetTextureMatrix2(const Matrix4& m) { mTextureMatrix2 = m; }

    // The texture of the second stage for 3-D drawing.
    void SetMaskImage(Image* image) { mMaskImage = image; }
    Image* GetMaskImage() const { return mMaskImage; }

    // Clipping: ClipRect only ever shrinks the clip rectangle.
    void ClipRect(int x, int y, int width, int height) override;
    void ClearClipRect() override;
    const IntRect& GetClipRect() const { return mClipRect; }

    // Fills, lines and polygons, in the colour and the draw mode.
    void FillRect(int x, int y, int width, int height) override;
    void FillIntRect(const IntRect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }
    // Outlines the pixels x .. x + width and y .. y + height inclusive.
    void DrawRect(int x, int y, int width, int height) override;
    void DrawIntRect(const IntRect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // Clips a line to the clip rectangle in place; false when nothing is
    // left. The result runs from top to bottom.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    // Even-odd fill; a convex polygon is offered to the image first.
    void FillPolygon(const IntPoint* points, int count, bool convex = false);

    // Images. A sub-image of an atlas is drawn from its parent.
    void DrawImage(Image* image, int x, int y) override;
    void DrawSharedImage(const std::shared_ptr<Image>& image, int x, int y);
    void DrawImageSrcRect(Image* image, int x, int y, const IntRect& src) override;
    void DrawSharedImageSrcRect(const std::shared_ptr<Image>& image, int x, int y, const IntRect& src);
    void DrawImageStretched(Image* image, int x, int y, int width, int height);
    void DrawImageToRect(Image* image, const IntRect& dest, const IntRect& src);
    void DrawImageMirror(Image* image, int x, int y, const IntRect& src, bool mirror = true);
    void DrawImageMirrorToRect(Image* image, const IntRect& dest, const IntRect& src, bool mirror = true);
    void DrawImageF(Image* image, float x, float y, const IntRect& src);
    void DrawImageF(Image* image, float x, float y);
    // The centre is relative to the drawn rectangle; null src: whole image.
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const IntRect* src = nullptr);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY, const IntRect* src = nullptr);
    void DrawImageMatrix(Image* image, const AffineTransform& transform, const IntRect& src, float x, float y);
    // The image centred on (x, y) through the transform.
    void DrawImageTransform(Image* image, const AffineTransform& transform, float x, float y);
    void DrawImageTransformSrc(Image* image, const AffineTransform& transform, const IntRect& src, float x, float y,
                               bool subPixel);
    void DrawImageTransformF(Image* image, const AffineTransform& transform, float x, float y);
    void DrawImageTransformFSrc(Image* image, const AffineTransform& transform, const IntRect& src, float x, float y);
    // Nine-slice box: corners kept, edges and centre tiled.
    void DrawImageBox(const IntRect& src, const IntRect& dest, Image* image) override;
    void DrawImageBox(const IntRect& dest, Image* image) override;
    void DrawTrianglesTex(Image* image, const TexturedTriangle* triangles, int count);
    void DrawTrianglesTexList(Image* image, const TexturedTriangle* const* triangles, int count);

    // Text. Without a font nothing is drawn and every width is 0.
    void DrawString(const std::wstring& text, int x, int y) override;
    // Colour marks: "^RRGGBB?" sets red, green and blue, "^oldclr?" goes
    // back to oldColor, "^^" is one caret. Text typed by a player must be
    // escaped (EscapeColorMarks) or drawn with the marks off.
    void SetColorMarks(bool on) override { mWriteColoredString = on; }
    bool GetColorMarks() const override { return mWriteColoredString; }
    // Draws (or with draw clear only measures) text[offset, offset + length)
    // and returns its width. justification 0 centres in width, 1 aligns
    // right, others draw at x. oldColor is 0xAARRGGBB, -1 the current one.
    int DrawMarkedString(const std::wstring& text, int x, int y, int width, int justification, bool draw = true,
                         int offset = 0, int length = -1, int oldColor = -1) override;
    // Word-wraps text into rect from its top; returns the height used.
    // lineSpacing -1 is the font's; length -1 the whole text. lastWidth, in
    // and out, is the width of the line that the text continues.
    int DrawWrappedString(const IntRect& rect, const std::wstring& text, int lineSpacing = -1, int justification = -1,
                          int* widestLine = nullptr, int length = -1, int* lastWidth = nullptr) override;
    int MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing = -1, int* widestLine = nullptr) override;

    // Metrics of the current font (0 without one) and image sizes (0 for
    // none), for the core's widgets.
    int GetFontStringWidth(const std::wstring& text) override;
    int GetFontAscent() override;
    int GetFontAscentPadding() override;
    int GetFontHeight() override;
    int GetFontLineSpacing() override;
    int GetFontCharWidth(wchar_t ch) override;
    int GetImageWidth(Image* image) override;
    int GetImageHeight(Image* image) override;

private:
    // Stores the context as the destination's drawing graphics.
    Image* Dest();
    const Color& Tint() const;
    // A resolved source at the translated (x, y), scaled or clipped.
    void BltClipped(Image* source, int x, int y, const IntRect& src);
    void StretchResolved(Image* source, const IntRect& dest, const IntRect& src);
    // DrawWrappedString; with draw clear it only measures.
    int WrapString(const IntRect& rect, const std::wstring& text, int lineSpacing, int justification, int* widestLine,
                   int length, int* lastWidth, bool draw);

    std::vector<GraphicsState> mStateStack;
    bool mBeganDrawing = false;
};

// Keeps the colour-marks flag of a context for a scope.
class ColorMarksScope {
public:
    ColorMarksScope(Graphics& graphics, bool on) : mGraphics(graphics), mSaved(graphics.GetColorMarks())
    {
        graphics.SetColorMarks(on);
    }
    ~ColorMarksScope() { mGraphics.SetColorMarks(mSaved); }
    ColorMarksScope(const ColorMarksScope&) = delete;
    ColorMarksScope& operator=(const ColorMarksScope&) = delete;

private:
    Graphics& mGraphics;
    bool mSaved;
};

// The text with every caret doubled, so that it draws literally with colour
// marks on: the form for text typed by a player.
std::wstring EscapeColorMarks(const std::wstring& text);

// Tells whether an image is the Direct3D screen; the back end installs it.
// A context on the screen sets its destination-is-screen flag.
using ScreenImageTest = bool (*)(const Image* image);
void SetScreenImageTest(ScreenImageTest test);
// Null when none is installed.
ScreenImageTest GetScreenImageTest();

// Installs what this layer gives the core: ImageGraphics as the maker of
// its contexts (MakeGraphics) and the operations the application runs over
// its registered memory images.
void InstallGraphicsParts();

} // namespace Kiln
