#include "platform/posix/close_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

struct close_state {
    struct sigaction previous[kSignalCount] = {};
    bool handled[kSignalCount] = {}; // false where the signal was ignored
    std::atomic<bool> installed{false};
    std::atomic<int> received{0}; // the first signal that came
    std::atomic<bool> taken{false};
    std::atomic<bool> noted{false};
    int pipe[2] = {-1, -1}; // the read end turns readable when a signal comes
};

close_state g_state;

// What a guarded child and the program both see: a page shared across the
// fork.
struct shared_fork_state {
    std::atomic<int> closing{0}; // a close signal came
    std::atomic<pid_t> child{0}; // the guarded child, while it may live
};

static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler may only touch lock-free atomics");

std::atomic<shared_fork_state*> g_shared{nullptr};
std::atomic<bool> g_claimed{false};  // a thread is guarded
std::atomic<bool> g_guarding{false}; // and its fields are set
pthread_t g_guarded_thread{};
pid_t g_guarded_parent = 0;

shared_fork_state* shared_state()
{
    static shared_fork_state* const state = [] {
        void* page = ::mmap(nullptr, sizeof(shared_fork_state), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return static_cast<shared_fork_state*>(nullptr);
        auto* state = new (page) shared_fork_state;
        g_shared.store(state);
        return state;
    }();
    return state;
}

// Kills the guarded child, if any. Async-signal-safe.
void close_guarded_child()
{
    shared_fork_state* shared = g_shared.load();
    if (!shared)
        return;
    shared->closing.store(1);
    const pid_t child = shared->child.load();
    if (child > 0)
        ::kill(child, SIGKILL);
}

// Runs in the child of every fork; only the guarded thread's children are
// bound. Async-signal-safe only.
void bind_forked_child()
{
    if (!g_guarding.load() || !::pthread_equal(::pthread_self(), g_guarded_thread))
        return;
    g_guarding.store(false); // the child's own forks are its business
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != g_guarded_parent) // the program ended meanwhile
        ::_exit(1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &fallback, nullptr);
    shared_fork_state* shared = g_shared.load();
    if (!shared)
        return;
    shared->child.store(::getpid());
    // Seen after the program's handler read the child: one of the two ends it.
    if (shared->closing.load())
        ::_exit(1);
}

void drain_pipe()
{
    char bytes[16];
    while (g_state.pipe[0] >= 0 && ::read(g_state.pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// A second signal: the process ends by the signal's default action, as it
// would have without our handler.
void end_at_once(int sig)
{
    close_guarded_child();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig); // pending while the handler blocks it
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + sig);
}

// Async-signal-safe only.
void handler(int sig)
{
    const int saved_errno = errno;
    int expected = 0;
    if (!g_state.received.compare_exchange_strong(expected, sig))
        end_at_once(sig);
    close_guarded_child();
    const char byte = 1;
    const ssize_t written = ::write(g_state.pipe[1], &byte, 1);
    (void)written;
    errno = saved_errno;
}

} // namespace

bool install_close_signals()
{
    if (g_state.installed)
        return true;
    if (g_state.pipe[0] < 0 && ::pipe2(g_state.pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_state.received = 0;
    g_state.taken = false;
    g_state.noted = false;
    drain_pipe();

    struct sigaction action {};
    action.sa_handler = &handler;
    // Restarted calls: a system call interrupted by the note goes on.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        bool ok = ::sigaction(kSignals[i], nullptr, &current) == 0;
        // A signal ignored on purpose (nohup) stays ignored.
        const bool ignored = ok && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
        g_state.handled[i] = ok && !ignored;
        if (g_state.handled[i])
            ok = ::sigaction(kSignals[i], &action, &g_state.previous[i]) == 0;
        if (!ok) {
            for (int j = 0; j < i; ++j)
                if (g_state.handled[j])
                    ::sigaction(kSignals[j], &g_state.previous[j], nullptr);
            return false;
        }
    }
    g_state.installed = true;
    return true;
}

void remove_close_signals()
{
    if (!g_state.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        if (g_state.handled[i])
            ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
    g_state.received = 0;
    g_state.taken = false;
    g_state.noted = false;
    if (shared_fork_state* shared = g_shared.load()) {
        shared->closing.store(0);
        if (!g_guarding.load())
            shared->child.store(0);
    }
    drain_pipe();
}

bool close_signals_installed() { return g_state.installed; }

int close_signal_waiting() { return g_state.taken ? 0 : g_state.received.load(); }

int take_close_signal()
{
    const int sig = g_state.received.load();
    if (sig == 0 || g_state.taken.exchange(true))
        return 0;
    drain_pipe();
    return sig;
}

bool close_signal_received() { return g_state.received.load() != 0; }

int note_close_signal()
{
    const int sig = g_state.received.load();
    if (sig == 0 || g_state.noted.exchange(true))
        return 0;
    return sig;
}

close_guarded_forks::close_guarded_forks()
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &bind_forked_child); });
    shared_fork_state* shared = shared_state();
    if (!shared || g_claimed.exchange(true))
        return;
    shared->child.store(0);
    if (g_state.received.load() != 0)
        shared->closing.store(1);
    g_guarded_thread = ::pthread_self();
    g_guarded_parent = ::getpid();
    active_ = true;
    g_guarding.store(true);
}

close_guarded_forks::~close_guarded_forks()
{
    if (!active_)
        return;
    g_guarding.store(false);
    if (shared_fork_state* shared = g_shared.load())
        shared->child.store(0);
    g_claimed.store(false);
}

int close_signal_descriptor() { return g_state.installed ? g_state.pipe[0] : -1; }

const char* close_signal_name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

} // namespace platform
