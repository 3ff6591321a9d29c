/*
 * Turns a descriptor text file into commands and gives command handlers the means to evaluate
 * their arguments. LoadDescriptor reads the characters, ReadCommands cuts them into commands, and
 * ParseCommand splits each into a tree of words and lists that goes to HandleCommand. Splitting
 * leaves quotes and names as written; the ResolveValues and ElementTo... calls later strip the
 * quotes and replace names with entries of mDefineMap. These calls share mResolvedSize, a budget
 * that limits how far definitions can expand, and failures along the way return false, often with
 * a text in mError.
 */
#include "framework/core/xml/DescParser.h"

#include <algorithm>

#include "framework/core/util/Numbers.h"
#include "framework/core/util/Strings.h"
#include "framework/pak/PakFileAccess.h"

namespace Kiln {

namespace {

bool IsQuote(wchar_t c) { return c == L'\'' || c == L'"'; }

// The file's characters: UTF-16 after a byte-order mark, else one per byte.
bool ReadDescriptorChars(const std::string& fileName, std::wstring& chars)
{
    PakFile* file = OpenPakOrDiskFile(fileName, "rb");
    if (!file)
        return false;
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const std::size_t n = ReadPakOrDisk(chunk, 1, sizeof chunk, file);
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    ClosePakOrDiskFile(file);

    chars.clear();
    // Going through unsigned char keeps bytes above 0x7F from turning negative when they are
    // widened.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Two bytes add up to 0xFF + 0xFE only as FF FE or FE FF, so one sum tests for both byte
    // orders.
    if (bytes.size() >= 2 && byte(0) + byte(1) == 0xFF + 0xFE) {
        const bool bigEndian = byte(0) == 0xFE;
        chars.reserve(bytes.size() / 2);
        // Starts behind the mark; an odd last byte has no partner and is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            // The bytes 01 42 give 0x0142 in big-endian order and 0x4201 in little-endian order.
            const unsigned unit = bigEndian ? (byte(i) << 8) | byte(i + 1) : byte(i) | (byte(i + 1) << 8);
            chars.push_back(static_cast<wchar_t>(unit));
        }
    } else {
        chars.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            chars.push_back(static_cast<wchar_t>(byte(i)));
    }
    return true;
}

// The elements and characters an element holds, and the list levels it
// spans (0 for a single value).
struct ElementExtent {
    std::size_t size = 0;
    int levels = 0;
};

// Counts one for each element plus one per character, the same measure ResolveValuesAt charges.
// For (a, (bc)) the inner list is 1 + 3 = 4 with one level, so the whole is 1 + 2 + 4 = 7 with two
// levels. An empty list has size 1 and one level.
ElementExtent MeasureElement(const DataElement& element)
{
    if (!element.mIsList)
        return {1 + static_cast<const SingleDataElementW&>(element).mString.size(), 0};
    ElementExtent extent{1, 1};
    for (const auto& item : static_cast<const ListDataElement&>(element).mElementVector) {
        const ElementExtent inner = MeasureElement(*item);
        extent.size += inner.size;
        extent.levels = std::max(extent.levels, inner.levels + 1);
    }
    return extent;
}

} // namespace

// --- data elements -----------------------------------------------------------

std::unique_ptr<DataElement> SingleDataElementW::Duplicate() const { return std::make_unique<SingleDataElementW>(mString); }

// The base is told that this is a list, then the assignment makes the deep copy.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) { *this = other; }

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    // The copies are complete before the old items are released, so the source may even be a list
    // nested inside this one.
    std::vector<std::unique_ptr<DataElement>> items;
    items.reserve(other.mElementVector.size());
    for (const auto& item : other.mElementVector)
        items.push_back(item->Duplicate());
    mElementVector = std::move(items);
    return *this;
}

std::unique_ptr<DataElement> ListDataElement::Duplicate() const { return std::make_unique<ListDataElement>(*this); }

// The list owns the element. The returned pointer stays valid while the vector grows, because only
// the unique_ptrs move, and ends with the element's removal.
DataElement* ListDataElement::Append(std::unique_ptr<DataElement> element)
{
    mElementVector.push_back(std::move(element));
    return mElementVector.back().get();
}

