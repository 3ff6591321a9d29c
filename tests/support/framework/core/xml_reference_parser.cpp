// The XML pull parser as it read documents before its fast paths: the
// reference the framework's parser is checked against, item for item.

#include "support/framework/core/xml_reference_parser.h"

#include "framework/core/util/Strings.h"
#include "framework/pak/PakFileAccess.h"

namespace xml_reference {

using Kiln::ClosePakOrDiskFile;
using Kiln::DecodeXmlEntities;
using Kiln::OpenPakOrDiskFile;
using Kiln::ReadPakOrDisk;
using Kiln::StringToWString;
using Kiln::XMLElement;

namespace {

// Fill asks the file for this many bytes at a time, growing the buffer by one chunk and then
// trimming it to what was really read.
constexpr std::size_t kReadChunk = 1 << 16;

// Covers the blank and 0x09 to 0x0D. NextElement tests this before its c < 0x21 check, so outside
// quotes the remaining control characters are illegal while these merely separate words.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

bool EndsWith(const std::wstring& text, const wchar_t* tail)
{
    const std::wstring_view t(tail);
    return text.size() >= t.size() && std::wstring_view(text).substr(text.size() - t.size()) == t;
}

// Decodes without copying a text that holds no entity.
void DecodeInPlace(std::wstring& text)
{
    if (text.find(L'&') != std::wstring::npos)
        text = DecodeXmlEntities(text);
}

} // namespace

ReferenceXmlParser::ReferenceXmlParser() = default;

ReferenceXmlParser::~ReferenceXmlParser() { CloseFile(); }

// Also drops the buffered bytes and the end mark, so nothing read from one file can reach the
// next. Does no harm when no file is open, which OpenFile and the destructor rely on.
void ReferenceXmlParser::CloseFile()
{
    if (mFile)
        ClosePakOrDiskFile(mFile);
    mFile = nullptr;
    mBuffer.clear();
    mBufferPos = 0;
    mFileEnded = false;
}

void ReferenceXmlParser::ForceEncoding(Encoding encoding)
{
    mEncoding = encoding;
    // Nothing clears this flag again. It only stops the detection in OpenFile; the UTF-8 and
    // UTF-16 decoders still drop a leading byte-order mark.
    mForcedEncoding = true;
}

// Returns false so that a caller can record the error and leave in one statement. The state lasts
// until a later OpenFile succeeds.
bool ReferenceXmlParser::Fail(const std::wstring& text)
{
    mHasFailed = true;
    mErrorText = text;
    return false;
}

bool ReferenceXmlParser::OpenFile(const std::string& fileName)
{
    CloseFile();
    mFile = OpenPakOrDiskFile(fileName, "r");
    // With mFile null, each later NextElement call returns false at once. The name and section of
    // the previous file stay as they were.
    if (!mFile) {
        mLineNum = 0;
        return Fail(L"Unable to open file " + StringToWString(fileName));
    }
    if (!mForcedEncoding) {
        mEncoding = ENCODING_SINGLE_BYTE;
        // Detection only peeks: Fill makes bytes available without moving mBufferPos, so the mark
        // is still there for the decoder to drop as the first character. A file too short for a
        // mark is read as single bytes.
        if (Fill(2)) {
            const std::uint8_t a = mBuffer[mBufferPos];
            const std::uint8_t b = mBuffer[mBufferPos + 1];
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
    // Both flags must be reset for each file: the first lets the decoder recognise a mark, the
    // second holds the byte order found in the file before.
    mFirstChar = true;
    mByteSwap = false;
    mPushedBack.clear();
    return true;
}

bool ReferenceXmlParser::Fill(std::size_t count)
{
    if (mBuffer.size() - mBufferPos >= count)
        return true;
    if (!mFile || mFileEnded)
        return false;
    // Drops the bytes already consumed, so the unread ones move to the front and the buffer
    // doesn't grow with the file. Any index or pointer into mBuffer taken before this call is
    // stale afterwards.
    mBuffer.erase(mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(mBufferPos));
    mBufferPos = 0;
    // A read may deliver less than a chunk, so it repeats until count bytes are there. Only a read
    // of zero bytes counts as the end; the bytes left over remain readable even when the result is
    // false.
    while (mBuffer.size() < count) {
        const std::size_t old = mBuffer.size();
        mBuffer.resize(old + kReadChunk);
        const std::size_t got = ReadPakOrDisk(mBuffer.data() + old, 1, kReadChunk, mFile);
        mBuffer.resize(old + got);
        if (got == 0) {
            mFileEnded = true;
            break;
        }
    }
    return mBuffer.size() >= count;
}

// The result is an int so that -1 stays distinct from the byte 0xFF.
int ReferenceXmlParser::NextByte()
{
    if (mBufferPos >= mBuffer.size() && !Fill(1))
        return -1;
    return mBuffer[mBufferPos++];
}

// Each byte becomes the character with the same number, for example 0xE9 becomes U+00E9. No byte
// is invalid here, so the error flag is never touched.
ReferenceXmlParser::Decoded ReferenceXmlParser::DecodeSingleByte(bool&)
{
    for (;;) {
        const int b = NextByte();
        if (b < 0)
            return {};
        if (b != 0x0D)
            return {true, static_cast<wchar_t>(b)};
    }
}

ReferenceXmlParser::Decoded ReferenceXmlParser::DecodeUtf8(bool& error)
{
    for (;;) {
        const int lead = NextByte();
        if (lead < 0)
            return {};
        if (lead == 0x0D)
            continue;
        std::uint32_t value = static_cast<std::uint32_t>(lead);
        if (lead >= 0x80) {
            // A continuation byte can't start a character.
            if ((lead & 0xC0) == 0x80) {
                error = true;
                return {};
            }
            int length = 0;
            // Each mask keeps the length bits of a lead byte, and shifting it left within itself
            // gives the pattern wanted: 0xF0 gives 0xE0. The lead 0xE2 fails the first test,
            // matches the second and so has length 3. Leads from 0xFC up match none and are
            // errors.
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
            // Keeps the payload bits of the lead. For E2 82 AC the length is 3, the mask 0x0F and
            // the start value 2; the loop then makes 0x82 and finally 0x20AC.
            value = static_cast<std::uint32_t>(lead) & ((1u << (7 - length)) - 1);
            int second = 0;
            for (int k = 1; k < length; ++k) {
                const int c = NextByte();
                // The end of the file inside a sequence is an error, not a normal end.
                if (c < 0 || (c & 0xC0) != 0x80) {
                    error = true;
                    return {};
                }
                if (k == 1)
                    second = c;
                value = (value << 6) | static_cast<std::uint32_t>(c & 0x3F);
            }
            // Rejects values that would fit a shorter sequence. C1 81 would give 0x41, which one
            // byte can hold. From length 3 on, the second byte is needed too, because a lead with
            // no payload bits may still be valid.
            const bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                                  (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                                  (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                                  (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
            if (overlong) {
                error = true;
                return {};
            }
        }
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) {
            error = true;
            return {};
        }
        const bool first = mFirstChar;
        mFirstChar = false;
        // Only a mark at the very start is dropped; a later U+FEFF is returned as a character.
        if (first && value == 0xFEFF)
            continue;
        // Too large a value is replaced rather than refused: F5 80 80 80 gives 0x140000 and is
        // returned as U+FFFD.
        if (value > 0x10FFFF)
            value = 0xFFFD;
        return {true, static_cast<wchar_t>(value)};
    }
}

ReferenceXmlParser::Decoded ReferenceXmlParser::DecodeUtf16(bool& error)
{
    // Reads two bytes, low byte first, and swaps them once mByteSwap is set. Returns 1 for a unit,
    // 0 for a normal end and -1 when the file stops after half a unit.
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
            // The bytes FE FF read low byte first give 0xFFFE, which shows that the units must be
            // swapped from here on.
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
        // The order matters: a low surrogate in first place fails before another unit is read.
        // After a high surrogate, the end of the file or any unit outside 0xDC00 to 0xDFFF is an
        // error.
        if (unit > 0xDBFF || nextUnit(low) <= 0 || low < 0xDC00 || low > 0xDFFF) {
            error = true;
            return {};
        }
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return {true, static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
    }
}

ReferenceXmlParser::Decoded ReferenceXmlParser::NextChar(bool& error)
{
    // Pushed-back characters are already decoded, so they bypass the decoders and come before any
    // unread byte.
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

// Builds one item per pass of the outer loop, one character at a time. mType starts as TYPE_NONE
// and is settled by the first characters, and it decides how the later ones are treated. On false
// the element may hold a partly read item.
bool ReferenceXmlParser::NextElement(XMLElement* element)
{
    if (!element)
        return false;
    XMLElement& e = *element;
    for (;;) {
        if (!mFile)
            return false;
        e.mType = XMLElement::TYPE_NONE;
        // Taken before the tag changes mSection: inside "a", the start tag of b reports "a" and
        // its end tag reports "a/b".
        e.mSection = mSection;
        e.mValue.clear();
        e.mInstruction.clear();
        e.mAttributes.clear();
        e.mAttributeOrder.clear();

        bool inQuote = false;
        bool gotEndQuote = false;
        bool hasSpace = false;
        bool inAttribute = false;
        bool inAttributeValue = false;
        bool slashOutsideQuotes = false; // the pending value ends in an unquoted "/"
        std::wstring attributeName;
        std::wstring attributeValue;
        std::wstring lastAttributeName;

        // Stores the pending attribute with its entities decoded and returns the decoded name,
        // copied first because the move empties the original. A repeated name keeps its last value
        // in the map but is listed again in the order. A lone "/" is left out of the order.
        const auto addAttribute = [&]() {
            DecodeInPlace(attributeName);
            DecodeInPlace(attributeValue);
            std::wstring name = attributeName;
            if (name != L"/")
                e.mAttributeOrder.push_back(name);
            e.mAttributes.insert_or_assign(std::move(attributeName), std::move(attributeValue));
            attributeName.clear();
            attributeValue.clear();
            return name;
        };
        const auto commitAttribute = [&]() {
            addAttribute();
            lastAttributeName.clear();
            slashOutsideQuotes = false;
        };

        bool complete = false;
        while (!complete) {
            bool error = false;
            const Decoded next = NextChar(error);
            if (!next.got) {
                if (error)
                    Fail(L"Illegal Character");
                // Running out of characters between items is the normal end and sets no failure;
                // inside an item it is an error.
                if (e.mType != XMLElement::TYPE_NONE)
                    Fail(L"Unexpected End of File");
                return false;
            }
            const wchar_t c = next.c;
            if (c == L'\n')
                ++mLineNum;

            if (e.mType == XMLElement::TYPE_COMMENT) {
                e.mInstruction += c;
                // Quotes and angle brackets have no meaning inside a comment; only "-->" ends it,
                // and those three characters are cut off again.
                if (c == L'>' && EndsWith(e.mInstruction, L"-->")) {
                    e.mInstruction.resize(e.mInstruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (e.mType == XMLElement::TYPE_INSTRUCTION) {
                // The name goes to mValue up to the first white space, and everything from that
                // space on to mInstruction. So <?xml version="1.0"?> gives "xml" and "
                // version=\"1.0\"", with the leading space kept.
                std::wstring& target = (!e.mInstruction.empty() || IsSpace(c)) ? e.mInstruction : e.mValue;
                target += c;
                if (c == L'>' && EndsWith(target, L"?>")) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            const bool inTag = e.mType == XMLElement::TYPE_START || e.mType == XMLElement::TYPE_END;
            if (c == L'"') {
                // Quotes are dropped in tags but kept in text. The state is tracked in both, so a
                // '<' between quotes doesn't end a text, and white space there is kept as it is.
                inQuote = !inQuote;
                if (!inQuote)
                    gotEndQuote = true;
                if (inTag)
                    continue;
            } else if (inQuote) {
                // an ordinary character
            } else if (c == L'<') {
                if (e.mType == XMLElement::TYPE_ELEMENT) {
                    // The '<' ends the text but belongs to the next item, so it is put back for
                    // the next call.
                    mPushedBack.push_back(c);
                    complete = true;
                    continue;
                }
                if (e.mType == XMLElement::TYPE_NONE) {
                    e.mType = XMLElement::TYPE_START;
                    continue;
                }
                return Fail(L"Unexpected '<'");
            } else if (c == L'>') {
                if (e.mType == XMLElement::TYPE_START) {
                    gotEndQuote = false;
                    bool empty = false;
                    // In <a b="1" /> the slash follows white space and so was collected as an
                    // attribute name. It is cleared below without being stored.
                    if (attributeName.size() == 1 && attributeName[0] == L'/') {
                        empty = true; // white space before "/>"
                    } else {
                        if (!attributeName.empty())
                            lastAttributeName = addAttribute();
                        if (!lastAttributeName.empty()) {
                            std::wstring& value = e.mAttributes[lastAttributeName];
                            // In <a b=c/> the slash was collected into the value, so it is removed
                            // and the tag is empty. In <a b="c/"> it was quoted, so the value
                            // keeps it and the tag stays open.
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
                        // The next call returns the matching end tag.
                        const std::wstring end = L"</" + e.mValue + L">";
                        // Inserted in reverse because the top of the stack is read first. The end
                        // tag then passes through the normal path, which also takes the name off
                        // mSection again.
                        mPushedBack.insert(mPushedBack.end(), end.rbegin(), end.rend());
                    }
                    attributeName.clear();
                    attributeValue.clear();
                    if (!mSection.empty())
                        mSection += L'/';
                    // The name is added before its entities are decoded. End tags are compared
                    // undecoded as well, so both sides must stay raw.
                    mSection += e.mValue;
                    complete = true;
                    continue;
                }
                if (e.mType == XMLElement::TYPE_END) {
                    if (mSection.empty())
                        return Fail(L"Unexpected End");
                    // The last part of the path is the innermost open tag. With "a/b", the tag
                    // </b> matches "b" and leaves "a"; without a slash the path becomes empty.
                    const std::size_t slash = mSection.rfind(L'/');
                    const std::wstring open = slash == std::wstring::npos ? mSection : mSection.substr(slash + 1);
                    if (open != e.mValue)
                        return Fail(L"End '" + e.mValue + L"' Doesn't Match Start '" + open + L"'");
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
                // White space is only remembered here and acted on when another character follows,
                // so the text "  a \n b " becomes "a b" and blank text between tags yields no
                // item.
                if (!e.mValue.empty())
                    hasSpace = true;
                // A comment starts only when white space follows "<!--"; that first space is not
                // stored.
                if (e.mType == XMLElement::TYPE_START && e.mValue.size() == 3 && e.mValue == L"!--")
                    e.mType = XMLElement::TYPE_COMMENT;
                continue;
            } else if (c < 0x21) {
                return Fail(L"Illegal Character");
            }

            // An ordinary character.
            if (e.mType == XMLElement::TYPE_NONE)
                e.mType = XMLElement::TYPE_ELEMENT;
            if (e.mType == XMLElement::TYPE_START) {
                if (hasSpace) {
                    if (!inAttribute) {
                        inAttribute = true;
                        // A character after white space starts the first attribute or ends the
                        // previous one. In b = 1 the spaces around '=' end nothing, as the next
                        // character is '=' or the value is still empty. gotEndQuote marks b="" as
                        // finished although its value is empty.
                        inAttributeValue = false;
                    } else if ((!inAttributeValue && c != L'=') ||
                               (inAttributeValue && (!attributeValue.empty() || gotEndQuote))) {
                        commitAttribute();
                        inAttributeValue = false;
                    }
                    hasSpace = false;
                }
                if (!inAttribute) {
                    e.mValue += c;
                } else if (c == L'=' && !inQuote) {
                    inAttributeValue = true;
                    gotEndQuote = false;
                } else if (inAttributeValue) {
                    attributeValue += c;
                    slashOutsideQuotes = c == L'/' && !inQuote;
                } else {
                    attributeName += c;
                }
            } else {
                if (hasSpace) {
                    e.mValue += L' ';
                    hasSpace = false;
                }
                e.mValue += c;
            }
        }

        if (!attributeName.empty())
            commitAttribute();
        // Decoded last, after the section check and after a generated end tag took the raw name;
        // that tag is decoded in its own call.
        DecodeInPlace(e.mValue);
        // A comment that isn't allowed is discarded and the outer loop reads the next item; its
        // lines have still been counted.
        if (e.mType != XMLElement::TYPE_COMMENT || mAllowComments)
            return true;
    }
}

// For <a b="1"> at the top level the text is "+", the type number, then "||a||b=1;|b,". The sign
// holds the call's result, so what a failed call left behind is compared too.
std::wstring Snapshot(bool got, const XMLElement& e)
{
    // Appended piece by piece: the documents compared hold long texts and
    // many items.
    std::wstring s = got ? L"+" : L"-";
    s += std::to_wstring(e.mType);
    for (const std::wstring* part : {&e.mSection, &e.mValue, &e.mInstruction}) {
        s += L'|';
        s += *part;
    }
    s += L'|';
    for (const auto& [name, value] : e.mAttributes) {
        s += name;
        s += L'=';
        s += value;
        s += L';';
    }
    s += L'|';
    // The order is written apart from the map, whose own iteration order says nothing about where
    // the attributes stood in the document.
    for (const std::wstring& name : e.mAttributeOrder) {
        s += name;
        s += L',';
    }
    return s;
}

} // namespace xml_reference
