/*
 * Turns run-time addresses into module, section and symbol names. parse_maps reads text in the
 * form of Linux /proc maps into mappings, and elf_file reads the segments, sections and function
 * symbols of one 64-bit ELF file. module_table joins them: locate takes an address through its
 * mapping to a file offset, then through a segment to a link address, and symbol looks that
 * address up. Files are opened on first use and kept.
 */
#include "platform/crash/modules.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace platform::crash {
namespace {

// Bounds what one table read allocates, as the sizes come from the file itself.
constexpr std::uint64_t kMaxTableBytes = 256ull * 1024 * 1024;

bool parse_hex(std::string_view text, std::uint64_t& out)
{
    // 16 digits fill 64 bits exactly, so the sum below cannot overflow. On a bad character out
    // keeps the digits read before it.
    if (text.empty() || text.size() > 16)
        return false;
    out = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        out = out * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// The next field separated by blanks; empty at the end.
std::string_view next_field(std::string_view& line)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    const std::size_t end = std::min(line.find(' '), line.size());
    std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

class reader {
public:
    explicit reader(const std::string& path) : in_(path, std::ios::binary)
    {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
    }
    bool good() const { return static_cast<bool>(in_); }
    bool read(std::uint64_t offset, std::uint64_t count, void* out)
    {
        // Written as a subtraction because offset + count could wrap for values taken from a
        // damaged header.
        if (offset > size_ || count > size_ - offset)
            return false;
        // An earlier short read leaves the stream in a failed state, in which the seek and the
        // read would do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::uint64_t>(in_.gcount()) == count;
    }
    bool read(std::uint64_t offset, std::uint64_t count, std::string& out)
    {
        if (count > kMaxTableBytes)
            return false;
        out.assign(static_cast<std::size_t>(count), '\0');
        return count == 0 || read(offset, count, out.data());
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

} // namespace

std::vector<mapping> parse_maps(std::string_view text)
{
    std::vector<mapping> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the min keeps the cut inside the text.
        text.remove_prefix(std::min(end + 1, text.size()));

        const std::string_view range = next_field(line);
        const std::string_view permissions = next_field(line);
        const std::string_view offset = next_field(line);
        next_field(line); // device
        next_field(line); // inode
        // The path is the rest of the line rather than a field, because it may contain blanks.
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        const std::size_t dash = range.find('-');
        mapping m;
        // A line that does not parse, or whose range is empty, is skipped and the others still
        // count.
        if (dash == std::string_view::npos || !parse_hex(range.substr(0, dash), m.start) ||
            !parse_hex(range.substr(dash + 1), m.end) || !parse_hex(offset, m.offset) || m.end <= m.start ||
            permissions.size() < 4)
            continue;
        m.executable = permissions[2] == 'x';
        // Pseudo files such as [stack] are no modules.
        if (!line.empty() && line.front() == '/')
            m.path.assign(line);
        // Mappings without a path are kept too; locate passes over them.
        out.push_back(std::move(m));
    }
    return out;
}

// False means the file is unreadable, not a 64-bit ELF of this machine's byte order, or has a
// program header out of reach. Missing or damaged section data still gives true, with the segments
// alone. The object is meant to be filled once, since the lists are appended to.
bool elf_file::open(const std::string& path)
{
    reader in(path);
    if (!in.good())
        return false;
    Elf64_Ehdr header;
    if (!in.read(0, sizeof header, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    const bool little = std::endian::native == std::endian::little;
    // The headers are read straight into structs without swapping bytes, so the file's order has
    // to match ours.
    if (header.e_ident[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB))
        return false;

    if (header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr p;
            if (!in.read(header.e_phoff + std::uint64_t{i} * sizeof p, sizeof p, &p))
                return false;
            if (p.p_type == PT_LOAD)
                segments_.push_back({p.p_offset, p.p_vaddr, p.p_filesz});
        }
    }

    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return true; // segments only
    std::vector<Elf64_Shdr> headers(header.e_shnum);
    if (!in.read(header.e_shoff, headers.size() * sizeof(Elf64_Shdr), headers.data()))
        return true;
    std::string names;
    const Elf64_Shdr& names_header = headers[header.e_shstrndx];
    if (!in.read(names_header.sh_offset, names_header.sh_size, names))
        names.clear();
    // Entry 0 of the section table is reserved by ELF. The index kept is the one in the file, so
    // it stays right though sections are left out.
    for (unsigned i = 1; i < headers.size(); ++i) {
        const Elf64_Shdr& h = headers[i];
        // Sections not loaded into memory, such as debug data, have no run-time address to match.
        if ((h.sh_flags & SHF_ALLOC) == 0 || h.sh_size == 0)
            continue;
        section s;
        s.index = static_cast<int>(i);
        // The name is cut at the end of the table in case its terminator is missing.
        if (h.sh_name < names.size())
            s.name.assign(names.c_str() + h.sh_name, strnlen(names.c_str() + h.sh_name, names.size() - h.sh_name));
        s.address = h.sh_addr;
        s.size = h.sh_size;
        sections_.push_back(std::move(s));
    }

    // The full symbol table when there is one, else the dynamic one.
    for (const unsigned type : {SHT_SYMTAB, SHT_DYNSYM}) {
        for (const Elf64_Shdr& h : headers) {
            if (h.sh_type != type || h.sh_entsize != sizeof(Elf64_Sym) || h.sh_link >= headers.size())
                continue;
            std::string table;
            // The size is rounded down to whole entries. The linked section holds the names, and
            // strings_ must come from the same table as symbols_, because each symbol stores an
            // offset into it.
            if (!in.read(h.sh_offset, h.sh_size - h.sh_size % sizeof(Elf64_Sym), table) ||
                !in.read(headers[h.sh_link].sh_offset, headers[h.sh_link].sh_size, strings_))
                continue;
            const std::size_t count = table.size() / sizeof(Elf64_Sym);
            for (std::size_t k = 0; k < count; ++k) {
                Elf64_Sym sym;
                std::memcpy(&sym, table.data() + k * sizeof sym, sizeof sym);
                // Keeps functions defined in this file; imported ones have no address here.
                if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0 ||
                    sym.st_name >= strings_.size())
                    continue;
                symbols_.push_back({sym.st_value, sym.st_size, sym.st_name});
            }
            if (!symbols_.empty())
                break;
            // These names belong to a table that gave no symbols; the next candidate loads its
            // own.
            strings_.clear();
        }
        if (!symbols_.empty())
            break;
    }
    // symbol_at does a binary search and needs this order.
    std::sort(symbols_.begin(), symbols_.end(), [](const symbol& a, const symbol& b) { return a.address < b.address; });
    return true;
}

bool elf_file::link_address_of(std::uint64_t file_offset, std::uint64_t& out) const
{
    for (const segment& s : segments_) {
        // With a segment at offset 0x1000, address 0x401000 and size 0x500, file offset 0x1234
        // gives 0x401234. The bound is the size in the file, so zero-filled memory past it has no
        // match.
        if (file_offset >= s.offset && file_offset - s.offset < s.file_size) {
            out = file_offset - s.offset + s.address;
            return true;
        }
    }
    return false;
}

const elf_file::section* elf_file::section_at(std::uint64_t address) const
{
    for (const section& s : sections_)
        if (address >= s.address && address - s.address < s.size)
            return &s;
    return nullptr;
}

bool elf_file::symbol_at(std::uint64_t address, std::string& name, std::uint64_t& start) const
{
    // Finds the first symbol past the address, so the one before it is the nearest start at or
    // below: with symbols at 0x1000 and 0x1040, 0x1050 steps back to 0x1040.
    auto it = std::upper_bound(symbols_.begin(), symbols_.end(), address,
                               [](std::uint64_t a, const symbol& s) { return a < s.address; });
    if (it == symbols_.begin())
        return false;
    --it;
    // A symbol of size 0 has no known end and covers everything up to the next one.
    if (it->size != 0 && address - it->address >= it->size)
        return false;
    const char* text = strings_.c_str() + it->name;
    name.assign(text, strnlen(text, strings_.size() - it->name));
    start = it->address;
    return true;
}

const elf_file* module_table::file(const std::string& path)
{
    auto it = files_.find(path);
    if (it == files_.end()) {
        auto f = std::make_unique<elf_file>();
        // A file that cannot be opened is stored as null, so it is not tried again for each
        // address.
        if (!f->open(path))
            f.reset();
        it = files_.emplace(path, std::move(f)).first;
    }
    return it->second.get();
}

// True as soon as a named mapping holds the address, even when its file cannot be read; then only
// the module is filled in.
bool module_table::locate(std::uint64_t address, location& out)
{
    out = location{};
    for (const mapping& m : maps_) {
        if (address < m.start || address >= m.end || m.path.empty())
            continue;
        out.module = m.path;
        const elf_file* f = file(m.path);
        std::uint64_t link = 0;
        // From run-time address to file offset: 0x7f0000002234 in a mapping that starts at
        // 0x7f0000002000 with offset 0x1000 is 0x1234 in the file.
        if (f && f->link_address_of(address - m.start + m.offset, link)) {
            out.link_address = link;
            if (const elf_file::section* s = f->section_at(link)) {
                out.section = s->index;
                out.section_offset = link - s->address;
            }
        }
        return true;
    }
    return false;
}

bool module_table::symbol(std::uint64_t address, std::string& name, std::uint64_t& displacement)
{
    // A link address of 0 is how locate leaves an address it could not place in a segment.
    location where;
    if (!locate(address, where) || where.link_address == 0)
        return false;
    const elf_file* f = file(where.module);
    std::uint64_t start = 0;
    if (!f || !f->symbol_at(where.link_address, name, start))
        return false;
    // Bytes past the start of the function, as in name+0x10.
    displacement = where.link_address - start;
    return true;
}

} // namespace platform::crash
