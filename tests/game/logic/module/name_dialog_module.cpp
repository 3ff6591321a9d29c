// A stand-in for the editor dialogs module whose text dialog answers what
// the test program scripts through its exported "name_dialog_test_answer"
// (cancelled when the program has none).

#include <dlfcn.h>

#include <string>
#include <vector>

#include "game/logic/DeveloperModules.h"

namespace {

using talvo::kiln_game::mfc_extentions::EnterTextDialogInterface;
using talvo::kiln_game::mfc_extentions::GameConditionEntry;
using talvo::kiln_game::mfc_extentions::GameConditionsDialogCallbackInterface;
using talvo::kiln_game::mfc_extentions::GameConditionsDialogInterface;

class Conditions : public GameConditionsDialogInterface {
public:
    void set_callback(GameConditionsDialogCallbackInterface*) override {}
    bool edit(std::vector<GameConditionEntry>&) override { return false; }
};

class Text : public EnterTextDialogInterface {
public:
    bool edit(std::string* text) override
    {
        using Answer = bool (*)(std::string*);
        auto answer = reinterpret_cast<Answer>(::dlsym(RTLD_DEFAULT, "name_dialog_test_answer"));
        return answer && answer(text);
    }
};

Conditions conditions;
Text text;

} // namespace

extern "C" __attribute__((visibility("default"))) GameConditionsDialogInterface* game_conditions_dialog_interface()
{
    return &conditions;
}

extern "C" __attribute__((visibility("default"))) EnterTextDialogInterface* enter_text_dialog_interface() { return &text; }
