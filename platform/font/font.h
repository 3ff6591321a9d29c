// System fonts: a face chosen by family name, weight and slant through
// fontconfig and rendered antialiased by FreeType into 8-bit coverage
// bitmaps (0 empty, 255 fully covered).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::font {

class face {
public:
    // The installed face that best matches the family at the pixel height
    // (the em height, as a negative height asks of a Windows font). A face
    // without a bold or italic style is emboldened or slanted. Null when no
    // face can be loaded or the height is not positive. An underlined face
    // underlines every glyph it draws across its advance.
    static std::unique_ptr<face> open(const std::string& family, int pixel_height, bool bold, bool italic,
                                      bool underline = false);

    ~face();
    face(const face&) = delete;
    face& operator=(const face&) = delete;

    // Pixels above and below the baseline; height() is their sum, the height
    // of one text line cell.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int height() const { return ascent_ + descent_; }

    // Advance width of a code point in whole pixels (0 when the face has
    // nothing for it and no replacement glyph).
    int advance(char32_t code);

    // Draws the code point with its cell's top-left corner at (x, y) into a
    // bitmap of width x height bytes with the given pitch; coverage adds up
    // by taking the larger value. Pixels outside the bitmap are left out.
    void draw(char32_t code, int x, int y, std::uint8_t* bitmap, int width, int height, int pitch);

    // The font file and family that were loaded.
    const std::string& file() const { return file_; }
    const std::string& family() const { return family_; }

private:
    struct impl;
    explicit face(std::unique_ptr<impl> p);
    bool load(char32_t code);

    std::unique_ptr<impl> impl_;
    int ascent_ = 0;
    int descent_ = 0;
    // Rows of the underline below the top of the cell; none when not
    // underlined.
    int underline_top_ = 0;
    int underline_rows_ = 0;
    std::string file_;
    std::string family_;
};

} // namespace platform::font
