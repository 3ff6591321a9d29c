#pragma once
// The object-names report of every level: the pictures of the objects the
// player finds by name, copied under "object_names/images/", and an HTML
// page listing, per scene and sub-scene, each picture with the object's
// displayed name and its text key.

#include <string>
#include <utility>
#include <vector>

namespace talvo::kiln_game::kv_engine {

struct ObjectNameEntry {
    // Relative to the report's folder.
    std::string image_path;
    std::string object_name;
    std::string xml_key;
    std::wstring title;
};

// Groups in order of discovery: scene [+ "::" + sub-scene], its rows.
using ObjectNamesReport = std::vector<std::pair<std::string, std::vector<ObjectNameEntry>>>;

class ObjectNamesHtmlWriter {
public:
    // One table per group: a caption row, a header row and a row per entry;
    // texts are escaped for HTML. False when the file cannot be written.
    bool write(const std::string& path, const ObjectNamesReport& report) const;
    std::string html(const ObjectNamesReport& report) const;
};

// Writes the page; a file that cannot be written is logged.
void write_object_names_report(const std::string& path, const ObjectNamesReport& report);

// Whether a name taken from the content may become one part of a written
// path: not empty, no separator, not "." or "..".
bool is_plain_file_name(const std::string& name);

// Walks "xml/levels/*.xml" and returns the report; copies the pictures.
ObjectNamesReport collect_scene_objects_names();
// Makes the folders, collects the report and writes
// "object_names/object_names.html" when it is not empty.
void make_scene_objects_name_html();

} // namespace talvo::kiln_game::kv_engine
