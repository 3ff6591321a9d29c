/*
 * Reads markup from a pak or disk file and hands it out one item per NextElement call: start tag,
 * end tag, text, instruction or comment. Bytes pass from Fill's buffer to one of two readers.
 * ReadItemStart and ReadPlainTag scan the usual forms straight from the buffer, and whatever they
 * decline goes to the character loop in NextElement, fed by the decoders behind NextChar. Both
 * must give the same items, line counts and mSection, the "/"-joined path of open elements against
 * which end tags are matched. An empty tag gives a start item and, on the next call, an end item,
 * kept meanwhile in mPendingEnd or mPushedBack. Map nodes and strings are recycled from item to
 * item, so ResetElement has to run before an element is filled.
 */
#include "framework/core/xml/XmlParser.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/core/util/Strings.h"
#include "framework/pak/PakFileAccess.h"

namespace Kiln {

namespace {

// Fill asks for this many bytes per read, 262144, however few its caller needs.
constexpr std::size_t kReadChunk = 1 << 18;
// The most attributes a tag read whole at once may have.
constexpr int kPlainAttributes = 16;

// Takes in vertical tab, form feed and carriage return besides space, tab and line feed.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

// "#" is let in so that "&#65;" is scanned as one name; it is not in the entity table and so stays
// in the text as written.
bool IsEntityNameChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'#' || c == L'_' ||
           c == L'-' || c == L'.' || c == L':';
}

// The size test comes first because the subtraction would wrap for a text shorter than the tail.
bool EndsWith(const std::wstring& text, const wchar_t* tail)
{
    const std::wstring_view t(tail);
    return text.size() >= t.size() && std::wstring_view(text).substr(text.size() - t.size()) == t;
}

// Writes n bytes as the characters of the same values.
void WidenBytes(wchar_t* out, const std::uint8_t* in, std::size_t n)
{
#if defined(__SSE2__)
    // The stores below put four characters into 16 bytes, which holds where wchar_t has 4 bytes;
    // elsewhere the loop at the end does the whole run.
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i zero = _mm_setzero_si128();
        for (; n >= 16; n -= 16, in += 16, out += 16) {
            // Interleaving with zero twice turns a byte into 16 and then 32 bits: 0x41 becomes
            // 0x0041, then 0x00000041. One load of 16 bytes therefore fills four stores of 4
            // characters.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(high, zero));
        }
        // At most 15 bytes are left here. With n = 29, the loop above took 16, this takes 8 and
        // the last loop the remaining 5.
        if (n >= 8) {
            const __m128i low = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, zero));
            n -= 8;
            in += 8;
            out += 8;
        }
    }
#endif
    for (; n != 0; --n)
        *out++ = static_cast<wchar_t>(*in++);
}

// WidenBytes for the short runs names and values mostly are: two
// overlapping groups of 4 or 8.
inline void WidenShort(wchar_t* out, const std::uint8_t* in, std::size_t n)
{
#if defined(__SSE2__)
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i zero = _mm_setzero_si128();
        // Two groups of 8 cover 16 characters at most, so a longer run must not come here. With n
        // = 11 they write characters 0 to 7 and 3 to 10; the overlap gets the same values twice.
        if (n >= 8) {
            const auto widen8 = [&](wchar_t* to, const std::uint8_t* from) {
                const __m128i low = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi16(low, zero));
            };
            widen8(out, in);
            widen8(out + n - 8, in + n - 8);
            return;
        }
        // For 4 to 7 bytes: with n = 6 the groups are 0 to 3 and 2 to 5, and nothing outside the
        // run is read or written.
        if (n >= 4) {
            const auto widen4 = [&](wchar_t* to, const std::uint8_t* from) {
                std::int32_t four;
                // The copy reads four bytes at any alignment, which a cast pointer could not be
                // relied on to do.
                std::memcpy(&four, from, 4);
                const __m128i low = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(low, zero));
            };
            widen4(out, in);
            widen4(out + n - 4, in + n - 4);
            return;
        }
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<wchar_t>(in[i]);
}

// Decodes the entities of a text where it stands: what is written never
// overtakes what is read.
void DecodeEntitiesInPlace(std::wstring& text)
{
    // A known entity takes at least four characters, as "&lt;", and gives one, which is why the
    // text can be rewritten where it stands. "cr" gives a line feed and "nbsp" an ordinary space.
    static const struct {
        const wchar_t* name;
        wchar_t value;
    } kEntities[] = {{L"lt", L'<'},    {L"amp", L'&'},  {L"gt", L'>'}, {L"quot", L'"'},
                     {L"apos", L'\''}, {L"nbsp", L' '}, {L"cr", L'\n'}};

    wchar_t* const data = text.data();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t write = 0;
    // Until an entity has shortened the text, write equals from and nothing needs moving. After
    // that the two ranges may overlap, hence a move and not a copy.
    const auto copy = [&](std::size_t from, std::size_t count) {
        if (write != from)
            std::wmemmove(data + write, data + from, count);
        write += count;
    };
    while (read < size) {
        const wchar_t* const found = std::wmemchr(data + read, L'&', size - read);
        if (!found) {
            copy(read, size - read);
            break;
        }
        const std::size_t amp = static_cast<std::size_t>(found - data);
        copy(read, amp - read);
        std::size_t end = amp + 1;
        while (end < size && IsEntityNameChar(data[end]))
            ++end;
        // Reading goes on right after the "&", not after the name, so an entity that follows is
        // still found: "&a&lt;" gives "&a<".
        if (end == size || data[end] != L';' || end == amp + 1) {
            // Not an entity: a plain "&".
            data[write++] = L'&';
            read = amp + 1;
            continue;
        }
        const std::wstring_view name(data + amp + 1, end - amp - 1);
        bool known = false;
        for (const auto& entity : kEntities) {
            if (name == entity.name) {
                data[write++] = entity.value;
                known = true;
                break;
            }
        }
        // An unknown name is kept whole, with its "&" and ";".
        if (!known)
            copy(amp, end - amp + 1);
        // What was written is not looked at again, so "&amp;lt;" gives "&lt;" and not "<".
        read = end + 1;
    }
    text.resize(write);
}

// Decodes without copying a text that holds no entity.
void DecodeInPlace(std::wstring& text)
{
    // Short texts are looked through in line, long ones by the library.
    bool entity = false;
    if (text.size() < 32) {
        for (const wchar_t c : text)
            entity |= c == L'&';
    } else {
        entity = text.find(L'&') != std::wstring::npos;
    }
    if (entity)
        DecodeEntitiesInPlace(text);
}

} // namespace

