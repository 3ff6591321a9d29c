/*
 * Catches fatal signals, records the crash and passes it to a callback, then lets the signal go on
 * to the handling that was in place before. install_handlers must run first: it prepares the pipe,
 * the alternate stack and the unwinder that the handler relies on. On a crash the handler claims
 * g_state.handling, and capture fills g_facts from the signal context, the system name and two
 * separate stack walks. The functions for reading memory, copying files and starting a process
 * allocate nothing, so the callback can use them.
 */
#include "platform/crash/signals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

extern char** environ;

namespace platform::crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// Must hold the handler, the unwinder and the callback together, since all of them run on the
// alternate stack.
constexpr std::size_t kAltStackSize = 256 * 1024;
// The handler gives up (the process ends by SIGALRM) when it hangs this long.
constexpr unsigned kHandlerTimeLimitSeconds = 120;
// A fault this close to the stack pointer is taken for a stack overflow.
constexpr std::uint64_t kStackOverflowReach = 64 * 1024;

// State shared between normal code and the handler; the members that are written while signals may
// arrive are atomic.
struct catcher_state {
    std::atomic<crash_callback> callback{nullptr};
    // Entry i belongs to kSignals[i]; restore_previous depends on this pairing.
    struct sigaction previous[kSignalCount] = {};
    std::atomic<bool> installed{false};
    int probe[2] = {-1, -1}; // the pipe through which safe_read copies
    // Thread id of the reporting thread, or 0. The handler leaves it set, and install_handlers
    // clears it.
    std::atomic<int> handling{0};
    thread_stack* main_stack = nullptr;
};

catcher_state g_state;
facts g_facts;
// The 32 extra places make room for the handler's own frames, which unwind() drops.
void* g_frames[max_frames + 32];

int current_thread_id() { return static_cast<int>(::syscall(SYS_gettid)); }

void restore_previous()
{
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
}

// The target needs 65 bytes: at most 64 characters and the terminator.
void copy_name(char* target, const char* source)
{
    std::size_t i = 0;
    for (; i < 64 && source[i] != 0; ++i)
        target[i] = source[i];
    target[i] = 0;
}

void read_context(facts& f, const void* context)
{
    if (!context)
        return;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    // This order, followed by CS, GS and FS, must match the names in register_name(), which are
    // looked up by the same index.
    const int order[] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_RSP, REG_R8,  REG_R9,
                         REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP, REG_EFL, REG_ERR, REG_TRAPNO};
    int n = 0;
    for (int index : order)
        f.registers[n++] = static_cast<std::uint64_t>(r[index]);
    // One register value packs the selectors in 16-bit fields. For 0x002B000000000033 the lowest
    // field gives CS 0x33, the next two give GS 0 and FS 0, and the top field is not used.
    const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    f.registers[n++] = segments & 0xFFFF;         // CS
    f.registers[n++] = (segments >> 16) & 0xFFFF; // GS
    f.registers[n++] = (segments >> 32) & 0xFFFF; // FS
    f.register_count = n;
    f.pc = static_cast<std::uint64_t>(r[REG_RIP]);
    f.sp = static_cast<std::uint64_t>(r[REG_RSP]);
    f.fp = static_cast<std::uint64_t>(r[REG_RBP]);
#elif defined(__aarch64__)
    int n = 0;
    // Registers 29 and 30 are the frame pointer and link register, listed as FP and LR in
    // register_name().
    for (int i = 0; i < 31 && n < max_registers; ++i)
        f.registers[n++] = uc->uc_mcontext.regs[i];
    f.register_count = n;
    f.pc = uc->uc_mcontext.pc;
    f.sp = uc->uc_mcontext.sp;
    f.fp = uc->uc_mcontext.regs[29];
#else
    (void)uc;
#endif
}

void unwind(facts& f)
{
    const int n = ::backtrace(g_frames, max_frames + 32);
    // The unwinder starts inside this handler; the faulting frame is the
    // one whose address is the context's program counter.
    int first = 0;
    while (first < n && reinterpret_cast<std::uint64_t>(g_frames[first]) != f.pc)
        ++first;
    // Without a match nothing is stored and unwound_count stays 0; the frames from walk_frames
    // remain as the other source.
    if (first == n)
        return;
    for (int i = first; i < n && f.unwound_count < max_frames; ++i)
        f.unwound[f.unwound_count++] = reinterpret_cast<std::uint64_t>(g_frames[i]);
}

