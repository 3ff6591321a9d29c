/*
 * Runs one HTTP request at a time on a worker thread and publishes its outcome through atomics and
 * a mutex-guarded response text. Send resets the object through PrepareUrl and Clear, then starts
 * WorkerProc, which lets Exchange resolve, connect, send and feed the reply to an
 * HttpResponseParser. Waiting on the socket is cut into slices so that the stop flag and the
 * deadline are seen between them. DemoSync, called by the polling side, writes result changes into
 * a recording or, during playback, supplies the result in place of the worker.
 */
#include "framework/core/http/HTTPTransfer.h"

#include <cstdlib>

#include "framework/core/app/App.h"
#include "framework/core/demo/DemoCommand.h"
#include "platform/crash/signals.h"
#include "platform/net/net.h"
#include "platform/posix/clock.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

namespace net = platform::net;

namespace {

constexpr std::size_t kReceiveChunk = 2049;

std::uint64_t MonotonicMs() { return platform::real_monotonic_ticks() / (platform::ticks_per_second / 1000); }

} // namespace

std::int32_t NextHTTPTransferId()
{
    static std::atomic<std::int32_t> counter{1};
    return counter.fetch_add(1);
}

HTTPTransfer::HTTPTransfer() { mTransferId = NextHTTPTransferId(); }

HTTPTransfer::~HTTPTransfer()
{
    // The flags go first so that the worker leaves its wait loop; the join must follow, because
    // destroying a std::thread that is still joinable terminates the program.
    mStop = true;
    mAbortRequested = true;
    JoinWorker();
}

void HTTPTransfer::JoinWorker()
{
    if (mThread.joinable())
        mThread.join();
}

void HTTPTransfer::Clear()
{
    // Only a real worker is waited for. A replayed transfer is busy without a thread, and waiting
    // here would last until its recorded end came up.
    if (mThreadRunning) {
        mStop = true;
        mAbortRequested = true;
        WaitUntilDone();
    }
    // The join comes before the resets below; a worker still finishing would otherwise overwrite
    // the idle result and the emptied response.
    JoinWorker();
    mTransferId = NextHTTPTransferId();
    mResult = HTTP_RESULT_IDLE;
    mLastDemoResult = HTTP_RESULT_IDLE;
    {
        std::lock_guard hold(mTextLock);
        mResponse.clear();
        mUrl.clear();
        mRequest.clear();
    }
    mStop = false;
    mAbortRequested = false;
    mBusy = false; // a replayed transfer may have waited for its outcome
}

void HTTPTransfer::PrepareUrl(const std::string& url)
{
    Clear();
    // This is the second number drawn per call, as Clear has just taken one: if no other transfer
    // draws in between, a new object with number 1 sends its first request as number 3. Recorded
    // outcomes are matched by number, so a replay has to draw them in the same order.
    mTransferId = NextHTTPTransferId();
    mStop = false;
    mAbortRequested = false;
    mResult = HTTP_RESULT_IN_PROGRESS;

    // For "//host:8080/dumps" the cut gives "host:8080", then port 8080 and host "host". A bare
    // "host" without slashes is taken whole and keeps port 80.
    std::size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    const std::size_t end = url.find('/', start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int port = 80;
    if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
        port = std::atoi(host.c_str() + colon + 1);
        host.erase(colon);
    }
    // Taken only now because Clear locks the same non-recursive mutex.
    std::lock_guard hold(mTextLock);
    mUrl = url;
    mResponse.clear();
    mHost = std::move(host);
    mPort = port;
}

void HTTPTransfer::Send(const std::string& url, const std::string& request)
{
    PrepareUrl(url);
    {
        std::lock_guard hold(mTextLock);
        mRequest = request;
    }
    mBusy = true;
    // During playback the outcome comes from the recording alone.
    if (KilnAppBase* app = GetKilnApp(); app && app->Demo().IsPlaying())
        return;
    // Written before the thread is created, so the worker can read this plain field without a
    // lock.
    mStartMs = mClock.load() ? mClock.load()() : MonotonicMs();
    mThreadRunning = true;
    // Assigning over a joinable std::thread would terminate the program; the join in Clear,
    // reached through PrepareUrl, rules that out.
    mThread = std::thread([this] { WorkerProc(); });
}

