// The crash report built from the crash handler's facts: exception names and
// lines, modules and section-relative addresses of this very program, the
// call stack with names, the map-file annotation, and the hand-off stream
// between the crashed process and the reporter.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/crash/CrashReport.h"
#include "support/framework/core/TempFolder.h"

namespace crash_report_test {

using namespace Kiln;
namespace crash = platform::crash;

namespace crashtest {
// Neither of these two functions is run: the tests take their addresses and add a few bytes to
// make up a call stack. As separate functions they have symbols of their own for the report to
// find.
[[gnu::noinline]] int ReportedFunction(int x)
{
    // The volatile store and load give the body instructions beyond its first bytes, so the
    // address four bytes in still belongs to this function.
    volatile int y = x;
    return y * 3 + 1;
}
[[gnu::noinline]] int CallingFunction(int x) { return ReportedFunction(x) + 2; }
} // namespace crashtest

namespace {

// The text of this process's own mappings, the same form of text the hand-off carries in its maps
// items. If the file cannot be opened the result is empty.
std::string ReadProcMaps()
{
    std::ifstream in("/proc/self/maps");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fields other than these two keep the defaults of the facts type; a test sets what else it needs
// afterwards.
crash::facts FactsOf(int signal, int code)
{
    crash::facts f;
    f.signal = signal;
    f.code = code;
    return f;
}

TEST(CrashReport, SignalsAreNamedAsTheExceptionsOfTheOriginalPlatform)
{
    struct Case {
        int signal;
        int code;
        bool overflow;
        std::uint32_t exception;
        const char* name;
    };
    // The overflow flag outranks the signal's code: the second row is an ordinary SIGSEGV apart
    // from it. In the last two rows the code tells no known cause, and the result is 0xE0000000
    // plus the signal number: SIGFPE is 8, giving 0xE0000008, and SIGABRT is 6, giving 0xE0000006.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "Access Violation"},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FD, "Stack Overflow"},
        {SIGBUS, BUS_ADRALN, false, 0x80000002, "Data Type Misalignment"},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006, "In Page Error"},
        {SIGILL, ILL_ILLOPC, false, 0xC000001D, "Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096, "Privileged Instruction"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094, "Integer Divide by Zero"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095, "Integer Overflow"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E, "Divide by Zero"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090, "Float Invalid Operation"},
        {SIGFPE, SI_USER, false, 0xE0000008, nullptr},
        {SIGABRT, SI_TKILL, false, 0xE0000006, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exception);
        crash::facts f = FactsOf(c.signal, c.code);
        f.stack_overflow = c.overflow ? 1 : 0;
        EXPECT_EQ(crash::exception_code(f), c.exception);
        const char* name = CrashExceptionName(c.exception);
        if (c.name) {
            EXPECT_STREQ(name, c.name);
        } else {
            // A null name is a regular answer, so callers must test for it before printing; the
            // exception line then begins with "Unknown exception:".
            EXPECT_EQ(name, nullptr);
        }
    }
}

TEST(CrashReport, ExceptionLineNamesTheCodeAddressAndThread)
{
    crash::facts f = FactsOf(SIGSEGV, SEGV_MAPERR);
    f.pc = 0x401000;
    f.thread_id = 0x1A2B;
    crash::fixed_text<256> line;
    AppendExceptionLine(line, f);
    // The address is padded to eight hex digits, so 0x401000 becomes 00401000. The thread id is in
    // hex as well but is not padded.
    EXPECT_STREQ(line.data(), "Exception: Access Violation (code 0xc0000005) at address 00401000 in thread 1A2B\r\n");

    f = FactsOf(SIGABRT, SI_TKILL);
    // Eight digits are a minimum and not a limit: this address needs twelve and is printed whole.
    f.pc = 0x7F0012345678;
    f.thread_id = 9;
    // The function appends to the text it is given, so without this the first line would still
    // stand in front.
    line.clear();
    AppendExceptionLine(line, f);
    EXPECT_STREQ(line.data(), "Unknown exception: (code 0xe0000006) at address 7F0012345678 in thread 9\r\n");
}

TEST(CrashReport, SafeTextFormatsWithoutOverflowing)
{
    char small[8];
    crash::safe_text text(small, sizeof small);
    // Eight bytes hold seven characters and the terminator. After "abc" there is room for four of
    // the six digits of 00BEEF, which leaves "abc00BE".
    text.text("abc").hex(0xBEEF, 6);
    EXPECT_STREQ(small, "abc00BE"); // cut at the buffer's end
    crash::fixed_text<64> numbers;
    // INT64_MIN is the edge case here: it has no positive counterpart in 64 bits, so simply
    // negating it before taking digits would overflow.
    numbers.decimal(0).character(' ').decimal(-42).character(' ').decimal(INT64_MIN).character(' ').hex(0, 4, false);
    EXPECT_STREQ(numbers.data(), "0 -42 -9223372036854775808 0000");
}

TEST(CrashReport, TheReportNamesModuleSectionAndFunctionsOfThisProgram)
{
    CrashHandoff handoff;
    crash::facts& f = handoff.facts;
    f.signal = SIGSEGV;
    f.code = SEGV_MAPERR;
    f.thread_id = 77;
    const auto function = reinterpret_cast<std::uint64_t>(&crashtest::ReportedFunction);
    const auto caller = reinterpret_cast<std::uint64_t>(&crashtest::CallingFunction);
    // Four bytes into the function, so the report has to find the symbol that covers the address
    // and not one that starts exactly there.
    f.pc = function + 4;
    f.unwound_count = 2;
    f.unwound[0] = f.pc;
    // A call can be the last instruction of a function, and its return address then lies in the
    // next one; one byte back is still inside the call.
    f.unwound[1] = caller + 5; // a return address: looked up one byte back
    f.walked_count = 1;
    f.walked_pc[0] = f.pc;
    f.walked_frame[0] = 0x7FFC0000;
    f.register_count = 0;
    std::strcpy(f.system_name, "Linux");
    std::strcpy(f.release, "6.1.0");
    std::strcpy(f.version, "#1 SMP");
    std::strcpy(f.machine, "x86_64");
    // The addresses above are real ones of this process, so only its real mappings can lead from
    // them to the program file and its symbols.
    handoff.maps = ReadProcMaps();

    // The expected section-relative address, from the loader's view of this
    // program and the section table.
    Dl_info info{};
    // The loader gives a second, independent way to the link address, against which the module
    // table's answer is checked.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(function), &info), 0);
    crash::elf_file file;
    ASSERT_TRUE(file.open(info.dli_fname));
    std::uint64_t link = 0;
    crash::module_table table(crash::parse_maps(handoff.maps));
    crash::location where;
    ASSERT_TRUE(table.locate(f.pc, where));
    link = where.link_address;
    // The pc less the load base equals the link address when the program is linked at base zero,
    // as a position-independent one is.
    EXPECT_EQ(link, f.pc - reinterpret_cast<std::uint64_t>(info.dli_fbase));
    const crash::elf_file::section* text = file.section_at(link);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name, ".text");
    char logical[32];
    // A logical address is the section's index in four hex digits, a colon and the offset within
    // the section in eight. Index 16 and offset 0x1234 would give 0010:00001234.
    std::snprintf(logical, sizeof logical, "%04X:%08llX", text->index,
                  static_cast<unsigned long long>(link - text->address));

