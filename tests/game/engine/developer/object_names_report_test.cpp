// The object-names report over level files and their objects folders: the
// rows of the find-by-name objects per scene and sub-scene, the copied
// pictures, and the names that never become paths.

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/graphics/image/ImageWriter.h"
#include "game/engine/developer/ObjectNamesReport.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace object_names_report_test {

namespace {

using namespace objectstest;
namespace fs = std::filesystem;

// An assertion in this helper ends only the helper, so the calling test runs on after a failed
// write and shows it again in its own checks. The folder is made first because the tests write
// into object folders that may not exist yet.
void write_png(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(2, 2));
    for (int i = 0; i < 4; ++i)
        image.Bits()[i] = 0xFF102030u;
    ASSERT_TRUE(ImageLib::WritePngFile(path.string(), image));
}

class ObjectNames : public EngineObjectsFixture {
protected:
    void level(const std::string& scene, const std::string& body)
    {
        // The scene name serves both as the file name and as the element under "scenes", so the
        // two always agree. The path is relative to the working folder.
        fs::create_directories("xml/levels");
        core_test::write_file("xml/levels/" + scene + ".xml",
                              "<root><scenes><" + scene + ">" + body + "</" + scene + "></scenes></root>");
    }
};

TEST_F(ObjectNames, RowsPerSceneAndSubSceneWithCopiedPictures)
{
    // Only cup, lamp and key are find-by-name objects. Table has a picture but another type, and
    // cellar has no objects at all, so neither may show up in the rows.
    level("hall", R"(<objects><cup object_type="item_by_name"/><lamp object_type="item_by_name"/>
                     <table object_type="material"/></objects>
                     <sub_scenes><attic><objects><key object_type="item_by_name"/></objects></attic>
                                 <cellar/></sub_scenes>)");
    level("garden", R"(<objects><rake object_type="material"/></objects>)");
    // The text stops in the middle of a tag. Such a level must not keep the others from being
    // reported.
    core_test::write_file("xml/levels/broken.xml", "<root><scenes><broken");
    const std::string hall = kv::scene_objects_folder("hall");
    write_png(fs::path(hall) / "cup.png");
    write_png(fs::path(hall) / "table.png");
    write_png(fs::path(kv::scene_objects_folder("hall", "attic")) / "key.png");
    // Only in the language variant of the data folder.
    std::string language_copy = hall;
    // The replacement below assumes that the path begins with the data folder. If it did not, the
    // copy would land in a wrong place and the lamp check would fail for no clear reason.
    ASSERT_EQ(language_copy.compare(0, kv::data_folder().size(), kv::data_folder()), 0) << hall;
    language_copy.replace(0, kv::data_folder().size(), kv::language_data_folder());
    write_png(fs::path(language_copy) / "lamp.png");
    write_png(fs::path(kv::scene_objects_folder("garden")) / "rake.png");

    kv::make_scene_objects_name_html();

    ASSERT_TRUE(fs::exists("object_names/object_names.html"));
    // The page and the rows are tested apart: the call above writes the page and copies pictures,
    // while this one returns the data to compare.
    const kv::ObjectNamesReport report = kv::collect_scene_objects_names();
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& [key, entries] : report)
        for (const kv::ObjectNameEntry& entry : entries)
            rows[key].push_back(entry.object_name + " " + entry.image_path + " " + entry.xml_key + " " +
                                std::string(entry.title.begin(), entry.title.end()));
    // Sorting keeps the test independent of the order in which objects are listed within a scene.
    for (auto& [key, list] : rows)
        std::sort(list.begin(), list.end());
    const std::string cup_key = kv::object_name_text_key("hall", "", "cup");
    // A sub-scene gets a key of its own, joined with "::". The title expected in each row is the
    // text key itself. Garden and the broken level have no entry.
    EXPECT_EQ(rows, (std::map<std::string, std::vector<std::string>>{
                        {"hall",
                         {"cup images/hall/cup.png " + cup_key + " " + cup_key,
                          "lamp images/hall/lamp.png " + kv::object_name_text_key("hall", "", "lamp") + " " +
                              kv::object_name_text_key("hall", "", "lamp")}},
                        {"hall::attic",
                         {"key images/hall/attic/key.png " + kv::object_name_text_key("hall", "attic", "key") + " " +
                          kv::object_name_text_key("hall", "attic", "key")}},
                    }));
    EXPECT_TRUE(fs::exists("object_names/images/hall/cup.png"));
    EXPECT_TRUE(fs::exists("object_names/images/hall/lamp.png"));
    EXPECT_TRUE(fs::exists("object_names/images/hall/attic/key.png"));
    EXPECT_FALSE(fs::exists("object_names/images/hall/table.png"));
    EXPECT_FALSE(fs::exists("object_names/images/garden")) << "a level without find-by-name objects";
}

