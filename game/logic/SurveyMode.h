#pragma once
// The process-wide survey-mode switch: off at start; the start-up switches
// it on for a build that ends with the survey. The survey screen and the
// "survey_mode" condition read it.

namespace talvo::kiln_game::gui {

bool is_survey_mode();
void set_survey_mode(bool on);

} // namespace talvo::kiln_game::gui
