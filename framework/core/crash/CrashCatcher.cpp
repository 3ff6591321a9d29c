/*
 * Prepares in ordinary code what a signal handler needs, and in the handler hands the crash over
 * to another process. RefreshCrashFilter gathers the settings into a Prepared block and publishes
 * it through gPrepared; CrashFilter only loads that pointer. It then saves any stopped recording,
 * starts the reporter, sends it the facts and tagged items and waits for one byte. Without that
 * byte it writes a shorter report itself. The statistics text takes its own route, two slots and a
 * version, so the handler reads it without a lock.
 */
#include "framework/core/crash/CrashCatcher.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/crash/CrashReport.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFileFormat.h"
#include "framework/core/http/CrashUpload.h"
#include "framework/core/util/Paths.h"
#include "platform/crash/safe_file.h"
#include "platform/crash/safe_text.h"
#include "platform/posix/process.h"

namespace Kiln {

namespace crash = platform::crash;

namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxProductText = 1024;

// What the handler needs, made ready outside it.
struct Prepared {
    std::string reporter;
    std::string reportFile; // empty: the standard error only
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::string uploadHost;
    bool showWindow = true;
    bool sendAllowed = true;
};

// The lock guards the two paths and the list of blocks; the flags are atomics outside it. The
// handler never takes it, since the thread it interrupted might be holding it.
struct Settings {
    std::mutex lock;
    std::string reporterPath;
    std::string reportFile;
    // Earlier blocks stay alive: the handler may be reading one on another
    // thread while a new one is made.
    std::vector<std::unique_ptr<Prepared>> retired;
};

Settings& GetSettings()
{
    static Settings* settings = new Settings; // used by the handler until the process ends
    return *settings;
}

// The statistics text in two slots: the writer fills the slot not shown
// and then shows it by advancing the version by 2, so a reader that sees
// the same version before and after its copy has a whole text.
struct StatsSlot {
    char text[kCrashStatsTextMax];
    std::size_t size = 0;
};
StatsSlot gStatsSlots[2];
std::atomic<std::uint32_t> gStatsVersion{0};
std::mutex gStatsWriter;

// Null until the first RefreshCrashFilter; the handler then goes straight to the fallback report.
std::atomic<Prepared*> gPrepared{nullptr};
std::atomic<bool> gWriteDump{true};
std::atomic<bool> gShowWindow{true};
std::atomic<bool> gSendAllowed{true};

// Copies a text of the crashed process without trusting its memory.
std::size_t CopyText(const std::string& text, char* out, std::size_t capacity)
{
    // No terminator is added, so a caller that needs one keeps a byte back. An empty text and
    // unreadable memory both give 0.
    const std::size_t n = text.size() < capacity ? text.size() : capacity;
    return n > 0 && crash::safe_read(text.data(), out, n) ? n : 0;
}

void WriteItem(crash::fd_writer& out, std::uint32_t tag, const char* data, std::size_t size)
{
    out.u32(tag);
    out.u32(static_cast<std::uint32_t>(size));
    out.bytes(data, size);
}

void WriteMapsChunk(void* context, const char* data, std::size_t size)
{
    // The map arrives in pieces, so each becomes an item of its own; the decoder joins them in the
    // order sent.
    WriteItem(*static_cast<crash::fd_writer*>(context), CRASH_ITEM_MAPS, data, size);
}

// Bits appended to a recording, least significant bit first.
class BitTail {
public:
    // partialBits must be 0 to 7, and the bits of partial above them zero, because Put only sets
    // bits within a byte.
    BitTail(crash::fd_writer& out, std::uint8_t partial, int partialBits) : mOut(out), mByte(partial), mBits(partialBits) {}
    void Put(std::uint32_t value, int count)
    {
        // A full byte is written at once and the next starts at zero. With 3 bits held, Put(5, 4)
        // sets bits 3 and 5, adding 0x28, and leaves 7 bits held.
        for (int i = 0; i < count; ++i) {
            mByte |= static_cast<std::uint8_t>(((value >> i) & 1u) << mBits);
            if (++mBits == 8) {
                mOut.bytes(&mByte, 1);
                mByte = 0;
                mBits = 0;
            }
        }
    }
    void Finish()
    {
        if (mBits > 0)
            mOut.bytes(&mByte, 1);
    }

private:
    crash::fd_writer& mOut;
    std::uint8_t mByte;
    int mBits;
};

struct FdSink {
    crash::fd_writer& out;
    void U32(std::uint32_t value) { out.u32(value); }
    void Bytes(const void* data, std::size_t size) { out.bytes(data, size); }
};

void WriteFallbackReport(const crash::facts& facts, const Prepared* prepared, bool started, bool application)
{
    // A negative descriptor covers three cases: no prepared block, an empty path and a file that
    // cannot be created. The whole report then goes to the error output.
    const int fd = prepared && !prepared->reportFile.empty() ? crash::create_file(prepared->reportFile.c_str()) : -1;
    static crash::fixed_text<16384> text;
    text.clear();
    AppendExceptionLine(text, facts);
    text.text("\r\n");
    if (started)
        text.text("The crash reporter did not answer; the call stack has no names.\r\n\r\n");
    else
        text.text("The crash reporter could not be started (")
            .text(prepared ? prepared->reporter.c_str() : "none")
            .text("); the call stack has no names.\r\n\r\n");
    // The unwinder's addresses are preferred; those from the walk along the frames serve only when
    // it found none.
    const bool unwound = facts.unwound_count > 0;
    const int count = unwound ? facts.unwound_count : facts.walked_count;
    for (int i = 0; i < count && i < crash::max_frames; ++i)
        text.hex(unwound ? facts.unwound[i] : facts.walked_pc[i], 16).text("\r\n");
    text.text("\r\n");
    AppendRegisters(text, facts);
    GetWindowsVersionText(text, facts);
    if (application) {
        static char stats[kCrashStatsTextMax];
        const std::size_t size = CopyCrashStatsText(stats, sizeof stats);
        if (size > 0)
            text.text("\r\n").text(stats, size);
    }
    text.text("\r\n");
    static crash::fixed_text<kMaxPath + 128> note;
    note.clear();
    if (fd >= 0) {
        crash::write_all(fd, text.data(), text.size());
        crash::close_file(fd);
        note.text("The crash report was written to ")
            .text(prepared->reportFile.c_str())
            .text(" without the crash reporter.\n");
        crash::write_all(2, note.data(), note.size());
        return;
    }
    // No folder takes the file: the report goes to the error output only.
    note.text("No crash report file can be written; the report follows.\n");
    crash::write_all(2, note.data(), note.size());
    crash::write_all(2, text.data(), text.size());
}

} // namespace

