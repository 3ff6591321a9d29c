#pragma once
// The one place that installs the parts: the implementations behind every
// face through which a lower layer reaches a higher one (the application's
// makers, the core's graphics makers, the resource faces) and the saved-class
// registrations. The program's start-up calls InstallParts before it makes
// the application object; tests that run the whole stack call it too.

namespace compose {

// Installs every part this build implements. Calling it again installs the
// same parts again, replacing whatever was put in their place.
void InstallParts();

// Removes every installed part, so that a test starts from none (the saved
// classes stay registered).
void ResetParts();

// Removes the scripts' parts alone (their custom-action executor and the
// value choosers' sink): the program's shut-down, once its scripts are gone.
void ResetScriptParts();

} // namespace compose
