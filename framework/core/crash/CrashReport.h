#pragma once
// The crash report: the plain text built from what the crash handler
// learned (exception, module and section-relative address, call stack,
// registers, the system's version), written to "crash.txt" in the
// user-data folder by the crash reporter process. The lines that the handler itself may have to write
// (exception, registers, system) are built without allocation, so the same
// code serves both.

#include <cstdint>
#include <istream>
#include <string>

#include "platform/crash/modules.h"
#include "platform/crash/safe_text.h"
#include "platform/crash/signals.h"

namespace Kiln {

// Everything the crashed process hands to the reporter.
struct CrashHandoff {
    platform::crash::facts facts;
    std::string maps; // the crashed process's /proc/self/maps
    std::string productName;
    std::string productVersion;
    std::string demoFilePath; // the recording saved at the crash; empty when none
    std::string uploadHost;
    std::string statsText; // the application's statistics text; empty when none
    bool showWindow = true;
    bool sendAllowed = true;
    bool applicationPresent = false; // the crashed program had its application object
};

// Tags of the items that follow the facts in the hand-off stream
// (tag and length as 32-bit little-endian values, then the bytes).
enum CrashHandoffTag : std::uint32_t {
    CRASH_ITEM_END = 0,
    CRASH_ITEM_MAPS = 1, // a piece of the maps text; pieces are joined
    CRASH_ITEM_PRODUCT_NAME = 2,
    CRASH_ITEM_PRODUCT_VERSION = 3,
    CRASH_ITEM_DEMO_FILE = 4,
    CRASH_ITEM_UPLOAD_HOST = 5,
    CRASH_ITEM_FLAGS = 6, // one byte: 1 show the windows, 2 sending allowed, 4 application present
    CRASH_ITEM_STATS_TEXT = 7,
};

// Reads a hand-off stream; false when it is not one (its facts missing or
// of another size). Items after a damaged one are dropped.
bool DecodeCrashHandoff(const std::string& bytes, CrashHandoff& out);
// Reads the stream from a descriptor to its end (at most 64 MiB).
bool ReadCrashHandoff(int fd, CrashHandoff& out);

// The name of an exception code (platform::crash::exception_code), or null
// for a code not in the table.
const char* CrashExceptionName(std::uint32_t code);

// The lines the handler may write itself (no allocation).
// "Exception: <name> (code 0x<code>) at address <pc> in thread <tid>\r\n",
// or "Unknown exception: (code 0x...) ..." for a code not in the table.
void AppendExceptionLine(platform::crash::safe_text& out, const platform::crash::facts& facts);
// The registers of the signal context, then an empty line.
void AppendRegisters(platform::crash::safe_text& out, const platform::crash::facts& facts);
// The operating-system line: "<system> Ver: <release> <version> <machine>\r\n".
void GetWindowsVersionText(platform::crash::safe_text& out, const platform::crash::facts& facts);

// The module tables of the crashed process, from its maps text; true when
// there was a map to read (the symbols of its files can then be looked up).
bool LoadImageHelp(const CrashHandoff& handoff, platform::crash::module_table& table);
// The module file and the section-relative address of an address; false
// (empty name, section 0, offset 0) when no module holds it.
bool FindModuleSection(platform::crash::module_table& table, std::uint64_t address, std::string& module, int& section,
                       std::uint64_t& offset);
// The unwound call stack, one line per frame: the address and the function
// name with the distance into it, else the section-relative address and the
// module. Empty when the handler could not unwind.
void WalkStackWithSymbols(platform::crash::module_table& table, const platform::crash::facts& facts, int skip,
                          std::string& text);
// The frame-pointer chain: address, frame, section-relative address, module.
void WalkStackByFrames(platform::crash::module_table& table, const platform::crash::facts& facts, std::string& text);

// The whole report text, and the error title "Exception at SSSS:OOOOOOOO".
std::string BuildCrashReport(const CrashHandoff& handoff, std::string& errorTitle);
// BuildCrashReport, then the report file (the text and "\r\n"); written
// tells whether the file was written (never without a path). The text is
// returned in any case.
std::string WriteCrashReport(const CrashHandoff& handoff, std::string& errorTitle, const std::string& path, bool& written);

// The text as hexadecimal digits (0-9, A-F, a-f); an empty text is 0.
bool ParseHex(const std::string& text, std::uint32_t& value);

// Replaces every "SSSS:OOOOOOOO" address in the report by the symbol (and
// source line) that a linker map file names for it. AnnotateWithMapFile
// reads the first "*.map" file of the working folder; nothing changes
// without one.
void AnnotateWithMapFile(std::string& report);
void AnnotateWithMap(std::string& report, std::istream& map);

} // namespace Kiln
