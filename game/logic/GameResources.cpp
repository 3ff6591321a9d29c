/*
 * Gives out the game's images, animations and fonts by name from three loaders, one each for
 * fonts, GUI and sounds. load() fills them from their folders and has to come before the look-ups,
 * which search the records it put there. step_all() then works through the loaders' steps. A
 * look-up that finds nothing mostly logs the file and returns null, so callers must expect null;
 * only a font that is listed but has no font record throws.
 */
#include "game/logic/GameResources.h"

#include <utility>

#include "framework/pak/PakFileAccess.h"
#include "game/logic/ResourcesWalker.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace talvo::kiln_game {

GameResources::GameResources(std::string data_folder, std::string language_folder, std::string fonts_folder,
                             std::string gui_folder, std::string sounds_folder)
    : data_folder_(std::move(data_folder)), language_folder_(std::move(language_folder)),
      fonts_folder_(std::move(fonts_folder)), gui_folder_(std::move(gui_folder)), sounds_folder_(std::move(sounds_folder))
{
}

GameResources::~GameResources() = default;

void GameResources::load()
{
    fill(fonts_, fonts_folder_);
    fill(gui_, gui_folder_);
    fill(sounds_, sounds_folder_);
}

// A loader that is already filled is skipped, so load() can be called again without walking the
// folders twice.
void GameResources::fill(ResourcesLoader& loader, const std::string& folder) const
{
    if (loader.filled())
        return;
    ResourcesWalkerUseLang walker(data_folder_ + "/" + folder, data_folder_, language_folder_);
    walker.walk("", "", "*");
    loader.fill(walker);
}

std::shared_ptr<Kiln::Image> GameResources::named_image(const std::string& name, const std::string& owner)
{
    // An empty name means that no picture is wanted, so it is not reported.
    if (name.empty())
        return nullptr;
    const std::string folder = data_folder_ + "/" + gui_folder_;
    // A name that names nothing is not looked up: it is named with why.
    if (talvo::refuse_content_path_in(talvo::log_error, "picture", folder, name, talvo::FileSense::seen, owner))
        return nullptr;
    const std::string file = folder + "/" + name;
    std::shared_ptr<Kiln::Image> found = gui_.image(name);
    ResourceDescription description;
    // Only a name without a record is reported as left out here. One that has a record but gives
    // no image returns null without a message from this method.
    if (!found && !gui_.find_description(name, description))
        report_left_out_picture(file, owner);
    return found;
}

// A listed animation answers with its recorded path. Otherwise the path is composed, and the
// ending is compared in lower case so that it is not doubled: "door" becomes "door.a3d", while
// "Door.A3D" stays as it is.
std::string GameResources::gui_animation_file(const std::string& name) const
{
    ResourceDescription description;
    if (gui_.find_description(name, description) && description.type == ResourceDescription::animation)
        return description.path;
    std::string file = data_folder_ + "/" + gui_folder_ + "/" + name;
    if (!ResourcesWalker::to_lower(name).ends_with(".a3d"))
        file += ".a3d";
    return file;
}

std::shared_ptr<kiln::a3d::Animation> GameResources::named_animation(const std::string& name, const std::string& owner)
{
    if (name.empty())
        return nullptr;
    if (talvo::refuse_content_path_in(talvo::log_error, "3-D animation", data_folder_ + "/" + gui_folder_, name,
                                      talvo::FileSense::read, owner))
        return nullptr;
    // Another file of the name (such as the track list beside it) is no
    // animation.
    ResourceDescription description;
    if (gui_.find_description(name, description) && description.type == ResourceDescription::animation) {
        std::shared_ptr<kiln::a3d::Animation> animation = gui_.animation(name);
        // A file that is there but cannot be read was named by its reader;
        // a resource list may name one that is not there.
        if (!animation && !Kiln::ExistsPakOrDisk(description.path))
            talvo::report_left_out_file(talvo::log_error, "3-D animation", description.path, talvo::FileSense::read, true,
                                        {}, owner);
        return animation;
    }
    const std::string file = gui_animation_file(name);
    // The name may hold folders of its own, so the split is at the last slash: with "data" and
    // "gui" as folders, "menu/door" gives "data/gui/menu" and "door.a3d". A slash is always found,
    // since the composed path joins its parts with one.
    const std::size_t slash = file.find_last_of('/');
    report_missing_animation(file.substr(0, slash), file.substr(slash + 1), owner);
    return nullptr;
}

