#pragma once
// Read-only memory mappings of whole files.

#include <cstddef>
#include <cstdint>

namespace platform {

// A whole file mapped read-only. Moving hands the mapping on; destruction
// unmaps it.
class read_only_mapping {
public:
    read_only_mapping() = default;
    ~read_only_mapping() { close(); }
    read_only_mapping(read_only_mapping&& other) noexcept;
    read_only_mapping& operator=(read_only_mapping&& other) noexcept;
    read_only_mapping(const read_only_mapping&) = delete;
    read_only_mapping& operator=(const read_only_mapping&) = delete;

    // Maps the regular file at path (used as given), dropping an earlier
    // mapping first; a pipe or device at the path never blocks the call.
    // False, with errno set, when the file cannot be opened, is a folder
    // (EISDIR), is another kind of file that is not a regular one (EINVAL),
    // is empty (ENODATA) or cannot be mapped.
    bool open(const char* path);
    // Unmaps; nothing when nothing is mapped.
    void close() noexcept;

    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool is_open() const noexcept { return data_ != nullptr; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace platform
