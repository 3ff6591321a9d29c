// Resource walkers: folders of content files become resource descriptions
// (names, paths and types by extension), with the skipped names, animation
// folders, font images, companions, "common.xml" lists and the files that
// exist only in a language folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/logic/ResourcesWalker.h"
#include "studio/kiln/Sounds.h"
#include "support/game/logic/resources_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace resources_walker_test {

namespace {

using talvo::kiln_game::ResourceDescription;
using talvo::kiln_game::ResourcesWalker;
using talvo::kiln_game::ResourcesWalkerUseLang;

using Found = std::map<std::string, ResourceDescription>;

// Keys the descriptions by name so that a comparison ignores the order of the walk. emplace keeps
// the first entry and refuses a second of the same name, so a duplicate fails the test instead of
// vanishing in the map. It has to be EXPECT: an ASSERT cannot be used in a function that returns a
// value.
Found ByName(const std::vector<ResourceDescription>& descriptions)
{
    Found found;
    for (const ResourceDescription& d : descriptions)
        EXPECT_TRUE(found.emplace(d.name, d).second) << "twice: " << d.name;
    return found;
}

// The numbers follow the extension table below: 1 for images, 2 for .a3d, 3 for .txt, 4 for
// sounds, 5 for music and 0 for the rest. The delayed flag is true only for entries of the
// "delay_load_" lists.
ResourceDescription Desc(std::int32_t type, const char* name, const char* path, bool delayed = false)
{
    return {type, name, path, delayed};
}

class ResourcesWalkerTest : public resourcestest::ResourcesFixture {
protected:
    // A new walker serves each call, so nothing found earlier carries over. The order of the
    // descriptions is lost here; tests that check it use a walker directly.
    Found Walk(const std::string& root, const std::string& sub = "", const std::string& excludes = "")
    {
        ResourcesWalker walker(root);
        walker.walk(sub, excludes, "*");
        return ByName(walker.descriptions());
    }
};

TEST(ResourcesWalkerRules, TypesComeFromTheExtension)
{
    struct Case {
        const char* name;
        std::int32_t type;
    };
    // Matching is case-sensitive: "a.PNG" gives 0, so a name must be lowered before its type is
    // asked for. Only a dot after the last slash starts an extension, which makes "v1.2/noext" an
    // image like "noext". For sound files "music" in the path decides: "theme.ogg" is 4,
    // "music_theme.ogg" and "data/music/a.wav" are 5.
    const Case cases[] = {
        {"arial.txt", 3}, {"door.a3d", 2}, {"a.webp", 1},          {"a.ilnk", 1},           {"a.png", 1},
        {"a.jpg", 1},     {"a.gif", 1},    {"noext", 1},           {"v1.2/noext", 1},       {"click.wav", 4},
        {"theme.ogg", 4}, {"hit.mp3", 4},  {"music_theme.ogg", 5}, {"data/music/a.wav", 5}, {"a.bmp", 0},
        {"a.PNG", 0},     {"a.au", 0},     {"a.xml", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcesWalker::type_of(c.name), c.type) << c.name;
}

TEST(ResourcesWalkerRules, NamesThatAreNeverResources)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    // The "texture_" rule needs the prefix at the very start and a digit after it: "texture_1.png"
    // goes, while "texture_a.png", the bare "texture_" and "mytexture_1.png" stay. "old_door.png"
    // falls to the exclusion list passed below.
    const Case cases[] = {
        {".", false},
        {"..", false},
        {"thumbs.db", false},
        {"texture_1.png", false},
        {"texture_a.png", true},
        {"texture_", true},
        {"mytexture_1.png", true},
        {"old_door.png", false},
        {"door.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcesWalker::accept_name(c.name, {"old_"}), c.accepted) << c.name;
    // The walks below pass an empty exclusion string and still find files, so splitting that
    // string must not yield an empty item.
    EXPECT_FALSE(ResourcesWalker::accept_name("anything", {""})); // an empty item is in every name
}

TEST(ResourcesWalkerRules, NamesAndPaths)
{
    EXPECT_EQ(ResourcesWalker::resource_name("", "door.png"), "door");
    // Only the last extension is cut, so "a.b.png" keeps its ".a". An empty sub-folder, as in the
    // case before, adds no leading slash.
    EXPECT_EQ(ResourcesWalker::resource_name("menu/top", "a.b.png"), "menu/top/a.b");
    // The last argument says whether the extension stays in the path. Images are listed without
    // it; animations keep it.
    EXPECT_EQ(ResourcesWalker::resource_path("data/gui", "", "door.png", false), "data/gui/door");
    EXPECT_EQ(ResourcesWalker::resource_path("data/gui", "menu", "door.a3d", true), "data/gui/menu/door.a3d");
    // Only the ASCII letters change; "Ä" comes back as it went in.
    EXPECT_EQ(ResourcesWalker::to_lower("Data/GUI/Ä"), "data/gui/Ä");
}

TEST(ResourcesWalkerRules, ReplacingARootTakesWholeFoldersOnly)
{
    struct Case {
        const char* path;
        bool replaced;
        const char* result;
    };
    // After the root the path must end or go on with a slash of either kind. "database/a" begins
    // with the same four letters, but a "b" follows, so it is left alone. The root counts only at
    // the start, which rules out "other/data/a".
    const Case cases[] = {
        {"data", true, "data_en"},
        {"data/gui/a", true, "data_en/gui/a"},
        {"data\\gui\\a", true, "data_en\\gui\\a"},
        {"database/a", false, "database/a"},
        {"other/data/a", false, "other/data/a"},
    };
    for (const Case& c : cases) {
        // replace_root edits its argument in place, so each case works on a copy. When it returns
        // false the copy must be unchanged.
        std::string path = c.path;
        EXPECT_EQ(ResourcesWalkerUseLang::replace_root(path, "data", "data_en"), c.replaced) << c.path;
        EXPECT_EQ(path, c.result);
    }
}

TEST_F(ResourcesWalkerTest, FilesBecomeDescriptionsWithLowerCaseNames)
{
    Write("data/gui/Button.png");
    Write("data/gui/menu/Back.JPG");
    Write("data/gui/menu/frame");
    Write("data/gui/notes.bmp");
    Write("data/gui/door.a3d.txt");
    // The root is given in mixed case, yet the paths below must come back in lower case.
    const Found found = Walk("Data/GUI");
    // "Back.JPG" is an image although type_of knows only lower-case extensions, so lowering comes
    // first. "door.a3d.txt" counts by its last extension: type 3, with ".a3d" left in the name.
    // "notes.bmp" has type 0 and is still listed, extension included.
    const Found expected = {
        {"button", Desc(1, "button", "data/gui/button")},
        {"menu/back", Desc(1, "menu/back", "data/gui/menu/back")},
        {"menu/frame", Desc(1, "menu/frame", "data/gui/menu/frame")},
        {"notes", Desc(0, "notes", "data/gui/notes.bmp")},
        {"door.a3d", Desc(3, "door.a3d", "data/gui/door.a3d.txt")},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ResourcesWalkerTest, AFolderOfAnimationsGivesItsAnimationsAlone)
{
    Write("data/gui/anim/door.a3d");
    Write("data/gui/anim/Lid.A3D");
    Write("data/gui/anim/door_tex.png");
    Write("data/gui/anim/sub/deep.png");
    Write("data/gui/other.png");
    // One animation in "anim" is enough to drop the image beside it and the whole folder "sub"
    // below it. "Lid.A3D" counts as an animation too. "other.png" lies one level up and is not
    // touched by the rule.
    const Found found = Walk("data/gui");
    const Found expected = {
        {"anim/door", Desc(2, "anim/door", "data/gui/anim/door.a3d")},
        {"anim/lid", Desc(2, "anim/lid", "data/gui/anim/lid.a3d")},
        {"other", Desc(1, "other", "data/gui/other")},
    };
    EXPECT_EQ(found, expected);
}

// The folder walked and its sub-scenes' folders hold a scene's objects, one
// per file: an animation put among them (a copy of another object's, or a
// folder of that name) is one resource more, and hides none of the others.
// A folder below them that holds animations still gives those alone.
TEST_F(ResourcesWalkerTest, TheWalkedFolderAndItsSubScenesAreWalkedWholeBesideAnAnimation)
{
    Write("data/objects/studio/lnk.a3d");
    Write("data/objects/studio/background.png");
    Write("data/objects/studio/sounds/hum.wav");
    // Three depths are compared. "screen" is an ordinary sub-folder, so "film.png" is hidden by
    // the animation. "desk" lies directly under "sub_scenes", so "pen.png" stays beside
    // "drawer.a3d". "lid" is below a sub-scene's folder and gives its animation alone again.
    Write("data/objects/studio/screen/screen.a3d");
    Write("data/objects/studio/screen/film.png");
    Write("data/objects/studio/sub_scenes/desk/drawer.a3d");
    Write("data/objects/studio/sub_scenes/desk/pen.png");
    Write("data/objects/studio/sub_scenes/desk/lid/lid.a3d");
    Write("data/objects/studio/sub_scenes/desk/lid/lid_skin.png");
    Write("data/objects/studio/sub_scenes/kept.a3d");
    std::filesystem::create_directories(folder / "data/objects/studio/Folder.a3d");
    const Found found = Walk("data/objects/studio");
    const Found expected = {
        {"lnk", Desc(2, "lnk", "data/objects/studio/lnk.a3d")},
        {"background", Desc(1, "background", "data/objects/studio/background")},
        {"sounds/hum", Desc(4, "sounds/hum", "data/objects/studio/sounds/hum.wav")},
        {"screen/screen", Desc(2, "screen/screen", "data/objects/studio/screen/screen.a3d")},
        {"sub_scenes/desk/drawer", Desc(2, "sub_scenes/desk/drawer", "data/objects/studio/sub_scenes/desk/drawer.a3d")},
        {"sub_scenes/desk/pen", Desc(1, "sub_scenes/desk/pen", "data/objects/studio/sub_scenes/desk/pen")},
        {"sub_scenes/desk/lid/lid", Desc(2, "sub_scenes/desk/lid/lid", "data/objects/studio/sub_scenes/desk/lid/lid.a3d")},
        {"sub_scenes/kept", Desc(2, "sub_scenes/kept", "data/objects/studio/sub_scenes/kept.a3d")},
        // Named as an animation, it is one, and its load names it a folder.
        {"folder", Desc(2, "folder", "data/objects/studio/folder.a3d")},
    };
    EXPECT_EQ(found, expected);

    // A walk from a sub-folder takes that folder whole in the same way.
    const Found below = Walk("data/objects", "Studio");
    EXPECT_EQ(below.count("studio/background"), 1u);
    EXPECT_EQ(below.count("studio/lnk"), 1u);
    EXPECT_EQ(below.count("studio/screen/film"), 0u);
}

TEST_F(ResourcesWalkerTest, SkippedNamesFontImagesAndCompanions)
{
    Write("data/fonts/texture_1.png");
    Write("data/fonts/texture_a.png");
    Write("data/fonts/Thumbs.db");
    Write("data/fonts/arial.txt");
    Write("data/fonts/arial_.png");
    Write("data/fonts/_arial.png");
    Write("data/fonts/door.png");
    Write("data/fonts/door_.png");
    Write("data/fonts/old_skip/x.png");
    // "skip" matches inside the folder name "old_skip", so the image in it is never listed.
    // "arial_.png" and "_arial.png" yield to the font "arial.txt", and "door_.png" yields to
    // "door.png".
    const Found found = Walk("data/fonts", "", "skip; nothing");
    const Found expected = {
        {"texture_a", Desc(1, "texture_a", "data/fonts/texture_a")},
        {"arial", Desc(3, "arial", "data/fonts/arial.txt")},
        {"door", Desc(1, "door", "data/fonts/door")},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ResourcesWalkerTest, MusicBySoundName)
{
    Write("data/sounds/music_theme.ogg");
    Write("data/sounds/theme.ogg");
    const Found found = Walk("data/sounds");
    // Both files share one folder, so the file name alone makes the difference between types 5 and
    // 4.
    EXPECT_EQ(found.at("music_theme"), Desc(5, "music_theme", "data/sounds/music_theme.ogg"));
    EXPECT_EQ(found.at("theme"), Desc(4, "theme", "data/sounds/theme.ogg"));
}

TEST_F(ResourcesWalkerTest, ASubFolderWalkNamesBelowIt)
{
    Write("data/gui/menu/ok.png");
    Write("data/gui/top.png");
    // The sub-folder may be given in any case. It stays in the resource names, and "top.png" above
    // it is not visited.
    const Found found = Walk("data/gui", "Menu");
    const Found expected = {{"menu/ok", Desc(1, "menu/ok", "data/gui/menu/ok")}};
    EXPECT_EQ(found, expected);
}

TEST_F(ResourcesWalkerTest, AResourceListNamesResourcesByItsAttributes)
{
    Write("data/music/theme.ogg");
    // An attribute's name becomes the resource name, prefixed by the folder of the list; its value
    // gives the path and, through the extension, the type.
    Write("data/gui/menu/common.xml", "<root>"
                                      "<objects Zed=\"data/gui/Z.png\" alpha=\"data/anim/a.a3d\" font=\"data/f/x.txt\"/>"
                                      "<delay_load_objects later=\"data/gui/later.jpg\"/>"
                                      "<sounds click=\"data/sounds/Click.ogg\" theme=\"data/music/theme.wav\"/>"
                                      "<delay_load_sounds gone=\"data/music/gone.mp3\"/>"
                                      "</root>");
    // The walker is used directly because the order of the entries is part of the check, and
    // ByName would lose it.
    ResourcesWalker walker("data/gui");
    walker.walk("", "", "*");
    // Listed objects need no file on disk: "data/gui/Z.png" does not exist and is still described,
    // lowered and without its extension. Music is looked up instead: the list says "theme.wav",
    // the disk has "theme.ogg", and the description names the latter.
    const std::vector<ResourceDescription> expected = {
        Desc(1, "menu/zed", "data/gui/z"), // attribute names in byte order: "Zed" first
        Desc(2, "menu/alpha", "data/anim/a.a3d"),
        Desc(3, "menu/font", "data/f/x.txt"),
        Desc(1, "menu/later", "data/gui/later", true),
        Desc(4, "menu/click", "data/sounds/click"),
        Desc(5, "menu/theme", "data/music/theme.ogg"), // the extension that exists
        Desc(5, "menu/gone", "data/music/gone.wav", true),
    };
    EXPECT_EQ(walker.descriptions(), expected);
    // A missing music file gets a silent placeholder.
    EXPECT_EQ(Read("data/music/gone.wav"), talvo::kiln::placeholder_wav_bytes());
}

TEST_F(ResourcesWalkerTest, ABrokenResourceListAddsNothingAndTheWalkGoesOn)
{
    Write("data/gui/common.xml", "<<<not xml");
    Write("data/gui/a.png");
    Write("data/gui/sub/common.xml", "<root><objects ok=\"data/x.png\"/></root>");
    const Found found = Walk("data/gui");
    // The two are "a" and "sub/ok". Files of type 0 are normally listed, so this count also shows
    // that "common.xml" does not become a resource itself.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(found.count("a"), 1u);
    EXPECT_EQ(found.count("sub/ok"), 1u);
}

TEST_F(ResourcesWalkerTest, ResourceListsCannotPlacePlaceholdersOutsideTheContent)
{
    // The value contains "music", so it is of the kind for which a missing file would get a
    // placeholder.
    Write("data/gui/common.xml", "<root><sounds tune=\"../../escaped_music\"/></root>");
    const Found found = Walk("data/gui");
    EXPECT_EQ(found.count("tune"), 0u);
    // The two parent steps match the two ".." of the value, so a file written by following it
    // would be found here.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(folder.path()).parent_path().parent_path() / "escaped_music.wav"));
}

TEST_F(ResourcesWalkerTest, AListedPathThatHoldsAControlOrLeadsOutsideNamesNothing)
{
    constexpr const char* outside = "it leads outside the game's folders";
    struct Case {
        std::string value;
        const char* fault; // empty: listed
    };
    // The first value needs its length, or the string would end at the NUL: "data/gui/reel" is 13
    // characters, the NUL and "x" make 15. "data/../../outside/evil" goes one folder down and two
    // up, ending above the root. The last value also holds "..", but never climbs above the root,
    // so it is listed.
    const Case cases[] = {
        {std::string("data/gui/reel\0x", 15), "it holds a NUL character"},
        {"data/gui/reel\x01x", "it holds a control character"},
        {"../../../../../../../outside/evil", outside},
        {"data/../../outside/evil", outside},
        {"/outside/evil", outside},
        {"\\outside\\evil", outside},
        {"C:\\outside\\evil", outside},
        {"data/x/../gui/fine", ""},
    };
    for (const char* element : {"objects", "sounds"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(element) + " " + c.value);
            // Both elements use the same list and the same values, so what was already reported
            // must be forgotten before each case, or a line expected here could be missing.
            talvo::left_out_testing::reset();
            Write("data/gui/common.xml", "<root><" + std::string(element) + " item=\"" + c.value + "\"/></root>");
            // The log keeps growing over the cases; this mark cuts out what the next walk adds.
            const std::size_t before = log_text().size();
            const Found found = Walk("data/gui");
            EXPECT_EQ(found.count("item"), *c.fault ? 0u : 1u);
            const std::string line = log_text().substr(before);
            if (*c.fault) {
                EXPECT_NE(line.find("The resource list \"data/gui/common.xml\" names \""), std::string::npos) << line;
                EXPECT_NE(line.find(std::string("\", which is left out: ") + c.fault + "\n"), std::string::npos) << line;
            } else {
                EXPECT_EQ(line, "");
            }
            // A second walk over the same list must leave the log at the same length.
            Walk("data/gui");
            EXPECT_EQ(log_text().size(), before + line.size()) << "named once";
        }
    }
}

TEST_F(ResourcesWalkerTest, ArchivedFilesAreWalkedToo)
{
    Write("data/gui/disk.png");
    // The archive has to stay mounted during the walk, so the object is named and lives to the end
    // of the test. "deep" exists only in the archive, which shows that its folders are entered as
    // well as its files.
    resourcestest::MountedPak pak(folder / "data.pak", {{"data/gui/Packed.png", "x"}, {"data/gui/deep/In.a3d", "x"}});
    const Found found = Walk("data/gui");
    const Found expected = {
        {"disk", Desc(1, "disk", "data/gui/disk")},
        {"packed", Desc(1, "packed", "data/gui/packed")},
        {"deep/in", Desc(2, "deep/in", "data/gui/deep/in.a3d")},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ResourcesWalkerTest, AFolderThatLinksBackEndsTheWalk)
{
    Write("data/gui/a.png");
    // The link's target is relative to its own folder, so "loop" leads to "data", and
    // "data/gui/loop/gui/loop" and so on never ends by itself. The walk has to stop at a depth
    // limit.
    std::filesystem::create_directory_symlink("..", folder / "data/gui/loop");
    const Found found = Walk("data/gui");
    // Only this name is checked, because the same image may also be reached through the link under
    // longer names.
    EXPECT_EQ(found.count("a"), 1u);
    EXPECT_NE(log_text().find("nested too deep"), std::string::npos);
}

TEST_F(ResourcesWalkerTest, LanguageOnlyFilesJoinUnderDataPaths)
{
    Write("data/gui/title.png");
    Write("data_en/gui/title.png"); // a translated copy adds nothing
    Write("data_en/gui/only_here.png");
    Write("data_en/gui/menu/sub.png");
    ResourcesWalkerUseLang walker("data/gui", "data", "data_en");
    walker.walk("", "", "*");
    // The order counts: files of the data folder come first, then those found only in the language
    // folder. Their paths name "data" although the files lie in "data_en".
    const std::vector<ResourceDescription> expected = {
        Desc(1, "title", "data/gui/title"),
        Desc(1, "menu/sub", "data/gui/menu/sub"),
        Desc(1, "only_here", "data/gui/only_here"),
    };
    EXPECT_EQ(walker.descriptions(), expected);

    // With the same folder in both roles no file exists only in the language folder, so "title"
    // must not be added a second time.
    ResourcesWalkerUseLang same("data/gui", "data", "data");
    same.walk("", "", "*");
    EXPECT_EQ(same.descriptions().size(), 1u);
}

} // namespace

} // namespace resources_walker_test
