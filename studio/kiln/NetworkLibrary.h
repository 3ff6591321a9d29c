#pragma once

// The network library under the statistics sender (libcurl): initialised
// once per process, by whichever of its users asks first, and released at
// the end of the run.

namespace talvo::kiln {

// Initialises the library (TLS and sockets) when no call has done so yet;
// true when this call did it. A failure is logged; later requests report
// their own errors. Safe from any thread.
bool init_network_library();
// Whether a call of init_network_library has initialised it.
bool network_library_initialised();
// Releases the library once every user has stopped (the program's exit
// step). Initialising again afterwards does nothing.
void cleanup_network_library();

}  // namespace talvo::kiln