// --- parser --------------------------------------------------------------------

DescParserW::~DescParserW() = default;

// Returns false so that a failing call can record its text and return in one statement. A later
// text replaces an earlier one.
bool DescParserW::ReportError(const std::wstring& text)
{
    mError = text;
    return false;
}

// The name is upper-cased before the search, so lookups ignore case and find only keys stored in
// upper case. The result still belongs to the map.
DataElement* DescParserW::LookupDefine(const std::wstring& name)
{
    const auto it = mDefineMap.find(WStringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

bool DescParserW::ReportUndefined(const std::wstring& name)
{
    ReportError(L"Unable to Dereference \"" + name + L"\"");
    return false;
}

// Outside a load, each resolving call gets a fresh budget. During a load the spent amount is kept,
// so many small expansions add up across commands.
void DescParserW::BeginResolution()
{
    if (!mLoading)
        mResolvedSize = 0;
}

// Must be called before the copy it pays for, so that an oversized expansion is refused before
// memory is used.
bool DescParserW::ChargeResolved(std::size_t size)
{
    // Subtracting avoids the overflow that adding a huge size could cause; mResolvedSize never
    // exceeds the limit, so the difference cannot wrap. With 10 left, a charge of 10 passes and
    // one of 11 fails.
    if (size > kMaxResolvedSize - mResolvedSize) {
        mResolvedSize = kMaxResolvedSize; // spent: later resolutions fail too
        return ReportError(L"Definition Expansion Too Large");
    }
    mResolvedSize += size;
    return true;
}

// A file that cannot be read gives false with mError empty. The current line and its number are
// reset at the end whether or not the commands succeeded, while mError remains.
bool DescParserW::LoadDescriptor(const std::string& fileName)
{
    mCurrentLineNum = 0;
    mError.clear();
    mCurrentLine.clear();
    std::wstring chars;
    if (!ReadDescriptorChars(fileName, chars))
        return false;
    // Every command of the file resolves against one budget.
    struct Loading {
        bool& loading;
        bool outer;
        // Restores the earlier value on every way out, exceptions included. A load started from
        // within a command therefore leaves the outer one still marked as loading.
        ~Loading() { loading = outer; }
    } loading{mLoading, mLoading};
    // Only the outermost load starts the budget; a nested one goes on spending it.
    if (!mLoading)
        mResolvedSize = 0;
    mLoading = true;
    const bool ok = ReadCommands(chars);
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

// Each round of the outer loop gathers one command in mCurrentLine and runs it; the first failing
// command stops the file. What ends a command depends on mCmdSep: an unindented line, a semicolon
// outside quotes, or both. Quotes and backslashes are tracked here only to find that end and stay
// in the text for SplitToListAt.
bool DescParserW::ReadCommands(const std::wstring& chars)
{
    std::size_t pos = 0;
    std::int32_t lineCounter = 0;
    // A command's end may be noticed only by reading the first character of the next; that
    // character waits here for the next round.
    bool holding = false;
    wchar_t held = 0;

    while (pos < chars.size() || holding) {
        bool atLineStart = true;
        bool indented = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escaped = false;
        bool commentLine = false;

        for (;;) {
            wchar_t c;
            if (holding) {
                c = held;
                holding = false;
            } else if (pos < chars.size()) {
                c = chars[pos++];
            } else {
                break; // end of the file ends the command
            }

            // Dropping carriage returns makes CR LF line ends look like plain LF.
            if (c == L'\r')
                continue;
            if (c == L'\n')
                ++lineCounter;
            // Indentation and blank lines are consumed here and do not reach the command text.
            if (atLineStart) {
                if (c == L' ' || c == L'\t') {
                    indented = true;
                    continue;
                }
                if (c == L'\n')
                    continue;
                // With a command already gathered, an unindented line begins the next one. This
                // comes before the comment test, so an unindented # line also ends the command.
                // The held character meets an empty mCurrentLine in the next round and so cannot
                // split again.
                if ((mCmdSep & CMDSEP_NO_INDENT) && !indented && !mCurrentLine.empty()) {
                    held = c; // first character of the next command
                    holding = true;
                    break;
                }
                if (c == L'#')
                    commentLine = true;
                atLineStart = false;
            }
            if (c == L'\n') {
                atLineStart = true;
                indented = false;
                // The newline of a comment goes the way of its text; other newlines are kept, as
                // they separate words.
                if (commentLine) {
                    commentLine = false;
                    continue;
                }
            } else if (commentLine) {
                continue;
            } else if ((inSingle || inDouble) && c == L'\\' && !escaped) {
                // The backslash is held back until the next character is known, so that an escaped
                // quote does not toggle the quote state.
                escaped = true;
                continue;
            } else if (c == L'\'' && !inDouble && !escaped) {
                inSingle = !inSingle;
            } else if (c == L'"' && !inSingle && !escaped) {
                inDouble = !inDouble;
            } else if (c == L';' && !inSingle && !inDouble && (mCmdSep & CMDSEP_SEMICOLON)) {
                break;
            }

            if (mCurrentLine.empty())
                mCurrentLineNum = lineCounter + 1;
            // Puts the held backslash back in front of its character, since SplitToListAt
            // interprets the escape itself.
            if (escaped) {
                mCurrentLine.push_back(L'\\');
                escaped = false;
            }
            mCurrentLine.push_back(c);
        }

        // Empty when nothing but blanks, comments or separators was read.
        if (!mCurrentLine.empty()) {
            if (!ParseCommand(mCurrentLine))
                return false;
            mCurrentLine.clear();
        }
    }
    return true;
}

bool DescParserW::ParseCommand(const std::wstring& text)
{
    ListDataElement list;
    if (!SplitToList(text, list, false, nullptr))
        return false;
    // Text made only of separators, such as a lone comma, is accepted as no command.
    if (list.Size() == 0)
        return true;
    // The first element names the command, so it has to be a word.
    if (list.Get(0)->mIsList) {
        ReportError(L"Missing Command");
        return false;
    }
    return HandleCommand(list);
}

// With a position given, reading starts there and the position is moved past what was consumed;
// without one it starts at 0.
bool DescParserW::SplitToList(const std::wstring& text, ListDataElement& list, bool expectListEnd, int* position)
{
    int local = 0;
    return SplitToListAt(text, list, expectListEnd, position ? *position : local, 0);
}

// Recursive descent over one shared position: a nested call consumes up to and including its
// closing parenthesis, and the caller continues behind it. On failure the list may hold the
// elements read so far.
bool DescParserW::SplitToListAt(const std::wstring& text, ListDataElement& list, bool expectListEnd, int& pos, int depth)
{
    // The word being built, owned by the list; null means the next character starts a new one.
    SingleDataElementW* token = nullptr;
    bool inSingle = false;
    bool inDouble = false;
    bool escaped = false;

    const auto append = [&](wchar_t c) {
        if (!token)
            token = static_cast<SingleDataElementW*>(list.Append(std::make_unique<SingleDataElementW>()));
        token->mString.push_back(c);
    };

    while (pos >= 0 && static_cast<std::size_t>(pos) < text.size()) {
        const wchar_t c = text[static_cast<std::size_t>(pos++)];
        if (escaped) {
            escaped = false;
            append(c);
            continue;
        }
        // Only the state changes here; the quote character itself is appended below, which lets
        // later steps tell a quoted string from a name.
        if (c == L'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c == L'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == L'\\') {
            escaped = true;
            continue;
        } else if (!inSingle && !inDouble) {
            if (c == L')') {
                if (expectListEnd)
                    return true;
                ReportError(L"Unexpected List End");
                return false;
            }
            if (c == L'(') {
                // A list needs a separator before it: a (b) gives two elements, while a(b) is an
                // error.
                if (token) {
                    ReportError(L"Unexpected List Start");
                    return false;
                }
                // Bounded, so a hostile file cannot exhaust the stack here or
                // in the recursive walks over the tree.
                if (depth >= kMaxListDepth) {
                    ReportError(L"List Nesting Too Deep");
                    return false;
                }
                auto* sub = static_cast<ListDataElement*>(list.Append(std::make_unique<ListDataElement>()));
                if (!SplitToListAt(text, *sub, true, pos, depth + 1))
                    return false;
                continue;
            }
            // Separators only end the current word, so a,,b gives two elements and no empty one
            // between them. Newlines count because a command can span lines.
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L',') {
                token = nullptr;
                continue;
            }
        }
        append(c);
    }

    if (inSingle) {
        ReportError(L"Unterminated Single Quotes");
        return false;
    }
    if (inDouble) {
        ReportError(L"Unterminated Double Quotes");
        return false;
    }
    if (expectListEnd) {
        ReportError(L"Unterminated List");
        return false;
    }
    return true;
}

bool DescParserW::ResolveValues(const ListDataElement& source, ListDataElement& values)
{
    BeginResolution();
    return ResolveValuesAt(source, values, 0);
}

// Quoted strings and numbers are copied, names are replaced by copies of their definitions and
// nested lists are resolved in turn. An undefined name fails the whole call, and values may then
// be partly filled.
bool DescParserW::ResolveValuesAt(const ListDataElement& sourceIn, ListDataElement& values, int depth)
{
    // The source may be the target itself.
    ListDataElement copy;
    const ListDataElement* source = &sourceIn;
    // Clearing values below would otherwise destroy the source before it is read.
    if (&sourceIn == &values) {
        copy = sourceIn;
        source = &copy;
    }
    values.Clear();
    for (const auto& item : source->mElementVector) {
        if (item->mIsList) {
            if (depth >= kMaxListDepth)
                return ReportError(L"List Nesting Too Deep");
            // Pays for the list element alone; its items are charged as they are resolved.
            if (!ChargeResolved(1))
                return false;
            auto* sub = static_cast<ListDataElement*>(values.Append(std::make_unique<ListDataElement>()));
            if (!ResolveValuesAt(static_cast<const ListDataElement&>(*item), *sub, depth + 1))
                return false;
            continue;
        }
        const std::wstring& token = static_cast<const SingleDataElementW&>(*item).mString;
        if (token.empty())
            continue;
        if (IsQuote(token[0]) || IsLiteral(token)) {
            if (!ChargeResolved(1 + token.size()))
                return false;
            values.Append(std::make_unique<SingleDataElementW>(IsQuote(token[0]) ? StripQuotes(token) : token));
        } else {
            const DataElement* definition = LookupDefine(token);
            if (!definition)
                return ReportUndefined(token);
            // Definitions hold copies of the ones they use, so their size
            // is checked before another copy is made.
            const ElementExtent extent = MeasureElement(*definition);
            // A definition with 2 levels, placed in a list at depth 3, reaches depth 5, and that
            // sum must stay within the limit.
            if (depth + extent.levels > kMaxListDepth)
                return ReportError(L"List Nesting Too Deep");
            if (!ChargeResolved(extent.size))
                return false;
            // Copied as it stands: names inside a definition are not looked up again.
            values.Append(definition->Duplicate());
        }
    }
    return true;
}

// Judges by the first character alone: -12 and "x" are literals, while Width is a name to look up.
bool DescParserW::IsLiteral(const std::wstring& token)
{
    if (token.empty())
        return false;
    const wchar_t c = token[0];
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || IsQuote(c);
}

// The first character decides which quote is removed; the other kind stays. A quote directly after
// the same quote is kept, so 'it''s' becomes it's.
std::wstring DescParserW::StripQuotes(const std::wstring& token)
{
    if (token.empty() || !IsQuote(token[0]))
        return token;
    const wchar_t quote = token[0];
    std::wstring result;
    result.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != quote || (i > 0 && token[i - 1] == quote))
            result.push_back(token[i]);
    }
    return result;
}