// Works on a copy; the caller's text stays as it is.
std::wstring DecodeXmlEntities(const std::wstring& text)
{
    std::wstring out = text;
    DecodeEntitiesInPlace(out);
    return out;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

// May be called again, as a closed file leaves mFile null. The buffer and the end mark go with the
// file, so that Fill cannot serve bytes of the old one; section, line number and error text stay
// until the next OpenFile.
void XMLParser::CloseFile()
{
    if (mFile)
        ClosePakOrDiskFile(mFile);
    mFile = nullptr;
    mBuffer.clear();
    mBufferPos = 0;
    mFileEnded = false;
}

// OpenFile then skips its look at the first bytes. It does not clear the flag, so the choice holds
// for files opened later too.
void XMLParser::ForceEncoding(Encoding encoding)
{
    mEncoding = encoding;
    mForcedEncoding = true;
}

// Returns false so that a caller can fail and leave in one statement. A later failure replaces the
// text.
bool XMLParser::Fail(const std::wstring& text)
{
    mHasFailed = true;
    mErrorText = text;
    return false;
}

// Picks the encoding from a byte-order mark unless one was forced. The mark is only looked at here
// and stays in the buffer; the UTF-8 and UTF-16 decoders drop it as the first character. When the
// file cannot be opened, the line number becomes 0.
bool XMLParser::OpenFile(const std::string& fileName)
{
    CloseFile();
    mFile = OpenPakOrDiskFile(fileName, "r");
    if (!mFile) {
        mLineNum = 0;
        return Fail(L"Unable to open file " + StringToWString(fileName));
    }
    if (!mForcedEncoding) {
        // The choice when no mark is found or the file is shorter than a mark. UTF-8 text without
        // a mark is thus read as single bytes unless ForceEncoding was called.
        mEncoding = ENCODING_SINGLE_BYTE;
        if (Fill(2)) {
            const std::uint8_t a = mBuffer[mBufferPos];
            const std::uint8_t b = mBuffer[mBufferPos + 1];
            // Both byte orders give the same encoding here; DecodeUtf16 finds out which it is when
            // it reads the mark.
            if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF))
                mEncoding = ENCODING_UTF16;
        }
        if (mEncoding == ENCODING_SINGLE_BYTE && Fill(3) && mBuffer[mBufferPos] == 0xEF && mBuffer[mBufferPos + 1] == 0xBB &&
            mBuffer[mBufferPos + 2] == 0xBF)
            mEncoding = ENCODING_UTF8;
    }
    mFileName = fileName;
    mSection.clear();
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    // Lets the decoders drop a byte-order mark once, at the start of this file.
    mFirstChar = true;
    mByteSwap = false;
    // A file left in the middle may still have characters or an end tag waiting; they would come
    // out as the first item of the new file.
    mPushedBack.clear();
    mPendingEnd = false;
    return true;
}

// Moves the bytes that remain to the front, so pointers into the buffer no longer point at the
// same bytes. A count beyond the size empties it.
void XMLParser::ReadBuffer::consume(std::size_t count)
{
    if (count > 0 && count < mSize)
        std::memmove(mBytes.get(), mBytes.get() + count, mSize - count);
    mSize -= std::min(count, mSize);
}

// Gives room for count bytes behind those held; they do not belong to the buffer until commit
// counts them. Growing moves everything to a new block, so earlier pointers into the buffer are
// dead.
std::uint8_t* XMLParser::ReadBuffer::extend(std::size_t count)
{
    if (mCapacity - mSize < count) {
        // Capacity at least doubles, which keeps the copying small over many calls.
        const std::size_t capacity = std::max(mSize + count, 2 * mCapacity);
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (mSize > 0)
            std::memcpy(bytes.get(), mBytes.get(), mSize);
        mBytes = std::move(bytes);
        mCapacity = capacity;
    }
    return mBytes.get() + mSize;
}

// Tries to have count unread bytes in the buffer. False means the file ended first; the fewer
// bytes there are remain readable. Bytes may move, so a pointer taken from mBuffer before the call
// must be taken again.
bool XMLParser::Fill(std::size_t count)
{
    if (mBuffer.size() - mBufferPos >= count)
        return true;
    if (!mFile || mFileEnded)
        return false;
    // Bytes already read go first, so the buffer grows with what is still unread and not with the
    // file.
    mBuffer.consume(mBufferPos);
    mBufferPos = 0;
    // One read may return less than asked, so reading goes on until enough is there or a read
    // gives nothing.
    while (mBuffer.size() < count) {
        const std::size_t got = ReadPakOrDisk(mBuffer.extend(kReadChunk), 1, kReadChunk, mFile);
        mBuffer.commit(got);
        if (got == 0) {
            mFileEnded = true;
            break;
        }
    }
    return mBuffer.size() >= count;
}

// The result is 0 to 255, or -1 at the end of the file, which no byte can be mistaken for.
int XMLParser::NextByte()
{
    if (mBufferPos >= mBuffer.size() && !Fill(1))
        return -1;
    return mBuffer[mBufferPos++];
}

// A byte is the character of the same value, so this cannot fail and ignores the error flag.
// Carriage returns are dropped, which makes "\r\n" a single line feed.
XMLParser::Decoded XMLParser::DecodeSingleByte(bool&)
{
    for (;;) {
        const int b = NextByte();
        if (b < 0)
            return {};
        if (b != 0x0D)
            return {true, static_cast<wchar_t>(b)};
    }
}