// The quiet counterpart of font(): an unknown name, or a record of another type, gives null with
// no message and no exception.
std::shared_ptr<Kiln::Font> GameResources::find_font(const std::string& name)
{
    ResourceDescription description;
    if (name.empty() || !fonts_.find_description(name, description) || description.type != ResourceDescription::font)
        return nullptr;
    return fonts_.font(name);
}

std::shared_ptr<Kiln::Font> GameResources::font(const std::string& name)
{
    if (name.empty())
        return nullptr;
    ResourceDescription description;
    // Kept apart from the type test because the two failures end differently: no record at all
    // returns null, a record of another type throws.
    const bool listed = fonts_.find_description(name, description);
    if (listed && description.type == ResourceDescription::font)
        return fonts_.font(name);
    std::string file = data_folder_ + "/" + fonts_folder_ + "/" + name;
    if (!ResourcesWalker::to_lower(name).ends_with(".txt"))
        file += ".txt";
    // Without a file of the name the game has no such font, and its text
    // goes without; a picture whose descriptor is gone is a broken font.
    if (!listed) {
        talvo::report_left_out_file(talvo::log_error, "font", file, talvo::FileSense::seen, true, {});
        return nullptr;
    }
    // The claim decides only whether the line is logged; the exception follows in either case.
    if (talvo::claim_left_out_file(file, talvo::FileSense::seen))
        talvo::log_error << "The font \"" << file << "\" cannot be used: it is missing" << std::endl;
    TALVO_THROW(talvo::ContentError(file, "it is missing"));
}

// Builds the error and leaves the throwing to the caller. The reason is looked up with
// FileSense::read, the same sense that named_animation uses in its reports, and a general one
// stands in when none is known.
talvo::ContentError GameResources::unusable_gui_animation(const std::string& name) const
{
    const std::string file = gui_animation_file(name);
    std::string reason = talvo::left_out_file_reason(file, talvo::FileSense::read);
    if (reason.empty())
        reason = "it cannot be read as a 3-D animation";
    return talvo::ContentError(file, reason);
}

// The record tells the two cases apart: without one the file counts as missing, with one it is
// there but could not be used, and its recorded path is named.
talvo::ContentError GameResources::unusable_gui_picture(const std::string& name) const
{
    ResourceDescription description;
    if (!gui_.find_description(name, description))
        return talvo::ContentError(data_folder_ + "/" + gui_folder_ + "/" + name, "it is missing");
    return talvo::ContentError(description.path, "it cannot be read as a picture (it is damaged, or too large)");
}

void GameResources::list_resources(std::vector<ResourceDescription>& out) const
{
    out.clear();
    std::vector<ResourceDescription> part;
    for (const ResourcesLoader* loader : {&gui_, &fonts_, &sounds_}) {
        // The loader has to replace the contents of part, not add to them, or the records of the
        // loaders before it would be appended twice. The result is in the order GUI, fonts,
        // sounds.
        loader->list_resources(part);
        out.insert(out.end(), part.begin(), part.end());
    }
}

std::int32_t GameResources::resource_count() const
{
    return fonts_.record_count() + gui_.record_count() + sounds_.record_count();
}

// Sums the same three loaders as resource_count(), so a loader added to one belongs in the other
// too.
std::int32_t GameResources::steps_done() const { return fonts_.step_count() + gui_.step_count() + sounds_.step_count(); }

void GameResources::step_all()
{
    for (ResourcesLoader* loader : {&fonts_, &gui_, &sounds_})
        while (loader->step()) {
        }
}

// Asks for each listed font only for the effect of loading it and drops the result. Nothing is
// caught here, so an exception from one font ends the check and reaches the caller.
void GameResources::check_fonts()
{
    for (const auto& [name, record] : fonts_.records())
        if (record && record->type == ResourceDescription::font)
            fonts_.font(name);
}

} // namespace talvo::kiln_game