// Follows the chain of saved frame pointers. The crash may have left any value in the frame
// register, so each record is checked for alignment and read through safe_read. The program
// counter of the crash is stored before the first check, so there is at least one entry even when
// the chain is broken.
void walk_frames(facts& f)
{
    std::uint64_t pc = f.pc;
    std::uint64_t frame = f.fp;
    while (f.walked_count < max_frames) {
        f.walked_pc[f.walked_count] = pc;
        f.walked_frame[f.walked_count] = frame;
        ++f.walked_count;
        // On both processors read above, a frame starts with the caller's frame pointer, followed
        // by the return address.
        std::uint64_t record[2];
        if (frame == 0 || frame % sizeof(void*) != 0 ||
            !safe_read(reinterpret_cast<const void*>(frame), record, sizeof record))
            break;
        // Each caller's frame lies above its callee's.
        if (record[0] <= frame || record[1] == 0)
            break;
        frame = record[0];
        pc = record[1];
    }
}

void capture(facts& f, int sig, const siginfo_t* info, const void* context)
{
    f.signal = sig;
    f.code = info ? info->si_code : 0;
    f.fault_address = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    f.process_id = static_cast<std::int32_t>(::getpid());
    f.thread_id = current_thread_id();
    read_context(f, context);
    if (sig == SIGSEGV && f.sp != 0) {
        // Subtracting the smaller from the larger avoids unsigned wraparound. With sp 0x7000 and a
        // fault at 0x6FF8 the distance is 8, well within the reach, so this counts as an overflow.
        const std::uint64_t distance = f.fault_address > f.sp ? f.fault_address - f.sp : f.sp - f.fault_address;
        f.stack_overflow = distance <= kStackOverflowReach ? 1 : 0;
    }
    utsname system{};
    if (::uname(&system) == 0) {
        copy_name(f.system_name, system.sysname);
        copy_name(f.release, system.release);
        copy_name(f.version, system.version);
        copy_name(f.machine, system.machine);
    }
    walk_frames(f);
    // Last: the unwinder is the one step that could block (it takes the
    // dynamic loader's lock); the time limit ends a hang.
    unwind(f);
}

void retrigger(int sig, const siginfo_t* info)
{
    // A fault raised by an instruction comes back when the instruction runs
    // again; a sent signal must be sent again.
    if (!info || info->si_code <= 0 || sig == SIGABRT)
        ::syscall(SYS_tgkill, ::getpid(), current_thread_id(), sig);
}

void handler(int sig, siginfo_t* info, void* context)
{
    const int saved_errno = errno;
    // The compare-exchange below lets a single thread in. On failure it puts the current owner
    // into expected, which tells a fault within this thread's own report from a crash on another
    // thread.
    const int tid = current_thread_id();
    int expected = 0;
    if (!g_state.handling.compare_exchange_strong(expected, tid)) {
        if (expected == tid) {
            // A fault inside the handler: let the system end the process.
            restore_previous();
            retrigger(sig, info);
            return;
        }
        // Another thread is reporting; the process ends with it.
        for (;;) {
            timespec pause{1, 0};
            ::nanosleep(&pause, nullptr);
        }
    }
    // With SIGPIPE ignored, writing to a pipe whose reader has gone fails with EPIPE instead of
    // raising a signal that could end the process before the report is done.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::alarm(kHandlerTimeLimitSeconds);

    g_facts = facts{};
    capture(g_facts, sig, info, context);
    if (crash_callback callback = g_state.callback.load())
        callback(g_facts);

    ::alarm(0);
    // The old handlers must be back before the signal is raised again, or it would come here once
    // more. A signal sent by retrigger stays blocked until this handler returns and is then
    // delivered to them.
    restore_previous();
    g_state.installed = false;
    retrigger(sig, info);
    errno = saved_errno;
}

} // namespace

const char* register_name(int index)
{
#if defined(__x86_64__)
    static const char* const names[] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "RBP", "RSP",    "R8", "R9", "R10", "R11",
                                        "R12", "R13", "R14", "R15", "RIP", "EFL", "ERR", "TRAPNO", "CS", "GS", "FS"};
