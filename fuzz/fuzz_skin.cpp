// Skin documents: any file serves as a skin's properties file (the text
// map) and as its text document, or the text document fails with the XML
// reader's error. Texts and typed values are read for the paths the file
// holds; texts written and saved read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"

namespace fuzz_skin {
namespace {

using talvo::kiln::Skin;

constexpr std::size_t kMaxPaths = 64;

// Fresh managers for every input, closed: nothing is written.
class Managers {
public:
    Managers()
    {
        talvo::kiln::PropertyManagerSelecter::set_instance(&mSelecter);
        mSelecter.close_all();
        mSelecter.register_property_manager(talvo::kiln::common_property_manager_id, "");
        mSelecter.register_property_manager(talvo::kiln::lang_property_manager_id, "");
    }
    ~Managers() { talvo::kiln::PropertyManagerSelecter::set_instance(nullptr); }
    Managers(const Managers&) = delete;
    Managers& operator=(const Managers&) = delete;

private:
    talvo::kiln::PropertyManagerSelecter mSelecter;
};

// Element and attribute paths of the text map, at most kMaxPaths.
std::vector<std::string> PathsOf(const Skin& skin)
{
    std::vector<std::string> paths;
    for (const auto& [key, value] : skin.text_map()) {
        if (paths.size() == kMaxPaths)
            break;
        paths.push_back(key);
    }
    paths.push_back("root/menu/@title");
    paths.push_back("root/menu");
    return paths;
}

void ReadValues(Skin& skin, const std::string& key)
{
    const std::size_t at = key.rfind("/@");
    const std::string node = at == std::string::npos ? key : key.substr(0, at);
    const std::string name = at == std::string::npos ? "value" : key.substr(at + 2);
    skin.dimensions(node);
    skin.position(node);
    skin.offset(node);
    skin.color(node);
    skin.get_bool(node, name, true);
    skin.get_string(node, name, "default");
    skin.data_path(node);
    // A stored value that is not a number fails even with a default.
    try {
        skin.float_variator_or(node, name, 1.0f);
    } catch (const std::runtime_error&) {
    }
    try {
        skin.float_variator(node, name);
    } catch (const std::runtime_error&) {
    }
    try {
        skin.value_exist(key);
    } catch (const std::runtime_error&) {
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_skin)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_skin)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.xml", data, size);
    const Managers managers;

    std::unique_ptr<Skin> skin;
    try {
        skin = std::make_unique<Skin>(nullptr, path, "en", path);
    } catch (const std::runtime_error&) {
        Skin map_only(nullptr, path, "en", "");
        for (const std::string& key : PathsOf(map_only))
            ReadValues(map_only, key);
        return 0;
    }
    skin->set_read_only(true);
    const std::vector<std::string> paths = PathsOf(*skin);
    for (const std::string& key : paths) {
        skin->text(key);
        skin->has_path(key);
        ReadValues(*skin, key);
    }

    // Written texts survive a save and a load.
    const std::wstring written = L"written \x0439 text";
    for (const std::string& key : paths)
        skin->write_text(key, written);
    skin->set_read_only(false);
    skin->close_document_lock();
    const std::string saved = skin->document().save_text();
    const std::string copy =
        fuzz::write_scratch_file("saved.xml", reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    Skin reread(nullptr, "", "en", copy);
    for (const std::string& key : paths) {
        if (skin->text(key) != reread.text(key))
            std::abort();
    }
    return 0;
}

} // namespace fuzz_skin