// Gives the next character, or nothing: with error set for malformed bytes, without it at the end
// of the file. A file that ends inside a sequence counts as malformed.
XMLParser::Decoded XMLParser::DecodeUtf8(bool& error)
{
    for (;;) {
        const int lead = NextByte();
        if (lead < 0)
            return {};
        if (lead == 0x0D)
            continue;
        std::uint32_t value = static_cast<std::uint32_t>(lead);
        if (lead >= 0x80) {
            // A continuation byte cannot begin a character.
            if ((lead & 0xC0) == 0x80) {
                error = true;
                return {};
            }
            int length = 0;
            // Entry i matches a lead byte of i + 2 bytes: for 0xE0 the expected bits are 0xC0, the
            // form 110xxxxx. Leads from 0xFC on match none and fail.
            static const int kMasks[] = {0xE0, 0xF0, 0xF8, 0xFC};
            for (int i = 0; i < 4; ++i) {
                if ((lead & kMasks[i]) == ((kMasks[i] << 1) & kMasks[i])) {
                    length = i + 2;
                    break;
                }
            }
            if (length == 0) {
                error = true;
                return {};
            }
            // Keeps the payload bits of the lead, five for a length of 2. For C3 A9 that is 3, and
            // the loop makes it (3 << 6) | 0x29 = 0xE9.
            value = static_cast<std::uint32_t>(lead) & ((1u << (7 - length)) - 1);
            int second = 0;
            for (int k = 1; k < length; ++k) {
                const int c = NextByte();
                if (c < 0 || (c & 0xC0) != 0x80) {
                    error = true;
                    return {};
                }
                if (k == 1)
                    second = c;
                value = (value << 6) | static_cast<std::uint32_t>(c & 0x3F);
            }
            // A sequence longer than its value needs is refused, so that a character has one
            // spelling: C0 AF would otherwise be read as "/". The payload bits a shorter form
            // could not hold must not all be zero.
            const bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                                  (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                                  (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                                  (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
            if (overlong) {
                error = true;
                return {};
            }
        }
        // Halves of surrogate pairs and the two non-characters are refused, even when their bytes
        // are well formed.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) {
            error = true;
            return {};
        }
        const bool first = mFirstChar;
        mFirstChar = false;
        // A mark counts as one at the very start; later the same value is an ordinary character.
        if (first && value == 0xFEFF)
            continue;
        // Four and five bytes can spell values beyond the last code point; they become the
        // replacement character and do not fail.
        if (value > 0x10FFFF)
            value = 0xFFFD;
        return {true, static_cast<wchar_t>(value)};
    }
}

// Reads units low byte first until a mark shows that they must be swapped. Surrogate pairs are
// joined into one character, and a half without its partner is an error.
XMLParser::Decoded XMLParser::DecodeUtf16(bool& error)
{
    // Returns 1 with a unit, 0 at the end and -1 when a single byte is left over, so that the
    // caller can tell a complete file from a cut one.
    const auto nextUnit = [this](std::uint32_t& unit) {
        const int low = NextByte();
        if (low < 0)
            return 0; // end
        const int high = NextByte();
        if (high < 0)
            return -1; // a lone last byte
        unit = static_cast<std::uint32_t>(low | (high << 8));
        if (mByteSwap)
            unit = ((unit & 0xFF) << 8) | (unit >> 8);
        return 1;
    };
    for (;;) {
        std::uint32_t unit = 0;
        const int got = nextUnit(unit);
        if (got <= 0) {
            error = got < 0;
            return {};
        }
        if (mFirstChar) {
            mFirstChar = false;
            if (unit == 0xFEFF)
                continue;
            // The bytes FE FF read low byte first give 0xFFFE, so this mark means that the units
            // after it are swapped.
            if (unit == 0xFFFE) { // big-endian
                mByteSwap = true;
                continue;
            }
        }
        if (unit == 0x000D)
            continue;
        if (unit < 0xD800 || unit > 0xDFFF)
            return {true, static_cast<wchar_t>(unit)};
        std::uint32_t low = 0;
        // The order of the tests matters: the second unit is read just when the first is a high
        // half, 0xD800 to 0xDBFF.
        if (unit > 0xDBFF || nextUnit(low) <= 0 || low < 0xDC00 || low > 0xDFFF) {
            error = true;
            return {};
        }
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return {true, static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
    }
}

inline XMLParser::Decoded XMLParser::NextChar(bool& error)
{
    // Bytes that decode to themselves come straight from the buffer.
    if (mPushedBack.empty() && mBufferPos < mBuffer.size()) {
        const std::uint8_t b = mBuffer[mBufferPos];
        // A carriage return has to be dropped, which the decoders do.
        if (b != 0x0D) {
            if (mEncoding == ENCODING_SINGLE_BYTE) {
                ++mBufferPos;
                return {true, static_cast<wchar_t>(b)};
            }
            if (mEncoding == ENCODING_UTF8 && b < 0x80) {
                ++mBufferPos;
                // This character has passed the start of the file, so a mark after it is no longer
                // dropped.
                mFirstChar = false;
                return {true, static_cast<wchar_t>(b)};
            }
        }
    }
    return NextCharDecoded(error);
}

// Pushed-back characters come before the file and are not decoded again. They are a stack: the one
// pushed last is read first.
XMLParser::Decoded XMLParser::NextCharDecoded(bool& error)
{
    if (!mPushedBack.empty()) {
        const wchar_t c = mPushedBack.back();
        mPushedBack.pop_back();
        return {true, c};
    }
    switch (mEncoding) {
    case ENCODING_SINGLE_BYTE:
        return DecodeSingleByte(error);
    case ENCODING_UTF16:
        return DecodeUtf16(error);
    case ENCODING_UTF8:
        break;
    }
    return DecodeUtf8(error);
}

// Takes over the buffered characters that the loop would put one by one into the same string as
// the one it has just stored. It does not call Fill, and stopping early costs nothing but time,
// since the loop carries on from the first byte left.
void XMLParser::AppendRun(std::wstring& target, bool quoted, bool attribute)
{
    if (!mPushedBack.empty() || mEncoding == ENCODING_UTF16)
        return;
    // Bytes that decode to themselves and are ordinary characters here: in
    // quotes anything but the closing quote; outside them no white space,
    // control character, quote or angle bracket, and in an attribute no "="
    // (white space and "=" change the attribute being read).
    const std::uint8_t* const begin = mBuffer.data() + mBufferPos;
    const std::uint8_t* const end = mBuffer.data() + mBuffer.size();
    // Zero stands for no limit: bytes above 0x7F are characters of their own unless the text is
    // UTF-8.
    const std::uint8_t top = mEncoding == ENCODING_UTF8 ? 0x80 : 0;
    const std::uint8_t* p = begin;
    if (quoted) {
        for (; p != end; ++p) {
            const std::uint8_t b = *p;
            if (b == '"' || b == 0x0D || (top && b >= top))
                break;
            // The loop does not see these characters, so their line feeds must be counted here.
            // Outside quotes a line feed ends the run.
            mLineNum += b == '\n';
        }
    } else {
        for (; p != end; ++p) {
            const std::uint8_t b = *p;
            if (b < 0x21 || b == '"' || b == '<' || b == '>' || (attribute && b == '=') || (top && b >= top))
                break;
        }
    }
    if (p == begin)
        return;
    const std::size_t at = target.size();
    target.resize(at + static_cast<std::size_t>(p - begin));
    WidenBytes(target.data() + at, begin, static_cast<std::size_t>(p - begin));
    mBufferPos += static_cast<std::size_t>(p - begin);
}

// For use after the loop has handled one white space character: those that follow change nothing
// but the line number.
void XMLParser::SkipSpaceRun()
{
    if (!mPushedBack.empty() || mEncoding == ENCODING_UTF16)
        return;
    // Carriage returns are skipped by the decoders anyway.
    const std::uint8_t* const begin = mBuffer.data() + mBufferPos;
    const std::uint8_t* const end = mBuffer.data() + mBuffer.size();
    const std::uint8_t* p = begin;
    for (; p != end && (*p == ' ' || (*p >= 0x09 && *p <= 0x0D)); ++p)
        mLineNum += *p == '\n';
    mBufferPos += static_cast<std::size_t>(p - begin);
}

namespace {

// What a byte between items and in a text run is to the plain path.
enum : std::uint8_t { kOrdinary = 0, kBlank = 1, kNewLine = 2, kSkipped = 3, kStop = 4, kHighByte = 5 };
// Built at compile time. The order of the assignments matters, as later ones replace earlier ones:
// white space is taken out of the control characters that were first set to kStop.
constexpr struct TextBytes {
    std::uint8_t kind[256] = {};
    constexpr TextBytes()
    {
        for (int b = 0; b < 0x21; ++b)
            kind[b] = kStop; // control characters fail in the character loop
        kind[static_cast<unsigned char>(' ')] = kBlank;
        // Covers the line feed too, which then gets its own kind because it must be counted.
        for (int b = 0x09; b <= 0x0C; ++b)
            kind[b] = kBlank;
        kind[static_cast<unsigned char>('\n')] = kNewLine;
        kind[static_cast<unsigned char>('\r')] = kSkipped; // the decoders drop it
        kind[static_cast<unsigned char>('"')] = kStop;
        kind[static_cast<unsigned char>('<')] = kStop;
        kind[static_cast<unsigned char>('>')] = kStop;
        for (int b = 0x80; b < 256; ++b)
            kind[b] = kHighByte;
    }
} kTextBytes;

} // namespace

// Tag means that "<" has been read and e is a start tag so far. Text means that the text is
// complete and its "<" is still unread. With Other, the loop goes on from the first unread byte,
// with e.mType, e.mValue and hasSpace as they stand, perhaps in the middle of a text.
XMLParser::ItemStart XMLParser::ReadItemStart(XMLElement& e, bool& hasSpace)
{
    if (!mPushedBack.empty() || mEncoding == ENCODING_UTF16)
        return ItemStart::Other;
    // Bytes that decode to themselves: in UTF-8 those below 0x80, which
    // also end the time a byte-order mark may come (carriage returns,
    // dropped by the decoder, do not).
    const bool utf8 = mEncoding == ENCODING_UTF8;
    bool any = false;
    ItemStart result = ItemStart::Other;
    for (;;) {
        // Fill is called when the buffer is used up and may move it, so the pointers below are
        // taken anew in each round.
        if (mBufferPos == mBuffer.size() && !Fill(1))
            break;
        const std::uint8_t* const begin = mBuffer.data() + mBufferPos;
        const std::uint8_t* const end = mBuffer.data() + mBuffer.size();
        const std::uint8_t* p = begin;
        if (e.mType == XMLElement::TYPE_NONE) {
            // White space before the item is dropped.
            std::uint8_t kind = kStop;
            for (; p != end; ++p) {
                // Indentation: runs of spaces.
                if (*p == ' ') {
                    any = true;
                    continue;
                }
                kind = kTextBytes.kind[*p];
                if (kind == kNewLine)
                    ++mLineNum;
                else if (kind != kBlank && kind != kSkipped)
                    break;
                any |= kind != kSkipped;
            }
            if (p != end) {
                if (*p == '<') {
                    ++p;
                    any = true;
                    e.mType = XMLElement::TYPE_START;
                    result = ItemStart::Tag;
                } else if (kind == kOrdinary || (kind == kHighByte && !utf8)) {
                    e.mType = XMLElement::TYPE_ELEMENT;
                }
            }
        }
        if (e.mType == XMLElement::TYPE_ELEMENT) {
            // A text up to the "<" that ends it, white space runs made one
            // space (none at the ends); its entities are decoded at the end.
            std::wstring& value = e.mValue;
            // Appends [from, to) widened, after the space a white run left.
            const auto append = [&](const std::uint8_t* from, const std::uint8_t* to) {
                if (hasSpace) {
                    value += L' ';
                    hasSpace = false;
                }
                const std::size_t at = value.size();
                value.resize(at + static_cast<std::size_t>(to - from));
                WidenBytes(value.data() + at, from, static_cast<std::size_t>(to - from));
                any = true;
            };
            while (p != end) {
                const std::uint8_t* const word = p;
                std::uint8_t kind = kOrdinary;
                for (;;) {
                    while (p != end && (kind = kTextBytes.kind[*p]) == kOrdinary)
                        ++p;
                    // A lone space between words stays as it is, in the same run.
                    if (p == word || end - p < 2 || *p != ' ' || kTextBytes.kind[p[1]] != kOrdinary)
                        break;
                    p += 2;
                }
                // Outside UTF-8 a high byte does not end the word; the branch below appends it
                // together with what came before.
                if (p == end || kind != kHighByte || utf8) {
                    if (p != word)
                        append(word, p);
                    if (p == end)
                        break;
                } else {
                    // A single byte above 0x7F is an ordinary character.
                    ++p;
                    while (p != end && (kind = kTextBytes.kind[*p]) == kHighByte)
                        ++p;
                    append(word, p);
                    continue;
                }
                // The space is only noted here, and append writes it when more text follows. White
                // space before the closing "<" therefore leaves no trace.
                if (kind == kBlank || kind == kNewLine) {
                    hasSpace = true;
                    mLineNum += kind == kNewLine;
                    any = true;
                    ++p;
                } else if (kind == kSkipped) {
                    ++p;
                } else {
                    if (*p == '<')
                        result = ItemStart::Text; // the "<" starts the next item
                    break;
                }
            }
        }
        mBufferPos += static_cast<std::size_t>(p - begin);
        // Another round is needed just when the buffer ran out with the item undecided; a byte
        // this path cannot handle is left for the loop.
        if (p != end || result != ItemStart::Other)
            break;
    }
    if (utf8 && any)
        mFirstChar = false;
    return result;
}

namespace {

// The bytes of plain names: letters, digits and "_.:-".
constexpr struct PlainNameBytes {
    bool is[256] = {};
    constexpr PlainNameBytes()
    {
        for (int b = 0; b < 256; ++b)
            is[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '.' ||
                    b == ':' || b == '-';
    }
} kPlainName;

bool IsPlainNameByte(std::uint8_t b) { return kPlainName.is[b]; }

// The end of the plain name that starts at p.
inline const std::uint8_t* SkipPlainName(const std::uint8_t* p, const std::uint8_t* end)
{
    while (p != end && IsPlainNameByte(*p))
        ++p;
    return p;
}
// The cast keeps the low 8 bits, so the caller must turn away larger values first: 0x141 would
// pass as 0x41, "A".
bool IsPlainNameByteValue(wchar_t c) { return kPlainName.is[static_cast<std::uint8_t>(c)]; }

// What a byte of a quoted value asks of the plain path.
enum : std::uint8_t { kLineFeed = 1, kAmpersand = 2, kReturn = 4, kHigh = 8, kQuote = 16 };
// The kinds are separate bits so that ReadPlainTag can collect what it saw in a value in one
// variable. Zero means the byte can be taken as it is.
constexpr struct ValueBytes {
    std::uint8_t kind[256] = {};
    constexpr ValueBytes()
    {
        kind[static_cast<unsigned char>('\n')] = kLineFeed;
        kind[static_cast<unsigned char>('&')] = kAmpersand;
        kind[static_cast<unsigned char>('\r')] = kReturn;
        kind[static_cast<unsigned char>('"')] = kQuote;
        for (int b = 0x80; b < 256; ++b)
            kind[b] = kHigh;
    }
} kValueBytes;

// The first byte from p on that a quoted value cannot take as it is, or
// end: 16 bytes at a time while 16 are there.
[[gnu::noinline]] const std::uint8_t* SkipLongPlainValue(const std::uint8_t* p, const std::uint8_t* end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        // The sign bit marks the bytes above 0x7F.
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, v)));
        // Bit i stands for byte i, so the lowest set bit is the first stop: 0x50 has bits 4 and 6
        // and gives p + 4. The test must come first, as the count is undefined for 0.
        if (stops != 0)
            return p + __builtin_ctz(stops);
        p += 16;
    }
#endif
    while (p != end && kValueBytes.kind[*p] == 0)
        ++p;
    return p;
}

// Looks at up to four bytes in line, so that a very short value ends without the call; the rest is
// left to the block scan.
[[gnu::always_inline]] inline const std::uint8_t* SkipPlainValue(const std::uint8_t* p, const std::uint8_t* end)
{
    for (int i = 0; i < 4; ++i, ++p)
        if (p == end || kValueBytes.kind[*p] != 0)
            return p;
    return SkipLongPlainValue(p, end);
}

// Keeps the string's storage and skips a resize to the same length, as every character is
// overwritten anyway. Runs of 16 or more go to WidenBytes because WidenShort cannot cover longer
// ones.
inline void AssignBytes(std::wstring& to, const std::uint8_t* first, const std::uint8_t* last)
{
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (to.size() != n)
        to.resize(n);
    if (n >= 16)
        WidenBytes(to.data(), first, n);
    else
        WidenShort(to.data(), first, n);
}

// Compares a text with bytes read as characters, as the attribute map does.
int CompareWithBytes(const std::wstring& text, const std::uint8_t* first, const std::uint8_t* last)
{
    const std::size_t n = static_cast<std::size_t>(last - first);
#if defined(__SSE2__)
    if constexpr (sizeof(wchar_t) == 4) {
        // Mostly the same name: equal lengths up to 16 compared at once.
        if (text.size() == n && n >= 4 && n <= 16) {
            const __m128i zero = _mm_setzero_si128();
            const wchar_t* const t = text.data();
            const auto same4 = [&](std::size_t at, __m128i bytes) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
                return _mm_movemask_epi8(_mm_cmpeq_epi32(a, bytes)) == 0xFFFF;
            };
            bool same;
            // Head and tail overlap as in WidenShort: for n = 10 they compare characters 0 to 7
            // and 2 to 9.
            if (n >= 8) {
                const __m128i head = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)), zero);
                const __m128i tail =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + n - 8)), zero);
                same = same4(0, _mm_unpacklo_epi16(head, zero)) && same4(4, _mm_unpackhi_epi16(head, zero)) &&
                       same4(n - 8, _mm_unpacklo_epi16(tail, zero)) && same4(n - 4, _mm_unpackhi_epi16(tail, zero));
            } else {
                std::int32_t head, tail;
                std::memcpy(&head, first, 4);
                std::memcpy(&tail, first + n - 4, 4);
                same = same4(0, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(head), zero), zero)) &&
                       same4(n - 4, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(tail), zero), zero));
            }
            // This test can only prove equality; for names that differ the loop below finds which
            // comes first.
            if (same)
                return 0;
        }
    }
