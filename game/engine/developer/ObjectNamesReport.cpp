/*
 * Turns the level XML files and the object pictures on disk into a browsable HTML page.
 * make_scene_objects_name_html drives it: collect_scene_objects_names reads each level document,
 * sub_scene_rows matches the walked pictures against that document, and ObjectNamesHtmlWriter
 * formats the collected rows. Pictures are copied while the rows are being gathered, so the image
 * folder is filled before the page that links to it exists. No state is kept between runs; the
 * report passed from step to step holds everything.
 */
#include "game/engine/developer/ObjectNamesReport.h"

#include <fstream>
#include <memory>

#include "framework/graphics/image/ImageLibImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "framework/pak/PakArchive.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/ResourcesWalker.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/gui/Skin.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Relative to the current folder. Image paths stored in the rows leave this part out, because the
// page lies inside this folder and its links start from there.
const std::string report_folder = "object_names";
const std::string levels_folder = "xml/levels";

// Deleter for the search handle, so the search is closed on every way out of level_files.
struct LevelFindCloser {
    void operator()(PakFindHandle* handle) const { Kiln::CloseFindPakOrDisk(handle); }
};

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again:
// R&D becomes R&amp;D. Bytes outside the four special characters pass unchanged, including
// non-ASCII ones.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Returns bare file names; the caller must put levels_folder in front again before loading. No
// match gives an empty list.
std::vector<std::string> level_files()
{
    std::vector<std::string> files;
    PakFindData data;
    const std::unique_ptr<PakFindHandle, LevelFindCloser> handle(Kiln::FindFirstPakOrDisk(levels_folder + "/*.xml", data));
    if (!handle)
        return files;
    // The first search call has already filled data, so the entry is handled before the next one
    // is asked for.
    do {
        if ((data.dwFileAttributes & kPakFileAttributeDirectory) == 0)
            files.push_back(data.cFileName);
    } while (Kiln::FindNextPakOrDisk(handle.get(), data));
    return files;
}

// With no skin loaded the key itself stands in for the title, so the row still shows something
// readable.
std::wstring title_of(const std::string& key)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    return skin ? skin->text(key) : to_wstring(key);
}

// A file found only in the language variant is recorded under the data
// folder's path: read the variant first, as the resource manager does.
std::unique_ptr<ImageLib::Image> load_picture(const ResourcesWalkerUseLang& walker, const std::string& path)
{
    std::string local = path;
    // The path is rewritten in a copy. When the rewrite does not apply, or the variant does not
    // load, the recorded path is tried instead.
    if (ResourcesWalkerUseLang::replace_root(local, walker.data_folder(), walker.language_folder()))
        if (std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(local, true))
            return picture;
    return ImageLib::LoadImageFile(path, true);
}

// The rows of one scene or sub-scene; the pictures are copied as found.
std::vector<ObjectNameEntry> sub_scene_rows(const talvo::kiln::xml::Document& document, const std::string& scene,
                                            const std::string& sub_scene)
{
    std::vector<ObjectNameEntry> rows;
    // Without an objects node no picture could match, so the folder is not walked at all.
    if (!talvo::kiln::xml::select_node(document.nodes(), scene_objects_path(scene, sub_scene)))
        return rows;
    ResourcesWalkerUseLang walker(scene_objects_folder(scene, sub_scene), data_folder(), language_data_folder());
    walker.walk("", "", "*");
    // For sub-scene "attic" this is "sub_scenes/attic/", and a resource named
    // "sub_scenes/attic/lamp" is looked up in the XML as "lamp".
    const std::string sub_prefix = "sub_scenes/" + sub_scene + "/";
    const std::string folder = scene + (sub_scene.empty() ? "" : "/" + sub_scene);
    for (const ResourceDescription& resource : walker.descriptions()) {
        if (resource.type != ResourceDescription::image)
            continue;
        std::string name = resource.name;
        if (!sub_scene.empty() && name.compare(0, sub_prefix.size(), sub_prefix) == 0)
            name.erase(0, sub_prefix.size());
        // A name that still holds a slash lies deeper than this scene's own objects. It is
        // skipped, since the name becomes one part of the copied picture's path.
        if (!is_plain_file_name(name))
            continue;
        std::wstring type;
        // Only objects whose type is exactly item_by_name are reported; a picture with no such
        // attribute in the document is passed over.
        if (!talvo::kiln::xml::get_attribute(document.nodes(), scene_object_path(scene, sub_scene, name), "object_type",
                                             type) ||
            type != L"item_by_name")
            continue;
        const std::string image = "images/" + folder + "/" + name + ".png";
        if (std::unique_ptr<ImageLib::Image> picture = load_picture(walker, resource.path)) {
            const std::string target = report_folder + "/" + image;
            talvo::create_folders(target.c_str());
            ImageLib::WritePngFile(target, *picture);
        }
        const std::string key = object_name_text_key(scene, sub_scene, name);
        // The row is added whether or not the picture loaded, so the object's name and key stay in
        // the report.
        rows.push_back({image, name, key, title_of(key)});
    }
    return rows;
}

} // namespace

