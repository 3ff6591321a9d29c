#pragma once
// The crash reporter program: reads what the crashed process handed over on
// its standard input, writes the report to the file named by "--report"
// ("crash.txt" in the user-data folder; without one, or where it cannot be
// written, to the standard error only), tells the crashed process so
// through the descriptor named by "--ack-fd", and then shows the crash
// windows unless the program asked for none or there is no display.

namespace Kiln {

// The program's main; returns its exit code.
int RunCrashReporter(int argc, char** argv);

} // namespace Kiln
