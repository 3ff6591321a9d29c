#pragma once
// One HTTP exchange on a worker thread: the caller's complete request text
// goes to the host named in a URL over a plain TCP socket, and the response
// body is collected. The caller polls the result code. While a recording is
// made the outcome is recorded (command 14); while one is played back the
// outcome comes from the recording and the network is never touched.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "framework/core/http/HttpResponseParser.h"

namespace Kiln {

class HTTPTransfer {
public:
    // Wait slice of the worker: an abort is noticed within this time.
    static constexpr int kWaitSliceMs = 100;
    // Longest a transfer may take unless SetDeadline says otherwise.
    static constexpr std::uint32_t kDefaultDeadlineMs = 120000;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Aborts and waits for a running worker, then returns to idle with a
    // new transfer number.
    void Clear();
    // Clear, a new transfer number, result 2, and the host and port of url:
    // after the first "//" (or from the start) up to the next "/"; a ":"
    // in it gives the port (80 without one).
    void PrepareUrl(const std::string& url);
    // PrepareUrl, then sends request unchanged on a new worker thread; while
    // a recording plays back nothing is started.
    void Send(const std::string& url, const std::string& request);
    // One step of recording or replaying the outcome; never blocks.
    void PollOutcome();
    // Polls every 20 ms until the transfer is no longer busy.
    void WaitUntilDone();
    // Sets stop and abort requested: the worker ends within one wait slice
    // with result 5.
    void Abort();

    int GetResult() const { return mResult.load(); }
    bool IsBusy() const { return mBusy.load(); }
    // The response body received; complete once the result has left 2.
    std::string GetResponse() const;
    std::int32_t GetTransferId() const { return mTransferId.load(); }
    std::string GetHost() const;
    int GetPort() const;

    // The most a transfer may take from Send to its end; 0 for no limit.
    void SetDeadline(std::uint32_t ms) { mDeadlineMs = ms; }
    // Tests: the millisecond clock the deadline is measured by; null
    // restores the monotonic clock.
    using Clock = std::uint64_t (*)();
    void SetClock(Clock clock) { mClock = clock; }

    // Fields read and written across threads.
    std::atomic<std::int32_t> mTransferId{0};
    std::atomic<bool> mBusy{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAbortRequested{false};
    std::atomic<std::int32_t> mResult{HTTP_RESULT_IDLE};
    std::int32_t mLastDemoResult = HTTP_RESULT_IDLE;

private:
    void WorkerProc();
    // The exchange itself; returns the result (2 when it ended normally).
    int Exchange(std::string& response);
    // Waits one slice at most; false (with result set) on error, deadline or stop.
    bool WaitReady(int socket, bool forWrite, int& result);
    bool DeadlinePassed() const;
    void DemoSync();
    void JoinWorker();

    mutable std::mutex mTextLock; // guards the texts below
    std::string mRequest;
    std::string mUrl;
    std::string mHost;
    int mPort = 80;
    std::string mResponse;

    std::atomic<std::uint32_t> mDeadlineMs{kDefaultDeadlineMs};
    std::atomic<Clock> mClock{nullptr};
    std::uint64_t mStartMs = 0;
    std::thread mThread;
};

// A new number from the process-wide transfer counter (1, 2, 3, ...).
std::int32_t NextHTTPTransferId();

} // namespace Kiln
