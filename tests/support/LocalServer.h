#pragma once
// A small TCP server on 127.0.0.1 for tests of the HTTP transfer: a thread
// that accepts connections one after another, reads each request (its head
// and the body its Content-Length announces) and hands the connection to the
// test's answer function. Connections the answer leaves open are closed
// when the server goes.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/net.h"

namespace testnet {

namespace net = platform::net;

inline bool SendAll(net::socket_handle s, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const std::int64_t n = net::send_some(s, bytes.data() + sent, bytes.size() - sent);
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

class LocalServer {
public:
    // answer(socket, request) returns whether the server closes the
    // connection now (else it stays open until the server goes).
    using Answer = std::function<bool(net::socket_handle, const std::string& request)>;

    explicit LocalServer(Answer answer) : mAnswer(std::move(answer))
    {
        mListener = net::listen_loopback(mPort);
        if (mListener != net::invalid_socket)
            mThread = std::thread([this] { Run(); });
    }
    ~LocalServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        for (net::socket_handle s : mOpen)
            net::close_socket(s);
        net::close_socket(mListener);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool Listening() const { return mListener != net::invalid_socket; }
    int Port() const { return mPort; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/path"; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(mPort); }

    // The requests received so far.
    std::vector<std::string> Requests()
    {
        std::lock_guard hold(mLock);
        return mRequests;
    }
    // Blocks until n requests have arrived (true), or the server stops.
    bool WaitForRequests(std::size_t n)
    {
        std::unique_lock hold(mLock);
        mChanged.wait(hold, [&] { return mRequests.size() >= n || mStop; });
        return mRequests.size() >= n;
    }

private:
    void Run()
    {
        while (!mStop) {
            if (net::wait_socket(mListener, false, 20) != net::wait_result::ready)
                continue;
            const net::socket_handle s = net::accept_connection(mListener);
            if (s == net::invalid_socket)
                continue;
            const std::string request = ReadRequest(s);
            {
                std::lock_guard hold(mLock);
                mRequests.push_back(request);
            }
            mChanged.notify_all();
            if (mAnswer(s, request))
                net::close_socket(s);
            else
                mOpen.push_back(s);
        }
        mChanged.notify_all();
    }

    // Reads until the head and the announced body are in, the client closes
    // or fails, or the server stops; a slow client is waited for.
    std::string ReadRequest(net::socket_handle s)
    {
        std::string request;
        char chunk[4096];
        std::size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            const net::wait_result waited = net::wait_socket(s, false, 20);
            if (waited == net::wait_result::timed_out && !mStop)
                continue;
            if (waited != net::wait_result::ready)
                break;
            const std::int64_t n = net::receive_some(s, chunk, sizeof chunk);
            if (n == -2)
                continue;
            if (n <= 0)
                break;
            request.append(chunk, static_cast<std::size_t>(n));
            const std::size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos && wanted == std::string::npos) {
                std::size_t length = 0;
                const std::size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < head)
                    length = std::stoul(request.substr(at + 16));
                wanted = head + 4 + length;
            }
        }
        return request;
    }

    Answer mAnswer;
    net::socket_handle mListener = net::invalid_socket;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> mRequests;
    std::vector<net::socket_handle> mOpen;
};

// An answer that sends fixed bytes, then closes (or keeps the connection).
inline LocalServer::Answer Reply(std::string bytes, bool close = true)
{
    return [bytes = std::move(bytes), close](net::socket_handle s, const std::string&) {
        SendAll(s, bytes);
        return close;
    };
}

} // namespace testnet
