#pragma once
// A change to what this parser reads changes tests/support/framework/core/xml_reference_parser.cpp too.
// The framework's XML pull parser: reads a file through the pak layer and
// hands out one item per call (start tag with attributes, end tag, text,
// processing instruction, comment). It checks that end tags match, counts
// lines and decodes the predefined entities; it reads no document type,
// CDATA or numeric character references.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PakFile;

namespace Kiln {

class XMLElement {
public:
    enum Type : std::int32_t {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_ELEMENT = 3, // text
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    std::int32_t mType = TYPE_NONE;
    // The open elements when the item began, outermost first, joined by "/".
    std::wstring mSection;
    // Tag name, text, or instruction target.
    std::wstring mValue;
    // The rest of an instruction after its target; a comment's body.
    std::wstring mInstruction;
    std::map<std::wstring, std::wstring> mAttributes;
    // Attribute names in the order they were read ("/" never listed; a
    // repeated name is listed again).
    std::vector<std::wstring> mAttributeOrder;
};

// Replaces "&lt;", "&amp;", "&gt;", "&quot;", "&apos;", "&nbsp;" (a space)
// and "&cr;" (a line feed); anything else stays as written.
std::wstring DecodeXmlEntities(const std::wstring& text);

class XMLParser {
public:
    enum Encoding { ENCODING_SINGLE_BYTE, ENCODING_UTF8, ENCODING_UTF16 };

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file through the pak layer; the encoding is chosen from a
    // byte-order mark (single bytes without one) unless one was forced.
    bool OpenFile(const std::string& fileName);
    // True when the element holds a new item; false at the end of the file
    // or on failure (HasFailed tells which).
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::wstring GetErrorText() const { return mErrorText; }
    std::string GetFileName() const { return mFileName; }
    std::int32_t GetCurrentLineNum() const { return mLineNum; }

    // Comments are returned only when allowed.
    void AllowComments(bool allow) { mAllowComments = allow; }
    // Reads every later file in this encoding, whatever it starts with.
    void ForceEncoding(Encoding encoding);
    // The encoding the open file is read in.
    Encoding GetEncoding() const { return mEncoding; }

private:
    struct Decoded {
        bool got = false;
        wchar_t c = 0;
    };

    bool Fail(const std::wstring& text);
    // Makes at least count unread bytes available; false at the end.
    bool Fill(std::size_t count);
    // The next raw byte, -1 at the end of the file.
    int NextByte();
    // The next character (carriage returns skipped); got false at the end
    // or on a bad sequence (error set).
    Decoded DecodeSingleByte(bool& error);
    Decoded DecodeUtf8(bool& error);
    Decoded DecodeUtf16(bool& error);
    Decoded NextChar(bool& error);
    // NextChar through the pushed-back text and the decoders.
    Decoded NextCharDecoded(bool& error);
    void CloseFile();
    // Appends to target the characters that follow in the buffer and are
    // ordinary where the last one was (in quotes or not, in an attribute or
    // not), as one run.
    void AppendRun(std::wstring& target, bool quoted, bool attribute);
    // Skips the white space that follows in the buffer (outside quotes each
    // such character only repeats what the last one did).
    void SkipSpaceRun();
    enum class ItemStart { Tag, Text, Other };
    // Reads what starts the item from the buffer: white space, then "<"
    // (Tag: the type is start tag, the tag not read yet) or a whole text
    // item up to the "<" that ends it (Text: only its entities are left to
    // decode). Other: the character loop goes on from where this stopped
    // (the element and has space say how far it came).
    ItemStart ReadItemStart(XMLElement& e, bool& hasSpace);
    // After a "<" that starts an item: reads a start or end tag of the plain
    // forms at once (see the source); false, with nothing read, for others.
    bool ReadPlainTag(XMLElement& e);
    // After the "<" of a synthesised end tag: returns it at once when the
    // pushed-back text is just "/" + a plain name + ">" closing the
    // innermost open element; false, with nothing read, otherwise.
    bool ReadPushedBackEnd(XMLElement& e);
    struct PlainAttribute;
    // Gives the element the attributes of a plain tag, in the order read,
    // reusing the nodes and strings it (or an earlier item) holds.
    void StoreAttributes(XMLElement& e, PlainAttribute* attributes, int count);
    // Empties the element for the next item, keeping its storage.
    void ResetElement(XMLElement& e);
    // The next string of the element's attribute order, with the storage of
    // an earlier item's when there is one.
    std::wstring& NextOrderSlot(XMLElement& e);
    // A free attribute node, from the storage of earlier items when there is
    // one.
    std::map<std::wstring, std::wstring>::node_type FreeAttributeNode();
    // Adds the pending attribute (its entities decoded, unless the caller
    // knows it has none) to the element; the pending value is emptied, the
    // name kept.
    void AddAttribute(XMLElement& e, bool entities = true);

    std::string mFileName;
    std::wstring mErrorText;
    std::int32_t mLineNum = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    bool mAllowComments = false;
    std::vector<wchar_t> mPushedBack; // the top is read next
    // Stands for "</" + the innermost open name + ">" on the pushed-back
    // text (then empty) after an empty tag of a plain name.
    bool mPendingEnd = false;
    std::wstring mSection;
    Encoding mEncoding = ENCODING_UTF8;
    bool mForcedEncoding = false;
    bool mFirstChar = false;
    bool mByteSwap = false;

    // What the file is read into: grows without clearing the bytes it adds,
    // which the read fills.
    class ReadBuffer {
    public:
        const std::uint8_t* data() const { return mBytes.get(); }
        std::size_t size() const { return mSize; }
        std::uint8_t operator[](std::size_t i) const { return mBytes[i]; }
        void clear() { mSize = 0; }
        // Drops the first count bytes.
        void consume(std::size_t count);
        // Room for count more bytes past the end; commit adds those written.
        std::uint8_t* extend(std::size_t count);
        void commit(std::size_t count) { mSize += count; }

    private:
        std::unique_ptr<std::uint8_t[]> mBytes;
        std::size_t mSize = 0;
        std::size_t mCapacity = 0;
    };
    ReadBuffer mBuffer;
    std::size_t mBufferPos = 0;
    bool mFileEnded = false;

    // The item being read: its pending attribute, the last one added, the
    // names of its attribute order so far, and attribute nodes of earlier
    // items to reuse: the whole map and order of the last item that had
    // attributes (the next item's names are often the same) and loose ones.
    std::wstring mAttributeName;
    std::wstring mAttributeValue;
    std::wstring mLastAttributeName;
    std::size_t mOrderUsed = 0;
    // Attribute maps of earlier items by the names they were filled with
    // (in the order read): a tag with the same names finds its nodes there.
    // A map given to the element comes back at the next reset; whatever the
    // caller did to it meanwhile, filling a map checks every node.
    struct AttributeSet {
        std::string names;
        std::map<std::wstring, std::wstring> map;
        // Positions in the order read, by name; of a repeated name the last.
        std::uint8_t byName[16] = {};
        int unique = 0;
        std::uint32_t used = 0;
    };
    static constexpr int kAttributeSets = 16;
    AttributeSet mAttributeSets[kAttributeSets];
    int mLentSet = -1; // whose map the element holds
    std::uint32_t mSetClock = 0;
    std::string mNames;
    std::map<std::wstring, std::wstring> mNodeSource;
    std::vector<std::wstring> mSpareOrder;
    std::vector<std::map<std::wstring, std::wstring>::node_type> mFreeAttributes;
    std::vector<std::wstring> mFreeNames;
};

} // namespace Kiln
