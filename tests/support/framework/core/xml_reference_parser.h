#pragma once
// The XML pull parser as it read documents before its fast paths (see the
// source file), for differential tests.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/xml/XmlParser.h"

struct PakFile;

namespace xml_reference {

using Kiln::XMLElement;

class ReferenceXmlParser {
public:
    enum Encoding { ENCODING_SINGLE_BYTE, ENCODING_UTF8, ENCODING_UTF16 };

    ReferenceXmlParser();
    virtual ~ReferenceXmlParser();
    ReferenceXmlParser(const ReferenceXmlParser&) = delete;
    ReferenceXmlParser& operator=(const ReferenceXmlParser&) = delete;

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
    void CloseFile();

    std::string mFileName;
    std::wstring mErrorText;
    std::int32_t mLineNum = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    bool mAllowComments = false;
    std::vector<wchar_t> mPushedBack; // the top is read next
    std::wstring mSection;
    Encoding mEncoding = ENCODING_UTF8;
    bool mForcedEncoding = false;
    bool mFirstChar = false;
    bool mByteSwap = false;

    std::vector<std::uint8_t> mBuffer;
    std::size_t mBufferPos = 0;
    bool mFileEnded = false;
};

// Everything a parser's call leaves in the element, with its result, as
// one text to compare.
std::wstring Snapshot(bool got, const XMLElement& e);

} // namespace xml_reference
