// Dialog page editing over a dialog's property file as a modder writes it:
// the first byte picks the clicked page, the second the edits (insertion,
// deletion, the default-dialog copy); the rest is the scene's property
// file, whose "root/d" node is the dialog. No file may crash an edit, and
// "pages_count" moves by exactly one on each edit that reports a change.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/gui/dialogs/DialogPageEditing.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace fuzz_dialog_pages {
namespace {

const std::string base = "root/d";
constexpr const char* scene_id = "scene";

bool Register(talvo::kiln::PropertyManagerSelecter& selecter, const std::string& id, const std::string& name,
              const std::string& text)
{
    const std::string path = fuzz::write_scratch_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    try {
        selecter.register_property_manager(id, path);
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

int PagesCount(talvo::properties::PropertyManager& manager)
{
    talvo::properties::Properties* set = manager.find(base);
    talvo::properties::Property* count = set ? set->property("pages_count") : nullptr;
    return count ? talvo::properties::text_to_int(count->value()) : 0;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_dialog_pages)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_dialog_pages)(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int index = data[0] % 8;
    const unsigned edits = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    talvo::kiln::PropertyManagerSelecter selecter;
    talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
    selecter.close_all(); // nothing is written back
    if (Register(selecter, scene_id, "scene.xml", text) &&
        Register(selecter, talvo::kiln::lang_property_manager_id, "lang.xml", text) &&
        Register(selecter, talvo::kiln::common_property_manager_id, "common.xml", text)) {
        talvo::properties::PropertyManager& scene = *selecter.find_property_manager(scene_id);
        if (edits & 4)
            talvo::kiln_game::gui::create_dialog_from_default("root/e", scene_id);
        if (edits & 1) {
            const int before = PagesCount(scene);
            if (talvo::kiln_game::gui::insert_dialog_page(base, scene_id, index) &&
                static_cast<long long>(PagesCount(scene)) != static_cast<long long>(before) + 1 && before != 0x7fffffff)
                std::abort();
        }
        if (edits & 2) {
            const int before = PagesCount(scene);
            if (talvo::kiln_game::gui::delete_dialog_page(base, scene_id, index) && PagesCount(scene) != before - 1)
                std::abort();
        }
        (void)talvo::kiln_game::gui::parse_page_path(text, base + "/page_");
    }
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    return 0;
}

} // namespace fuzz_dialog_pages
