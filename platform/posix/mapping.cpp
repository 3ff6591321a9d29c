/*
 * Maps a file in one step and keeps only the view and its length; the descriptor is closed before
 * open() returns. A null data_ means nothing is mapped, and moves and close() restore that state
 * in the object they empty, so each view is unmapped once.
 */
#include "platform/posix/mapping.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/descriptor.h"

namespace platform {

read_only_mapping::read_only_mapping(read_only_mapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

read_only_mapping& read_only_mapping::operator=(read_only_mapping&& other) noexcept
{
    // Without this test, assigning an object to itself would unmap its own view.
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool read_only_mapping::open(const char* path)
{
    // The earlier mapping goes first, so a failed open leaves the object empty, not on the old
    // file.
    close();
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    void* view = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &info) != 0) {
        // errno from fstat
    } else if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else if (info.st_size <= 0) {
        // mmap refuses a length of zero, so an empty file gets its own error here.
        errno = ENODATA;
    } else {
        size = static_cast<std::size_t>(info.st_size);
        view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping stays valid once the descriptor is closed.
    close_keeping_error(fd);
    // view still holds MAP_FAILED when a check above refused the file, so this one test covers
    // those cases and a failed mmap.
    if (view == MAP_FAILED)
        return false;
    data_ = static_cast<const std::uint8_t*>(view);
    size_ = size;
    return true;
}

void read_only_mapping::close() noexcept
{
    if (data_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace platform
