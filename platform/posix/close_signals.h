#pragma once
// The signals that ask the program to end (SIGTERM from a logout or a
// shutdown, SIGHUP when the session or terminal goes, SIGINT from Ctrl+C),
// taken as a request to close rather than an end where the program stands.
// The handler only notes the signal, with an atomic and a byte on a pipe;
// the window layer's message pump takes it and makes of it the close that
// the window's close button makes. Any further signal of the three, taken
// or not, ends the process at once by its default action.

namespace platform {

// Installs the handlers, keeping those in force before; a signal that was
// ignored stays ignored. Installing again changes nothing. False when a
// handler cannot be installed (then none is).
bool install_close_signals();
// Puts the previous handlers back and forgets a signal that came.
void remove_close_signals();
bool close_signals_installed();

// The signal that came and was not taken yet; 0 when none.
int close_signal_waiting();
// Takes the signal that came: its number, once; 0 when none waits.
int take_close_signal();
// A descriptor that turns readable when a signal comes and stays so until
// it is taken; -1 while the handlers are not installed.
int close_signal_descriptor();

// Whether a close signal came since the handlers were installed, taken or
// not: the program is closing, and nobody waits for what it asks.
bool close_signal_received();

// The signal that came, once, for whoever tells of it first (the pump that
// delivers it, a box it closed); 0 when none came or it was told already.
int note_close_signal();

// While one lives, each process the constructing thread forks (a message
// box shown by a child process) is bound to the program: it gets SIGKILL
// when the program ends, the close signals' default actions, and SIGKILL
// when a close signal comes; forked after one came, it ends at once. One
// thread at a time is guarded; a second guard meanwhile guards nothing.
class close_guarded_forks {
public:
    close_guarded_forks();
    ~close_guarded_forks();
    close_guarded_forks(const close_guarded_forks&) = delete;
    close_guarded_forks& operator=(const close_guarded_forks&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
};

// "SIGTERM", "SIGHUP", "SIGINT"; "a signal" for any other.
const char* close_signal_name(int signal);

} // namespace platform