#endif
    const std::size_t common = std::min(text.size(), n);
    for (std::size_t i = 0; i < common; ++i) {
        const wchar_t a = text[i];
        const auto b = static_cast<wchar_t>(first[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return text.size() < n ? -1 : text.size() > n ? 1 : 0;
}

} // namespace

// The pointers lead into the read buffer, so these hold until the next Fill. ReadPlainTag and
// StoreAttributes do not call it in between. entity says that the value holds an "&" and needs
// decoding.
struct XMLParser::PlainAttribute {
    const std::uint8_t *name, *nameEnd, *value, *valueEnd;
    bool entity;

    // Orders names as the attribute map does, with "a" before "ab"; the walk in StoreAttributes
    // depends on both orders being the same.
    int Compare(const PlainAttribute& other) const
    {
        const std::uint8_t* a = name;
        const std::uint8_t* b = other.name;
        for (; a != nameEnd && b != other.nameEnd; ++a, ++b)
            if (*a != *b)
                return *a < *b ? -1 : 1;
        return a != nameEnd ? 1 : b != other.nameEnd ? -1 : 0;
    }
};

// Takes the end tag that an empty tag has pushed back, once its "<" has been read. For "img" the
// stack then holds, from the bottom, ">", "g", "m", "i", "/", so n is 5 and the name has 3
// characters. On false the stack is untouched and the loop reads it.
bool XMLParser::ReadPushedBackEnd(XMLElement& e)
{
    // What the character loop makes of these characters: an end tag whose
    // name is the plain name (when it closes the innermost element).
    const std::size_t n = mPushedBack.size();
    if (n < 3 || mPushedBack[n - 1] != L'/' || mPushedBack[0] != L'>' || mSection.empty())
        return false;
    const std::size_t length = n - 2;
    const std::size_t slash = mSection.rfind(L'/');
    const std::size_t open = slash == std::wstring::npos ? 0 : slash + 1;
    if (mSection.size() - open != length)
        return false;
    // The name lies on the stack last character first.
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = mPushedBack[n - 2 - i];
        if (static_cast<std::uint32_t>(c) > 0xFF || !IsPlainNameByteValue(c) || mSection[open + i] != c)
            return false;
    }
    e.mType = XMLElement::TYPE_END;
    e.mValue.assign(mSection, open, length);
    mSection.resize(slash == std::wstring::npos ? 0 : slash);
    mPushedBack.clear();
    mPendingEnd = false;
    return true;
}

