#pragma once
// The steps at the start and at the end of the program's main that make
// and release the process-wide objects whose order matters. Everything else
// process-wide is made on first use (function-local objects) and goes at
// exit in the reverse order of its making.
//
//   int main(int argc, char** argv) {
//       talvo::kiln_game::orvelle::start_process();
//       compose::InstallParts();
//       ...                     // the run, ending with the Lua state
//                               // closed and the application destroyed
//       talvo::kiln_game::orvelle::end_process();
//       return result;
//   }

namespace talvo::kiln_game::orvelle {

// In this order: the studio library's log channels, so they take their
// settings records before the log is started; the program's two random
// generators in their start state; the crash catcher; the signals that
// close the program as its window's close does; the network library,
// once for the process; the Direct3D trace channels (a trace file is made
// by its first line only); the device's adapter becomes the display the
// program runs on (its desktop mode and mode list). False when the crash catcher cannot be installed
// (logged; the run goes on without it).
bool start_process();

// After the program body, in the reverse order: the Lua debug window's
// holder and the actions debugger's holder detach their callbacks and
// unload their modules; profile blocks a script left open are closed; the
// network library is released; the signal handlers that were in force
// before start_process come back (the close signals', then the crash
// catcher's).
void end_process();

} // namespace talvo::kiln_game::orvelle