void HTTPTransfer::Abort()
{
    mStop = true;
    mAbortRequested = true;
}

std::string HTTPTransfer::GetResponse() const
{
    std::lock_guard hold(mTextLock);
    return mResponse;
}

std::string HTTPTransfer::GetHost() const
{
    std::lock_guard hold(mTextLock);
    return mHost;
}

int HTTPTransfer::GetPort() const
{
    std::lock_guard hold(mTextLock);
    return mPort;
}

bool HTTPTransfer::DeadlinePassed() const
{
    const std::uint32_t deadline = mDeadlineMs;
    if (deadline == 0)
        return false;
    const std::uint64_t now = mClock.load() ? mClock.load()() : MonotonicMs();
    // Measured from Send across all phases, not per wait: with the default of 120000 and a start
    // at 5000, the time is up at 125000.
    return now - mStartMs >= deadline;
}

bool HTTPTransfer::WaitReady(int socket, bool forWrite, int& result)
{
    for (;;) {
        // A stop leaves result untouched, so the caller still sees HTTP_RESULT_IN_PROGRESS and
        // WorkerProc turns it into the aborted result.
        if (mStop)
            return false;
        if (DeadlinePassed()) {
            result = HTTP_RESULT_TIMED_OUT;
            return false;
        }
        switch (net::wait_socket(socket, forWrite, kWaitSliceMs)) {
        case net::wait_result::ready:
            return true;
        case net::wait_result::failed:
            result = HTTP_RESULT_SOCKET_ERROR;
            return false;
        case net::wait_result::timed_out:
            break;
        }
    }
}

void HTTPTransfer::WorkerProc()
{
    // A stack overflow on this thread reaches the crash catcher too.
    const platform::crash::thread_stack signalStack;
    std::string response;
    int result = Exchange(response);
    // An abort request wins over whatever Exchange returned, even a completed reply.
    if (mAbortRequested)
        result = HTTP_RESULT_ABORTED;
    else if (result == HTTP_RESULT_IN_PROGRESS)
        result = HTTP_RESULT_DONE;
    {
        // The response is stored before mResult changes, so a poller that sees a final result also
        // finds its text. It is stored after a failure too and may then hold a partial body.
        std::lock_guard hold(mTextLock);
        mResponse = std::move(response);
    }
    talvo::log_info.write("HTTP transfer ") << GetTransferId() << " ended with result " << result << '\n';
    mResult = result;
    mStop = true;
    mBusy = false;
    mThreadRunning = false;
}

