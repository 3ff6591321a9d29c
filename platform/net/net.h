#pragma once
// TCP stream sockets for the HTTP transfer: IPv4 name look-up, non-blocking
// sockets and bounded waits for readiness. Failures return a clear value and
// never raise a signal (a peer that closes early gives an error, not SIGPIPE).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::net {

using socket_handle = int;
inline constexpr socket_handle invalid_socket = -1;

// An IPv4 address in network byte order.
struct ipv4_address {
    std::uint32_t value = 0;
};

// A dotted IPv4 address ("127.0.0.1") without any name look-up.
bool parse_dotted(const std::string& text, ipv4_address& out);

// The first IPv4 address of a host: a dotted address directly, a name
// through the system's resolver (getaddrinfo, which may block). False when
// the name cannot be resolved.
bool resolve_ipv4(const std::string& host, ipv4_address& out);

// Tests: replaces the name look-up of resolve_ipv4 (dotted addresses never
// reach it); an empty hook restores the system's. Returns the previous one.
using resolve_hook = std::function<bool(const std::string& host, ipv4_address& out)>;
resolve_hook set_resolve_hook(resolve_hook hook);

// A new non-blocking TCP socket, or invalid_socket.
socket_handle open_tcp_socket();
void close_socket(socket_handle s);

enum class connect_start { connected, in_progress, failed };
// Starts connecting to address:port (port in host order).
connect_start start_connect(socket_handle s, ipv4_address address, int port);
// After the socket became writable: whether the connection was made.
bool connect_succeeded(socket_handle s);

enum class wait_result { ready, timed_out, failed };
// Waits up to timeout_ms until the socket can be written (for_write) or read.
// failed when the socket reports an error condition; a peer that closed the
// connection makes the socket readable (the next receive gives 0).
wait_result wait_socket(socket_handle s, bool for_write, int timeout_ms);

// Bytes sent, or -1 on failure; 0 when the socket cannot take more now.
std::int64_t send_some(socket_handle s, const void* data, std::size_t count);

// Bytes received; 0 when the peer closed the connection; -1 on failure;
// -2 when nothing is waiting (the socket would block).
std::int64_t receive_some(socket_handle s, void* buffer, std::size_t count);

// A listening socket on 127.0.0.1 at a free port (for tests and local
// servers): the socket (blocking) and its port, or invalid_socket.
socket_handle listen_loopback(int& port);
// Accepts one connection (blocking), or invalid_socket.
socket_handle accept_connection(socket_handle listener);
// Closes the connection with a reset instead of an orderly close.
void reset_connection(socket_handle s);

} // namespace platform::net
