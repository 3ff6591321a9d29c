/*
 * Stands in for the image and the font that a drawing context works on, turning the calls they
 * receive into text and structs a test can compare. Str and Num fix how arguments are written; the
 * drawing overrides of RecordingImage build one line from them and hand it to Record, which also
 * notes the drawing graphics of that moment. Points, spans, triangles and matrix values stay out
 * of the text and go to separate fields that the next such call overwrites. Source images appear
 * by the name found in names during the call, so a test fills that map before it draws.
 */
#pragma once
// Test doubles for the drawing context: an image that records every call it
// receives, and a font that measures by a fixed width per character and
// records what it is asked to draw.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace graphics_recording {

inline std::string Str(const Kiln::IntRect& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + ")";
}

inline std::string Str(const Kiln::Color& c)
{
    return "[" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + "," +
           std::to_string(c.mAlpha) + "]";
}

// %g keeps six significant digits and drops trailing zeros, so 4.0 is written 4, 0.5 stays 0.5 and
// 1234567 becomes 1.23457e+06. Coordinates that differ only beyond the sixth digit give the same
// text.
inline std::string Num(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// An image with a size and, optionally, an atlas parent; draws nothing.
class SizedImage : public Kiln::Image {
public:
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    // Makes this image the rectangle rect of parent.
    void LinkTo(const std::shared_ptr<Kiln::Image>& parent, const Kiln::IntRect& rect)
    {
        mParent = parent;
        mAtlasX = rect.x;
        mAtlasY = rect.y;
        mAtlasWidth = rect.width;
        mAtlasHeight = rect.height;
        // The size passed to the constructor is replaced, so the image is as large as its part of
        // the atlas: linked to x 4, y 0, width 16, height 8 it becomes 16 by 8.
        mWidth = rect.width;
        mHeight = rect.height;
    }
};

// Records each call as text: the operation, its arguments, and whether the
// image's drawing graphics was set to the expected context at the time.
class RecordingImage : public Kiln::Image {
public:
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    std::vector<std::string> calls;
    // Record adds one entry here for each one in calls, so drawingGraphics[i] belongs to calls[i].
    std::vector<Kiln::Graphics*> drawingGraphics; // drawing graphics seen by each call
    std::vector<Kiln::Span> spans;                // of the last FillSpans
    std::vector<Kiln::IntPoint> polygon;          // of the last FillPolygon
    bool acceptPolygons = false;                  // FillPolygon answers true
    int beginDraws = 0;
    int endDraws = 0;
    // The triangle and matrix pointers hold the address that was passed, to check that the
    // caller's own data came through. They own nothing and are not to be read once that data is
    // gone.
    const Kiln::TexturedTriangle* triangles = nullptr;
    const Kiln::TexturedTriangle* const* triangleList = nullptr;
    const Kiln::Matrix3x3* matrix = nullptr;

    // Empties only the two parallel lists. The counters, the copied spans and polygon, the
    // pointers, names and acceptPolygons keep their values, so beginDraws after a Clear still
    // includes the draws before it.
    void Clear()
    {
        calls.clear();
        drawingGraphics.clear();
    }

    bool FillPolygon(const Kiln::IntPoint* points, int count, const Kiln::IntRect& clip, const Kiln::Color& color,
                     int drawMode, int tx, int ty, bool convex) override
    {
        polygon.assign(points, points + count);
        Record("FillPolygon " + std::to_string(count) + " clip" + Str(clip) + " " + Str(color) + " m" +
               std::to_string(drawMode) + " t" + std::to_string(tx) + "," + std::to_string(ty) + (convex ? " convex" : ""));
        // The call is recorded before the answer, so a refused polygon is in calls too, ahead of
        // whatever the caller then draws instead.
        return acceptPolygons;
    }
    void FillRectangle(const Kiln::IntRect& rect, const Kiln::Color& color, int drawMode) override
    {
        Record("FillRectangle " + Str(rect) + " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void OutlineRectangle(const Kiln::IntRect& rect, const Kiln::Color& color, int drawMode) override
    {
        Record("OutlineRectangle " + Str(rect) + " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Kiln::Color& color, int drawMode) override
    {
        // The dash separates the end points, so a negative second x shows two dashes: from 0,0 to
        // -5,2.5 reads 0,0--5,2.5.
        Record("DrawLineSegment " + Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + " " + Str(color) + " m" +
               std::to_string(drawMode));
    }
    void FillSpans(const Kiln::Span* s, int count, const Kiln::Color& color, int drawMode) override
    {
        // The spans are copied, so they can be read after the caller's array is gone.
        spans.assign(s, s + count);
        Record("FillSpans " + std::to_string(count) + " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void BltImage(Kiln::Image* source, int x, int y, const Kiln::IntRect& src, const Kiln::Color& color,
                  int drawMode) override
    {
        Record("BltImage " + Name(source) + " at " + std::to_string(x) + "," + std::to_string(y) + " src" + Str(src) + " " +
               Str(color) + " m" + std::to_string(drawMode));
    }
    void BltImageF(Kiln::Image* source, float x, float y, const Kiln::IntRect& src, const Kiln::IntRect& clip,
                   const Kiln::Color& color, int drawMode) override
    {
        Record("BltImageF " + Name(source) + " at " + Num(x) + "," + Num(y) + " src" + Str(src) + " clip" + Str(clip) + " " +
               Str(color) + " m" + std::to_string(drawMode));
    }
    void BltImageRotated(Kiln::Image* source, float x, float y, const Kiln::IntRect& src, const Kiln::IntRect& clip,
                         const Kiln::Color& color, int drawMode, double angle, float cx, float cy) override
    {
        Record("BltImageRotated " + Name(source) + " at " + Num(x) + "," + Num(y) + " src" + Str(src) + " clip" + Str(clip) +
               " " + Str(color) + " m" + std::to_string(drawMode) + " a" + Num(angle) + " c" + Num(cx) + "," + Num(cy));
    }
    void BltImageStretched(Kiln::Image* source, const Kiln::IntRect& dest, const Kiln::IntRect& src,
                           const Kiln::IntRect& clip, const Kiln::Color& color, int drawMode, bool fast) override
    {
        Record("BltImageStretched " + Name(source) + " dest" + Str(dest) + " src" + Str(src) + " clip" + Str(clip) + " " +
               Str(color) + " m" + std::to_string(drawMode) + (fast ? " fast" : ""));
    }
    void BltImageMatrix(Kiln::Image* source, float x, float y, const Kiln::Matrix3x3& m, const Kiln::IntRect& clip,
                        const Kiln::Color& color, int drawMode, const Kiln::IntRect& src, bool linear) override
    {
        matrix = &m;
        // The copy stays readable after the call even if the caller passed a temporary matrix; the
        // address does not.
        lastMatrix = m;
        Record("BltImageMatrix " + Name(source) + " at " + Num(x) + "," + Num(y) + " clip" + Str(clip) + " " + Str(color) +
               " m" + std::to_string(drawMode) + " src" + Str(src) + (linear ? " linear" : ""));
    }
    void BltTexturedTriangles(Kiln::Image* source, const Kiln::TexturedTriangle* t, int count, const Kiln::IntRect& clip,
                              const Kiln::Color& color, int drawMode, float tx, float ty, bool linear) override
    {
        triangles = t;
        Record("BltTexturedTriangles " + Name(source) + " " + std::to_string(count) + " clip" + Str(clip) + " " +
               Str(color) + " m" + std::to_string(drawMode) + " t" + Num(tx) + "," + Num(ty) + (linear ? " linear" : ""));
    }
    void BltTexturedTriangleList(Kiln::Image* source, const Kiln::TexturedTriangle* const* t, int count,
                                 const Kiln::IntRect& clip, const Kiln::Color& color, int drawMode, float tx, float ty,
                                 bool linear) override
    {
        triangleList = t;
        Record("BltTexturedTriangleList " + Name(source) + " " + std::to_string(count) + " clip" + Str(clip) + " " +
               Str(color) + " m" + std::to_string(drawMode) + " t" + Num(tx) + "," + Num(ty) + (linear ? " linear" : ""));
    }
    void BltImageMirror(Kiln::Image* source, int x, int y, const Kiln::IntRect& src, const Kiln::Color& color,
                        int drawMode) override
    {
        Record("BltImageMirror " + Name(source) + " at " + std::to_string(x) + "," + std::to_string(y) + " src" + Str(src) +
               " " + Str(color) + " m" + std::to_string(drawMode));
    }
    void BltImageStretchedMirror(Kiln::Image* source, const Kiln::IntRect& dest, const Kiln::IntRect& src,
                                 const Kiln::IntRect& clip, const Kiln::Color& color, int drawMode, bool fast) override
    {
        Record("BltImageStretchedMirror " + Name(source) + " dest" + Str(dest) + " src" + Str(src) + " clip" + Str(clip) +
               " " + Str(color) + " m" + std::to_string(drawMode) + (fast ? " fast" : ""));
    }
    // begin_draw and end_draw are counted but leave no line in calls, so the records do not show
    // where they fell between the drawing calls.
    void begin_draw() override { ++beginDraws; }
    void end_draw() override { ++endDraws; }

    // Short names for source images in the records.
    std::map<const Kiln::Image*, std::string> names;
    Kiln::Matrix3x3 lastMatrix;

private:
    std::string Name(const Kiln::Image* image) const
    {
        // find is used rather than the index operator, which would insert an empty name and cannot
        // be used on a const map. An image without an entry is written as ?, so two unnamed images
        // look alike.
        auto it = names.find(image);
        return it == names.end() ? "?" : it->second;
    }
    void Record(std::string call)
    {
        calls.push_back(std::move(call));
        // Read now, since the image's drawing graphics can differ from call to call.
        drawingGraphics.push_back(GetDrawingGraphics());
    }
};

// Every character is `width` pixels unless given its own width; records
// every string it draws.
class RecordingFont : public Kiln::Font {
public:
    struct Drawn {
        int x;
        int y;
        std::wstring text;
        Kiln::Color color;
        Kiln::IntRect clip;
    };

    explicit RecordingFont(int ascent = 10, int height = 13, int lineSpacingOffset = 2, int width = 10) : mWidth(width)
    {
        mAscent = ascent;
        mHeight = height;
        mLineSpacingOffset = lineSpacingOffset;
    }

    std::vector<Drawn> drawn;
    std::map<wchar_t, int> widths;

    int StringWidth(const std::wstring& text) override
    {
        // A plain sum with no kerning: at the default width 10 and with widths['i'] set to 4,
        // "hit" measures 10 + 4 + 10 = 24, and an empty string 0.
        int total = 0;
        for (wchar_t c : text) {
            auto it = widths.find(c);
            total += it == widths.end() ? mWidth : it->second;
        }
        return total;
    }
    void DrawString(Kiln::Graphics&, int x, int y, const std::wstring& text, const Kiln::Color& color,
                    const Kiln::IntRect& clip) override
    {
        // Stored as received: the ascent is not applied to y and nothing is cut to clip.
        drawn.push_back({x, y, text, color, clip});
    }
    // The copy takes over the widths and the strings drawn so far; after that the two are
    // separate, and what the copy draws does not appear in the original's drawn.
    std::unique_ptr<Font> Duplicate() override { return std::make_unique<RecordingFont>(*this); }

private:
    int mWidth;
};

} // namespace graphics_recording