// Called with the "<" already read. Takes the tag up to its ">" or returns false with the
// position, line number, section and e unchanged, so that the loop can read the same tag from its
// start. It sees just what is buffered; a tag cut by the end of the buffer goes to the loop.
bool XMLParser::ReadPlainTag(XMLElement& e)
{
    if (!mPushedBack.empty())
        return ReadPushedBackEnd(e);
    if (mEncoding == ENCODING_UTF16)
        return false;
    // The common forms, whole in the buffer, give what reading them
    // character by character gives:
    //   "/" name ">" closing the innermost open element;
    //   name, then attributes name="value" each after white space, then ">"
    //   or "/>" (white space before them allowed);
    // names of letters, digits and "_.:-"; values without quotes or
    // carriage returns (and in UTF-8 without bytes above 0x7F), decoded as
    // every attribute is. Anything else is left to the character loop.
    const bool utf8 = mEncoding == ENCODING_UTF8;
    const std::uint8_t* const begin = mBuffer.data() + mBufferPos;
    const std::uint8_t* const end = mBuffer.data() + mBuffer.size();
    const std::uint8_t* p = begin;
    if (p == end)
        return false;
    if (*p == '/') {
        const std::uint8_t* const name = ++p;
        p = SkipPlainName(p, end);
        // Failing cases, such as an end tag with nothing open or with another name, are left to
        // the loop, which reports the error.
        if (p == name || p == end || *p != '>' || mSection.empty())
            return false;
        const std::size_t slash = mSection.rfind(L'/');
        const std::size_t open = slash == std::wstring::npos ? 0 : slash + 1;
        if (mSection.size() - open != static_cast<std::size_t>(p - name) ||
            !std::equal(name, p, mSection.begin() + static_cast<std::ptrdiff_t>(open),
                        [](std::uint8_t b, wchar_t c) { return static_cast<wchar_t>(b) == c; }))
            return false;
        e.mType = XMLElement::TYPE_END;
        AssignBytes(e.mValue, name, p);
        mSection.resize(slash == std::wstring::npos ? 0 : slash);
        mBufferPos += static_cast<std::size_t>(p + 1 - begin);
        return true;
    }

    const std::uint8_t* const name = p;
    p = SkipPlainName(p, end);
    const std::uint8_t* const nameEnd = p;
    if (name == nameEnd)
        return false;
    PlainAttribute attributes[kPlainAttributes];
    int count = 0;
    int lines = 0;
    bool empty = false;
    for (;;) {
        if (p == end)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 == end || p[1] != '>')
                return false;
            p += 2;
            empty = true;
            break;
        }
        bool space = false;
        const std::uint8_t* const white = p;
        for (; p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'); ++p) {
            // A carriage return separates nothing, as the decoders drop it. At least one other
            // white space character must stand before an attribute. Vertical tabs and form feeds
            // are not taken here and lead to the loop.
            space |= *p != '\r';
            lines += *p == '\n';
        }
        if (p == white || !space || p == end)
            return false;
        // White space before the end of the tag: the top of the loop handles both forms of the
        // end.
        if (*p == '>' || *p == '/')
            continue;
        if (count == kPlainAttributes)
            return false;
        PlainAttribute& a = attributes[count++];
        a.name = p;
        p = SkipPlainName(p, end);
        a.nameEnd = p;
        // The steps inside the condition matter: p goes from "=" to the byte after it, which must
        // be there and be a quote.
        if (a.name == a.nameEnd || p == end || *p != '=' || ++p == end || *p != '"')
            return false;
        a.value = ++p;
        std::uint8_t seen = 0;
        for (;;) {
            // Ordinary bytes in a tight loop, the others one by one.
            p = SkipPlainValue(p, end);
            if (p == end)
                break;
            const std::uint8_t kind = kValueBytes.kind[*p];
            if (kind == kQuote)
                break;
            seen |= kind;
            lines += kind == kLineFeed;
            ++p;
        }
        // A carriage return would have to be dropped and UTF-8 bytes decoded, while the value is
        // later widened byte by byte.
        if (p == end || (seen & kReturn) || (utf8 && (seen & kHigh)))
            return false;
        a.entity = (seen & kAmpersand) != 0;
        a.valueEnd = p++;
    }

    // Nothing can fail from here on, so state is changed only now.
    AssignBytes(e.mValue, name, nameEnd);
    StoreAttributes(e, attributes, count);
    // The name of an empty tag is on the section like any other; the next call gives the end tag
    // and takes it off.
    mPendingEnd = empty; // the pushed-back text is empty here
    if (!mSection.empty())
        mSection += L'/';
    mSection += e.mValue;
    mLineNum += lines;
    mBufferPos += static_cast<std::size_t>(p - begin);
    return true;
}