    std::string title;
    const std::string report = BuildCrashReport(handoff, title);
    EXPECT_EQ(title, std::string("Exception at ") + logical);
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nModule: framework_core_tests\r\nLogical Address: " + std::string(logical) + "\r\n\r\n"),
              std::string::npos)
        << report;
    // The printed line has the full address in 16 digits, then the readable name with its
    // namespaces, then the distance from the function's start.
    char line[128];
    std::snprintf(line, sizeof line, "%016llX crash_report_test::crashtest::ReportedFunction+4\r\n",
                  static_cast<unsigned long long>(f.pc));
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // Looking one byte back only chooses the function. The offset printed is that of the return
    // address itself, so it is +5 and not +4.
    std::snprintf(line, sizeof line, "%016llX crash_report_test::crashtest::CallingFunction+5\r\n",
                  static_cast<unsigned long long>(caller + 5));
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(report.find("Linux Ver: 6.1.0 #1 SMP x86_64\r\n"), std::string::npos) << report;
}

TEST(CrashReport, WithoutUnwoundFramesTheFrameChainIsShown)
{
    CrashHandoff handoff;
    crash::facts& f = handoff.facts;
    f.signal = SIGSEGV;
    // There are no mappings in this hand-off, so the address belongs to no module: the module name
    // stays empty and the logical address is all zeros.
    f.pc = 0x10;
    f.walked_count = 2;
    f.walked_pc[0] = 0x10;
    f.walked_frame[0] = 0x1000;
    f.walked_pc[1] = 0x20;
    f.walked_frame[1] = 0x1010;
    std::string title;
    const std::string report = BuildCrashReport(handoff, title);
    EXPECT_EQ(title, "Exception at 0000:00000000");
    EXPECT_NE(report.find("Module: \r\nLogical Address: 0000:00000000\r\n"), std::string::npos) << report;
    // Each row of the chain holds the code address, the frame address and the logical address. The
    // name after the last space is empty because no symbol can be found.
    EXPECT_NE(report.find("0000000000000010  0000000000001000  0000:00000000 \r\n"
                          "0000000000000020  0000000000001010  0000:00000000 \r\n"),
              std::string::npos)
        << report;
}