void SetCrashWriteDump(bool write) { gWriteDump = write; }

void SetCrashShowWindow(bool show)
{
    // The handler reads the copy in Prepared and not this atomic, so without the refresh a change
    // would not reach it.
    gShowWindow = show;
    RefreshCrashFilter();
}

void SetCrashSendAllowed(bool allowed)
{
    gSendAllowed = allowed;
    RefreshCrashFilter();
}

bool GetCrashShowWindow() { return gShowWindow; }

bool GetCrashSendAllowed() { return gSendAllowed; }

void SetCrashReporterPath(const std::string& path)
{
    {
        // The lock is given up before the refresh, which takes the same mutex in the getters and
        // again to publish; holding it here would deadlock.
        std::lock_guard hold(GetSettings().lock);
        GetSettings().reporterPath = path;
    }
    RefreshCrashFilter();
}

std::string GetCrashReporterPath()
{
    {
        std::lock_guard hold(GetSettings().lock);
        if (!GetSettings().reporterPath.empty())
            return GetSettings().reporterPath;
    }
    const std::string folder = GetFileDirPart(platform::executable_path());
    return (folder.empty() ? std::string(".") : folder) + "/crashreport";
}

void SetCrashReportFile(const std::string& path)
{
    {
        std::lock_guard hold(GetSettings().lock);
        GetSettings().reportFile = path;
    }
    RefreshCrashFilter();
}

std::string GetCrashReportFile()
{
    std::lock_guard hold(GetSettings().lock);
    return GetSettings().reportFile;
}

void RefreshCrashFilter()
{
    auto prepared = std::make_unique<Prepared>();
    prepared->reporter = GetCrashReporterPath();
    prepared->reportFile = GetCrashReportFile();
    prepared->arguments = {prepared->reporter, "--ack-fd", "3"};
    if (!prepared->reportFile.empty()) {
        prepared->arguments.push_back("--report");
        prepared->arguments.push_back(prepared->reportFile);
    }
    // argv points at the characters inside arguments, so it is built only after the last
    // push_back: a growing vector would move the strings and leave the pointers dangling.
    for (std::string& argument : prepared->arguments)
        prepared->argv.push_back(argument.data());
    prepared->argv.push_back(nullptr);
    prepared->uploadHost = GetCrashUploadHost();
    prepared->showWindow = gShowWindow;
    prepared->sendAllowed = gSendAllowed;

    std::lock_guard hold(GetSettings().lock);
    Prepared* previous = gPrepared.exchange(prepared.get());
    // The list owns the block just published too. Moving the unique_ptr leaves the block in place,
    // so the pointer in gPrepared stays good.
    GetSettings().retired.push_back(std::move(prepared));
    (void)previous;
}

