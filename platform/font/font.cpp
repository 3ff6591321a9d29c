/*
 * Turns a family name and style into a loaded font and draws its glyphs as coverage bytes. Opening
 * asks fontconfig for the nearest installed file, loads it with FreeType, and notes which styles
 * must be imitated because the file lacks them. Measuring and drawing both go through the same
 * glyph loading step, so widths include those imitated styles. Each face owns its FreeType
 * library; faces share only the fontconfig configuration, which a lock guards. Loading a glyph
 * overwrites the face's single glyph slot, so one face must not be used by two threads at once.
 */
#include "platform/font/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace platform::font {

namespace {

std::mutex& config_mutex()
{
    static std::mutex m;
    return m;
}

FcConfig* loaded_config = nullptr;

// Gives fontconfig's memory back at exit.
void unload_config()
{
    // The same lock as match, so the configuration is not destroyed during a lookup.
    std::lock_guard guard(config_mutex());
    if (loaded_config)
        FcConfigDestroy(loaded_config);
    // config() does not load a second time, so a lookup after this point finds null and fails
    // instead of using freed memory.
    loaded_config = nullptr;
    FcFini();
}

// The process-wide font configuration, loaded on first use (under the
// configuration lock); null when fontconfig cannot start.
FcConfig* config()
{
    // The static initialiser runs once, so a failed start is not retried. Callers take
    // config_mutex() first; that also builds the mutex before the exit handler is registered, so
    // the mutex outlives the handler.
    static const bool loaded = [] {
        loaded_config = FcInitLoadConfigAndFonts();
        std::atexit(unload_config);
        return true;
    }();
    (void)loaded;
    return loaded_config;
}

struct match_result {
    std::string file;
    std::string family;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Finds the closest installed font, not an exact one: an unknown family still yields some
// substitute, whose real name, weight and slant go into out. Fields that fontconfig does not
// report keep their defaults.
bool match(const std::string& family, bool bold, bool italic, match_result& out)
{
    std::lock_guard guard(config_mutex());
    FcConfig* c = config();
    if (!c)
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the user's configuration
    // rules, such as aliases, and the second fills in properties left unset.
    FcConfigSubstitute(c, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(c, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    bool ok = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The strings belong to the found pattern, so they are copied before it is destroyed
        // below.
        out.file = reinterpret_cast<const char*>(file);
        FcChar8* name = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name)
            out.family = reinterpret_cast<const char*>(name);
        FcPatternGetInteger(found, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &out.slant);
        ok = true;
    }
    FcPatternDestroy(found);
    return ok;
}

// 26.6 fixed point to whole pixels, rounded up.
int ceil_pixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

} // namespace

struct face::impl {
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    bool embolden = false;
    bool slant = false;
    // Advances measured so far, by code; text measuring asks for the same
    // few hundred codes again and again.
    std::unordered_map<char32_t, int> advances;

    ~impl()
    {
        // The face goes before its library, because closing the library frees the faces it still
        // holds.
        if (ft)
            FT_Done_Face(ft);
        if (library)
            FT_Done_FreeType(library);
    }
};

face::face(std::unique_ptr<impl> p) : impl_(std::move(p)) {}

// Defined here, where impl is complete, as unique_ptr needs in order to delete it.
face::~face() = default;

std::unique_ptr<face> face::open(const std::string& family, int pixel_height, bool bold, bool italic, bool underline)
{
    if (pixel_height <= 0)
        return nullptr;
    match_result m;
    if (!match(family, bold, italic, m))
        return nullptr;

    auto p = std::make_unique<impl>();
    if (FT_Init_FreeType(&p->library) != 0) {
        // Nulling a handle after a failed call keeps the destructor of impl from releasing
        // something that was never created.
        p->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(p->library, m.file.c_str(), m.index, &p->ft) != 0) {
        p->ft = nullptr;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(p->ft, 0, static_cast<FT_UInt>(pixel_height)) != 0)
        return nullptr;
    // Imitates a style only when the file lacks it: a semibold face is bold enough, and an oblique
    // one counts as slanted, so neither is altered twice.
    p->embolden = bold && m.weight < FC_WEIGHT_DEMIBOLD;
    p->slant = italic && m.slant == FC_SLANT_ROMAN;

    std::unique_ptr<face> f(new face(std::move(p)));
    const FT_Size_Metrics& metrics = f->impl_->ft->size->metrics;
    f->ascent_ = ceil_pixels(metrics.ascender);
    // FreeType gives the descender as negative below the baseline, so it is negated before
    // rounding up.
    f->descent_ = ceil_pixels(-metrics.descender);
    f->file_ = m.file;
    f->family_ = m.family;
    if (underline) {
        FT_Face ft = f->impl_->ft;
        // Position (of the stroke's centre, negative below the baseline) and
        // thickness in font units.
        const FT_Pos thickness = std::max<FT_Pos>(64, FT_MulFix(ft->underline_thickness, metrics.y_scale));
        const FT_Pos centre = FT_MulFix(ft->underline_position, metrics.y_scale);
        // At least one pixel thick. With thickness 64 and centre -128 this gives one row, starting
        // (128 - 32 + 32) >> 6 = 2 rows below the baseline.
        f->underline_rows_ = static_cast<int>((thickness + 32) >> 6);
        f->underline_top_ = f->ascent_ + static_cast<int>((-centre - thickness / 2 + 32) >> 6);
    }
    return f;
}

// Leaves the glyph in the slot of the face, where the next load replaces it. A code the font lacks
// has index 0, which loads the replacement glyph rather than failing.
bool face::load(char32_t code)
{
    FT_Face ft = impl_->ft;
    const FT_UInt index = FT_Get_Char_Index(ft, static_cast<FT_ULong>(code));
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (impl_->slant)
            FT_GlyphSlot_Oblique(ft->glyph);
        if (impl_->embolden)
            FT_GlyphSlot_Embolden(ft->glyph);
    }
    return true;
}

