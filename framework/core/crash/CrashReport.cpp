/*
 * Turns the byte stream of a crash handoff into the text of a report. ReadCrashHandoff collects
 * the stream and DecodeCrashHandoff checks the facts and sorts the tagged items; BuildCrashReport
 * then makes a module table from the memory map, walks the stack and joins the parts. Addresses
 * without a name are printed as section and offset in a fixed form, which AnnotateWithMap finds
 * again and replaces by names. The functions that append to a safe_text also serve the signal
 * handler, where nothing may be allocated.
 */
#include "framework/core/crash/CrashReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "framework/core/util/Paths.h"
#include "platform/posix/file.h"
#include "platform/posix/stack.h"

namespace Kiln {

namespace crash = platform::crash;

namespace {

constexpr std::size_t kMaxHandoffBytes = 64u * 1024 * 1024;
// A longer line ends the reading of the map; the symbols found before it are still used.
constexpr std::size_t kMaxMapLine = 4095;

struct ExceptionName {
    std::uint32_t code;
    const char* text;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

std::uint32_t ReadU32(const std::string& bytes, std::size_t at)
{
    // Least significant byte first; the unsigned type keeps a byte of 0x80 or more from being
    // sign-extended into the higher ones. The caller makes sure that four bytes lie at the
    // position.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Terminate(char* text, std::size_t size) { text[size - 1] = 0; }

// A register's value by name; false when the context has none of that name.
bool Register(const crash::facts& f, const char* name, std::uint64_t& value)
{
    for (int i = 0; i < f.register_count && i < crash::max_registers; ++i) {
        const char* n = crash::register_name(i);
        if (n && std::strcmp(n, name) == 0) {
            value = f.registers[i];
            return true;
        }
    }
    return false;
}

void AppendRegisterRow(crash::safe_text& out, const crash::facts& f, const char* const* names, int digits,
                       const char* separator = " ")
{
    // Registers absent from the context are skipped together with their separator, and a row with
    // none of them prints no line at all.
    bool first = true;
    for (; *names; ++names) {
        std::uint64_t value;
        if (!Register(f, *names, value))
            continue;
        if (!first)
            out.text(separator);
        out.text(*names).character(':').hex(value, digits);
        first = false;
    }
    if (!first)
        out.text("\r\n");
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, not what fitted: 1500 is cut to the 1023
    // characters in the buffer. A formatting error gives an empty text.
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

using MapKey = std::pair<std::uint32_t, std::uint32_t>; // section, offset

template <class Value>
const std::pair<const MapKey, Value>* FindAtOrBelow(const std::map<MapKey, Value>& table, const MapKey& key)
{
    // upper_bound finds the first entry past the key, so the one before it is the nearest at or
    // below. With entries at 1:100 and 1:200, key 1:180 gives 1:100, key 1:50 nothing, and key 2:0
    // steps back to 1:200, which the section check refuses.
    auto it = table.upper_bound(key);
    if (it == table.begin())
        return nullptr;
    --it;
    return it->first.first == key.first ? &*it : nullptr;
}

} // namespace

bool DecodeCrashHandoff(const std::string& bytes, CrashHandoff& out)
{
    crash::facts f;
    if (bytes.size() < sizeof f)
        return false;
    std::memcpy(&f, bytes.data(), sizeof f);
    // The facts are the raw memory of a struct in another process, so a program built with a
    // different size of it is turned away here.
    if (f.magic != crash::facts_magic || f.size != sizeof f)
        return false;
    // The counts bound loops over fixed arrays, so they are forced into range before any use. For
    // the same reason the texts get a last zero.
    f.register_count = std::clamp(f.register_count, 0, crash::max_registers);
    f.unwound_count = std::clamp(f.unwound_count, 0, crash::max_frames);
    f.walked_count = std::clamp(f.walked_count, 0, crash::max_frames);
    Terminate(f.system_name, sizeof f.system_name);
    Terminate(f.release, sizeof f.release);
    Terminate(f.version, sizeof f.version);
    Terminate(f.machine, sizeof f.machine);

    CrashHandoff result;
    result.facts = f;
    std::size_t at = sizeof f;
    // at never passes the end, so the subtraction cannot wrap. An item longer than what is left
    // ends the loop, but the items before it are kept and the result is still true.
    while (bytes.size() - at >= 8) {
        const std::uint32_t tag = ReadU32(bytes, at);
        const std::uint32_t length = ReadU32(bytes, at + 4);
        at += 8;
        if (tag == CRASH_ITEM_END || length > bytes.size() - at)
            break;
        const std::string value = bytes.substr(at, length);
        at += length;
        switch (tag) {
        case CRASH_ITEM_MAPS:
            result.maps += value;
            break;
        case CRASH_ITEM_PRODUCT_NAME:
            result.productName = value;
            break;
        case CRASH_ITEM_PRODUCT_VERSION:
            result.productVersion = value;
            break;
        case CRASH_ITEM_DEMO_FILE:
            result.demoFilePath = value;
            break;
        case CRASH_ITEM_UPLOAD_HOST:
            result.uploadHost = value;
            break;
        case CRASH_ITEM_STATS_TEXT:
            result.statsText = value;
            break;
        case CRASH_ITEM_FLAGS:
            if (!value.empty()) {
                result.showWindow = (value[0] & 1) != 0;
                result.sendAllowed = (value[0] & 2) != 0;
                result.applicationPresent = (value[0] & 4) != 0;
            }
            break;
        default:
            break;
        }
    }
    out = std::move(result);
    return true;
}

bool ReadCrashHandoff(int fd, CrashHandoff& out)
{
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const std::int64_t n = platform::read_file(fd, chunk, sizeof chunk);
        // End of stream and read error both end the loop, and what arrived by then is decoded.
        // Past 64 MiB the handoff is refused.
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxHandoffBytes)
            return false;
    }
    return DecodeCrashHandoff(bytes, out);
}

const char* CrashExceptionName(std::uint32_t code)
{
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == code)
            return e.text;
    return nullptr;
}

void AppendExceptionLine(crash::safe_text& out, const crash::facts& f)
{
    const std::uint32_t code = crash::exception_code(f);
    if (const char* name = CrashExceptionName(code))
        out.text("Exception: ").text(name).text(" (code 0x");
    else
        out.text("Unknown exception: (code 0x");
    out.hex(code, 1, false)
        .text(") at address ")
        .hex(f.pc, 8)
        .text(" in thread ")
        .hex(static_cast<std::uint32_t>(f.thread_id));
    out.text("\r\n");
}

void AppendRegisters(crash::safe_text& out, const crash::facts& f)
{
#if defined(__x86_64__)
    static const char* const row1[] = {"RAX", "RBX", "RCX", "RDX", nullptr};
    static const char* const row2[] = {"RSI", "RDI", "R8", "R9", nullptr};
    static const char* const row3[] = {"R10", "R11", "R12", "R13", nullptr};
    static const char* const row4[] = {"R14", "R15", nullptr};
    static const char* const row5a[] = {"RIP", "RSP", nullptr};
    static const char* const row5b[] = {"RBP", nullptr};
    static const char* const row6[] = {"CS", "GS", "FS", nullptr};
    AppendRegisterRow(out, f, row1, 16);
    AppendRegisterRow(out, f, row2, 16);
    AppendRegisterRow(out, f, row3, 16);
    AppendRegisterRow(out, f, row4, 16);
    // This line has two spaces before RBP, which AppendRegisterRow with its one separator cannot
    // make. If one of the three is absent, the plain rows print those that are there.
    std::uint64_t rip, rsp, rbp, flags;
    if (Register(f, "RIP", rip) && Register(f, "RSP", rsp) && Register(f, "RBP", rbp)) {
        out.text("RIP:").hex(rip, 16).text(" RSP:").hex(rsp, 16).text("  RBP:").hex(rbp, 16).text("\r\n");
    } else {
        AppendRegisterRow(out, f, row5a, 16);
        AppendRegisterRow(out, f, row5b, 16);
    }
    AppendRegisterRow(out, f, row6, 4);
    if (Register(f, "EFL", flags))
        out.text("Flags:").hex(flags, 8).text("\r\n");
#else
    for (int i = 0; i < f.register_count; ++i) {
        const char* name = crash::register_name(i);
        if (!name)
            continue;
        out.text(name).character(':').hex(f.registers[i], 16).text(i % 4 == 3 ? "\r\n" : " ");
    }
    if (f.register_count % 4 != 0)
        out.text("\r\n");
#endif
    out.text("\r\n");
}

void GetWindowsVersionText(crash::safe_text& out, const crash::facts& f)
{
    // The text comes from the system fields in the facts, whatever the function's name says; only
    // the system name has a substitute when empty.
    out.text(f.system_name[0] ? f.system_name : "Unknown system").text(" Ver: ").text(f.release);
    out.character(' ').text(f.version).character(' ').text(f.machine).text("\r\n");
}

bool LoadImageHelp(const CrashHandoff& handoff, crash::module_table& table)
{
    // The table is replaced even when the map yields no module; the false result then keeps
    // BuildCrashReport from walking with symbols and from reading a map file.
    table = crash::module_table(crash::parse_maps(handoff.maps));
    return !table.empty();
}

bool FindModuleSection(crash::module_table& table, std::uint64_t address, std::string& module, int& section,
                       std::uint64_t& offset)
{
    crash::location where;
    const bool found = table.locate(address, where);
    module = where.module;
    section = where.section;
    offset = where.section_offset;
    return found;
}

void WalkStackWithSymbols(crash::module_table& table, const crash::facts& f, int skip, std::string& text)
{
    text.clear();
    for (int i = std::max(skip, 0); i < f.unwound_count; ++i) {
        const std::uint64_t pc = f.unwound[i];
        // A return address lies after its call: look up the byte before it.
        const std::uint64_t lookup = i == 0 ? pc : pc - 1;
        std::string name;
        std::uint64_t displacement = 0;
        if (table.symbol(lookup, name, displacement)) {
            // The byte taken off for the look-up is added again: a function at 0x1000 with return
            // address 0x1010 is looked up at 0x100F, giving 0xF, and printed as +10.
            text += Format("%016" PRIX64 " %s+%" PRIX64 "\r\n", pc, platform::demangle(name.c_str()).c_str(),
                           displacement + (pc - lookup));
            continue;
        }
        std::string module;
        int section = 0;
        std::uint64_t offset = 0;
        FindModuleSection(table, pc, module, section, offset);
        // Without a name the frame keeps the form of four and eight hex digits that
        // AnnotateWithMap searches for.
        text += Format("%016" PRIX64 " %04X:%08" PRIX64 " %s\r\n", pc, static_cast<unsigned>(section), offset,
                       GetFileNamePart(module).c_str());
    }
}

void WalkStackByFrames(crash::module_table& table, const crash::facts& f, std::string& text)
{
    text.clear();
    for (int i = 0; i < f.walked_count; ++i) {
        std::string module;
        int section = 0;
        std::uint64_t offset = 0;
        FindModuleSection(table, f.walked_pc[i], module, section, offset);
        text += Format("%016" PRIX64 "  %016" PRIX64 "  %04X:%08" PRIX64 " %s\r\n", f.walked_pc[i], f.walked_frame[i],
                       static_cast<unsigned>(section), offset, GetFileNamePart(module).c_str());
    }
}

std::string BuildCrashReport(const CrashHandoff& handoff, std::string& errorTitle)
{
    const crash::facts& f = handoff.facts;
    crash::module_table table({});
    const bool symbols = LoadImageHelp(handoff, table);

    crash::fixed_text<512> line;
    AppendExceptionLine(line, f);
    std::string report(line.data(), line.size());

    std::string module;
    int section = 0;
    std::uint64_t offset = 0;
    FindModuleSection(table, f.pc, module, section, offset);
    report += "Module: " + GetFileNamePart(module) + "\r\n";
    report += Format("Logical Address: %04X:%08" PRIX64 "\r\n\r\n", static_cast<unsigned>(section), offset);
    // Only the report is annotated later, so the title keeps the bare section and offset even
    // where the report gets a name.
    errorTitle = Format("Exception at %04X:%08" PRIX64, static_cast<unsigned>(section), offset);

    std::string stack;
    if (symbols)
        WalkStackWithSymbols(table, f, 0, stack);
    // Empty when there are no symbols or the unwinder recorded no frame; the addresses walked
    // along the frames then stand in.
    if (stack.empty())
        WalkStackByFrames(table, f, stack);
    report += stack + "\r\n";

    crash::fixed_text<2048> rest;
    AppendRegisters(rest, f);
    GetWindowsVersionText(rest, f);
    report.append(rest.data(), rest.size());
    if (handoff.applicationPresent && !handoff.statsText.empty())
        report += "\r\n" + handoff.statsText;

    if (symbols)
        AnnotateWithMapFile(report);
    return report;
}

std::string WriteCrashReport(const CrashHandoff& handoff, std::string& errorTitle, const std::string& path, bool& written)
{
    const std::string report = BuildCrashReport(handoff, errorTitle);
    written = false;
    if (path.empty())
        return report;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << report << "\r\n";
    // Closing first makes a failed flush show in the stream's state, on which written rests. A
    // file that did not open stays in the failed state.
    out.close();
    written = static_cast<bool>(out);
    return report;
}

bool ParseHex(const std::string& text, std::uint32_t& value)
{
    // An empty text gives true and 0. On a wrong digit value holds what was read so far, so
    // callers use it only after true. Eight digits fill the 32 bits.
    value = 0;
    for (char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

void AnnotateWithMapFile(std::string& report)
{
    std::error_code error;
    std::string first;
    // The directory gives its entries in no set order, so the names are compared: of "b.map" and
    // "a.map", "a.map" is taken. A file named just ".map" does not count.
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0 && entry.is_regular_file(error) &&
            (first.empty() || name < first))
            first = name;
    }
    if (first.empty())
        return;
    std::ifstream map(first, std::ios::binary);
    if (map)
        AnnotateWithMap(report, map);
}

void AnnotateWithMap(std::string& report, std::istream& map)
{
    std::map<MapKey, std::string> symbols;
    std::map<MapKey, std::pair<std::string, int>> lines;
    std::string source;
    std::string line;
    while (std::getline(map, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxMapLine)
            break;
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        // A symbol line has the section at columns 1 to 4, a colon at 5, the offset at 6 to 13, a
        // blank at 20 and the name from 21 to the next blank. The length test comes first because
        // these columns are read directly.
        if (line.size() > 22 && line[5] == ':') {
            if (ParseHex(line.substr(1, 4), section) && ParseHex(line.substr(6, 8), offset) && line[20] == ' ') {
                const std::size_t end = line.find(' ', 21);
                if (end != std::string::npos && end > 21)
                    symbols[{section, offset}] = line.substr(21, end - 21);
            }
        } else if (line.compare(0, 12, "Line numbers") == 0) {
            // The source file stands between the first "(" and the last ")". Without "(" it is
            // cleared, so the number rows that follow are ignored rather than put down to the file
            // before.
            const std::size_t open = line.find('(');
            const std::size_t close = line.rfind(')');
            if (open == std::string::npos)
                source.clear();
            else
                source =
                    line.substr(open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
        } else if (!source.empty() && line.size() == 80) {
            // Four entries of 20 columns each: the line number in 6, a blank, the section in 4, a
            // colon and the offset in 8, as in "12 0001:00000010" with blanks before the 12.
            for (std::size_t column = 0; column < 80; column += 20) {
                const int number = std::atoi(line.substr(column, 6).c_str());
                if (ParseHex(line.substr(column + 7, 4), section) && ParseHex(line.substr(column + 12, 8), offset))
                    lines[{section, offset}] = {source, number};
            }
        }
    }
    if (symbols.empty())
        return;

    // An address takes 13 characters: four digits, the colon at p and eight digits. The bounds
    // keep both halves inside the report.
    for (std::size_t p = 4; p + 8 < report.size(); ++p) {
        if (report[p] != ':')
            continue;
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        if (!ParseHex(report.substr(p - 4, 4), section) || !ParseHex(report.substr(p + 1, 8), offset))
            continue;
        const auto* symbol = FindAtOrBelow(symbols, {section, offset});
        if (!symbol)
            continue; // before the section's first symbol: left as it is
        std::string text = platform::demangle(symbol->second.c_str());
        if (text.empty())
            text = symbol->second;
        // With a symbol at 0001:00000100, the address 0001:00000120 becomes its name and "+0x20";
        // a direct hit gets no offset.
        if (offset != symbol->first.second)
            text += Format("+0x%X", offset - symbol->first.second);
        // The line entry is looked up on its own, so its offset counts from that line's address,
        // not from the symbol: with a line at 0x118, the address 0x120 gives +0x8.
        if (const auto* entry = FindAtOrBelow(lines, {section, offset}))
            text += Format("\r\n    %s line %d +0x%X", entry->second.first.c_str(), entry->second.second,
                           offset - entry->first.second);
        // With p at 10 and a text of 9 characters, the text fills 6 to 14; p becomes 18 and the
        // loop goes on at 19, the first place for a colon with four characters of old text before
        // it.
        report.replace(p - 4, 13, text);
        // Resume after the inserted text: its own characters are never read as an address.
        p = p - 4 + text.size() + 3;
    }
}

} // namespace Kiln
