// Developer tools over images: numbered screenshots, the video statistics
// box and the page listing every memory image with its pictures.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/DeleteTree.h"
#include "framework/core/util/Format.h"
#include "framework/core/util/Paths.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

using namespace platform;

namespace {

constexpr int kThumbSize = 64;
constexpr int kThumbQuality = 80;

std::string Grouped(std::int64_t value)
{
    const std::wstring wide = GroupThousands(value);
    return std::string(wide.begin(), wide.end());
}

// The folder under the user-data folder, made when missing (emptied first
// when fresh); when it cannot be made there, the same folder under the
// fallback folder. Never the working folder, which is the program's own.
// Ends with '/'; empty when neither can be made.
std::string OutputFolder(const std::string& name, const std::string& fallback, bool fresh)
{
    std::vector<std::string> candidates;
    // A base that is not an absolute path is dropped, since the folder would then land in the
    // working folder. name is appended as it stands, with no separator added, and a fallback equal
    // to the first base is not tried twice.
    for (const std::string& base : {GetAppDataFolder(), fallback})
        if (!base.empty() && base.front() == '/' && (candidates.empty() || candidates.front() != base + name))
            candidates.push_back(base + name);
    for (const std::string& folder : candidates) {
        // With fresh set, what the folder held is deleted, so name must be a folder that belongs
        // to the tool alone. The second candidate is touched just when the first could not be
        // made.
        if (fresh)
            DeleteTree(folder);
        if (create_private_folders(folder))
            return folder + "/";
    }
    return {};
}

// The number n of a file named "image" + n + ".png"; false for other names.
bool ScreenshotNumber(const std::string& name, std::int64_t& number)
{
    constexpr std::string_view prefix = "image";
    constexpr std::string_view suffix = ".png";
    // The name must be longer than prefix and suffix together, 5 + 4 = 9 characters, so
    // "image.png" is refused for want of a number and the two parts cannot overlap.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size() - suffix.size();
    if (std::string_view(end, suffix.size()) != suffix)
        return false;
    // For "image12.png" the range is "12" and number becomes 12. "image1a.png" stops at the a, so
    // at differs from end and the result is false, yet number has already been set to 1: callers
    // must look at the result first. A number too large for 64 bits fails through ec.
    const auto [at, ec] = std::from_chars(begin, end, number);
    return ec == std::errc() && at == end;
}

template <class Missing>
bool Have(const Missing& part, const char* tool, const char* what)
{
    if (part)
        return true;
    talvo::log_error.write(tool) << " is not available: no " << what << " is installed\n";
    return false;
}

// Escapes the characters that mean something in HTML.
std::string HtmlText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// GetSystemInfoText has its own list of these codes and names, so a new format must go into both.
// An unknown code gives an empty name, and the image page then shows the texture size without one.
const char* TextureFormatName(int format)
{
    switch (format) {
    case 1:
        return "A8R8G8B8";
    case 2:
        return "A4R4G4B4";
    case 4:
        return "R5G6B5";
    case 8:
        return "Palette8";
    default:
        return "";
    }
}

// One row of the image page: the sizes of each kind of pixel data.
struct ImageSizes {
    MemoryImageFacts facts;
    // Sizes in bytes, where 0 also stands for data the image does not have; SizeCell leaves such a
    // cell blank. A new kind must be added to Total too, as the page is sorted by it and the grand
    // total sums it.
    std::int64_t bits = 0, packed = 0, palette = 0, texture = 0, nativeAlpha = 0, alphaRuns = 0, additiveRuns = 0;
    std::int64_t Total() const { return bits + packed + palette + texture + nativeAlpha + alphaRuns + additiveRuns; }
};

ImageSizes SizesOf(const MemoryImageFacts& f)
{
    const std::int64_t pixels = std::int64_t(std::max(f.width, 0)) * std::max(f.height, 0);
    ImageSizes s;
    s.facts = f;
    // An image of 100 x 50 has 5000 pixels: 20000 bytes of bits, 5000 + 1024 = 6024 with a colour
    // table, and a native alpha of 1024 with that table or 20000 without it. Packed and texture
    // sizes are taken from the facts rather than worked out.
    s.bits = f.hasBits ? 4 * pixels : 0;
    s.packed = f.hasPackedBits ? f.packedSize : 0;
    s.palette = f.hasColorTable ? pixels + 1024 : 0;
    s.texture = f.hasTextureData ? f.textureMemory : 0;
    s.nativeAlpha = f.hasNativeAlpha ? (f.hasColorTable ? 1024 : 4 * pixels) : 0;
    s.alphaRuns = f.hasAlphaRuns ? pixels : 0;
    s.additiveRuns = f.hasAdditiveRuns ? pixels : 0;
    return s;
}

// The text goes in unescaped, because callers pass markup such as line breaks; free text taken
// from an image, like its path, has to go through HtmlText first.
std::string Cell(const std::string& text) { return "<TD>" + (text.empty() ? std::string("&nbsp;") : text) + "</TD>"; }

std::string SizeCell(const char* label, std::int64_t size)
{
    return Cell(size > 0 ? std::string(label) + "<BR>" + Grouped(size) : std::string());
}

std::string FlagCell(const char* name, bool set) { return Cell(set ? name : ""); }

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = "";
    if (localtime_r(&now, &local))
        asctime_r(&local, text);
    return text;
}