bool is_plain_file_name(const std::string& name)
{
    // The colon is refused along with both slashes, so a name such as "c:lamp" cannot be read as a
    // drive path.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

std::string ObjectNamesHtmlWriter::html(const ObjectNamesReport& report) const
{
    std::string out = "<HTML><BODY BGCOLOR=EEEEFF>";
    for (const auto& [key, rows] : report) {
        out += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n";
        out += "<TR> <TD colspan=\"3\"><b align=\"center\"> " + escaped(key) + ": </b></TD></TR>";
        out += "<TR>\n<TD> Object Image </TD><TD> Object Name </TD><TD> XML key </TD></TR>";
        for (const ObjectNameEntry& row : rows) {
            std::string title;
            // The wide title is narrowed to code page 1251 before escaping, because escaped works
            // on single bytes. The four characters it replaces are ASCII and keep their values in
            // that code page.
            to_narrow(row.title.c_str(), title, CP_1251);
            out += "<TR>\n<TD><IMG SRC=\"" + escaped(row.image_path) + "\"></TD><TD>" + escaped(title) + "</TD><TD>" +
                   escaped(row.xml_key) + "</TD></TR>";
        }
        out += "</TABLE>";
    }
    return out + "</BODY></HTML>";
}

bool ObjectNamesHtmlWriter::write(const std::string& path, const ObjectNamesReport& report) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << html(report);
    // Flushing forces the buffered text out before the stream is tested. A failed open also leaves
    // the stream in a failed state, so this one test covers opening and writing.
    if (file.flush())
        return true;
    log_error.write("The object-names report cannot be written to ") << path << '\n';
    return false;
}

ObjectNamesReport collect_scene_objects_names()
{
    ObjectNamesReport report;
    for (const std::string& file : level_files()) {
        const std::size_t dot = file.rfind('.');
        // "forest.xml" gives "forest". A name without a dot gives an empty scene, which the next
        // check rejects.
        const std::string scene = dot == std::string::npos ? std::string() : file.substr(0, dot);
        if (!is_plain_file_name(scene))
            continue;
        talvo::kiln::xml::Document document;
        if (!document.load(levels_folder + "/" + file))
            continue;
        // The empty first entry stands for the scene itself, so its group comes before those of
        // its sub-scenes.
        std::vector<std::string> sub_scenes{std::string()};
        if (const auto node = talvo::kiln::xml::select_node(document.nodes(), scene_sub_scenes_path(scene)))
            for (const auto& child : node->children)
                if (child && is_plain_file_name(child->name))
                    sub_scenes.push_back(child->name);
        for (const std::string& sub_scene : sub_scenes) {
            std::vector<ObjectNameEntry> rows = sub_scene_rows(document, scene, sub_scene);
            // Groups without rows are left out, which is what lets an empty report mean that
            // nothing was found. Scene "forest" with sub-scene "attic" is headed "forest::attic".
            if (!rows.empty())
                report.emplace_back(sub_scene.empty() ? scene : scene + "::" + sub_scene, std::move(rows));
        }
    }
    return report;
}

void write_object_names_report(const std::string& path, const ObjectNamesReport& report)
{
    ObjectNamesHtmlWriter().write(path, report);
}

void make_scene_objects_name_html()
{
    // No file of this name is written here; the path only tells create_folders which folders to
    // make. They must exist before the page is written, since the writer makes none.
    const std::string fake = report_folder + "/images/fake.txt";
    talvo::create_folders(fake.c_str());
    const ObjectNamesReport report = collect_scene_objects_names();
    // With nothing found, a page from an earlier run stays as it was.
    if (!report.empty())
        write_object_names_report(report_folder + "/object_names.html", report);
}

} // namespace talvo::kiln_game::kv_engine