// Fills the order list with the names as read, and the map through one of a few kept sets. Tags
// with the same names in the same order find their set again, with the sorting done and the map
// nodes in place, and just the values are written. e must come from ResetElement, with an empty
// map.
void XMLParser::StoreAttributes(XMLElement& e, PlainAttribute* attributes, int count)
{
    if (count == 0)
        return;
    static_assert(kPlainAttributes <= 16);
    mNames.clear();
    // The order's strings first (mOrderUsed is 0 here: the tag is read whole).
    const auto needed = static_cast<std::size_t>(count);
    while (mOrderUsed < needed && e.mAttributeOrder.size() < needed)
        NextOrderSlot(e);
    mOrderUsed = needed;
    // Taken after the loop above, since adding strings may move the list.
    std::wstring* const order = e.mAttributeOrder.data();
    for (int i = 0; i < count; ++i) {
        AssignBytes(order[i], attributes[i].name, attributes[i].nameEnd);
        // A space ends each name, and plain names hold none, so "a b " cannot be confused with "ab
        // ".
        mNames.append(reinterpret_cast<const char*>(attributes[i].name),
                      static_cast<std::size_t>(attributes[i].nameEnd - attributes[i].name));
        mNames += ' ';
    }

    // The set filled with these names before, else the one used longest ago.
    int chosen = -1;
    for (int i = 0; i < kAttributeSets && chosen < 0; ++i)
        if (mAttributeSets[i].names == mNames)
            chosen = i;
    if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < kAttributeSets; ++i)
            if (mAttributeSets[i].used < mAttributeSets[chosen].used)
                chosen = i;
        AttributeSet& set = mAttributeSets[chosen];
        set.names = mNames;
        // By name, and of one name in the order read (the last one counts).
        int sorted[kPlainAttributes];
        for (int i = 0; i < count; ++i) {
            int j = i;
            // Equal names are not swapped, which keeps them in the order read.
            for (; j > 0 && attributes[sorted[j - 1]].Compare(attributes[i]) > 0; --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = i;
        }
        set.unique = 0;
        // Keeps the last of equal names. For b, a, b the sorted indexes are 1, 0, 2; index 0 is
        // dropped because the next has the same name, leaving 1 and 2.
        for (int k = 0; k < count; ++k)
            if (k + 1 == count || attributes[sorted[k]].Compare(attributes[sorted[k + 1]]) != 0)
                set.byName[set.unique++] = static_cast<std::uint8_t>(sorted[k]);
    }
    AttributeSet& set = mAttributeSets[chosen];
    set.used = ++mSetClock;

    // One walk through the set's map: its nodes of the same names take the
    // new values in place, the others go or come.
    auto& map = e.mAttributes;
    map.swap(set.map); // the element's map is empty after the reset
    // Tells ResetElement to which set the map must go back.
    mLentSet = chosen;
    const auto assignValue = [](std::wstring& to, const PlainAttribute& a) {
        AssignBytes(to, a.value, a.valueEnd);
        if (a.entity)
            DecodeInPlace(to);
    };
    auto at = map.begin();
    for (int k = 0; k < set.unique; ++k) {
        const PlainAttribute& a = attributes[set.byName[k]];
        int order = 1;
        // A key below the wanted name is not in this tag, so its node is kept for later use. The
        // iterator moves on before its old node is taken out.
        while (at != map.end() && (order = CompareWithBytes(at->first, a.name, a.nameEnd)) < 0)
            mFreeAttributes.push_back(map.extract(at++));
        if (at != map.end() && order == 0) {
            assignValue(at->second, a);
            ++at;
            continue;
        }
        // No node of this name: a spare one goes in just before at, where the order wants it.
        // Plain names hold no "&", so the key needs no decoding.
        auto node = FreeAttributeNode();
        AssignBytes(node.key(), a.name, a.nameEnd);
        assignValue(node.mapped(), a);
        map.insert(at, std::move(node));
    }
    while (at != map.end())
        mFreeAttributes.push_back(map.extract(at++));
}

// Key and value of a kept node still hold their old texts, so the caller must set both. A new node
// is made by inserting into a helper map and taking the node out again, which leaves that map
// empty.
std::map<std::wstring, std::wstring>::node_type XMLParser::FreeAttributeNode()
{
    if (!mFreeAttributes.empty()) {
        auto node = std::move(mFreeAttributes.back());
        mFreeAttributes.pop_back();
        return node;
    }
    mNodeSource.try_emplace(std::wstring());
    return mNodeSource.extract(mNodeSource.begin());
}