// The 64 x 64 thumbnail of a picture by nearest samples.
std::vector<std::uint32_t> Thumbnail(const std::vector<std::uint32_t>& bits, int width, int height)
{
    std::vector<std::uint32_t> thumb(kThumbSize * kThumbSize);
    for (int y = 0; y < kThumbSize; ++y) {
        // The half takes the sample from the middle of each strip of the picture. At a height of
        // 128, row 0 reads (0.5 * 128) / 64 = 1 and row 63 reads 8128 / 64 = 127, so the index
        // stays below the height. A smaller picture has rows read repeatedly, and sides of
        // different length are squeezed into the square. Width and height must be positive and
        // bits must hold width * height values; DumpImageList checks this before the call.
        const int sy = static_cast<int>((y + 0.5) * height) / kThumbSize;
        for (int x = 0; x < kThumbSize; ++x) {
            const int sx = static_cast<int>((x + 0.5) * width) / kThumbSize;
            thumb[static_cast<std::size_t>(y * kThumbSize + x)] =
                bits[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)];
        }
    }
    return thumb;
}

} // namespace

void KilnAppBase::TakeScreenshot()
{
    const AppParts& parts = GetAppParts();
    if (!Have(parts.makeMemoryImage, "Screenshots", "memory image maker") ||
        !Have(parts.copyImagePixels, "Screenshots", "image reader") || !Have(parts.writePng, "Screenshots", "PNG writer"))
        return;

    std::shared_ptr<Image> image = parts.makeMemoryImage(mWidth, mHeight);
    if (mWidgetManager) {
        std::unique_ptr<Graphics> g = MakeGraphics(image.get());
        mWidgetManager->DrawDirtyWidgets(g.get());
    }

    const std::string folder = OutputFolder("_screenshots", FallbackOutputFolder(), false);
    // The new number is one above the largest found, not the first gap: image1 and image7 lead to
    // image8. An empty folder gives image1.
    std::int64_t largest = 0;
    std::error_code error;
    if (!folder.empty()) {
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::int64_t n = 0;
            if (ScreenshotNumber(it->path().filename().string(), n))
                largest = std::max(largest, n);
        }
    }
    const std::string file = folder + "image" + std::to_string(largest + 1) + ".png";

    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // The tests run left to right and stop at the first failure, so with no folder, when file is a
    // bare relative name, nothing is written; the check for pixels comes before their data is
    // handed over.
    if (folder.empty() || !parts.copyImagePixels(image.get(), pixels, width, height) || pixels.empty() ||
        !parts.writePng(file, pixels.data(), width, height))
        talvo::log_warning.write("The screenshot cannot be written to ") << file << '\n';

    mClock.ResetTimer();
}

