#pragma once
// Text building and file writing that a signal handler may use: no memory
// is allocated, no lock is taken, and only system calls that are safe in a
// signal handler are made.

#include <cstddef>
#include <cstdint>

namespace platform::crash {

// Appends to a caller's fixed buffer, dropping what does not fit; the text
// stays zero-terminated.
class safe_text {
public:
    safe_text(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { terminate(); }

    safe_text& text(const char* s);
    safe_text& text(const char* s, std::size_t count);
    safe_text& character(char c);
    // Hexadecimal with at least min_digits digits (upper- or lower-case).
    safe_text& hex(std::uint64_t value, int min_digits = 1, bool upper = true);
    safe_text& decimal(std::int64_t value);

    const char* data() const { return buffer_; }
    std::size_t size() const { return size_; }
    void clear()
    {
        size_ = 0;
        terminate();
    }

private:
    void terminate()
    {
        if (capacity_ > 0)
            buffer_[size_ < capacity_ ? size_ : capacity_ - 1] = 0;
    }

    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// A buffer of its own size.
template <std::size_t N>
class fixed_text : public safe_text {
public:
    fixed_text() : safe_text(storage_, N) {}

private:
    char storage_[N];
};

// Writes to a file descriptor through a small buffer. Failures are kept:
// ok() tells whether every byte went out.
class fd_writer {
public:
    explicit fd_writer(int fd) : fd_(fd) {}
    ~fd_writer() { flush(); }
    fd_writer(const fd_writer&) = delete;
    fd_writer& operator=(const fd_writer&) = delete;

    void bytes(const void* data, std::size_t count);
    void text(const char* s);
    void u32(std::uint32_t value); // little-endian
    bool flush();
    bool ok() const { return ok_; }
    int fd() const { return fd_; }

private:
    int fd_;
    bool ok_ = true;
    std::size_t used_ = 0;
    unsigned char buffer_[4096];
};

// Writes all bytes, retrying short writes; false on failure.
bool write_all(int fd, const void* data, std::size_t count);

// Length of a zero-terminated text.
std::size_t text_length(const char* s);

} // namespace platform::crash