void SetCrashStatsText(const std::string& text)
{
    std::lock_guard hold(gStatsWriter);
    const std::uint32_t version = gStatsVersion.load(std::memory_order_relaxed);
    // At version 0 readers look at slot 0 and this fills slot 1; version 2 then makes slot 1 the
    // shown one. A text over 4096 bytes keeps its first 4096, without a terminator.
    StatsSlot& slot = gStatsSlots[(version / 2 + 1) % 2];
    slot.size = std::min(text.size(), kCrashStatsTextMax);
    std::memcpy(slot.text, text.data(), slot.size);
    gStatsVersion.store(version + 2, std::memory_order_release);
}

std::size_t CopyCrashStatsText(char* out, std::size_t capacity)
{
    // The tries are bounded so that a busy writer cannot hold up the handler. After eight failures
    // the result is 0, as for no text.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint32_t before = gStatsVersion.load(std::memory_order_acquire);
        const StatsSlot& slot = gStatsSlots[(before / 2) % 2];
        const std::size_t size = std::min(slot.size, capacity);
        std::memcpy(out, slot.text, size);
        // A read-modify-write that changes nothing: its release half keeps
        // the copy before the second look at the version.
        if (gStatsVersion.fetch_add(0, std::memory_order_acq_rel) == before)
            return size;
    }
    return 0;
}

bool InstallCrashFilter()
{
    // Settings first: a signal that comes right after the handlers are in place already finds a
    // block.
    RefreshCrashFilter();
    return crash::install_handlers(&CrashFilter);
}

void RestoreCrashFilter() { crash::remove_handlers(); }

bool SaveDemoFileOnCrash(KilnAppBase& app, char* path, std::size_t pathSize)
{
    if (pathSize > 0)
        path[0] = 0;
    static char target[kMaxPath];
    static char temp[kMaxPath + 8];
    static char previous[kMaxPath + 8];
    const DemoRecorder& demo = app.Demo();
    const std::size_t length = CopyText(demo.FileName(), target, kMaxPath - 1);
    if (length == 0)
        return false;
    target[length] = 0;
    // base ends up as the index after the last separator. For "demos\run.dmo" the text becomes
    // "demos/run.dmo" and base 6, so the other two names are "demos/run.dmo.tmp" and
    // "demos/prev_run.dmo".
    std::size_t base = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (target[i] == '\\')
            target[i] = '/';
        if (target[i] == '/')
            base = i + 1;
    }
    crash::safe_text(temp, sizeof temp).text(target).text(".tmp");
    crash::safe_text(previous, sizeof previous).text(target, base).text("prev_").text(target + base);

    int fd = crash::create_file(temp);
    if (fd < 0) {
        crash::make_parent_folders(temp);
        fd = crash::create_file(temp);
        if (fd < 0)
            return false;
    }

    // The stream as recorded, closed by a no-operation command at the
    // current step (gaps longer than a step delta holds take no-operation
    // commands of their own).
    const Buffer& recording = demo.Commands();
    const std::int64_t bits = recording.GetBitSize();
    const std::uint8_t* data = recording.GetData();
    std::int64_t gap = static_cast<std::int64_t>(app.mUpdateCount) - demo.NextCommandStep();
    if (gap < 0)
        gap = 0;
    // The closing command can itself take a full delta, hence gap - 1. Were the maximum 15, a gap
    // of 40 would give 39 / 15 = 2 fillers and a last delta of 10, and a gap of 15 no filler.
    const std::int64_t fillers = gap > kDemoMaxStepDelta ? (gap - 1) / kDemoMaxStepDelta : 0;
    const std::int64_t commandBits = 4 + 1 + 5;
    // The length goes into the head before the bits are written, so it must match them. With 13
    // bits recorded and no fillers, 23 bits make 3 bytes: one copied whole, two from the tail's 5
    // + 10 bits.
    const std::int64_t streamBits = bits + commandBits * (fillers + 1);
    const auto streamLength = static_cast<std::size_t>((streamBits + 7) / 8);

    bool ok;
    {
        crash::fd_writer out(fd);
        FdSink sink{out};
        EmitDemoFileHead(sink, app.mRandomSeed, app.mProductVersion, demo.Markers(), demo.RecordedFiles(),
                         demo.RecordedValues(), app.mUpdateCount, streamLength);
        const auto whole = static_cast<std::size_t>(bits / 8);
        const int partialBits = static_cast<int>(bits % 8);
        if (whole > 0 && data)
            out.bytes(data, whole);
        // The recording's incomplete last byte is carried on by BitTail. With 5 bits the mask is
        // 0x1F; bits left above them would mix into the next command.
        const std::uint8_t partial =
            partialBits > 0 && data ? static_cast<std::uint8_t>(data[whole] & ((1u << partialBits) - 1)) : 0;
        BitTail tail(out, partial, partialBits);
        for (std::int64_t left = gap; left > kDemoMaxStepDelta; left -= kDemoMaxStepDelta) {
            tail.Put(kDemoMaxStepDelta, 4);
            tail.Put(0, 1);
            tail.Put(DemoNoOp, 5);
        }
        tail.Put(static_cast<std::uint32_t>(gap - fillers * kDemoMaxStepDelta), 4);
        tail.Put(0, 1);
        tail.Put(DemoNoOp, 5);
        tail.Finish();
        ok = out.flush();
    }
    // close_file stands first so that the descriptor is closed even after a failed flush; a
    // failure of either drops the file.
    ok = crash::close_file(fd) && ok;
    if (!ok) {
        crash::remove_file(temp);
        return false;
    }
    // Only a complete new file displaces the old one, which is kept as one earlier generation; the
    // generation before that is removed.
    if (crash::file_exists(target)) {
        crash::remove_file(previous);
        crash::rename_file(target, previous);
    }
    if (!crash::rename_file(temp, target))
        return false;
    crash::safe_text(path, pathSize).text(target);
    return true;
}

