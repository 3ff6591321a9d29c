// Dialog page spots. A speech balloon of about 2 KB of marked-up text (a
// colour change every 9 words, a bold run every 23) wrapped at 400 pixels
// in a 12-point face and drawn with its nine-piece frame into a new
// picture, against Pango laying out the same text from its own markup and
// Cairo drawing a frame and the text into a new image surface of the same
// size. The balloon's fonts are the image fonts made from the face (the
// kind the dialog resources give) or the system fonts themselves.
//
// And the hit test a mouse move makes over a page of eight 3-D animation
// spots (each a textured quad whose right half is transparent): the page
// asks its spots in input order until one holds the point, each spot
// drawing its animation's pixel under the point. Measured alone.

#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/SysFont.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogResources.h"
#include "peer_support.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/io/Stream.h"

namespace {

namespace gui = talvo::kiln_game::gui;
using talvo::kiln::a3d::Animation;
using talvo::kiln::a3d::Object;

// Both sides take the face, the point size and the wrap width from these constants, so a change
// here keeps the comparison like for like.
constexpr const char* face = "DejaVu Sans";
constexpr int points = 12;
constexpr int wrap_width = 400;
// The border is also the corner radius: the frame picture is 3 x 12 = 36 pixels square, and
// Cairo's arcs use the same 12.
constexpr int border = 12;

// Serves resources from maps that the benchmark fills by hand, in place of loaded files. An
// unknown name gives a null pointer, the bool arguments are ignored, and release() does nothing,
// so an entry stays alive as long as this object does.
class BenchResources : public gui::DialogResources {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<Kiln::Image> image(const std::string& name, bool) override
    {
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<Animation> animation(const std::string& name, bool) override
    {
        const auto found = animations.find(name);
        return found == animations.end() ? nullptr : found->second;
    }
    std::shared_ptr<Kiln::Font> font(const std::string& name, bool) override
    {
        const auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
    void release(const std::string&, bool) override {}
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::shared_ptr<Animation>> animations;
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
};

// Writes the text into the temporary directory, replacing a file of the same name, and returns its
// path. The result is an empty string when the file cannot be opened.
std::string write_file(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path.string();
}

// The two standard property managers over read-only files, for the
// lifetime of one benchmark.
class Managers {
public:
    Managers(const std::string& common, const std::string& lang)
    {
        // The selecter becomes the global instance here, so code that looks up properties finds
        // these two managers. An object that reads properties must be declared after its Managers,
        // so that it is destroyed first.
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter_);
        common_ = write_file("orvelle_dialog_spots_bench_common.xml", common);
        lang_ = write_file("orvelle_dialog_spots_bench_lang.xml", lang);
        selecter_.register_property_manager(talvo::kiln::common_property_manager_id, common_);
        selecter_.register_property_manager(talvo::kiln::lang_property_manager_id, lang_);
        for (const char* id : {talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id})
            if (talvo::kiln::KilnPropertyManager* manager = selecter_.find_property_manager(id))
                manager->set_read_only();
    }
    ~Managers()
    {
        // The managers are closed while their files still exist and the selecter is still the
        // global instance; the files go last.
        selecter_.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        std::filesystem::remove(common_);
        std::filesystem::remove(lang_);
    }

private:
    talvo::kiln::PropertyManagerSelecter selecter_;
    std::string common_;
    std::string lang_;
};

// Balloons. --------------------------------------------------------------------

// About 2 KB of words of 2 to 9 letters from the classic 15-bit generator,
// as our markup and as Pango's.
void sample_texts(std::string& ours, std::string& theirs)
{
    // The seed is fixed, so each run lays out the same text. The first step gives 42 * 214013 +
    // 2531011 = 11519557, whose upper bits are 175; 175 % 8 = 7 makes the first word 9 letters
    // long. The next value, 400, makes its first letter 'k' (400 % 26 = 10).
    std::uint32_t seed = 42;
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    int words = 0;
    // The size counts our markup too, so there is less than 2 KB of visible text. The loop ends
    // after the word that reaches 2048 bytes. Pango's string holds the same words, but its length
    // differs with its tags.
    while (ours.size() < 2 * 1024) {
        std::string word;
        const int letters = 2 + static_cast<int>(next() % 8);
        for (int i = 0; i < letters; ++i)
            word += static_cast<char>('a' + next() % 26);
        ++words;
        // Bold is tested first, so a word number divisible by both 23 and 9 (207 is the first)
        // would be bold and not coloured.
        if (words % 23 == 0) {
            // The names in the font tags are keys of the font map that balloon_against_pango
            // fills; renaming one there means renaming it here.
            ours += "#font (bold)" + word + "#font (regular)";
            theirs += "<b>" + word + "</b>";
        } else if (words % 9 == 0) {
            ours += "#color (FFB02020)" + word + "#color 'default'";
            theirs += "<span foreground=\"#B02020\">" + word + "</span>";
        } else {
            ours += word;
            theirs += word;
        }
        ours += ' ';
        theirs += ' ';
    }
}

// A rounded, opaque frame picture with transparent corners.
std::shared_ptr<Kiln::MemoryImage> frame_picture()
{
    constexpr int size = 3 * border;
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(size, size);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // dx and dy count pixels outward from the middle piece, and are 0 within it. For x
            // they run 12 at 0, 1 at 11, 0 from 12 to 23, 1 at 24 and 12 at 35.
            const int dx = x < border ? border - x : x >= 2 * border ? x - 2 * border + 1 : 0;
            const int dy = y < border ? border - y : y >= 2 * border ? y - 2 * border + 1 : 0;
            // A pixel is clear when it lies outside a circle of radius 12 around the corner of the
            // middle piece. Pixel (3, 3) has 81 + 81 = 162 > 144 and is clear; (4, 4) has 64 + 64
            // = 128 and is opaque. On the edges one distance is 0 and the other at most 12, so
            // they stay opaque out to the rim.
            bits[y * size + x] = dx * dx + dy * dy > border * border ? 0u : 0xFFF8F0D8u;
        }
    // The pixels were written straight through the GetBits pointer, so the image has to be told
    // that they changed.
    image->MarkBitsChanged();
    return image;
}

// Fonts, properties, the spot and Pango's context are made once, outside the timing. Each timed
// call then repeats the layout and the drawing from the text, on both sides.
void balloon_against_pango(benchmark::State& state, bool image_fonts)
{
    std::string ours_text, theirs_text;
    sample_texts(ours_text, theirs_text);

    auto regular = std::make_shared<Kiln::SysFont>(nullptr, face, points, 0, false, false, false);
    auto bold = std::make_shared<Kiln::SysFont>(nullptr, face, points, 0, true, false, false);
    if (!regular->HasFace() || !bold->HasFace()) {
        state.SkipWithError("no system face");
        return;
    }
    Kiln::InstallSoftwareRasterizer();
    BenchResources resources;
    // Both fonts take the same branch, so a balloon never mixes image fonts with system fonts.
    resources.fonts["regular"] = image_fonts ? std::shared_ptr<Kiln::Font>(regular->CreateImageFont()) : regular;
    resources.fonts["bold"] = image_fonts ? std::shared_ptr<Kiln::Font>(bold->CreateImageFont()) : bold;
    resources.images["frame"] = frame_picture();
    const std::string b = std::to_string(border);
    // The spot's settings are split as the managers are: geometry and frame in the common file,
    // the font name in the language file, under the same node path. The border values must match
    // the pieces of frame_picture().
    const Managers managers(
        "<root><tip frame_image=\"frame\"><border left=\"" + b + "\" top=\"" + b + "\" right=\"" + b + "\" bottom=\"" + b +
            "\"/></tip><d><page_1><baloon tooltip_base=\"root/tip\" max_width=\"" + std::to_string(wrap_width) +
            "\" position=\"300; 300\" dimensions=\"10; 10\" pointer_offset=\"20; 20\"/></page_1></d></root>",
        "<root><d><page_1><baloon font=\"regular\"/></page_1></d></root>");
    gui::DialogPageBaloonSpot spot(&resources, nullptr, "root/d/page_1/baloon", talvo::kiln::common_property_manager_id,
                                   false);
    // Without a skin the text key is the text itself.
    spot.set_text_key(ours_text);
    // This trial render catches a broken setup before timing starts; otherwise the loop would time
    // a render that yields nothing.
    if (!spot.render()) {
        state.SkipWithError("no balloon picture");
        return;
    }

    PangoFontMap* map = pango_cairo_font_map_new();
    // Pango turns points into pixels by this resolution, so it must equal the one SysFont uses. At
    // 96 per inch, for example, 12 points are 16 pixels; another value would change Pango's line
    // breaks and height.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), Kiln::SysFont::kPixelsPerInch);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face);
    pango_font_description_set_size(description, points * PANGO_SCALE);

    int ours_height = 0;
    int theirs_height = 0;
    bench::run_against_peer(
        state, {
                   [&] {
                       // The picture from the previous round is dropped first, so that render()
                       // has to make a new one.
                       spot.drop_picture();
                       const std::shared_ptr<Kiln::MemoryImage> picture = spot.render();
                       ours_height = picture ? picture->GetHeight() : 0;
                       benchmark::DoNotOptimize(ours_height);
                   },
                   [&] {
                       PangoLayout* layout = pango_layout_new(context);
                       pango_layout_set_font_description(layout, description);
                       // Pango measures in units of 1/1024 pixel: 400 pixels are passed as 409600.
                       pango_layout_set_width(layout, wrap_width * PANGO_SCALE);
                       pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
                       pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
                       pango_layout_set_markup(layout, theirs_text.c_str(), static_cast<int>(theirs_text.size()));
                       int w = 0, h = 0;
                       pango_layout_get_pixel_size(layout, &w, &h);
                       // The text width has a floor of 200 pixels, so the surface is at least 224
                       // wide with both borders.
                       const int width = std::max(w, 200) + 2 * border;
                       const int height = h + 2 * border;
                       cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
                       cairo_t* cr = cairo_create(surface);
                       // Each arc draws one corner, and Cairo joins it to the end of the previous
                       // one with a straight line. Angles grow clockwise because y points down, so
                       // the path runs top right, bottom right, bottom left, top left, and closing
                       // it adds the top edge.
                       cairo_new_sub_path(cr);
                       cairo_arc(cr, width - border, border, border, -G_PI / 2, 0);
                       cairo_arc(cr, width - border, height - border, border, 0, G_PI / 2);
                       cairo_arc(cr, border, height - border, border, G_PI / 2, G_PI);
                       cairo_arc(cr, border, border, border, G_PI, 3 * G_PI / 2);
                       cairo_close_path(cr);
                       // The same colour as the opaque pixels of frame_picture(), 0xFFF8F0D8.
                       cairo_set_source_rgb(cr, 0xF8 / 255.0, 0xF0 / 255.0, 0xD8 / 255.0);
                       cairo_fill(cr);
                       cairo_set_source_rgb(cr, 0, 0, 0);
                       cairo_move_to(cr, border, border);
                       pango_cairo_show_layout(cr, layout);
                       // Cairo requires a flush before the surface's pixels are read directly.
                       cairo_surface_flush(surface);
                       theirs_height = height;
                       benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
                       // Freeing the surface and the layout is part of Pango's timed work, as
                       // dropping the old picture is part of ours.
                       cairo_destroy(cr);
                       cairo_surface_destroy(surface);
                       g_object_unref(layout);
                   },
                   {},
               });
    // The two heights are reported so that a reader can see whether both sides laid out a similar
    // amount of text. A height of 0 on our side means that the last render gave no picture.
    state.counters["height"] = ours_height;
    state.counters["peer_height"] = theirs_height;

    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
}
void BM_BalloonLayoutAndRender2K(benchmark::State& state) { balloon_against_pango(state, true); }
void BM_BalloonLayoutAndRender2KSystemFonts(benchmark::State& state) { balloon_against_pango(state, false); }

BENCHMARK(BM_BalloonLayoutAndRender2K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BalloonLayoutAndRender2KSystemFonts)->Unit(benchmark::kMicrosecond);

// 3-D spots. -------------------------------------------------------------------

constexpr int spots = 8;
// The size of the quad in animation units and of its texture in pixels, so one texel falls on one
// pixel.
constexpr int quad_size = 64;

// A still quad of quad_size pixels with its top-left corner at the
// animation's origin, opaque on its left half, read back through the file
// form as the resources would load it.
std::shared_ptr<Animation> half_opaque_quad()
{
    Animation made;
    auto o = std::make_shared<Object>();
    o->name = "q";
    o->render_kind = Object::static_mesh;
    // The quad lies below the origin with y pointing up: y1 = -0.5 is the top edge and y0 = -64.5
    // the bottom one.
    const float x0 = 0.5f, x1 = 0.5f + quad_size, y1 = -0.5f, y0 = -0.5f - quad_size;
    o->mesh.vertices = {{x0, y1, 0, 0, 0, 0}, {x1, y1, 0, 1, 0, 0}, {x0, y0, 0, 0, 1, 0}, {x1, y0, 0, 1, 1, 0}};
    // Two triangles share the diagonal between vertices 1 and 2, and both wind the same way;
    // reversing one would make it face the other way.
    o->mesh.indices = {0, 1, 2, 3, 2, 1};
    o->mesh.centre = {(x0 + x1) / 2, (y0 + y1) / 2, 0};
    o->material.alpha = 1;
    o->transformation.min_time = 0;
    o->transformation.max_time = 0;
    o->transformation.loop_mode = talvo::g::Controller::clamp;
    made.objects.push_back(o);

    const std::string bytes = a3d_fixture::write_a3d(made);
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream s(&buffer, nullptr);
    // A standard stream throws from exceptions() at once if a listed bit is already set, so the
    // state is cleared first.
    s.clear();
    s.exceptions(talvo::io::Stream::badbit);
    s.read_header();
    auto animation = std::make_shared<Animation>();
    animation->read(s);
    auto texture = std::make_shared<Kiln::MemoryImage>();
    texture->Create(quad_size, quad_size);
    std::uint32_t* bits = texture->GetBits();
    for (int y = 0; y < quad_size; ++y)
        for (int x = 0; x < quad_size; ++x)
            bits[y * quad_size + x] = x < quad_size / 2 ? 0xFF3060A0u : 0u;
    texture->MarkBitsChanged();
    // The texture is attached after the round trip, to the object that was read back. at() throws
    // if reading produced no object.
    animation->objects.at(0)->material.map.texture = texture;
    return animation;
}

// Times one spot_at() call per iteration while the cursor moves, so the result averages hits on
// early spots, hits on late ones and misses.
void BM_Animation3dSpotsHitPerMouseMove(benchmark::State& state)
{
    Kiln::InstallSoftwareRasterizer();
    auto resources = std::make_shared<BenchResources>();
    resources->animations["a"] = half_opaque_quad();
    // Eight spots in a row, 80 pixels apart.
    std::string names, nodes;
    // Spot i starts at x = 80 * i and is 64 wide, which leaves gaps of 16. The first is opaque
    // from about 80 to 111, the eighth from about 640 to 671. They all share the one animation
    // "a".
    for (int i = 1; i <= spots; ++i) {
        const std::string name = "animation_3d_" + std::to_string(i);
        names += (i > 1 ? "; " : "") + name;
        nodes += "<" + name + " animation=\"a\" position=\"" + std::to_string(80 * i) + "; 100\" deep_level=\"" +
                 std::to_string(i) + "\"/>";
    }
    const Managers managers("<root><d><page_1 spots=\"" + names + "\">" + nodes + "</page_1></d></root>", "<root/>");
    gui::register_dialog_page_menu_spot_kinds();
    gui::DialogPage page(nullptr, resources, nullptr, nullptr, "root/d/page_1", talvo::kiln::common_property_manager_id, {},
                         {}, false);
    for (const auto& [name, spot] : page.spots())
        spot->set_alpha(1);
    // The probe is 2 pixels inside the opaque half of the first spot. Without it, a page that
    // draws nothing would quietly measure misses alone.
    if (page.spots().size() != spots || !page.spot_at({80 + 2, 100 + 2})) {
        state.SkipWithError("the page's spots do not hold their pixels");
        return;
    }
    // The cursor sweeps the row left to right and back, one pixel a move.
    constexpr int span = 80 * (spots + 1) + quad_size;
    int move = 0;
    int hits = 0;
    for (auto _ : state) {
        const int step = move++ % (2 * span);
        // Steps 0 to 783 move right; from 784 on the position folds back, so step 784 gives x =
        // 784 and step 1567 gives x = 1, before the sweep starts again at 0.
        const int x = step < span ? step : 2 * span - step;
        const std::shared_ptr<gui::DialogPageSpot> hit = page.spot_at({x, 100 + quad_size / 2});
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit.get());
    }
    // Over whole sweeps about 8 * 32 of 784 positions hit an opaque half, so a share near 0.33 is
    // expected. A very different value means the spots are not being hit as laid out.
    state.counters["hit_share"] = double(hits) / double(state.iterations());
    // The spot kinds are registered globally, so they are replaced with empty entries here to keep
    // them from carrying over into whatever runs next in the process.
    for (const char* kind : {"baloon", "question", "animation", "animation_3d", "button"})
        gui::register_dialog_page_spot_kind(kind, {});
}
BENCHMARK(BM_Animation3dSpotsHitPerMouseMove)->Unit(benchmark::kMicrosecond);

} // namespace
