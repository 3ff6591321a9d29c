#pragma once
// The program's modules as files: the memory map of a process
// (/proc/<pid>/maps) and, for each mapped ELF file, its sections and
// symbols. Used after a crash, outside the crashed process, to turn
// addresses into module names, section-relative addresses and function
// names. Files are read with every offset and size checked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crash {

struct mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0; // file offset of start
    bool executable = false;
    std::string path; // empty for anonymous memory
};

// The lines of a maps file; malformed lines are passed over.
std::vector<mapping> parse_maps(std::string_view text);

// Sections, loadable segments and symbols of a 64-bit ELF file.
class elf_file {
public:
    struct section {
        int index = 0; // as in the section header table (0 is never used)
        std::string name;
        std::uint64_t address = 0;
        std::uint64_t size = 0;
    };

    // False when the file cannot be read or is not a 64-bit ELF file of this
    // machine's byte order.
    bool open(const std::string& path);

    // The link-time address of a file offset inside a loadable segment.
    bool link_address_of(std::uint64_t file_offset, std::uint64_t& out) const;
    // The allocated section holding a link-time address, or null.
    const section* section_at(std::uint64_t address) const;
    // The function symbol covering a link-time address: its stored name and
    // start. Symbols come from the full table, else the dynamic one.
    bool symbol_at(std::uint64_t address, std::string& name, std::uint64_t& start) const;

    const std::vector<section>& sections() const { return sections_; }

private:
    struct segment {
        std::uint64_t offset, address, file_size;
    };
    struct symbol {
        std::uint64_t address, size;
        std::uint32_t name; // offset into strings_
    };
    std::vector<segment> segments_;
    std::vector<section> sections_;
    std::vector<symbol> symbols_; // sorted by address
    std::string strings_;
};

// Where an address of the crashed process lies.
struct location {
    std::string module; // the module's path; empty when none
    std::uint64_t link_address = 0;
    int section = 0; // 0 when no section holds the address
    std::uint64_t section_offset = 0;
};

// Addresses of one process turned into modules, sections and symbols;
// module files are opened once.
class module_table {
public:
    explicit module_table(std::vector<mapping> maps) : maps_(std::move(maps)) {}

    bool empty() const { return maps_.empty(); }
    // False (out cleared) when no mapped file holds the address.
    bool locate(std::uint64_t address, location& out);
    // The function name covering the address and the distance from its
    // start; false when no symbol covers it.
    bool symbol(std::uint64_t address, std::string& name, std::uint64_t& displacement);

private:
    const elf_file* file(const std::string& path);

    std::vector<mapping> maps_;
    std::map<std::string, std::unique_ptr<elf_file>> files_; // null when unreadable
};

} // namespace platform::crash