void CrashFilter(const crash::facts& facts)
{
    // The exception on the error output first, whatever happens next.
    static crash::fixed_text<512> line;
    line.clear();
    AppendExceptionLine(line, facts);
    crash::write_all(2, line.data(), line.size());

    // Recording stops before the recording is saved; the main thread may
    // still be running and must not add to it meanwhile.
    static char demoPath[kMaxPath];
    demoPath[0] = 0;
    // Null is allowed: no recording is saved, the product and statistics items are left out, and
    // the flag of value 4 stays clear.
    KilnAppBase* app = GetKilnApp();
    if (app) {
        if (app->Demo().StopAtCrash())
            SaveDemoFileOnCrash(*app, demoPath, sizeof demoPath);
    }

    const Prepared* prepared = gPrepared.load();
    int pid = 0;
    int input = -1;
    int ack = -1;
    const bool started =
        prepared && crash::start_process(prepared->reporter.c_str(), prepared->argv.data(), pid, input, ack);
    bool acknowledged = false;
    if (started) {
        {
            crash::fd_writer out(input);
            out.bytes(&facts, sizeof facts);
            static char text[kMaxProductText];
            if (app) {
                WriteItem(out, CRASH_ITEM_PRODUCT_NAME, text, CopyText(app->mProductName, text, sizeof text));
                WriteItem(out, CRASH_ITEM_PRODUCT_VERSION, text, CopyText(app->mProductVersion, text, sizeof text));
            }
            WriteItem(out, CRASH_ITEM_DEMO_FILE, demoPath, crash::text_length(demoPath));
            WriteItem(out, CRASH_ITEM_UPLOAD_HOST, prepared->uploadHost.data(), prepared->uploadHost.size());
            if (app) {
                static char stats[kCrashStatsTextMax];
                WriteItem(out, CRASH_ITEM_STATS_TEXT, stats, CopyCrashStatsText(stats, sizeof stats));
            }
            // 1 shows the window, 2 allows sending, 4 tells that an application exists: window, no
            // sending and an application give 5.
            const char flags =
                static_cast<char>((prepared->showWindow ? 1 : 0) | (prepared->sendAllowed ? 2 : 0) | (app ? 4 : 0));
            WriteItem(out, CRASH_ITEM_FLAGS, &flags, 1);
            crash::copy_file("/proc/self/maps", &WriteMapsChunk, &out);
            out.u32(CRASH_ITEM_END);
            out.u32(0);
            out.flush();
        }
        // The reporter reads until the end of the stream, so the input must be closed before the
        // wait; otherwise both processes would wait for each other until the time runs out.
        crash::close_fd(input);
        acknowledged = crash::wait_for_byte(ack, kCrashReporterWaitMs);
        crash::close_fd(ack);
    }
    // Reached for a reporter that did not start and for one that started but gave no byte in time;
    // started picks the sentence in the report.
    if (!acknowledged)
        WriteFallbackReport(facts, prepared, started, app != nullptr);
}

} // namespace Kiln