// Writes the tree back as text without resolving names or stripping quotes; nested lists come out
// like (a, (b, c)), and null gives an empty string.
std::wstring DescParserW::ElementToText(const DataElement* element)
{
    if (!element)
        return {};
    if (!element->mIsList)
        return static_cast<const SingleDataElementW*>(element)->mString;
    const auto* list = static_cast<const ListDataElement*>(element);
    std::wstring text = L"(";
    for (std::size_t i = 0; i < list->Size(); ++i) {
        if (i)
            text += L", ";
        text += ElementToText(list->Get(i));
    }
    return text + L")";
}

// Unlike ResolveValues, an undefined name is no error here: it stands for its own text. A list, or
// a name defined as one, gives false without an error text.
bool DescParserW::ElementToString(const DataElement* element, std::wstring& out)
{
    out.clear();
    if (!element || element->mIsList)
        return false;
    BeginResolution();
    const std::wstring* text = &static_cast<const SingleDataElementW*>(element)->mString;
    if (const DataElement* definition = LookupDefine(*text)) {
        if (definition->mIsList)
            return false;
        text = &static_cast<const SingleDataElementW*>(definition)->mString;
    }
    if (!ChargeResolved(1 + text->size()))
        return false;
    out = StripQuotes(*text);
    return true;
}