int HTTPTransfer::Exchange(std::string& response)
{
    std::string host;
    int port;
    std::string request;
    {
        std::lock_guard hold(mTextLock);
        host = mHost;
        port = mPort;
        // The swap moves the request out and leaves mRequest empty; the lock is then released, so
        // no network call runs under it.
        request.swap(mRequest);
    }
    const std::int32_t id = GetTransferId();

    net::ipv4_address address;
    if (mStop)
        return HTTP_RESULT_IN_PROGRESS;
    if (!net::resolve_ipv4(host, address)) {
        talvo::log_info.write("HTTP transfer ") << id << ": the host '" << host << "' cannot be resolved\n";
        return HTTP_RESULT_NO_HOST;
    }
    const net::socket_handle socket = net::open_tcp_socket();
    if (socket == net::invalid_socket)
        return HTTP_RESULT_SOCKET_ERROR;
    // Closes the socket on every return path below.
    struct Closer {
        net::socket_handle s;
        ~Closer() { net::close_socket(s); }
    } closer{socket};

    int result = HTTP_RESULT_IN_PROGRESS;
    const net::connect_start started = net::start_connect(socket, address, port);
    if (started == net::connect_start::failed)
        return HTTP_RESULT_NO_CONNECTION;
    if (started == net::connect_start::in_progress) {
        // WaitReady reports a socket error in general terms; here it becomes "no connection" and
        // in the send loop "send failed", while a timeout or stop passes through unchanged.
        if (!WaitReady(socket, true, result))
            return result == HTTP_RESULT_SOCKET_ERROR ? HTTP_RESULT_NO_CONNECTION : result;
        // A socket also becomes writable when a pending connect fails, so readiness alone does not
        // prove a connection.
        if (!net::connect_succeeded(socket))
            return HTTP_RESULT_NO_CONNECTION;
    }

    // Sizes only: the request and the reply carry the user's text and files.
    talvo::log_info.write("HTTP transfer ")
        << id << ": sending " << request.size() << " bytes to " << host << ':' << port << '\n';
    std::size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitReady(socket, true, result))
            return result == HTTP_RESULT_SOCKET_ERROR ? HTTP_RESULT_SEND_FAILED : result;
        // A call may take only part of the data; sent moves on by that amount and the loop waits
        // again for the rest.
        const std::int64_t n = net::send_some(socket, request.data() + sent, request.size() - sent);
        if (n < 0)
            return HTTP_RESULT_SEND_FAILED;
        sent += static_cast<std::size_t>(n);
    }

    HttpResponseParser parser;
    char chunk[kReceiveChunk];
    std::size_t received = 0;
    while (!parser.Finished()) {
        if (!WaitReady(socket, false, result))
            break;
        const std::int64_t n = net::receive_some(socket, chunk, sizeof chunk);
        // This value is no failure: the loop goes back to waiting. Other negative values end the
        // exchange.
        if (n == -2)
            continue;
        if (n < 0) {
            result = HTTP_RESULT_SOCKET_ERROR;
            break;
        }
        if (n == 0) {
            // The peer closed the connection. End decides whether that completes the body or cuts
            // the reply short.
            parser.End();
            break;
        }
        received += static_cast<std::size_t>(n);
        parser.Feed(chunk, static_cast<std::size_t>(n), response);
    }
    talvo::log_info.write("HTTP transfer ") << id << ": received " << received << " bytes, status '" << parser.StatusCode()
                                            << "', body " << parser.BodyBytes() << " bytes\n";
    if (result != HTTP_RESULT_IN_PROGRESS)
        return result;
    if (!parser.Finished())
        return HTTP_RESULT_IN_PROGRESS; // stopped
    // A good reply is returned as "in progress", which WorkerProc maps to done; parser failures
    // keep their own code.
    return parser.Result() == HTTP_RESULT_DONE ? HTTP_RESULT_IN_PROGRESS : parser.Result();
}

void HTTPTransfer::PollOutcome() { DemoSync(); }

void HTTPTransfer::WaitUntilDone()
{
    while (mBusy) {
        DemoSync();
        // DemoSync may just have ended a replayed transfer; this check saves a last sleep.
        if (!mBusy)
            break;
        platform::sleep_ms(20);
    }
}

void HTTPTransfer::DemoSync()
{
    KilnAppBase* app = GetKilnApp();
    if (!app)
        return;
    if (app->Demo().IsPlaying()) {
        // Another transfer's outcome is left for that one.
        DemoCommand recorded;
        if (!app->Demo().TakeHttpResult(GetTransferId(), app->mUpdateCount, recorded))
            return;
        {
            std::lock_guard hold(mTextLock);
            mResponse = recorded.text;
        }
        mLastDemoResult = recorded.result;
        mResult = recorded.result;
        // A recorded end ends the replayed transfer too.
        if (recorded.result != HTTP_RESULT_IN_PROGRESS)
            mBusy = false;
        return;
    }
    const int result = mResult;
    // mLastDemoResult holds the last result written, so a result polled repeatedly is recorded
    // once. The text is added only after the transfer has left "in progress".
    if (app->Demo().IsRecording() && result != mLastDemoResult) {
        DemoCommand record;
        record.code = DemoHttpResult;
        record.value = GetTransferId();
        record.result = static_cast<std::uint8_t>(result);
        if (result != HTTP_RESULT_IN_PROGRESS)
            record.text = GetResponse();
        app->RecordDemoCommand(record);
        mLastDemoResult = result;
    }
}

} // namespace Kiln