TEST_F(ObjectNames, NoFindByNameObjectWritesNoPageButTheFolders)
{
    level("garden", R"(<objects><rake object_type="material"/></objects>)");
    kv::make_scene_objects_name_html();
    // The folders are made even when there is nothing to put in them; only the page depends on
    // having rows.
    EXPECT_TRUE(fs::is_directory("object_names/images"));
    EXPECT_FALSE(fs::exists("object_names/object_names.html"));
}

TEST_F(ObjectNames, ThePageEscapesContentTextsAndNamesThatLeadAwayAreRefused)
{
    const kv::ObjectNamesReport report{{"hall<1>", {{"images/hall/a\".png", "a", "k<ey>", L"Tom & \"Jerry\" \u0416"}}},
                                       {"empty", {}}};
    const std::string html = kv::ObjectNamesHtmlWriter().html(report);
    // The object name "a" does not appear: the page shows the picture, the title and the key.
    // Markup characters are escaped in all three and in the heading, and the Cyrillic letter
    // U+0416 comes out as the single byte C6, its Windows-1251 code. A scene without entries still
    // gets its heading rows.
    EXPECT_EQ(html, "<HTML><BODY BGCOLOR=EEEEFF>"
                    "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n"
                    "<TR> <TD colspan=\"3\"><b align=\"center\"> hall&lt;1&gt;: </b></TD></TR>"
                    "<TR>\n<TD> Object Image </TD><TD> Object Name </TD><TD> XML key </TD></TR>"
                    "<TR>\n<TD><IMG SRC=\"images/hall/a&quot;.png\"></TD><TD>Tom &amp; &quot;Jerry&quot; \xC6</TD>"
                    "<TD>k&lt;ey&gt;</TD></TR>"
                    "</TABLE>"
                    "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n"
                    "<TR> <TD colspan=\"3\"><b align=\"center\"> empty: </b></TD></TR>"
                    "<TR>\n<TD> Object Image </TD><TD> Object Name </TD><TD> XML key </TD></TR>"
                    "</TABLE>"
                    "</BODY></HTML>");
    EXPECT_EQ(kv::ObjectNamesHtmlWriter().html({}), "<HTML><BODY BGCOLOR=EEEEFF></BODY></HTML>");

    // A page that cannot be written is logged.
    kv::write_object_names_report("no_such_folder/object_names.html", report);
    EXPECT_FALSE(fs::exists("no_such_folder"));
    // The writer neither creates the folder nor throws, so the log is the only trace of the
    // failure.
    EXPECT_NE(log_text().find("cannot be written to no_such_folder/object_names.html"), std::string::npos);

    struct Case {
        const char* name;
        bool plain;
    };
    // Dots inside a name are fine, but an empty name, the two dot names, either kind of slash and
    // a colon are refused, since each could make a path point somewhere else.
    for (const Case& c : {Case{"hall", true}, Case{"a.b", true}, Case{"", false}, Case{".", false}, Case{"..", false},
                          Case{"../x", false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"c:x", false}})
        EXPECT_EQ(kv::is_plain_file_name(c.name), c.plain) << c.name;
}

} // namespace

} // namespace object_names_report_test
