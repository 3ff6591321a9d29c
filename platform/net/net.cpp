/*
 * Wraps IPv4 name lookup and TCP sockets in small calls that turn errno into a few outcomes. An
 * outgoing connection is opened non-blocking, started, waited on until writable, and then asked
 * whether it succeeded; after that, sending and receiving report "not now" apart from failure.
 * Addresses stay in network byte order throughout, while ports are passed in host order. The
 * replaceable lookup hook is the only state shared between calls.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform::net {
namespace {

std::mutex& hook_lock()
{
    // Allocated and never freed, like the hook, so lookups made while the process is exiting still
    // find both.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

resolve_hook& current_hook()
{
    static resolve_hook* hook = new resolve_hook;
    return *hook;
}

bool system_resolve(const std::string& host, ipv4_address& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            out.value = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace

bool parse_dotted(const std::string& text, ipv4_address& out)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    out.value = a.s_addr;
    return true;
}

bool resolve_ipv4(const std::string& host, ipv4_address& out)
{
    if (host.empty())
        return false;
    if (parse_dotted(host, out))
        return true;
    // The hook is copied under the lock but called outside it, so a slow hook blocks nobody and a
    // hook may itself call set_resolve_hook without deadlock.
    resolve_hook hook;
    {
        std::lock_guard hold(hook_lock());
        hook = current_hook();
    }
    return hook ? hook(host, out) : system_resolve(host, out);
}

resolve_hook set_resolve_hook(resolve_hook hook)
{
    std::lock_guard hold(hook_lock());
    resolve_hook previous = std::move(current_hook());
    current_hook() = std::move(hook);
    return previous;
}

socket_handle open_tcp_socket()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? invalid_socket : s;
}

void close_socket(socket_handle s)
{
    if (s != invalid_socket)
        ::close(s);
}

connect_start start_connect(socket_handle s, ipv4_address address, int port)
{
    if (port <= 0 || port > 65535)
        return connect_start::failed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address.value;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return connect_start::connected;
    // An interrupted connect goes on in the background, so it counts as in progress, not as
    // failed.
    return errno == EINPROGRESS || errno == EINTR ? connect_start::in_progress : connect_start::failed;
}

// Call it once, after the socket has become writable: before that there is no error to see yet,
// and reading SO_ERROR clears it.
bool connect_succeeded(socket_handle s)
{
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

wait_result wait_socket(socket_handle s, bool for_write, int timeout_ms)
{
    pollfd p{};
    p.fd = s;
    p.events = for_write ? POLLOUT : POLLIN;
    const int n = ::poll(&p, 1, timeout_ms);
    // A signal ends the wait early as a timeout, so timed_out does not prove that the full time
    // has passed.
    if (n < 0)
        return errno == EINTR ? wait_result::timed_out : wait_result::failed;
    if (n == 0)
        return wait_result::timed_out;
    if ((p.revents & (POLLERR | POLLNVAL)) != 0)
        return wait_result::failed;
    // A closed peer reads as the end of the data; it cannot be written to.
    if ((p.revents & POLLHUP) != 0)
        return for_write ? wait_result::failed : wait_result::ready;
    return wait_result::ready;
}

std::int64_t send_some(socket_handle s, const void* data, std::size_t count)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE, which
    // would end the process by default.
    const ssize_t n = ::send(s, data, count, MSG_NOSIGNAL);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

std::int64_t receive_some(socket_handle s, void* buffer, std::size_t count)
{
    const ssize_t n = ::recv(s, buffer, count, 0);
    if (n >= 0)
        return n;
    // Zero already means that the peer has finished sending, so "nothing yet" needs its own value,
    // -2.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
}

socket_handle listen_loopback(int& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return invalid_socket;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back for the caller.
    at.sin_port = 0;
    socklen_t size = sizeof at;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        ::close(s);
        return invalid_socket;
    }
    port = ntohs(at.sin_port);
    return s;
}

socket_handle accept_connection(socket_handle listener)
{
    // Unlike sockets from open_tcp_socket, accepted ones are blocking.
    const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? invalid_socket : s;
}

void reset_connection(socket_handle s)
{
    if (s == invalid_socket)
        return;
    linger l{};
    l.l_onoff = 1;
    // A zero linger time makes close drop unsent data and send a reset, so the peer sees an error
    // rather than a normal end.
    l.l_linger = 0;
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(s);
}

} // namespace platform::net
