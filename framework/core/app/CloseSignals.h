#pragma once
// The signals that end a program when the player logs out, the system shuts
// down or the terminal goes (SIGTERM, SIGHUP, SIGINT) close the application
// as its window's close button does: the window layer's pump turns one into
// the main window's close, the game is saved as on any close and the
// program ends normally. A line in the log names the signal. A second such
// signal ends the process at once; the saves on disk are whole whatever the
// moment (each is written aside and renamed into place).

namespace Kiln {

// Installed by the program at start-up, after the crash catcher; false when
// the handlers cannot be installed.
bool InstallCloseSignals();
// Puts the handlers in force before back.
void RestoreCloseSignals();

} // namespace Kiln