TEST(CrashReport, TheApplicationsStatisticsTextEndsTheReport)
{
    CrashHandoff handoff;
    std::strcpy(handoff.facts.system_name, "Linux");
    std::strcpy(handoff.facts.release, "6.1.0");
    handoff.statsText = "Product: Game\r\nVersion: 1.0\r\n";
    // The rows hold their own copies of the text, since the loop overwrites handoff.statsText. The
    // two spaces after 6.1.0 are the separators before the version and the machine, both empty
    // here. The text appears only when an application is present and the text is not empty;
    // otherwise the blank line before it is left out too.
    const struct {
        bool application;
        std::string text;
        std::string ending;
    } cases[] = {
        {true, handoff.statsText, " Ver: 6.1.0  \r\n\r\nProduct: Game\r\nVersion: 1.0\r\n"},
        {false, handoff.statsText, " Ver: 6.1.0  \r\n"},
        {true, "", " Ver: 6.1.0  \r\n"},
    };
    for (const auto& c : cases) {
        handoff.applicationPresent = c.application;
        handoff.statsText = c.text;
        std::string title;
        const std::string report = BuildCrashReport(handoff, title);
        // Must stop the test on failure: with a report shorter than the ending, the subtraction
        // below would wrap round and substr would throw.
        ASSERT_GE(report.size(), c.ending.size());
        EXPECT_EQ(report.substr(report.size() - c.ending.size()), c.ending) << c.application << " " << report;
    }
}

TEST(CrashReport, TheStatisticsTextIsKeptForTheHandlerAndCutToItsSpace)
{
    // Larger than the kept text can be, so that a full copy shows the limit of the store and not
    // that of this buffer.
    char out[Kiln::kCrashStatsTextMax + 8];
    Kiln::SetCrashStatsText("Product: Game\r\n");
    // The result is the number of characters copied, 13 for "Product: Game" and 2 for the line
    // end. The strings below are built from that count and do not rely on a terminator.
    ASSERT_EQ(Kiln::CopyCrashStatsText(out, sizeof out), 15u);
    EXPECT_EQ(std::string(out, 15), "Product: Game\r\n");
    EXPECT_EQ(Kiln::CopyCrashStatsText(out, 7), 7u) << "cut to the caller's space";
    Kiln::SetCrashStatsText(std::string(Kiln::kCrashStatsTextMax + 100, 'x'));
    EXPECT_EQ(Kiln::CopyCrashStatsText(out, sizeof out), Kiln::kCrashStatsTextMax);
    Kiln::SetCrashStatsText("second");
    // A later text replaces the earlier one completely; "third" is shorter than "second", so a
    // leftover tail would show in the count.
    Kiln::SetCrashStatsText("third");
    ASSERT_EQ(Kiln::CopyCrashStatsText(out, sizeof out), 5u);
    EXPECT_EQ(std::string(out, 5), "third");
    // The text is kept for the whole process, so clearing it both checks the empty case and leaves
    // nothing behind for other tests.
    Kiln::SetCrashStatsText({});
    EXPECT_EQ(Kiln::CopyCrashStatsText(out, sizeof out), 0u);
}

