/*
 * Hands the command line to the crash reporter and returns its result as the exit code.
 */
#include "crashreport/windows/Reporter.h"

int main(int argc, char** argv) { return Kiln::RunCrashReporter(argc, argv); }
