/*
 * Parses an HTTP/1.x response incrementally, from pieces of whatever size the socket delivers.
 * Feed appends to a pending buffer and Run moves a stage machine over it, from the status line
 * through the headers to one of three body forms: chunked, fixed length or up to the close of the
 * connection. Run returns when a stage lacks bytes, and the unread rest waits for the next Feed.
 * Finish sets the result and the final stage, after which further input is ignored. Body bytes go
 * straight to the caller's string, so the same string should be passed on each call.
 */
#include "framework/core/http/HttpResponseParser.h"

#include <algorithm>
#include <string_view>

namespace Kiln {

namespace {

constexpr std::size_t kMaxChunkLine = 1024;
constexpr std::int64_t kMaxChunkSize = 0x7FFFFFFF;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds only ASCII A to Z, so matching header names does not depend on the locale.
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Digits only, at most kMaxBodyBytes; -1 otherwise.
std::int64_t ParseLength(std::string_view text)
{
    if (text.empty())
        return -1;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is within the limit before the next multiplication
        // and a long run of digits cannot overflow it.
        if (value > static_cast<std::int64_t>(HttpResponseParser::kMaxBodyBytes))
            return -1;
    }
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int HttpResponseParser::Feed(const char* data, std::size_t size, std::string& body)
{
    if (Finished() || size == 0)
        return mResult;
    mPending.append(data, size);
    Run(body);
    // Drop what was consumed so the pending bytes stay small.
    if (mPos > 0) {
        // Done once per Feed rather than per line; until then mPos marks how far the buffer has
        // been read.
        mPending.erase(0, mPos);
        mPos = 0;
    }
    return mResult;
}

int HttpResponseParser::End()
{
    if (Finished())
        return mResult;
    // Only a body that runs to the end of the connection may end here.
    Finish(mStage == Stage::CloseBody ? HTTP_RESULT_DONE : HTTP_RESULT_BROKEN_RESPONSE);
    return mResult;
}

void HttpResponseParser::Run(std::string& body)
{
    std::string line;
    while (!Finished()) {
        const std::size_t available = mPending.size() - mPos;
        switch (mStage) {
        case Stage::StatusLine:
        case Stage::Headers:
            if (!TakeLine(line)) {
                // Counts the unfinished line as well, so a header line that never ends cannot grow
                // the buffer without limit.
                if (mHeaderBytes + available > kMaxHeaderBytes)
                    Finish(HTTP_RESULT_BROKEN_RESPONSE);
                return;
            }
            // The 2 stands for the CR LF that TakeLine removed: "Content-Length: 5" counts as 19
            // bytes.
            mHeaderBytes += line.size() + 2;
            if (mHeaderBytes > kMaxHeaderBytes)
                Finish(HTTP_RESULT_BROKEN_RESPONSE);
            else if (mStage == Stage::StatusLine)
                StatusLine(line);
            else if (line.empty())
                HeadersDone();
            else
                Header(line);
            break;
        case Stage::ChunkSize:
            if (!TakeLine(line)) {
                if (available > kMaxChunkLine)
                    Finish(HTTP_RESULT_BROKEN_RESPONSE);
                return;
            }
            ChunkSizeLine(line);
            break;
        case Stage::ChunkData:
        case Stage::LengthBody: {
            if (available == 0)
                return;
            // Takes no more than the current body or chunk still needs. With 10 bytes remaining
            // and 4 available, 4 are taken and 6 remain; surplus bytes stay pending for the next
            // stage.
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(mRemaining, available));
            TakeBody(n, body);
            // TakeBody may have refused the bytes and ended the parse. Going on could bring
            // mRemaining to 0 and replace that failure with success.
            if (Finished())
                return;
            mRemaining -= static_cast<std::int64_t>(n);
            if (mRemaining == 0) {
                if (mStage == Stage::LengthBody)
                    Finish(HTTP_RESULT_DONE);
                else
                    mStage = Stage::ChunkEnd;
            }
            break;
        }
        case Stage::ChunkEnd:
            // The CR LF after a chunk can be split between two reads, so a single byte waits for
            // its partner.
            if (available < 2)
                return;
            if (mPending[mPos] != '\r' || mPending[mPos + 1] != '\n') {
                Finish(HTTP_RESULT_BROKEN_RESPONSE);
                return;
            }
            mPos += 2;
            mStage = Stage::ChunkSize;
            break;
        case Stage::CloseBody:
            if (available == 0)
                return;
            // There is no length to count down here; only End, called when the peer closes,
            // completes this form.
            TakeBody(available, body);
            break;
        case Stage::Finished:
            return;
        }
    }
}

bool HttpResponseParser::TakeLine(std::string& line)
{
    // Only the full pair ends a line. If just the CR has arrived, nothing is consumed and the
    // search is repeated on the next Feed.
    const std::size_t end = mPending.find("\r\n", mPos);
    if (end == std::string::npos)
        return false;
    line.assign(mPending, mPos, end - mPos);
    mPos = end + 2;
    return true;
}

void HttpResponseParser::StatusLine(const std::string& line)
{
    if (line.compare(0, 7, "HTTP/1.") != 0) {
        Finish(HTTP_RESULT_BROKEN_RESPONSE);
        return;
    }
    // "HTTP/1.x nnn ...": the code sits at offset 9. A shorter line has
    // none, which is no success either.
    mStatus = line.size() > 9 ? line.substr(9, 3) : std::string();
    // In "HTTP/1.1 200 OK" the three characters from offset 9 are "200", the only code that leads
    // on to the headers. Any other code ends the parse here, so the body of an error reply is not
    // collected.
    if (mStatus == "404")
        Finish(HTTP_RESULT_NOT_FOUND);
    else if (mStatus != "200")
        Finish(HTTP_RESULT_BAD_STATUS);
    else
        mStage = Stage::Headers;
}

void HttpResponseParser::Header(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    const std::string_view name(line.data(), colon);
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (SameLetters(name, "Transfer-Encoding")) {
        // Any coding other than "identity" is read as chunked.
        if (!SameLetters(value, "identity"))
            mChunked = true;
    } else if (SameLetters(name, "Content-Length")) {
        const std::int64_t length = ParseLength(value);
        // A repeated Content-Length is accepted if it gives the same number; two different lengths
        // leave the end of the body ambiguous and break the response.
        if (length < 0 || (mContentLength >= 0 && length != mContentLength)) {
            Finish(HTTP_RESULT_BROKEN_RESPONSE);
            return;
        }
        mContentLength = length;
    }
}

void HttpResponseParser::HeadersDone()
{
    // Chunked framing takes precedence over a Content-Length, whichever header came first. A
    // negative mContentLength means that none was given.
    if (mChunked) {
        mStage = Stage::ChunkSize;
    } else if (mContentLength == 0) {
        // Finished at once: the LengthBody stage ends only after taking bytes, so with a length of
        // 0 it would wait for data that does not come.
        Finish(HTTP_RESULT_DONE);
    } else if (mContentLength > 0) {
        mRemaining = mContentLength;
        mStage = Stage::LengthBody;
    } else {
        mStage = Stage::CloseBody;
    }
}

void HttpResponseParser::ChunkSizeLine(const std::string& line)
{
    // The size in hexadecimal, perhaps followed by ";" and extensions.
    std::string_view size = line;
    if (const std::size_t semicolon = size.find(';'); semicolon != std::string_view::npos)
        size = size.substr(0, semicolon);
    size = Trim(size);
    if (size.empty()) {
        Finish(HTTP_RESULT_BROKEN_RESPONSE);
        return;
    }
    std::int64_t value = 0;
    for (char c : size) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            Finish(HTTP_RESULT_BROKEN_RESPONSE);
            return;
        }
        // For "1A;x=1" the extension is cut off and the digits give 1 * 16 + 10 = 26. The limit is
        // tested after each digit, which keeps the 64-bit value from overflowing.
        value = value * 16 + digit;
        if (value > kMaxChunkSize) {
            Finish(HTTP_RESULT_BROKEN_RESPONSE);
            return;
        }
    }
    if (value == 0) {
        // The last chunk; trailers, if any, are not needed.
        Finish(HTTP_RESULT_DONE);
        return;
    }
    mRemaining = value;
    mStage = Stage::ChunkData;
}

void HttpResponseParser::TakeBody(std::size_t count, std::string& body)
{
    // The limit applies to the sum over all chunks. It is tested before the append, so a piece
    // that would cross it is refused whole and body keeps what it had.
    if (mBodyBytes + count > kMaxBodyBytes) {
        Finish(HTTP_RESULT_BROKEN_RESPONSE);
        return;
    }
    body.append(mPending, mPos, count);
    mPos += count;
    mBodyBytes += count;
}

void HttpResponseParser::Finish(int result)
{
    mResult = result;
    mStage = Stage::Finished;
}

} // namespace Kiln