TEST(CrashReport, ParseHexTakesHexDigitsOnly)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    // Empty text is accepted and reads as zero. A leading space, a 0x prefix or a stray letter
    // refuses the whole text, even when valid digits come before it.
    const Case cases[] = {{"", true, 0},
                          {"0001", true, 1},
                          {"00000018", true, 0x18},
                          {"aBcD", true, 0xABCD},
                          {"FFFFFFFF", true, 0xFFFFFFFF},
                          {" 001", false, 0},
                          {"0x10", false, 0},
                          {"12g", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 99, so a call that reports success without storing a value is noticed.
        // After a refusal the value is not looked at.
        std::uint32_t value = 99;
        EXPECT_EQ(ParseHex(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The report is taken by value because the annotation rewrites it in place; callers can then pass
// literals and compare the result.
std::string Annotated(std::string report, const std::string& map)
{
    std::istringstream in(map);
    AnnotateWithMap(report, in);
    return report;
}

// A line-number line: four entries of 20 characters.
std::string LineNumbers(const char* entries[4])
{
    std::string line;
    // The array parameter is only a pointer, so the caller must supply four entries. They are
    // joined without separators: 4 * 20 = 80 characters.
    for (int i = 0; i < 4; ++i)
        line += entries[i];
    return line;
}

TEST(CrashReport, MapFileSymbolsReplaceSectionAddresses)
{
    // The lines end both with and without a carriage return, and the symbol's name stops at the
    // first space after it.
    const std::string map = " 0001:00000010       _foo more text\r\n"
                            " 0001:00000040       ?bar@@YAXXZ 00401040 f a.obj\n"
                            " 0002:00000000       _data x\n";
    struct Case {
        const char* report;
        const char* expected;
    };
    // An address takes the nearest symbol at or below it in the same section: 0x18 is 8 past _foo
    // at 0x10, while 0x41 is past ?bar@@YAXXZ at 0x40 and so gets that name. An exact hit has no
    // offset. The register row stays because nowhere in it do four hex digits, a colon and eight
    // hex digits follow one another.
    const Case cases[] = {
        {"at 0001:00000018 here", "at _foo+0x8 here"},
        {"at 0001:00000010.", "at _foo."},
        {"0001:00000041", "?bar@@YAXXZ+0x1"},
        {"0001:00000008", "0001:00000008"}, // before the section's first symbol
        {"0003:00000010", "0003:00000010"}, // a section without symbols
        {"0002:00000004 0001:00000011", "_data+0x4 _foo+0x1"},
        {"RAX:00000000000000FF", "RAX:00000000000000FF"},
        {"x0001:0000001", "x0001:0000001"}, // too short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(Annotated(c.report, map), c.expected);
    }
    // A replacement shorter than the address, right at the start, is not read again.
    EXPECT_EQ(Annotated("0001:00000020:0001:00000020", " 0001:00000020       A x\n"), "A:A");
}

TEST(CrashReport, MapFileLineNumbersFollowTheSymbol)
{
    // Each entry is a decimal source line followed by the section and offset where its code
    // begins.
    const char* entries[4] = {"    12 0001:00000010", "    13 0001:00000014", "    20 0001:00000030",
                              "     7 0002:00000000"};
    const std::string lines = LineNumbers(entries);
    ASSERT_EQ(lines.size(), 80u);
    const std::string map = " 0001:00000010       _foo x\n"
                            "Line numbers for a.obj(src\\foo.cpp) segment .text\n" +
                            lines + "\n";
    EXPECT_EQ(Annotated("0001:00000018", map), "_foo+0x8\r\n    src\\foo.cpp line 13 +0x4");
    // Unlike the symbol, the line number shows its offset even when that is zero.
    EXPECT_EQ(Annotated("0001:00000010", map), "_foo\r\n    src\\foo.cpp line 12 +0x0");

    // Lines of 79 or 81 characters are not line-number lines.
    for (const std::string& odd : {lines.substr(0, 79), lines + " "}) {
        // The heading is valid here, so only the odd length of the line after it can keep the
        // source position out of the result.
        const std::string other = " 0001:00000010       _foo x\nLine numbers for a.obj(b.cpp)\n" + odd + "\n";
        EXPECT_EQ(Annotated("0001:00000018", other), "_foo+0x8");
    }
}

TEST(CrashReport, MapFileReadingStopsAtAnOverlongLine)
{
    const std::string map = " 0001:00000010       _foo x\n" + std::string(5000, 'x') + "\n 0001:00000020       _bar x\n";
    // 0x24 - 0x10 = 0x14 from _foo. Had reading gone on past the long line, the nearer _bar would
    // have given +0x4. What was read before the long line stays in use.
    EXPECT_EQ(Annotated("0001:00000024", map), "_foo+0x14");
}

TEST(CrashReport, WithoutAMapFileTheAddressesStay)
{
    fwtest::TempFolder folder;
    // The working folder belongs to the whole process and the map file is looked for there. It is
    // remembered before the change so that it can be put back for the tests that follow.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::string report = "Logical Address: 0001:00000018\r\n";
    AnnotateWithMapFile(report);
    EXPECT_EQ(report, "Logical Address: 0001:00000018\r\n");
    folder.Write("game.map", " 0001:00000010       _foo x\n");
    // The file is looked for again on each call: the first call's failure to find one is not
    // remembered.
    AnnotateWithMapFile(report);
    EXPECT_EQ(report, "Logical Address: _foo+0x8\r\n");
    std::filesystem::current_path(previous);
}

// One item of the hand-off stream: the tag and the value's length, four bytes each with the lowest
// byte first, then the value without a terminator. "Game" has the length bytes 4, 0, 0, 0.
std::string Item(std::uint32_t tag, const std::string& value)
{
    std::string out;
    for (std::uint32_t v : {tag, static_cast<std::uint32_t>(value.size())})
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i));
    return out + value;
}

TEST(CrashReport, HandOffStreamsAreReadWithTheirLimits)
{
    crash::facts f;
    f.signal = SIGSEGV;
    f.unwound_count = 100000; // damaged counts are kept within the arrays
    // This leaves the field without a terminator; decoding must put one in the last byte, which is
    // why the length below is one less than the field's size.
    std::memset(f.release, 'x', sizeof f.release);
    // The stream begins with the facts as raw bytes, and the items follow directly.
    const std::string facts(reinterpret_cast<const char*>(&f), sizeof f);

    CrashHandoff h;
    ASSERT_TRUE(DecodeCrashHandoff(facts + Item(CRASH_ITEM_MAPS, "a-b") + Item(CRASH_ITEM_MAPS, "c\n") +
                                       Item(CRASH_ITEM_PRODUCT_NAME, "Game") + Item(CRASH_ITEM_DEMO_FILE, "x.dmo") +
                                       Item(CRASH_ITEM_FLAGS, "\x06") + Item(99, "unknown") +
                                       Item(CRASH_ITEM_UPLOAD_HOST, "host:81") +
                                       Item(CRASH_ITEM_STATS_TEXT, "Product: Game\r\n") + Item(CRASH_ITEM_END, ""),
                                   h));
    // The two maps items are joined in order, so a long text may come in pieces. Tag 99 is passed
    // over by its length, and the items after it are still read.
    EXPECT_EQ(h.facts.signal, SIGSEGV);
    EXPECT_EQ(h.facts.unwound_count, crash::max_frames);
    EXPECT_EQ(std::strlen(h.facts.release), sizeof f.release - 1);
    EXPECT_EQ(h.maps, "a-bc\n");
    EXPECT_EQ(h.productName, "Game");
    EXPECT_EQ(h.demoFilePath, "x.dmo");
    EXPECT_EQ(h.uploadHost, "host:81");
    EXPECT_EQ(h.statsText, "Product: Game\r\n");
    // The flags byte 0x06 has two bits set, and two of the three flags come out true.
    EXPECT_FALSE(h.showWindow);
    EXPECT_TRUE(h.sendAllowed);
    EXPECT_TRUE(h.applicationPresent);

    // An item longer than the stream ends the items.
    ASSERT_TRUE(DecodeCrashHandoff(
        facts + Item(CRASH_ITEM_PRODUCT_NAME, "A") + Item(CRASH_ITEM_DEMO_FILE, "Bcdef").substr(0, 10), h));
    EXPECT_EQ(h.productName, "A");
    // The cut item has its 8-byte header and 2 of its 5 characters left. The part is dropped, not
    // kept as a short value, and the path from the first decoding is gone too, so h is reset on
    // each successful call.
    EXPECT_EQ(h.demoFilePath, "");

    // The facts must be there in full: one byte less refuses the stream, whereas damaged items
    // after them do not.
    EXPECT_FALSE(DecodeCrashHandoff(facts.substr(0, facts.size() - 1), h));
    crash::facts other = f;
    other.magic = 0;
    EXPECT_FALSE(DecodeCrashHandoff(std::string(reinterpret_cast<const char*>(&other), sizeof other), h));
    // Starts again from the good facts, so that the size is the only thing wrong in the last
    // check.
    other = f;
    other.size = 12;
    EXPECT_FALSE(DecodeCrashHandoff(std::string(reinterpret_cast<const char*>(&other), sizeof other), h));
}

TEST(CrashReport, MapsLinesAreParsedAndOddOnesPassedOver)
{
    const auto maps = crash::parse_maps("00400000-00452000 r-xp 00001000 08:02 173521 /usr/bin/game\n"
                                        "7ffd0000-7ffd2000 rw-p 00000000 00:00 0 [stack]\n"
                                        "garbage\n"
                                        "10-5 r-xp 0 0 0 /x\n"
                                        "00600000-00601000 rw-p 00000000 00:00 0\n");
    // Two lines are dropped, the one without any fields and the one whose range ends before it
    // starts. The line after them is still read.
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].start, 0x400000u);
    EXPECT_EQ(maps[0].end, 0x452000u);
    EXPECT_EQ(maps[0].offset, 0x1000u);
    EXPECT_TRUE(maps[0].executable);
    EXPECT_EQ(maps[0].path, "/usr/bin/game");
    // [stack] names no file, so the path is left empty, just as for a mapping that has no name at
    // all.
    EXPECT_EQ(maps[1].path, "");
    EXPECT_FALSE(maps[2].executable);
}

} // namespace

} // namespace crash_report_test