int KilnAppBase::GetSystemInfoText()
{
    const auto& describe = GetAppParts().describeMemoryImage;
    if (!Have(describe, "The video statistics", "memory image reader"))
        return 0;
    AutoCrit lock(mD3DInterface->GetLock());

    struct Usage {
        int count = 0;
        std::int64_t bytes = 0;
    };
    std::map<int, Usage> byFormat;
    std::int64_t textureMemory = 0;
    std::int64_t packedMemory = 0;
    std::int64_t unpackedMemory = 0;
    for (MemoryImage* image : mMemoryImageSet) {
        const MemoryImageFacts f = describe(image);
        // An image with a 64 KB texture and 20 KB of packed bits adds 64 to textureMemory but 20
        // to its format's usage and to packedMemory. Without packed bits the 64 go to the usage
        // and to unpackedMemory. The usage figures therefore need not add up to the texture
        // memory.
        if (f.hasTextureData) {
            textureMemory += f.textureMemory;
            Usage& usage = byFormat[f.textureFormat];
            ++usage.count;
            if (f.hasPackedBits) {
                usage.bytes += f.packedSize;
            } else {
                usage.bytes += f.textureMemory;
                unpackedMemory += f.textureMemory;
            }
        }
        if (f.hasPackedBits)
            packedMemory += f.packedSize;
    }

    const auto kb = [](std::int64_t bytes) { return Grouped(bytes / 1024); };
    char line[160];
    std::string text;
    // snprintf returns the length the full text would have had, so the copy is capped at the 159
    // characters that line can hold; a negative result adds nothing.
    auto add = [&](int n) {
        if (n > 0)
            text.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
    };
    add(std::snprintf(line, sizeof line, "3D-Mode is %s (3D is %s on this system)\r\n", "On", "Recommended"));
    add(std::snprintf(line, sizeof line, "VSyncUpdates is %s\r\n\r\n", mVSyncUpdates ? "On" : "Off"));
    add(std::snprintf(line, sizeof line, "Num Images: %d\r\n", static_cast<int>(mMemoryImageSet.size())));
    add(std::snprintf(line, sizeof line, "Num Sounds: %d\r\n", mSoundManager ? mSoundManager->GetLoadedSoundCount() : 0));
    add(std::snprintf(line, sizeof line, "Texture Memory: %s KB\r\n", kb(textureMemory).c_str()));
    add(std::snprintf(line, sizeof line, "Usage memmory:\n"));
    for (const auto& [format, name] :
         {std::pair{1, "A8R8G8B8"}, std::pair{2, "A4R4G4B4"}, std::pair{4, "R5G6B5"}, std::pair{8, "Palette8"}}) {
        // The map makes a zero entry for a format that no image uses, so its line reads 0. A
        // format outside the four still counts in the texture memory but has no line here.
        const Usage& usage = byFormat[format];
        add(std::snprintf(line, sizeof line, "%s: %d - %s KB\r\n", name, usage.count, kb(usage.bytes).c_str()));
    }
    add(std::snprintf(line, sizeof line, "Texture Packed Memory: %s KB\r\n", kb(packedMemory).c_str()));
    add(std::snprintf(line, sizeof line, "Texture UnPacked Memory: %s KB\r\n", kb(unpackedMemory).c_str()));

    ShowMessageBox(text, std::string("Video Stats"), MB_OK);
    return 0;
}