#elif defined(__aarch64__)
    static const char* const names[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",  "X8",  "X9",  "X10",
                                        "X11", "X12", "X13", "X14", "X15", "X16", "X17", "X18", "X19", "X20", "X21",
                                        "X22", "X23", "X24", "X25", "X26", "X27", "X28", "FP",  "LR"};
#else
    static const char* const names[] = {nullptr};
#endif
    // On other processors the table holds a single null, so index 0 also returns null.
    constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
    return index >= 0 && index < count ? names[index] : nullptr;
}

std::uint32_t exception_code(const facts& f)
{
    // Codes the kernel gives (si_code > 0) tell the kind of fault; a signal
    // sent by a program has none.
    const bool fault = f.code > 0;
    switch (f.signal) {
    case SIGSEGV:
        return f.stack_overflow ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS:
        return fault && f.code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGILL:
        return fault && (f.code == ILL_PRVOPC || f.code == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
        // A SIGFPE sent by a program skips the inner switch and ends, like an unlisted code, at
        // the last line: signal 8 gives 0xE0000008.
        if (fault) {
            switch (f.code) {
            case FPE_INTDIV:
                return 0xC0000094u;
            case FPE_INTOVF:
                return 0xC0000095u;
            case FPE_FLTDIV:
                return 0xC000008Eu;
            case FPE_FLTOVF:
                return 0xC0000091u;
            case FPE_FLTUND:
                return 0xC0000093u;
            case FPE_FLTRES:
                return 0xC000008Fu;
            case FPE_FLTINV:
                return 0xC0000090u;
            case FPE_FLTSUB:
                return 0xC000008Cu;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return 0xE0000000u + static_cast<std::uint32_t>(f.signal);
}

bool install_handlers(crash_callback callback)
{
    // Stored before the installed check, so that a repeated call only swaps the callback.
    g_state.callback = callback;
    if (g_state.installed)
        return true;
    // The pipe is kept across remove_handlers and reused, so it is created only once.
    if (g_state.probe[0] < 0 && ::pipe2(g_state.probe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The first call of the unwinder loads its library; do that now, not in
    // the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    // An alternate stack belongs to one thread, here the one that installs first. It is kept when
    // the handlers are removed; other threads need a thread_stack of their own.
    if (!g_state.main_stack)
        g_state.main_stack = new thread_stack;

    struct sigaction action {};
    action.sa_sigaction = &handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Blocks other signals while the handler runs. SIGALRM stays deliverable, because the time
    // limit depends on it.
    sigfillset(&action.sa_mask);
    sigdelset(&action.sa_mask, SIGALRM);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &g_state.previous[i]) != 0) {
            // Undoes the signals already taken, so a failed installation leaves no handler behind.
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_state.previous[j], nullptr);
            return false;
        }
    }
    g_state.handling = 0;
    g_state.installed = true;
    return true;
}

void remove_handlers()
{
    if (!g_state.installed)
        return;
    restore_previous();
    g_state.installed = false;
    g_state.callback = nullptr;
}

bool handlers_installed() { return g_state.installed; }

thread_stack::thread_stack()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    // The guard page is added to the usable size, so the handler still gets the full
    // kAltStackSize.
    size_ = kAltStackSize + guard;
    void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    // The object then stays empty, and the destructor has nothing to undo.
    if (memory == MAP_FAILED)
        return;
    memory_ = memory;
    // A guard page below the stack, so an overflow of the handler faults.
    ::mprotect(memory_, guard, PROT_NONE);
    stack_t stack{};
    // Stacks grow downwards here, so the usable part begins just above the guard page at the low
    // end.
    stack.ss_sp = static_cast<char*>(memory_) + guard;
    stack.ss_size = kAltStackSize;
    installed_ = ::sigaltstack(&stack, nullptr) == 0;
}

// Must run on the thread that constructed the object, as sigaltstack affects the calling thread
// only. The stack is switched off before it is unmapped; otherwise a later signal would run on
// missing memory.
thread_stack::~thread_stack()
{
    if (installed_) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    if (memory_)
        ::munmap(memory_, size_);
}

// Sends the bytes through a pipe to itself, one chunk at a time. The pipe is shared by the
// process, so two calls at once would mix their bytes. On false, out may already hold earlier
// chunks.
bool safe_read(const void* address, void* out, std::size_t count)
{
    if (g_state.probe[0] < 0 && ::pipe2(g_state.probe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* target = static_cast<char*>(out);
    const auto* source = static_cast<const char*>(address);
    while (count > 0) {
        const std::size_t take = count < 4096 ? count : 4096;
        // The kernel reports an unreadable source as an error instead of
        // faulting; writes of up to a pipe buffer are whole.
        const ssize_t written = ::write(g_state.probe[1], source, take);
        if (written != static_cast<ssize_t>(take)) {
            // A range that runs into an unreadable page can be written in part. Those bytes are
            // removed, or the next call would read them as its own; the pipe is non-blocking, so
            // the loop ends once it is empty.
            if (written > 0) {
                char drain[4096];
                while (::read(g_state.probe[0], drain, sizeof drain) > 0) {
                }
            }
            return false;
        }
        if (::read(g_state.probe[0], target, take) != static_cast<ssize_t>(take))
            return false;
        source += take;
        target += take;
        count -= take;
    }
    return true;
}

// On success the caller owns input_fd, ack_fd and the child process. On failure the outputs are
// left untouched and the pipes are closed.
bool start_process(const char* program, char* const argv[], int& pid, int& input_fd, int& ack_fd)
{
    int input[2];
    int ack[2];
    int exec_check[2]; // stays silent when the program runs, gets a byte when it cannot
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(ack, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    if (::pipe2(exec_check, O_CLOEXEC) != 0) {
        for (int fd : {input[0], input[1], ack[0], ack[1]})
            ::close(fd);
        return false;
    }
    // A plain fork through the system call: no fork handlers and no locks of
    // the C library, which may be held by the crashed thread.
    const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        // Move the ends out of the way, then into place as 0, 3 and 4.
        const int in = ::fcntl(input[0], F_DUPFD, 10);
        const int out = ::fcntl(ack[1], F_DUPFD, 10);
        const int check = ::fcntl(exec_check[1], F_DUPFD, 10);
        if (in < 0 || out < 0 || check < 0 || ::dup2(in, 0) != 0 || ::dup2(out, 3) != 3 || ::dup2(check, 4) != 4 ||
            ::fcntl(4, F_SETFD, FD_CLOEXEC) != 0)
            ::syscall(SYS_exit_group, 127);
        // Descriptors 1 and 2 stay as inherited. The loop serves kernels without close_range and
        // covers numbers below 4096.
        if (::syscall(SYS_close_range, 5u, ~0u, 0u) != 0)
            for (int fd = 5; fd < 4096; ++fd)
                ::close(fd);
        // The signal mask survives execve, so without this the new program would start with the
        // handler's blocked signals.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program, argv, environ);
        const char failed = 1;
        const ssize_t told = ::write(4, &failed, 1);
        (void)told;
        ::syscall(SYS_exit_group, 127);
    }
    ::close(input[0]);
    ::close(ack[1]);
    ::close(exec_check[1]);
    // The parent's write end of exec_check has to be closed by now. Only then does the read below
    // return 0 when execve closes the child's copy; one byte means that execve failed.
    bool ran = child > 0;
    if (ran) {
        char failed;
        ssize_t n;
        do
            n = ::read(exec_check[0], &failed, 1);
        while (n < 0 && errno == EINTR);
        if (n == 1) {
            ran = false;
            int status;
            ::waitpid(static_cast<pid_t>(child), &status, 0);
        }
    }
    ::close(exec_check[0]);
    if (!ran) {
        ::close(input[1]);
        ::close(ack[0]);
        return false;
    }
    pid = static_cast<int>(child);
    input_fd = input[1];
    ack_fd = ack[0];
    return true;
}

bool wait_for_byte(int fd, int timeout_ms)
{
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    for (;;) {
        const int n = ::poll(&p, 1, timeout_ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char byte;
        // If the other end was closed without a byte, poll still wakes up, but read returns 0 and
        // the result is false.
        return ::read(fd, &byte, 1) == 1;
    }
}

void close_fd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool copy_file(const char* path, chunk_sink sink, void* context)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Static to keep 4096 bytes off the signal stack. Each read overwrites it, so the sink must
    // use the data before it returns and must not call copy_file itself.
    static char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the copy here; the result tells only whether the
        // file could be opened.
        if (n <= 0)
            break;
        sink(context, chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace platform::crash
