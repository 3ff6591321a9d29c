#pragma once
// Reads an HTTP/1.x response as it arrives: the status line, the headers and
// a body framed by Content-Length, by chunks, or by the end of the
// connection. Replies come from outside and are not trusted: a response that
// lacks its status line, ends early or frames its body wrongly is broken,
// never finished.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kiln {

// Result codes of an HTTP transfer.
enum HTTPResult : std::int32_t {
    HTTP_RESULT_DONE = 0,
    HTTP_RESULT_IDLE = 1,
    HTTP_RESULT_IN_PROGRESS = 2,
    HTTP_RESULT_NOT_FOUND = 3,  // status 404
    HTTP_RESULT_BAD_STATUS = 4, // a status other than 200
    HTTP_RESULT_ABORTED = 5,
    HTTP_RESULT_SOCKET_ERROR = 6,
    HTTP_RESULT_NO_HOST = 7,
    HTTP_RESULT_NO_CONNECTION = 8,
    HTTP_RESULT_SEND_FAILED = 9,
    // The reply had no status line, ended before its announced length or
    // last chunk, or framed its body wrongly.
    HTTP_RESULT_BROKEN_RESPONSE = 10,
    // The transfer's overall deadline passed.
    HTTP_RESULT_TIMED_OUT = 11,
};

class HttpResponseParser {
public:
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

    // Takes received bytes and appends the body bytes among them to body.
    // Returns Result().
    int Feed(const char* data, std::size_t size, std::string& body);
    // The peer closed the connection. Returns Result().
    int End();

    // HTTP_RESULT_IN_PROGRESS while more is expected; then DONE, NOT_FOUND,
    // BAD_STATUS or BROKEN_RESPONSE.
    int Result() const { return mResult; }
    bool Finished() const { return mResult != HTTP_RESULT_IN_PROGRESS; }

    // The three characters of the status code (empty before the status line).
    const std::string& StatusCode() const { return mStatus; }
    bool IsChunked() const { return mChunked; }
    // The announced body length, -1 when none was announced.
    std::int64_t ContentLength() const { return mContentLength; }
    std::size_t BodyBytes() const { return mBodyBytes; }

private:
    enum class Stage { StatusLine, Headers, ChunkSize, ChunkData, ChunkEnd, LengthBody, CloseBody, Finished };

    void Run(std::string& body);
    bool TakeLine(std::string& line);
    void StatusLine(const std::string& line);
    void Header(const std::string& line);
    void HeadersDone();
    void ChunkSizeLine(const std::string& line);
    void TakeBody(std::size_t count, std::string& body);
    void Finish(int result);

    Stage mStage = Stage::StatusLine;
    int mResult = HTTP_RESULT_IN_PROGRESS;
    std::string mPending; // received bytes not yet consumed
    std::size_t mPos = 0; // consumed bytes at the front of mPending
    std::size_t mHeaderBytes = 0;
    std::string mStatus;
    bool mChunked = false;
    std::int64_t mContentLength = -1;
    std::int64_t mRemaining = 0; // of the current chunk or the announced length
    std::size_t mBodyBytes = 0;
};

} // namespace Kiln