void KilnAppBase::DumpImageList()
{
    const AppParts& parts = GetAppParts();
    if (!Have(parts.describeMemoryImage, "The image dump", "memory image reader"))
        return;

    // The folder starts empty each time.
    const std::string folder = OutputFolder("_dump", FallbackOutputFolder(), true);
    if (folder.empty()) {
        talvo::log_warning.write("The image dump cannot make its folder\n");
        return;
    }

    // Held until the function returns, since the image pointers kept in the rows are used again
    // when the pictures are written at the end.
    AutoCrit lock(mD3DInterface->GetLock());
    std::vector<ImageSizes> images;
    std::int64_t grandTotal = 0;
    for (MemoryImage* image : mMemoryImageSet) {
        images.push_back(SizesOf(parts.describeMemoryImage(image)));
        grandTotal += images.back().Total();
    }
    // The sort must come before the names are given: a row's position n makes the picture and
    // thumbnail names in both loops below, so the order may not change between them. Images of
    // equal size keep the order of the set.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageSizes& a, const ImageSizes& b) { return a.Total() > b.Total(); });

    std::string page = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + LocalTimeText() + "</B></FONT><BR>";
    page += "Total Image Allocation: " + Grouped(grandTotal) + " bytes<BR>";
    page += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    ImageSizes totals;
    char picture[32];
    char thumb[32];
    for (std::size_t n = 0; n < images.size(); ++n) {
        const ImageSizes& s = images[n];
        const MemoryImageFacts& f = s.facts;
        std::snprintf(picture, sizeof picture, "img%04d.png", static_cast<int>(n));
        std::snprintf(thumb, sizeof thumb, "thumb%04d.jpg", static_cast<int>(n));
        page += "<TR>";
        page += std::string("<TD><A HREF=") + picture + "><IMG SRC=" + thumb + " WIDTH=64 HEIGHT=64></A></TD>";
        page += "<TD ALIGN=RIGHT>" + std::to_string(f.width) + " x " + std::to_string(f.height) + "<BR>" +
                Grouped(s.Total()) + " bytes</TD>";
        page += SizeCell("mBits", s.bits);
        page += SizeCell("PackedMemory", s.packed);
        page += SizeCell("Palletized", s.palette);
        page += Cell(s.texture > 0
                         ? std::string("Texture<BR>") + TextureFormatName(f.textureFormat) + "<BR>" + Grouped(s.texture)
                         : std::string());
        page += FlagCell("Volatile", f.isVolatile);
        page += FlagCell("Forced", f.forced);
        page += FlagCell("HasAlpha", f.hasAlpha);
        page += FlagCell("HasTrans", f.hasTrans);
        page += SizeCell("NativeAlpha", s.nativeAlpha);
        page += SizeCell("RLAlpha", s.alphaRuns);
        page += SizeCell("RLAdditive", s.additiveRuns);
        page += Cell(HtmlText(f.path));
        page += "</TR>";
        totals.bits += s.bits;
        totals.packed += s.packed;
        totals.palette += s.palette;
        totals.texture += s.texture;
        totals.nativeAlpha += s.nativeAlpha;
        totals.alphaRuns += s.alphaRuns;
        totals.additiveRuns += s.additiveRuns;
    }
    // The cells must match the rows above: 1 for the label, 5 sizes, 4 blanks under the flags, 3
    // sizes and 1 blank under the path make the same 14 columns. A column added to the rows needs
    // one here.
    page += "<TD>Totals</TD>";
    for (std::int64_t total : {grandTotal, totals.bits, totals.packed, totals.palette, totals.texture})
        page += "<TD>" + Grouped(total) + "</TD>";
    page += "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>";
    for (std::int64_t total : {totals.nativeAlpha, totals.alphaRuns, totals.additiveRuns})
        page += "<TD>" + Grouped(total) + "</TD>";
    page += "<TD>&nbsp;</TD>";
    page += "</TABLE></CENTER></BODY></HTML>";
    if (std::ofstream out(folder + "imagelist.html", std::ios::binary | std::ios::trunc); out)
        out << page;

    if (parts.copyImagePixels && parts.writePng && parts.writeJpeg) {
        for (std::size_t n = 0; n < images.size(); ++n) {
            std::vector<std::uint32_t> bits;
            int width = 0;
            int height = 0;
            // An image without pixels gets no pictures.
            if (!parts.copyImagePixels(images[n].facts.image, bits, width, height) || width <= 0 || height <= 0 ||
                bits.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
                continue;
            std::snprintf(picture, sizeof picture, "img%04d.png", static_cast<int>(n));
            std::snprintf(thumb, sizeof thumb, "thumb%04d.jpg", static_cast<int>(n));
            // The size test above is what allows this call, as Thumbnail indexes bits without a
            // check of its own.
            const std::vector<std::uint32_t> small = Thumbnail(bits, width, height);
            parts.writeJpeg(folder + thumb, small.data(), kThumbSize, kThumbSize, kThumbQuality);
            parts.writePng(folder + picture, bits.data(), width, height);
        }
    } else {
        talvo::log_error.write("The image dump writes no pictures: no image reader or writer is installed\n");
    }

    mClock.ResetTimer();
}

} // namespace Kiln
