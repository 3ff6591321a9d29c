/*
 * Builds text in fixed buffers and sends bytes to a descriptor without allocating. The number
 * formatters collect digits backwards in a local array, reverse them and append through text(),
 * the one place that checks capacity. fd_writer gathers small pieces in its buffer and passes full
 * buffers and large blocks to write_all, remembering any failure.
 */
#include "platform/crash/safe_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::crash {

std::size_t text_length(const char* s)
{
    std::size_t n = 0;
    if (s)
        while (s[n] != 0)
            ++n;
    return n;
}

safe_text& safe_text::text(const char* s) { return text(s, text_length(s)); }

safe_text& safe_text::text(const char* s, std::size_t count)
{
    // Comparing size_ + 1 keeps one place for the terminator and also holds for capacity 0: a
    // capacity of 4 takes 3 characters.
    for (std::size_t i = 0; i < count && size_ + 1 < capacity_; ++i)
        buffer_[size_++] = s[i];
    terminate();
    return *this;
}

safe_text& safe_text::character(char c) { return text(&c, 1); }

safe_text& safe_text::hex(std::uint64_t value, int min_digits, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char out[16];
    int n = 0;
    // The body runs once even for 0, which gives "0". Digits come lowest first: 0x1F with
    // min_digits 4 collects F, 1, 0, 0 and is appended as 001F.
    do {
        out[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    while (n < min_digits && n < 16)
        out[n++] = '0';
    char forward[16];
    for (int i = 0; i < n; ++i)
        forward[i] = out[n - 1 - i];
    return text(forward, static_cast<std::size_t>(n));
}

safe_text& safe_text::decimal(std::int64_t value)
{
    char out[24];
    int n = 0;
    const bool negative = value < 0;
    // Work with the negative value so the smallest one has a form too.
    std::int64_t v = negative ? value : -value;
    // The remainder of a negative number is zero or negative, so subtracting it yields the digit:
    // -42 gives '2', then '4', then the sign, reversed to -42.
    do {
        out[n++] = static_cast<char>('0' - (v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        out[n++] = '-';
    char forward[24];
    for (int i = 0; i < n; ++i)
        forward[i] = out[n - 1 - i];
    return text(forward, static_cast<std::size_t>(n));
}

bool write_all(int fd, const void* data, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that makes no progress counts as failure; otherwise the loop might never end.
        if (n == 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void fd_writer::bytes(const void* data, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // Large blocks go to the system directly: it reads the memory itself and
    // reports a bad address instead of faulting.
    if (count >= sizeof buffer_) {
        // Buffered bytes must go out first, or the large block would overtake them.
        if (!flush())
            return;
        if (fd_ < 0 || !write_all(fd_, p, count))
            ok_ = false;
        return;
    }
    while (count > 0) {
        // ok_ never returns to true, so after one failure a full buffer makes this drop the rest
        // of the data.
        if (used_ == sizeof buffer_ && !flush())
            return;
        std::size_t take = sizeof buffer_ - used_;
        if (take > count)
            take = count;
        std::memcpy(buffer_ + used_, p, take);
        used_ += take;
        p += take;
        count -= take;
    }
}

void fd_writer::text(const char* s) { bytes(s, text_length(s)); }

void fd_writer::u32(std::uint32_t value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    bytes(b, 4);
}

bool fd_writer::flush()
{
    if (used_ > 0) {
        if (fd_ < 0 || !write_all(fd_, buffer_, used_))
            ok_ = false;
        // The buffer is emptied even after a failed write, so the same bytes are not sent twice.
        used_ = 0;
    }
    return ok_;
}

} // namespace platform::crash
