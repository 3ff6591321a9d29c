/*
 * Holds one atomic process-wide flag, so threads can set and read it without a lock.
 */
#include "game/logic/SurveyMode.h"

#include <atomic>

namespace talvo::kiln_game::gui {

namespace {

std::atomic<bool> survey_mode{false};

} // namespace

bool is_survey_mode() { return survey_mode.load(); }

void set_survey_mode(bool on) { survey_mode.store(on); }

} // namespace talvo::kiln_game::gui