// Gives the next string of the order list, reusing one already there, then the spare list, then a
// single spare string. It may hold an old name, so it must be assigned, and the reference lasts
// until the list grows.
std::wstring& XMLParser::NextOrderSlot(XMLElement& e)
{
    std::vector<std::wstring>& order = e.mAttributeOrder;
    if (mOrderUsed < order.size())
        return order[mOrderUsed++];
    {
        if (mOrderUsed == 0 && !mSpareOrder.empty()) {
            order.swap(mSpareOrder);
        } else if (!mFreeNames.empty()) {
            order.push_back(std::move(mFreeNames.back()));
            mFreeNames.pop_back();
        } else {
            order.emplace_back();
        }
    }
    return order[mOrderUsed++];
}

// Sets e.mSection to the path before the item is read: a start tag's own name is not yet in it, an
// end tag's still is. Must run before e is filled, as the map and order list are reused on the
// assumption that they are empty or free.
void XMLParser::ResetElement(XMLElement& e)
{
    e.mType = XMLElement::TYPE_NONE;
    // Mostly the same section again: only read then.
    if (e.mSection.size() != mSection.size() || std::wmemcmp(e.mSection.data(), mSection.data(), mSection.size()) != 0)
        e.mSection = mSection;
    e.mValue.clear();
    e.mInstruction.clear();
    // The nodes and strings of the last item are kept for the next ones:
    // a map of a set goes back to it.
    if (mLentSet >= 0) {
        e.mAttributes.swap(mAttributeSets[mLentSet].map);
        mLentSet = -1;
    }
    // Nodes that the loop's attributes brought in belong to no set and go to the spare ones.
    while (!e.mAttributes.empty())
        mFreeAttributes.push_back(e.mAttributes.extract(e.mAttributes.begin()));
    // The old strings stay in the list for now; NextOrderSlot writes over them and OrderEnd
    // removes those left over.
    mOrderUsed = 0;
    mAttributeName.clear();
    mAttributeValue.clear();
    mLastAttributeName.clear();
}

// Stores the pending attribute. The value is swapped into the map to save a copy and then cleared,
// whereas the name is left for the caller, as the ">" case still needs it.
void XMLParser::AddAttribute(XMLElement& e, bool entities)
{
    if (entities) {
        DecodeInPlace(mAttributeName);
        DecodeInPlace(mAttributeValue);
    }
    if (!(mAttributeName.size() == 1 && mAttributeName[0] == L'/'))
        NextOrderSlot(e).assign(mAttributeName);
    // A repeated name takes the last value.
    auto& attributes = e.mAttributes;
    // One search gives both the node of an equal name and the place for a new one.
    const auto at = attributes.lower_bound(mAttributeName);
    if (at != attributes.end() && at->first == mAttributeName) {
        at->second.swap(mAttributeValue);
    } else {
        auto node = FreeAttributeNode();
        node.key().assign(mAttributeName);
        node.mapped().swap(mAttributeValue);
        attributes.insert(at, std::move(node));
    }
    mAttributeValue.clear();
}