int face::advance(char32_t code)
{
    const auto known = impl_->advances.find(code);
    if (known != impl_->advances.end())
        return known->second;
    // Rounds to the nearest pixel: 607 gives 9 and 608 gives 10. A glyph that fails to load is
    // remembered as 0 and not tried again.
    const int measured = load(code) ? std::max(0, static_cast<int>((impl_->ft->glyph->advance.x + 32) >> 6)) : 0;
    impl_->advances.emplace(code, measured);
    return measured;
}

void face::draw(char32_t code, int x, int y, std::uint8_t* bitmap, int width, int height, int pitch)
{
    if (!bitmap || width <= 0 || height <= 0 || !load(code))
        return;
    FT_GlyphSlot slot = impl_->ft->glyph;
    if (underline_rows_ > 0) {
        // Worked out in 64 bits so that positions near the limits of int do not overflow. The
        // underline comes before the bitmap checks, so a space is underlined too.
        const std::int64_t right = std::int64_t(x) + ((slot->advance.x + 32) >> 6);
        for (int row = 0; row < underline_rows_; ++row) {
            const std::int64_t ty = std::int64_t(y) + underline_top_ + row;
            if (ty < 0 || ty >= height)
                continue;
            for (std::int64_t tx = std::max<std::int64_t>(0, x); tx < std::min<std::int64_t>(width, right); ++tx)
                bitmap[static_cast<std::ptrdiff_t>(ty) * pitch + tx] = 255;
        }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& b = slot->bitmap;
    if (!b.buffer || b.rows == 0 || b.width == 0)
        return;
    const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && b.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;

    // Rows of an upward-flowing bitmap start at its last row in memory.
    const std::uint8_t* first = b.buffer;
    // With pitch -4 and 3 rows this moves 8 bytes ahead; adding the negative pitch per row then
    // walks back to the buffer's start.
    if (b.pitch < 0)
        first -= static_cast<std::ptrdiff_t>(b.pitch) * static_cast<std::ptrdiff_t>(b.rows - 1);
    const std::int64_t left = std::int64_t(x) + slot->bitmap_left;
    const std::int64_t top = std::int64_t(y) + ascent_ - slot->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row) {
        const std::int64_t ty = top + row;
        if (ty < 0 || ty >= height)
            continue;
        const std::uint8_t* src = first + static_cast<std::ptrdiff_t>(b.pitch) * static_cast<std::ptrdiff_t>(row);
        std::uint8_t* dst = bitmap + static_cast<std::ptrdiff_t>(ty) * pitch;
        for (unsigned col = 0; col < b.width; ++col) {
            const std::int64_t tx = left + col;
            if (tx < 0 || tx >= width)
                continue;
            // One-bit bitmaps keep the leftmost pixel in the highest bit: column 10 is byte 1,
            // mask 0x20.
            const std::uint8_t v = mono ? ((src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0) : src[col];
            // Taking the larger value keeps overlapping glyphs and the underline from erasing each
            // other.
            dst[tx] = std::max(dst[tx], v);
        }
    }
}

} // namespace platform::font