// Takes a list written in place, or the name of a defined one. A name that is unknown or defined
// as a single value gives false without an error text, and out is left as it was.
bool DescParserW::ElementToList(const DataElement* element, ListDataElement& out)
{
    if (!element)
        return false;
    if (element->mIsList)
        return ResolveValues(*static_cast<const ListDataElement*>(element), out);
    const DataElement* definition = LookupDefine(static_cast<const SingleDataElementW*>(element)->mString);
    if (!definition || !definition->mIsList)
        return false;
    BeginResolution();
    if (!ChargeResolved(MeasureElement(*definition).size))
        return false;
    out = *static_cast<const ListDataElement*>(definition);
    return true;
}

// A single element must name a defined list; a lone value is not taken as a list of one. Unlike
// ElementToList, an unknown name is reported.
bool DescParserW::ElementToStringList(const DataElement* element, std::vector<std::wstring>& out)
{
    out.clear();
    if (!element)
        return false;
    ListDataElement resolved;
    const ListDataElement* list = nullptr;
    if (!element->mIsList) {
        const std::wstring& token = static_cast<const SingleDataElementW*>(element)->mString;
        const DataElement* definition = LookupDefine(token);
        if (!definition)
            return ReportUndefined(token);
        if (!definition->mIsList)
            return false;
        BeginResolution();
        if (!ChargeResolved(MeasureElement(*definition).size))
            return false;
        // The definition is read in place, as its strings are copied into out below.
        list = static_cast<const ListDataElement*>(definition);
    } else {
        if (!ResolveValues(*static_cast<const ListDataElement*>(element), resolved))
            return false;
        list = &resolved;
    }
    for (const auto& item : list->mElementVector) {
        // Only a flat list qualifies, so the strings gathered so far are discarded.
        if (item->mIsList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElementW&>(*item).mString);
    }
    return true;
}

// Resolves to strings first, then parses each. If one does not parse, the call returns false and
// the numbers before it remain in out.
bool DescParserW::ElementToIntList(const DataElement* element, std::vector<std::int32_t>& out)
{
    out.clear();
    std::vector<std::wstring> strings;
    if (!ElementToStringList(element, strings))
        return false;
    for (const std::wstring& s : strings) {
        std::int32_t value = 0;
        if (!ParseIntW(s, value))
            return false;
        out.push_back(value);
    }
    return true;
}

// Follows the same steps as ElementToIntList, including the partial result when an item does not
// parse.
bool DescParserW::ElementToDoubleList(const DataElement* element, std::vector<double>& out)
{
    out.clear();
    std::vector<std::wstring> strings;
    if (!ElementToStringList(element, strings))
        return false;
    for (const std::wstring& s : strings) {
        double value = 0;
        if (!ParseDoubleW(s, value))
            return false;
        out.push_back(value);
    }
    return true;
}

} // namespace Kiln