// Reads the next item into the element. False means a null element, no open file, the end of the
// input or a failure; mHasFailed is set for the last. The path of open elements is kept in
// mSection between calls.
bool XMLParser::NextElement(XMLElement* element)
{
    if (!element)
        return false;
    XMLElement& e = *element;
    // The attribute order keeps its strings from item to item; whatever the
    // call returns, it ends at the names of this item.
    struct OrderEnd {
        XMLParser& parser;
        XMLElement& e;
        bool reset = false;
        ~OrderEnd()
        {
            // Without a reset the element still holds the names of an earlier item, and mOrderUsed
            // says nothing about them.
            if (!reset)
                return;
            // The strings past the item's names wait for later items: all of
            // them at once when none wait.
            std::vector<std::wstring>& order = e.mAttributeOrder;
            if (parser.mOrderUsed == 0 && parser.mSpareOrder.empty()) {
                order.swap(parser.mSpareOrder);
                return;
            }
            while (order.size() > parser.mOrderUsed) {
                parser.mFreeNames.push_back(std::move(order.back()));
                order.pop_back();
            }
        }
    } orderEnd{*this, e};
    for (;;) {
        if (!mFile)
            return false;
        ResetElement(e);
        orderEnd.reset = true;
        // Comes before any reading, as the end tag belongs ahead of the input that follows. For
        // the section "a/b" it returns "b" and leaves "a".
        if (mPendingEnd) {
            // The end tag of the last empty tag, of a plain name.
            mPendingEnd = false;
            const std::size_t slash = mSection.rfind(L'/');
            const std::size_t open = slash == std::wstring::npos ? 0 : slash + 1;
            e.mType = XMLElement::TYPE_END;
            e.mValue.assign(mSection, open, std::wstring::npos);
            mSection.resize(slash == std::wstring::npos ? 0 : slash);
            return true;
        }

        // State of the character loop for one item. hasSpace notes white space that has not been
        // acted on yet, and ReadItemStart may already have set it. gotEndQuote marks a value as
        // complete even when it is empty, as in a="".
        bool inQuote = false;
        bool gotEndQuote = false;
        bool hasSpace = false;
        bool inAttribute = false;
        bool inAttributeValue = false;
        bool slashOutsideQuotes = false; // the pending value ends in an unquoted "/"

        // The usual start of an item: white space, then a tag or a text.
        switch (ReadItemStart(e, hasSpace)) {
        case ItemStart::Tag:
            if (ReadPlainTag(e)) {
                mAttributeName.clear();
                return true;
            }
            break;
        case ItemStart::Text:
            // White space was reduced before this, so a space or line feed that an entity stands
            // for is kept.
            DecodeInPlace(e.mValue);
            return true;
        case ItemStart::Other:
            break;
        }

        const auto commitAttribute = [&]() {
            AddAttribute(e);
            mAttributeName.clear();
            mLastAttributeName.clear();
            slashOutsideQuotes = false;
        };

        bool complete = false;
        while (!complete) {
            bool error = false;
            const Decoded next = NextChar(error);
            // The end of the file between items is the normal end and gives no error; inside an
            // item it is a failure.
            if (!next.got) {
                if (error)
                    Fail(L"Illegal Character");
                if (e.mType != XMLElement::TYPE_NONE)
                    Fail(L"Unexpected End of File");
                return false;
            }
            const wchar_t c = next.c;
            if (c == L'\n')
                ++mLineNum;

            // Quotes and angle brackets mean nothing here until "-->" arrives. "<!-- x -->" leaves
            // "x " in mInstruction: the white space after "<!--" was used up in recognising the
            // comment. Entities are not decoded.
            if (e.mType == XMLElement::TYPE_COMMENT) {
                e.mInstruction += c;
                if (c == L'>' && EndsWith(e.mInstruction, L"-->")) {
                    e.mInstruction.resize(e.mInstruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (e.mType == XMLElement::TYPE_INSTRUCTION) {
                // The name goes to mValue up to the first white space; from there on everything,
                // that white space included, goes to mInstruction. The end is looked for in the
                // string being filled, so "<?x?>" ends as well, with an empty instruction.
                std::wstring& target = (!e.mInstruction.empty() || IsSpace(c)) ? e.mInstruction : e.mValue;
                target += c;
                if (c == L'>' && EndsWith(target, L"?>")) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            const bool inTag = e.mType == XMLElement::TYPE_START || e.mType == XMLElement::TYPE_END;
            // In a tag the quotes are dropped and just switch inQuote. In a text they are kept as
            // characters, and they protect what lies between them: a "<" inside quotes does not
            // end the text.
            if (c == L'"') {
                inQuote = !inQuote;
                if (!inQuote)
                    gotEndQuote = true;
                if (inTag)
                    continue;
            } else if (inQuote) {
                // an ordinary character
            } else if (c == L'<') {
                if (e.mType == XMLElement::TYPE_ELEMENT) {
                    // This "<" begins the next item, so the next call must see it again.
                    mPushedBack.push_back(c);
                    complete = true;
                    continue;
                }
                if (e.mType == XMLElement::TYPE_NONE) {
                    e.mType = XMLElement::TYPE_START;
                    // A "<" that was pushed back, by a text or an empty tag, arrives here, so the
                    // tag after it can still be read whole.
                    if (ReadPlainTag(e)) {
                        complete = true;
                        mAttributeName.clear();
                    }
                    continue;
                }
                return Fail(L"Unexpected '<'");
            } else if (c == L'>') {
                if (e.mType == XMLElement::TYPE_START) {
                    gotEndQuote = false;
                    bool empty = false;
                    if (mAttributeName.size() == 1 && mAttributeName[0] == L'/') {
                        empty = true; // white space before "/>"
                    } else {
                        if (!mAttributeName.empty()) {
                            AddAttribute(e);
                            mLastAttributeName.assign(mAttributeName);
                            mAttributeName.clear();
                        }
                        if (!mLastAttributeName.empty()) {
                            std::wstring& value = e.mAttributes[mLastAttributeName];
                            // Only an unquoted slash at the end of the last value closes the tag:
                            // b="x"/> gives "x" and an empty tag, while b="x/"> keeps its slash.
                            if (slashOutsideQuotes && !value.empty() && value.back() == L'/') {
                                value.pop_back();
                                empty = true;
                            }
                        } else if (!e.mValue.empty() && e.mValue.back() == L'/') {
                            e.mValue.pop_back();
                            empty = true;
                        }
                    }
                    if (empty) {
                        // The next call returns the matching end tag: "</",
                        // the name and ">", the first character on top.
                        mPushedBack.push_back(L'>');
                        for (std::size_t i = e.mValue.size(); i-- > 0;)
                            mPushedBack.push_back(e.mValue[i]);
                        mPushedBack.push_back(L'/');
                        mPushedBack.push_back(L'<');
                    }
                    mAttributeName.clear();
                    mAttributeValue.clear();
                    if (!mSection.empty())
                        mSection += L'/';
                    // The name is stored before its entities are decoded, and the end tag is
                    // compared in the same form.
                    mSection += e.mValue;
                    complete = true;
                    continue;
                }
                if (e.mType == XMLElement::TYPE_END) {
                    if (mSection.empty())
                        return Fail(L"Unexpected End");
                    // The part after the last "/" is the innermost open element, the one an end
                    // tag may close.
                    const std::size_t slash = mSection.rfind(L'/');
                    const std::wstring_view open = slash == std::wstring::npos
                                                       ? std::wstring_view(mSection)
                                                       : std::wstring_view(mSection).substr(slash + 1);
                    if (open != e.mValue)
                        return Fail(L"End '" + e.mValue + L"' Doesn't Match Start '" + std::wstring(open) + L"'");
                    mSection.resize(slash == std::wstring::npos ? 0 : slash);
                    complete = true;
                    continue;
                }
                return Fail(L"Unexpected '>'");
            } else if (c == L'/' && e.mType == XMLElement::TYPE_START && e.mValue.empty()) {
                e.mType = XMLElement::TYPE_END;
                continue;
            } else if (c == L'?' && e.mType == XMLElement::TYPE_START && e.mValue.empty()) {
                e.mType = XMLElement::TYPE_INSTRUCTION;
                continue;
            } else if (IsSpace(c)) {
                if (!e.mValue.empty())
                    hasSpace = true;
                // "<!--" begins a comment once white space follows. The rest of that white space
                // belongs to the comment text, so it is not skipped.
                if (e.mType == XMLElement::TYPE_START && e.mValue.size() == 3 && e.mValue == L"!--")
                    e.mType = XMLElement::TYPE_COMMENT;
                else
                    SkipSpaceRun(); // the same again for each
                continue;
            } else if (c < 0x21) {
                return Fail(L"Illegal Character");
            }

            // An ordinary character. The characters after it that are
            // ordinary in the same place go into the same string at once.
            if (e.mType == XMLElement::TYPE_NONE)
                e.mType = XMLElement::TYPE_ELEMENT;
            if (e.mType == XMLElement::TYPE_START) {
                // The first character after white space decides whether the attribute goes on. In
                // a = 1 the "=" continues it; in a b the "b" stores a without a value; in a= 1 the
                // empty, unquoted value is still awaited; in a="" b the closing quote has ended
                // it.
                if (hasSpace) {
                    if (!inAttribute) {
                        inAttribute = true;
                        inAttributeValue = false;
                    } else if ((!inAttributeValue && c != L'=') ||
                               (inAttributeValue && (!mAttributeValue.empty() || gotEndQuote))) {
                        commitAttribute();
                        inAttributeValue = false;
                    }
                    hasSpace = false;
                }
                if (!inAttribute) {
                    e.mValue += c;
                    AppendRun(e.mValue, inQuote, false);
                } else if (c == L'=' && !inQuote) {
                    inAttributeValue = true;
                    gotEndQuote = false;
                } else if (inAttributeValue) {
                    mAttributeValue += c;
                    AppendRun(mAttributeValue, inQuote, true);
                    // Looked at after the run was appended, so that it describes the last
                    // character of the value as it now stands.
                    slashOutsideQuotes = mAttributeValue.back() == L'/' && !inQuote;
                } else {
                    mAttributeName += c;
                    AppendRun(mAttributeName, inQuote, true);
                }
            } else {
                // A run of white space becomes one space, and just when more text follows.
                if (hasSpace) {
                    e.mValue += L' ';
                    hasSpace = false;
                }
                e.mValue += c;
                AppendRun(e.mValue, inQuote, false);
            }
        }

        if (!mAttributeName.empty())
            commitAttribute();
        DecodeInPlace(e.mValue);
        // Unless comments are wanted, one is dropped and the outer loop reads the next item,
        // starting with a new reset.
        if (e.mType != XMLElement::TYPE_COMMENT || mAllowComments)
            return true;
    }
}

} // namespace Kiln
