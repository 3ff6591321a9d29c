/*
 * Builds a font from one of two sources: a descriptor, whose parsed commands arrive one at a time
 * in HandleCommand, or a plain width file read over a single strip image. Both fill layers, which
 * keep per-character records in pages of 256 created on demand. Descriptor commands share state,
 * since definitions, layers and loaded images made by earlier commands are looked up by later
 * ones, so command order matters. Stored definitions and character records are counted against
 * caps before they grow. Failures go through ReportError, which records them and returns false,
 * and mInitialized lets a font load successfully once.
 */
#include "framework/graphics/font/FontData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/core/app/App.h"
#include "framework/core/util/Numbers.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/Strings.h"
#include "framework/graphics/GraphicsMath.h"
#include "framework/graphics/Image.h"
#include "framework/pak/PakFileAccess.h"
#include "talvo/LeftOutFiles.h"

namespace Kiln {

namespace {

// Elements and nesting depth of a stored value; counting stops once the
// limit is passed.
void Measure(const DataElement* element, std::size_t limit, std::size_t& elements, int& depth, int level)
{
    if (elements > limit)
        return;
    // The value itself counts as one element, so a flat list of three tokens adds 4 elements and,
    // started at level 0, reaches depth 1. The counters are added to, not reset, which lets a
    // caller sum several values into one total.
    ++elements;
    depth = std::max(depth, level);
    if (!element->mIsList)
        return;
    for (const auto& item : static_cast<const ListDataElement*>(element)->mElementVector)
        Measure(item.get(), limit, elements, depth, level + 1);
}

bool IsQuoted(const std::wstring& token) { return !token.empty() && (token[0] == L'"' || token[0] == L'\''); }

// A one-character string naming a 16-bit character code.
bool SingleChar(const std::wstring& text, std::uint16_t& ch)
{
    // Where wchar_t has 32 bits, a single element can exceed 0xFFFF; it is refused here because
    // the page lookup is indexed by a 16-bit code.
    if (text.size() != 1 || static_cast<std::uint32_t>(text[0]) > 0xFFFF)
        return false;
    ch = static_cast<std::uint16_t>(text[0]);
    return true;
}

// Accepts a number written directly in the command. Definitions are not looked up here, so a
// defined name in this position counts as a wrong type.
bool LiteralInt(const DataElement* element, std::int32_t& out)
{
    return !element->mIsList && ParseInt(static_cast<const SingleDataElementW*>(element)->mString, out);
}

// Names are folded to upper case both when stored and when looked up, which makes them
// case-insensitive. A list cannot be a name.
bool NameOf(const DataElement* element, std::wstring& out)
{
    if (element->mIsList)
        return false;
    out = ToUpperWide(static_cast<const SingleDataElementW*>(element)->mString);
    return true;
}

// A resolved nested list of exactly `count` integers.
bool IntTuple(const DataElement* element, std::size_t count, std::int32_t* out)
{
    if (!element->mIsList)
        return false;
    const auto* list = static_cast<const ListDataElement*>(element);
    if (list->Size() != count)
        return false;
    // On failure the earlier entries of out may already be overwritten, so callers must use out
    // only after a true result.
    for (std::size_t i = 0; i < count; ++i)
        if (!LiteralInt(list->Get(i), out[i]))
            return false;
    return true;
}

// Limits the text to 255 bytes after conversion, which keeps a very long descriptor line from
// swelling an error report.
std::string Narrow255(const std::wstring& text)
{
    std::string narrow = WStringToString(text);
    if (narrow.size() > 255)
        narrow.resize(255);
    return narrow;
}

// Counts what a copy of the layer would add to mCharRecords, in the same unit used elsewhere: 256
// for each existing page plus one for each kerning pair. One page with 10 pairs gives 266.
std::size_t RecordsOf(const FontLayer& layer)
{
    std::size_t records = 0;
    for (const auto& page : layer.mCharDataPages) {
        if (!page)
            continue;
        records += page->size();
        for (const CharData& record : *page)
            records += record.mKerningMap.size();
    }
    return records;
}

// The whole file, archives first, then the disk.
bool ReadContentFile(const std::string& path, std::string& bytes)
{
    PakFile* file = OpenPakOrDiskFile(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    char chunk[16384];
    for (;;) {
        const std::size_t n = ReadPakOrDisk(chunk, 1, sizeof chunk, file);
        if (n == 0)
            break;
        // Appends exactly the n bytes that were read, so a short last chunk adds no leftovers from
        // the previous one and zero bytes in the file are kept.
        bytes.append(chunk, n);
    }
    ClosePakOrDiskFile(file);
    return true;
}

// Reads whitespace-separated values from 8-bit text the way formatted
// stream input does: a value that cannot be read leaves the reader failed.
class WidthReader {
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the reader.
    explicit WidthReader(const std::string& text) : mText(text) {}

    // The next non-blank byte.
    bool ReadChar(unsigned char& c)
    {
        SkipBlanks();
        if (mPos >= mText.size())
            return Fail();
        // Takes any non-blank byte, digits included. For the text "1 10" a ReadChar followed by a
        // ReadInt yields the character '1' and the number 10.
        c = static_cast<unsigned char>(mText[mPos++]);
        return true;
    }

    // An optional sign and decimal digits that fit an int.
    bool ReadInt(int& value)
    {
        SkipBlanks();
        std::size_t pos = mPos;
        const bool negative = pos < mText.size() && mText[pos] == '-';
        if (pos < mText.size() && (mText[pos] == '-' || mText[pos] == '+'))
            ++pos;
        const std::size_t digits = pos;
        std::int64_t v = 0;
        while (pos < mText.size() && mText[pos] >= '0' && mText[pos] <= '9') {
            v = v * 10 + (mText[pos] - '0');
            // The limit is one above the largest int so that the digits of -2147483648 get
            // through; the sign is applied afterwards. Testing after every digit also keeps v
            // small enough that the 64-bit multiplication cannot overflow, however long the digit
            // run.
            if (v > std::int64_t{std::numeric_limits<int>::max()} + 1)
                return Fail();
            ++pos;
        }
        // A lone sign or a non-digit is a failure, not a zero.
        if (pos == digits)
            return Fail();
        v = negative ? -v : v;
        // Catches positive 2147483648, which the digit loop lets through for the sake of its
        // negative counterpart.
        if (v > std::numeric_limits<int>::max())
            return Fail();
        value = static_cast<int>(v);
        // The position moves only on success and stops right behind the last digit, so "12B"
        // leaves 'B' for the next ReadChar.
        mPos = pos;
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipBlanks()
    {
        while (mPos < mText.size() && IsBlank(mText[mPos]))
            ++mPos;
    }
    bool Fail()
    {
        // Jumping to the end makes the failure permanent: every later read finds no text and fails
        // too, so a loop over ReadChar ends by itself.
        mPos = mText.size();
        return false;
    }

    const std::string& mText;
    std::size_t mPos = 0;
};

} // namespace

// Copies the settings, shares the image and gives the new layer its own character pages, so
// changing one layer's records leaves the other untouched. Members are listed by hand: a new field
// must be added here, or copies will start with its default instead of the source's value.
FontLayer::FontLayer(const FontLayer& other)
    : mFontData(other.mFontData), mRequiredTags(other.mRequiredTags), mExcludedTags(other.mExcludedTags),
      mColorMult(other.mColorMult), mColorAdd(other.mColorAdd), mImage(other.mImage), mDrawMode(other.mDrawMode),
      mOffsetX(other.mOffsetX), mOffsetY(other.mOffsetY), mSpacing(other.mSpacing), mMinPointSize(other.mMinPointSize),
      mMaxPointSize(other.mMaxPointSize), mPointSize(other.mPointSize), mAscent(other.mAscent),
      mAscentPadding(other.mAscentPadding), mHeight(other.mHeight), mDefaultHeight(other.mDefaultHeight),
      mLineSpacingOffset(other.mLineSpacingOffset), mBaseOrder(other.mBaseOrder)
{
    for (std::size_t i = 0; i < mCharDataPages.size(); ++i)
        if (other.mCharDataPages[i])
            mCharDataPages[i] = std::make_unique<Page>(*other.mCharDataPages[i]);
}

// The high byte of the code picks the page and the low byte the record in it: 0x0141 is record
// 0x41 of page 1. Null means that the whole page is absent. A non-null record may still be
// untouched, because a page is created with all 256 records at once.
CharData* FontLayer::GetCharData(std::uint16_t ch) const
{
    const auto& page = mCharDataPages[ch >> 8];
    return page ? &(*page)[ch & 0xFF] : nullptr;
}

// Creates the page when needed and does not look at the record cap. Descriptor commands go through
// CharRecord, which counts the page first.
CharData& FontLayer::SetCharData(std::uint16_t ch)
{
    auto& page = mCharDataPages[ch >> 8];
    if (!page)
        page = std::make_unique<Page>();
    return (*page)[ch & 0xFF];
}

FontData::FontData()
{
    // Starts as the identity: each code maps to itself until a width file or SETCHARMAP changes
    // the entry.
    for (std::size_t i = 0; i < mCharMap.size(); ++i)
        mCharMap[i] = static_cast<std::uint8_t>(i);
}

FontData::~FontData() = default;

// A second call after a successful load returns false and changes nothing. The error header and
// mSourceFile are set before parsing because ReportError uses both and image names are resolved
// against the folder of mSourceFile. The current line is cleared so that an error raised before
// any line is read carries no line number.
bool FontData::Load(KilnAppBase* app, const std::string& path)
{
    if (mInitialized)
        return false;
    mApp = app;
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = LoadDescriptor(path);
    return mInitialized;
}

// Adds a layer under the empty name, with default height and ascent both equal to the image
// height, or 0 without an image. The list owns the layer; the map holds a plain pointer to it,
// which stays valid when the list grows because each layer is allocated separately.
FontLayer& FontData::AddImageLayer(const std::shared_ptr<Image>& image)
{
    FontLayer* layer = mFontLayerList.emplace_back(std::make_unique<FontLayer>(this)).get();
    mFontLayerMap.emplace(std::wstring(), layer);
    layer->mImage = image;
    layer->mDefaultHeight = image ? image->GetHeight() : 0;
    layer->mAscent = layer->mDefaultHeight;
    return *layer;
}

bool FontData::LoadWidthFile(const std::shared_ptr<Image>& image, const std::string& path)
{
    if (mInitialized)
        return false;
    FontLayer& layer = AddImageLayer(image);
    std::string text;
    if (!ReadContentFile(path, text))
        return false;
    mSourceFile = path;

    // Forces page 0 into existence even when the file lists no characters. The letter loop at the
    // end dereferences GetCharData without a null check and relies on this.
    layer.SetCharData(0);
    WidthReader reader(text);
    int spaceWidth = 0;
    int ascent = 0;
    // A file that does not begin with the two numbers is no width file.
    if (!reader.ReadInt(spaceWidth) || !reader.ReadInt(ascent))
        return false;
    layer.SetCharData(' ').mWidth = spaceWidth;
    layer.mAscent = ascent;

    const int height = layer.mDefaultHeight;
    // Left edge of the next glyph in the strip. Glyphs lie side by side in file order, so entries
    // A 10 and B 12 put A at x 0 and B at x 10. The sum is kept in 64 bits and saturated when
    // stored, so a long run of large widths cannot overflow.
    std::int64_t x = 0;
    unsigned char c = 0;
    while (reader.ReadChar(c)) {
        CharData& record = layer.SetCharData(c);
        int width = 0;
        // The result is kept instead of tested at once: a character whose width cannot be read
        // still gets its record, with width 0, and then ends the list. The load counts as
        // successful with the characters read so far.
        const bool read = reader.ReadInt(width);
        record.mImageRectX = graphics_math::Saturate(x);
        record.mImageRectY = 0;
        record.mImageRectWidth = width;
        record.mImageRectHeight = height;
        record.mWidth = width;
        if (!read)
            break;
        x += width;
    }

    // A letter drawn in one case only stands in for the other case.
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        const int lower = upper + 32;
        // Width 0 stands for "not drawn". If only 'a' has a width, the entry for 'A' (65) becomes
        // 97; if both or neither have one, the two entries stay as they are.
        if (layer.GetCharData(upper)->mWidth == 0 && layer.GetCharData(lower)->mWidth != 0)
            mCharMap[upper] = static_cast<std::uint8_t>(lower);
        if (layer.GetCharData(lower)->mWidth == 0 && layer.GetCharData(upper)->mWidth != 0)
            mCharMap[lower] = static_cast<std::uint8_t>(upper);
    }
    mInitialized = true;
    return true;
}

// Always returns false, so a caller can report and fail in one statement. mError holds just the
// latest text, while mErrorReports collects every full report with header and line. One bad
// command can add two reports, for example an undefined layer followed by an invalid parameter
// type.
bool FontData::ReportError(const std::wstring& text)
{
    std::string whole = mFontErrorHeader + Narrow255(text);
    if (!mCurrentLine.empty()) {
        char line[32];
        std::snprintf(line, sizeof line, "%d:\r\n\r\n", mCurrentLineNum);
        whole += " on Line ";
        whole += line;
        whole += Narrow255(mCurrentLine);
    }
    mError = text;
    mErrorReports.push_back(whole);
    // The first failure wins. Code that knows a more exact culprit, such as a missing image, must
    // set mFailedFile before calling this.
    if (mFailedFile.empty())
        mFailedFile = mSourceFile;
    if (mApp && mShowErrors)
        ShowError(whole);
    return false;
}

void FontData::ShowError(const std::string& text) { mApp->ShowFatalError(text); }

// Yields null when there is no application object, which the image command then treats as a failed
// load.
std::shared_ptr<Image> FontData::FindImage(const std::string& path)
{
    std::shared_ptr<Image> image;
    if (mApp)
        mApp->FindSharedImage(image, path, false);
    return image;
}

// Reports an unknown layer name itself, but returns false without a report when the element is a
// list. Layer is written only on success.
bool FontData::ResolveLayer(const DataElement* element, FontLayer*& layer)
{
    std::wstring name;
    if (!NameOf(element, name))
        return false;
    const auto found = mFontLayerMap.find(name);
    if (found == mFontLayerMap.end()) {
        ReportError(L"Undefined Layer");
        return false;
    }
    layer = found->second;
    return true;
}

// Refuses a value whose resolution would build more than the caps allow
// before anything is copied.
bool FontData::CheckValueSize(const DataElement* element)
{
    std::size_t elements = 0;
    int depth = 0;
    // Walks the value as written, measuring each named definition in place.
    auto walk = [&](auto& self, const DataElement* item, int level) -> void {
        if (elements > kMaxValueElements)
            return;
        if (item->mIsList) {
            ++elements;
            depth = std::max(depth, level);
            for (const auto& child : static_cast<const ListDataElement*>(item)->mElementVector)
                self(self, child.get(), level + 1);
            return;
        }
        // Literals and quoted strings stand for themselves and are not looked up. A token with no
        // definition counts as one element, like a literal.
        const std::wstring& token = static_cast<const SingleDataElementW*>(item)->mString;
        const DataElement* defined = IsLiteral(token) || IsQuoted(token) ? nullptr : LookupDefine(token);
        if (!defined) {
            ++elements;
            depth = std::max(depth, level);
            return;
        }
        // Each mention is counted in full, since each would be expanded into its own copy. With A
        // defined as a list of 100 tokens (101 elements), the list (A A A) measures 1 + 303 = 304.
        // Passing the current level makes the definition's depth add to that of the place where it
        // is used.
        Measure(defined, kMaxValueElements, elements, depth, level);
    };
    walk(walk, element, 0);
    // The element count is tested first because the walk stops early once it passes the cap, and
    // the depth found by then may be too small.
    if (elements > kMaxValueElements)
        return ReportError(L"Descriptor Too Large");
    if (depth > kMaxDefinitionDepth)
        return ReportError(L"Definitions Nested Too Deeply");
    return true;
}

// Stores a value that is already resolved, taking ownership of it. The budget covers all
// definitions together, and redefining a name gives back the old value's share: with 100 elements
// stored, replacing one of 30 by one of 50 leaves 120. Nothing is changed when a limit refuses the
// value.
bool FontData::DefineValue(const std::wstring& name, std::unique_ptr<DataElement> value)
{
    std::size_t elements = 0;
    int depth = 0;
    Measure(value.get(), kMaxDefinedElements, elements, depth, 0);
    if (depth > kMaxDefinitionDepth)
        return ReportError(L"Definitions Nested Too Deeply");
    const auto old = mDefinedSizes.find(name);
    const std::size_t replaced = old == mDefinedSizes.end() ? 0 : old->second;
    if (mDefinedElements - replaced + elements > kMaxDefinedElements)
        return ReportError(L"Descriptor Too Large");
    mDefinedElements = mDefinedElements - replaced + elements;
    mDefinedSizes[name] = elements;
    mDefineMap[name] = std::move(value);
    return true;
}

// This and the three conversions below clear the output first, so old contents never mix with new
// ones, and measure the value before expanding it. The order of the && matters: the conversion
// must not run on a value that failed the check.
bool FontData::ToStringList(const DataElement* element, std::vector<std::wstring>& out)
{
    out.clear();
    return CheckValueSize(element) && ElementToStringList(element, out);
}

bool FontData::ToIntList(const DataElement* element, std::vector<std::int32_t>& out)
{
    out.clear();
    return CheckValueSize(element) && ElementToIntList(element, out);
}

bool FontData::ToDoubleList(const DataElement* element, std::vector<double>& out)
{
    out.clear();
    return CheckValueSize(element) && ElementToDoubleList(element, out);
}

bool FontData::ToList(const DataElement* element, ListDataElement& out)
{
    out.Clear();
    return CheckValueSize(element) && ElementToList(element, out);
}

// Gives descriptor commands a writable record while keeping the cap. The first character of a page
// costs 256 records, and further characters in that page cost nothing. Null means that the error
// has already been reported, so the caller just returns false.
CharData* FontData::CharRecord(FontLayer& layer, std::uint16_t ch)
{
    if (!layer.GetCharData(ch)) {
        if (mCharRecords + 256 > kMaxCharRecords) {
            ReportError(L"Font Too Large");
            return nullptr;
        }
        mCharRecords += 256;
    }
    return &layer.SetCharData(ch);
}

bool FontData::AddLayer(const std::wstring& name, std::unique_ptr<FontLayer> layer)
{
    // The layer joins the list even when its name is taken. In that case the error is reported and
    // the name keeps pointing to the earlier layer, because emplace does not overwrite an entry.
    FontLayer* added = mFontLayerList.emplace_back(std::move(layer)).get();
    if (!mFontLayerMap.emplace(name, added).second)
        ReportError(L"Layer Already Exists");
    return true;
}

// Runs one parsed command whose first element is its name. Errors that stop the command are
// reported on the spot and return false. Wrong types and unequal list lengths only set invalid or
// mismatch, so the remaining items are still applied, and the flag becomes a single report at the
// end. A false result therefore does not mean that the font is unchanged.
bool FontData::HandleCommand(ListDataElement& command)
{
    if (command.Size() == 0 || command.Get(0)->mIsList)
        return ReportError(L"Unknown Command");
    const std::wstring name = ToUpperWide(static_cast<SingleDataElementW*>(command.Get(0))->mString);
    const std::size_t count = command.Size();
    bool invalid = false;
    bool mismatch = false;
    // The count includes the command name, so arity(3) means a name and two parameters. It must
    // pass before param is called with an index.
    auto arity = [&](std::size_t wanted) { return count == wanted || ReportError(L"Invalid Number of Parameters"); };
    auto param = [&](std::size_t i) { return static_cast<const DataElement*>(command.Get(i)); };
    // Layer commands: the layer first, then the body when the layer resolved.
    auto withLayer = [&](std::size_t wanted, auto body) {
        if (!arity(wanted))
            return false;
        FontLayer* layer = nullptr;
        // Returns true with invalid set, so that the common ending reports the bad parameter. A
        // false return from here would mean that the command's failure was already fully reported.
        if (!ResolveLayer(param(1), layer)) {
            invalid = true;
            return true;
        }
        return body(*layer);
    };
    auto layerInt = [&](int FontLayer::*field) {
        return withLayer(3, [&](FontLayer& layer) {
            std::int32_t value = 0;
            if (LiteralInt(param(2), value))
                layer.*field = value;
            else
                invalid = true;
            return true;
        });
    };
    auto layerColor = [&](Color FontLayer::*field) {
        return withLayer(3, [&](FontLayer& layer) {
            std::vector<double> numbers;
            if (!ToDoubleList(param(2), numbers) || numbers.size() != 4) {
                invalid = true;
                return true;
            }
            int parts[4];
            for (int i = 0; i < 4; ++i) {
                // Components are written as fractions and scaled to 255, dropping the remainder: 1
                // gives 255 and 0.5 gives 127. The range test comes before the cast because
                // converting a double that does not fit an int is undefined in C++.
                const double scaled = numbers[i] * 255;
                if (!std::isfinite(scaled) || scaled <= std::numeric_limits<int>::min() - 1.0 ||
                    scaled >= std::numeric_limits<int>::max() + 1.0) {
                    invalid = true;
                    return true;
                }
                parts[i] = static_cast<int>(scaled);
            }
            layer.*field = Color(parts[0], parts[1], parts[2], parts[3]);
            return true;
        });
    };
    auto layerTags = [&](std::vector<std::wstring> FontLayer::*field) {
        return withLayer(3, [&](FontLayer& layer) {
            std::vector<std::wstring> tags;
            if (!ToStringList(param(2), tags)) {
                invalid = true;
                return true;
            }
            // Tags are appended, so repeating the command for a layer extends its list instead of
            // replacing it.
            for (const auto& tag : tags)
                (layer.*field).push_back(ToUpperWide(tag));
            return true;
        });
    };
    // Per-character commands with one integer per character.
    auto layerCharInts = [&](int CharData::*field) {
        return withLayer(4, [&](FontLayer& layer) {
            std::vector<std::wstring> chars;
            std::vector<std::int32_t> values;
            if (!ToStringList(param(2), chars) || !ToIntList(param(3), values)) {
                invalid = true;
                return true;
            }
            if (chars.size() != values.size()) {
                mismatch = true;
                return true;
            }
            for (std::size_t i = 0; i < chars.size(); ++i) {
                std::uint16_t ch = 0;
                // A bad character spoils only its own entry: the loop goes on and the command
                // fails at the end.
                if (!SingleChar(chars[i], ch)) {
                    invalid = true;
                    continue;
                }
                CharData* record = CharRecord(layer, ch);
                if (!record)
                    return false;
                record->*field = values[i];
            }
            return true;
        });
    };

    bool done = true;
    if (name == L"DEFINE") {
        if (!arity(3))
            return false;
        std::wstring defName;
        // A literal is refused as a name because value resolution does not look literals up, so
        // such a definition could not be reached.
        if (!NameOf(param(1), defName) || IsLiteral(static_cast<const SingleDataElementW*>(param(1))->mString)) {
            invalid = true;
        } else if (param(2)->mIsList) {
            auto list = std::make_unique<ListDataElement>();
            if (!ToList(param(2), *list))
                return false;
            if (!DefineValue(defName, std::move(list)))
                return false;
        } else {
            if (!CheckValueSize(param(2)))
                return false;
            const std::wstring& token = static_cast<const SingleDataElementW*>(param(2))->mString;
            // A token that names a definition is replaced by a copy of its present value, so later
            // changes to that name do not affect this one. The copy is made before DefineValue
            // runs, which also keeps redefining a name from itself sound.
            const DataElement* defined = LookupDefine(token);
            if (!DefineValue(defName, defined ? defined->Duplicate() : std::make_unique<SingleDataElementW>(token)))
                return false;
        }
    } else if (name == L"CREATEHORZSPANRECTLIST") {
        // Cuts a horizontal strip into neighbouring rectangles and stores them as a definition
        // that LAYERSETIMAGEMAP can use. A rect of (10, 0, 99, 20) with widths 5 and 7 gives (10,
        // 0, 5, 20) and (15, 0, 7, 20). The third number of the rect is required but does not
        // enter the result.
        if (!arity(4))
            return false;
        std::wstring defName;
        std::vector<std::int32_t> rect;
        std::vector<std::int32_t> widths;
        if (!NameOf(param(1), defName))
            invalid = true;
        if (!ToIntList(param(2), rect) || rect.size() != 4)
            invalid = true;
        if (!ToIntList(param(3), widths))
            invalid = true;
        if (!invalid) {
            auto list = std::make_unique<ListDataElement>();
            // The running x wraps as 32-bit arithmetic does.
            std::uint32_t x = static_cast<std::uint32_t>(rect[0]);
            for (std::int32_t width : widths) {
                auto item = std::make_unique<ListDataElement>();
                for (std::int32_t v : {static_cast<std::int32_t>(x), rect[1], width, rect[3]})
                    item->Append(std::make_unique<SingleDataElementW>(std::to_wstring(v)));
                list->Append(std::move(item));
                x += static_cast<std::uint32_t>(width);
            }
            if (!DefineValue(defName, std::move(list)))
                return false;
        }
    } else if (name == L"SETDEFAULTPOINTSIZE") {
        if (!arity(2))
            return false;
        std::int32_t size = 0;
        if (LiteralInt(param(1), size))
            mDefaultPointSize = size;
        else
            invalid = true;
    } else if (name == L"SETCHARMAP") {
        if (!arity(3))
            return false;
        std::vector<std::wstring> from;
        std::vector<std::wstring> to;
        if (!ToStringList(param(1), from) || !ToStringList(param(2), to)) {
            invalid = true;
        } else if (from.size() != to.size()) {
            mismatch = true;
        } else {
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (from[i].size() != 1 || to[i].size() != 1) {
                    invalid = true;
                    continue;
                }
                // The map works on 8-bit codes, so just the low byte of each character is used,
                // both as index and as value.
                mCharMap[static_cast<std::uint32_t>(from[i][0]) & 0xFF] =
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(to[i][0]) & 0xFF);
            }
        }
    } else if (name == L"CREATELAYER") {
        if (!arity(2))
            return false;
        std::wstring layerName;
        if (!NameOf(param(1), layerName))
            invalid = true;
        else
            AddLayer(layerName, std::make_unique<FontLayer>(this));
    } else if (name == L"CREATELAYERFROM") {
        if (!arity(3))
            return false;
        std::wstring layerName;
        FontLayer* source = nullptr;
        if (!NameOf(param(1), layerName) || !ResolveLayer(param(2), source)) {
            invalid = true;
        } else {
            // The copy owns duplicates of all pages and kerning pairs, so their number is charged
            // in full and checked before the copy is made.
            const std::size_t records = RecordsOf(*source);
            if (mCharRecords + records > kMaxCharRecords)
                return ReportError(L"Font Too Large");
            mCharRecords += records;
            AddLayer(layerName, std::make_unique<FontLayer>(*source));
        }
    } else if (name == L"LAYERREQUIRETAGS") {
        done = layerTags(&FontLayer::mRequiredTags);
    } else if (name == L"LAYEREXCLUDETAGS") {
        done = layerTags(&FontLayer::mExcludedTags);
    } else if (name == L"LAYERPOINTRANGE") {
        done = withLayer(4, [&](FontLayer& layer) {
            // The two bounds are handled separately: if one is not a number, the other is still
            // stored and the command fails at the end.
            std::int32_t low = 0;
            std::int32_t high = 0;
            if (LiteralInt(param(2), low))
                layer.mMinPointSize = low;
            else
                invalid = true;
            if (LiteralInt(param(3), high))
                layer.mMaxPointSize = high;
            else
                invalid = true;
            return true;
        });
    } else if (name == L"LAYERSETPOINTSIZE") {
        done = layerInt(&FontLayer::mPointSize);
    } else if (name == L"LAYERSETDEFAULTHEIGHT") {
        done = layerInt(&FontLayer::mDefaultHeight);
    } else if (name == L"LAYERSETIMAGE") {
        done = withLayer(3, [&](FontLayer& layer) {
            std::wstring file;
            if (!ElementToString(param(2), file)) {
                invalid = true;
                return true;
            }
            // The picture is named from the descriptor's folder: a name that
            // holds a control character or leads outside names nothing.
            const std::string name = WStringToString(file);
            const std::string folder = FolderOfPath(mSourceFile);
            if (const std::string fault = talvo::content_name_fault(name, folder); !fault.empty())
                return ReportError(
                    StringToWString("Image Name \"" + talvo::shown_content_name(name) + "\" Names Nothing: " + fault));
            const std::string path = ResolveRelativePath(name, folder);
            // The key is the resolved path, so layers naming the same picture share one image and
            // it is looked up once. Only successful loads are entered.
            if (const auto cached = mImageMap.find(path); cached != mImageMap.end()) {
                layer.mImage = cached->second;
                return true;
            }
            std::shared_ptr<Image> image = FindImage(path);
            if (!image) {
                // Set ahead of ReportError, which would otherwise record the descriptor as the
                // failed file instead of the picture.
                if (mFailedFile.empty())
                    mFailedFile = path;
                return ReportError(L"Failed to Load Image");
            }
            layer.mImage = image;
            mImageMap[path] = std::move(image);
            return true;
        });
    } else if (name == L"LAYERSETDRAWMODE") {
        done = withLayer(3, [&](FontLayer& layer) {
            std::int32_t mode = 0;
            if (LiteralInt(param(2), mode) && (mode == 0 || mode == 1))
                layer.mDrawMode = mode;
            else
                invalid = true;
            return true;
        });
    } else if (name == L"LAYERSETCOLORMULT") {
        done = layerColor(&FontLayer::mColorMult);
    } else if (name == L"LAYERSETCOLORADD") {
        done = layerColor(&FontLayer::mColorAdd);
    } else if (name == L"LAYERSETASCENT") {
        done = layerInt(&FontLayer::mAscent);
    } else if (name == L"LAYERSETASCENTPADDING") {
        done = layerInt(&FontLayer::mAscentPadding);
    } else if (name == L"LAYERSETLINESPACINGOFFSET") {
        done = layerInt(&FontLayer::mLineSpacingOffset);
    } else if (name == L"LAYERSETOFFSET") {
        done = withLayer(3, [&](FontLayer& layer) {
            std::vector<std::int32_t> offset;
            if (ToIntList(param(2), offset) && offset.size() == 2) {
                layer.mOffsetX = offset[0];
                layer.mOffsetY = offset[1];
            } else {
                invalid = true;
            }
            return true;
        });
    } else if (name == L"LAYERSETCHARWIDTHS") {
        done = layerCharInts(&CharData::mWidth);
    } else if (name == L"LAYERSETSPACING") {
        done = layerInt(&FontLayer::mSpacing);
    } else if (name == L"LAYERSETIMAGEMAP" || name == L"LAYERSETCHAROFFSETS") {
        // Both commands pair a character list with a list of number tuples: four numbers (x, y,
        // width, height) for an image map, two (x, y) for offsets. The shared body differs in
        // tuple size, the checks against the image and the fields written.
        const bool imageMap = name == L"LAYERSETIMAGEMAP";
        done = withLayer(4, [&](FontLayer& layer) {
            std::vector<std::wstring> chars;
            ListDataElement values;
            if (!ToStringList(param(2), chars) || !ToList(param(3), values)) {
                invalid = true;
                return true;
            }
            if (chars.size() != values.Size()) {
                mismatch = true;
                return true;
            }
            if (imageMap && !layer.mImage)
                return ReportError(L"Layer image not set");
            for (std::size_t i = 0; i < chars.size(); ++i) {
                std::uint16_t ch = 0;
                std::int32_t v[4] = {};
                if (!SingleChar(chars[i], ch) || !IntTuple(values.Get(i), imageMap ? 4 : 2, v)) {
                    invalid = true;
                    continue;
                }
                if (imageMap) {
                    // Added in 64 bits because both numbers come from the descriptor, and their
                    // sum could overflow an int and slip past the comparison.
                    const std::int64_t right = std::int64_t{v[0]} + v[2];
                    const std::int64_t bottom = std::int64_t{v[1]} + v[3];
                    if (v[0] < 0 || v[1] < 0 || right > layer.mImage->GetWidth() || bottom > layer.mImage->GetHeight())
                        return ReportError(L"Image rectangle out of bounds");
                }
                CharData* record = CharRecord(layer, ch);
                if (!record)
                    return false;
                if (imageMap) {
                    record->mImageRectX = v[0];
                    record->mImageRectY = v[1];
                    record->mImageRectWidth = v[2];
                    record->mImageRectHeight = v[3];
                } else {
                    record->mOffsetX = v[0];
                    record->mOffsetY = v[1];
                }
            }
            if (imageMap) {
                // The default height is recomputed over all records of the layer, including those
                // from earlier commands, as the largest offset plus rectangle height: offset 3 and
                // height 20 need 23. It replaces a height set before, and offsets set after this
                // command do not change it, so the order of these commands matters.
                std::int64_t height = 0;
                for (const auto& page : layer.mCharDataPages)
                    if (page)
                        for (const CharData& record : *page)
                            height = std::max(height, std::int64_t{record.mOffsetY} + record.mImageRectHeight);
                layer.mDefaultHeight = static_cast<int>(std::min<std::int64_t>(height, std::numeric_limits<int>::max()));
            }
            return true;
        });
    } else if (name == L"LAYERSETKERNINGPAIRS") {
        done = withLayer(4, [&](FontLayer& layer) {
            std::vector<std::wstring> pairs;
            std::vector<std::int32_t> values;
            if (!ToStringList(param(2), pairs) || !ToIntList(param(3), values)) {
                invalid = true;
                return true;
            }
            if (pairs.size() != values.size()) {
                mismatch = true;
                return true;
            }
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                std::uint16_t first = 0;
                std::uint16_t second = 0;
                if (pairs[i].size() != 2 || !SingleChar(pairs[i].substr(0, 1), first) ||
                    !SingleChar(pairs[i].substr(1, 1), second)) {
                    invalid = true;
                    continue;
                }
                // A pair whose first character has no glyphs has nothing to kern.
                CharData* record = layer.GetCharData(first);
                if (!record)
                    continue;
                auto& kerning = record->mKerningMap;
                // Only a new pair is charged to the cap; setting an existing pair again overwrites
                // its value at no cost.
                if (kerning.find(second) == kerning.end()) {
                    if (mCharRecords + 1 > kMaxCharRecords)
                        return ReportError(L"Font Too Large");
                    ++mCharRecords;
                }
                // The value is reduced to a signed byte: -3 becomes 253 after the mask and -3
                // again after the cast, while 200 is stored as -56.
                kerning[second] = static_cast<std::int8_t>(static_cast<std::uint8_t>(values[i] & 0xFF));
            }
            return true;
        });
    } else if (name == L"LAYERSETBASEORDER") {
        done = layerInt(&FontLayer::mBaseOrder);
    } else if (name == L"LAYERSETCHARORDERS") {
        done = layerCharInts(&CharData::mOrder);
    } else {
        return ReportError(L"Unknown Command");
    }
    // A false result here comes from a body that has already reported its error, so it returns
    // before the flags could add another report.
    if (!done)
        return false;
    // Checked before mismatch, so a command that set both flags is reported as a type error.
    if (invalid)
        return ReportError(L"Invalid Paramater Type");
    if (mismatch)
        return ReportError(L"List Size Mismatch");
    return true;
}

} // namespace Kiln
