// Resource manifests: the vocabulary, ids and paths, defaults, and errors.

#include <gtest/gtest.h>

#include "support/framework/core/TempFolder.h"
#include "support/framework/core/resource_manager_fixture.h"

namespace manifest_test {

using rmtest::TestManager;

namespace {

class ManifestTest : public ::testing::Test {
protected:
    std::string Write(const std::string& body, const std::string& name = "resources.xml")
    {
        mTemp.Write(name, body);
        return mTemp.Path(name);
    }
    bool Read(const std::string& body)
    {
        mFile = Write(body);
        return mManager.ReadManifest(mFile);
    }
    // The error text of a manifest that fails at a line of this file.
    std::string At(const std::string& text, int line) const
    {
        return text + " on Line " + std::to_string(line) + " in File '" + mFile + "'";
    }

    fwtest::TempFolder mTemp;
    TestManager mManager;
    std::string mFile;
};

} // namespace

TEST_F(ManifestTest, EntryWithoutIdIsNamedAfterItsFile)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"Init\">"
                     "<Image path=\"images/ui/button.png\"/>"
                     "<Sound path=\"sounds\\click\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    const auto* image = mManager.Image("button");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPath, "images/ui/button.png");
    EXPECT_EQ(image->mResGroup, "Init");
    EXPECT_FALSE(image->mFromProgram);
    ASSERT_NE(mManager.Sound("click"), nullptr);
    EXPECT_EQ(mManager.Sound("click")->mPath, "sounds\\click");
    EXPECT_EQ(mManager.GroupIds("init"), (std::vector<std::string>{"button", "click"}));
}

TEST_F(ManifestTest, DefaultsGiveFolderAndIdPrefixAndPersist)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"g\">"
                     "<SetDefaults path=\"images\\\" idprefix=\"IMAGE_\"/>"
                     "<Image path=\"a.png\"/>"
                     "<Image path=\"!program\" id=\"LOGO\"/>"
                     "<Image path=\"!sys:Other\" id=\"B\" alphaimage=\"b_.png\" alphagrid=\"g.png\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    ASSERT_NE(mManager.Image("IMAGE_a"), nullptr);
    EXPECT_EQ(mManager.Image("IMAGE_a")->mPath, "images/a.png");
    const auto* logo = mManager.Image("IMAGE_LOGO");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->mPath, "!program");
    EXPECT_TRUE(logo->mFromProgram);
    const auto* other = mManager.Image("IMAGE_B");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mPath, "!sys:Other");
    EXPECT_FALSE(other->mFromProgram);
    EXPECT_EQ(other->mAlphaImage, "images/b_.png");
    EXPECT_EQ(other->mAlphaGridImage, "images/g.png");

    // A later manifest keeps the defaults and adds to the same tables.
    ASSERT_TRUE(mManager.ReadManifest(Write("<ResourceManifest><Resources id=\"G\">"
                                            "<Sound path=\"s\"/><SetDefaults path=\"\"/><Image path=\"c.png\"/>"
                                            "</Resources></ResourceManifest>",
                                            "second.xml")))
        << mManager.GetErrorText();
    ASSERT_NE(mManager.Sound("IMAGE_s"), nullptr);
    EXPECT_EQ(mManager.Sound("IMAGE_s")->mPath, "images/s");
    EXPECT_EQ(mManager.Image("IMAGE_c")->mPath, "/c.png");
    EXPECT_EQ(mManager.GroupIds("g"), (std::vector<std::string>{"IMAGE_a", "IMAGE_LOGO", "IMAGE_B", "IMAGE_s", "IMAGE_c"}));
}

TEST_F(ManifestTest, RepeatedIdFailsWithLineAndFile)
{
    EXPECT_FALSE(Read("<ResourceManifest>\n<Resources id=\"g\">\n"
                      "<Image path=\"a.png\" id=\"X\"/>\n"
                      "<Sound path=\"x\" id=\"X\"/>\n"
                      "<Image path=\"b.png\" id=\"X\"/>\n"
                      "<Image path=\"c.png\"/>\n"
                      "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.GetErrorText(), At("Resource already defined.", 5));
    EXPECT_TRUE(mManager.HadAlreadyDefinedError());
    EXPECT_EQ(mManager.Image("X")->mPath, "a.png");
    EXPECT_NE(mManager.Sound("X"), nullptr);
    EXPECT_EQ(mManager.Image("c"), nullptr); // reading stopped
}

TEST_F(ManifestTest, AllowedRedefinitionUpdatesTheFirstEntry)
{
    mManager.SetAllowAlreadyDefinedResources(true);
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"one\">"
                     "<Image path=\"a.png\" id=\"X\" rows=\"2\" extra=\"1\"/><Image path=\"b.png\"/>"
                     "</Resources><Resources id=\"two\">"
                     "<Image path=\"new.png\" id=\"X\" cols=\"3\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    const auto* x = mManager.Image("X");
    EXPECT_EQ(x->mPath, "new.png");
    EXPECT_EQ(x->mResGroup, "one");
    EXPECT_EQ(x->mRows, 1);
    EXPECT_EQ(x->mCols, 3);
    EXPECT_EQ(x->mXMLAttributes.count(L"extra"), 0u);
    EXPECT_EQ(mManager.GroupIds("one"), (std::vector<std::string>{"X", "b"}));
    EXPECT_TRUE(mManager.GroupIds("two").empty());
}

TEST_F(ManifestTest, GroupNamesIgnoreCase)
{
    ASSERT_TRUE(Read("<ResourceManifest>"
                     "<Resources id=\"Level1\"><Image path=\"a.png\"/></Resources>"
                     "<Resources id=\"LEVEL1\"><Image path=\"b.png\"/></Resources>"
                     "</ResourceManifest>"));
    EXPECT_EQ(mManager.GroupIds("level1"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(mManager.GetGroupResourceCount("LeVeL1"), 2);
}

TEST_F(ManifestTest, EntriesMustBeEmpty)
{
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"></Image></Resources>"
                     "</ResourceManifest>"));
    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"g\">\n<Image path=\"b.png\">text</Image>"
                      "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.GetErrorText(), At("Unexpected element found.", 2));
    EXPECT_NE(mManager.Image("b"), nullptr);
}

TEST_F(ManifestTest, ImageAttributes)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"g\">"
                     "<Image path=\"plain.png\"/>"
                     "<Image path=\"all.png\" a4r4g4b4=\"\" a8r8g8b8=\"1\" minsubdivide noalpha=\"0\""
                     " alphacolor=\"ff00Ff\" variant=\"v1\" rows=\" 3x\" cols=\"-2\"/>"
                     "<Image path=\"hex.png\" alphacolor=\"0x10\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    const auto* plain = mManager.Image("plain");
    EXPECT_TRUE(plain->mAutoFindAlpha);
    EXPECT_FALSE(plain->mA4R4G4B4 || plain->mA8R8G8B8 || plain->mMinimizeSubdivisions);
    EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mCols, 1);
    EXPECT_EQ(plain->mAnimInfo.mAnimType, Kiln::AnimInfo::AnimType_None);
    EXPECT_TRUE(plain->mAlphaImage.empty());
    const auto* all = mManager.Image("all");
    EXPECT_TRUE(all->mA4R4G4B4);
    EXPECT_TRUE(all->mA8R8G8B8);
    EXPECT_TRUE(all->mMinimizeSubdivisions);
    EXPECT_FALSE(all->mAutoFindAlpha);
    EXPECT_EQ(all->mAlphaColor, 0xFF00FFu);
    EXPECT_EQ(all->mVariant, "v1");
    EXPECT_EQ(all->mRows, 3);
    EXPECT_EQ(all->mCols, -2);
    EXPECT_EQ(all->mXMLAttributes.at(L"variant"), L"v1");
    EXPECT_EQ(mManager.Image("hex")->mAlphaColor, 0x10u);
}

TEST_F(ManifestTest, AnimationAttributes)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"g\">"
                     "<Image path=\"loop.png\" anim=\"LOOP\" cols=\"4\" framedelay=\"50\"/>"
                     "<Image path=\"pp.png\" anim=\"PingPong\" rows=\"4\" framedelay=\"10\" begindelay=\"100\""
                     " enddelay=\"200\"/>"
                     "<Image path=\"map.png\" anim=\"once\" cols=\"3\" framemap=\"2,,1\" perframedelay=\"5,0\"/>"
                     "<Image path=\"ignored.png\" anim=\"none\" framedelay=\"99\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    const Kiln::AnimInfo& loop = mManager.Image("loop")->mAnimInfo;
    EXPECT_EQ(loop.mAnimType, Kiln::AnimInfo::AnimType_Loop);
    EXPECT_EQ(loop.mNumCels, 4);
    EXPECT_EQ(loop.mTotalAnimTime, 200);

    const Kiln::AnimInfo& pp = mManager.Image("pp")->mAnimInfo;
    EXPECT_EQ(pp.mFrameMap, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pp.mNumCels, 6);
    EXPECT_EQ(pp.mPerFrameDelay, (std::vector<std::int32_t>{100, 10, 10, 10, 10, 200}));
    EXPECT_EQ(pp.mTotalAnimTime, 340);

    const Kiln::AnimInfo& map = mManager.Image("map")->mAnimInfo;
    EXPECT_EQ(map.mFrameMap, (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(map.mPerFrameDelay, (std::vector<std::int32_t>{5, 1, 1}));
    EXPECT_EQ(map.mTotalAnimTime, 7);

    EXPECT_EQ(mManager.Image("ignored")->mAnimInfo.mFrameDelay, 1);
}

TEST_F(ManifestTest, BadAnimationFailsButKeepsTheEntry)
{
    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"g\">\n\n<Image path=\"a.png\" anim=\"bounce\"/>"
                      "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.GetErrorText(), At("Invalid animation type.", 3));
    EXPECT_NE(mManager.Image("a"), nullptr);

    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"g\">"
                      "<Image path=\"huge.png\" anim=\"pingpong\" rows=\"2000000000\"/>"
                      "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.GetErrorText(), At("Too many animation cels.", 1));
}

TEST_F(ManifestTest, SoundAttributes)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"g\">"
                     "<Sound path=\"a\"/><Sound path=\"b\" volume=\" 0.25x\" pan=\"-300\"/>"
                     "<Sound path=\"c\" volume=\"junk\"/>"
                     "</Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.Sound("a")->mVolume, -1.0);
    EXPECT_EQ(mManager.Sound("a")->mPanning, 0);
    EXPECT_EQ(mManager.Sound("b")->mVolume, 0.25);
    EXPECT_EQ(mManager.Sound("b")->mPanning, -300);
    EXPECT_EQ(mManager.Sound("c")->mVolume, 0.0);
    EXPECT_EQ(mManager.Sound("c")->mSoundId, -1);
}

TEST_F(ManifestTest, FontAttributes)
{
    ASSERT_TRUE(Read("<ResourceManifest><Resources id=\"g\">"
                     "<Font path=\"!sys:Times New Roman\" id=\"SYS\" size=\"14\" bold=\"0\" underline=\"\"/>"
                     "<SetDefaults path=\"fonts\"/>"
                     "<Font path=\"big.txt\" image=\"big.png\" tags=\"a, b\"/>"
                     "</Resources></ResourceManifest>"))
        << mManager.GetErrorText();
    const auto* sys = mManager.FontEntry("SYS");
    EXPECT_TRUE(sys->mSysFont);
    EXPECT_EQ(sys->mPath, "Times New Roman");
    EXPECT_EQ(sys->mSize, 14);
    EXPECT_TRUE(sys->mBold);
    EXPECT_TRUE(sys->mUnderline);
    EXPECT_FALSE(sys->mItalic || sys->mShadow);
    const auto* big = mManager.FontEntry("big");
    EXPECT_FALSE(big->mSysFont);
    EXPECT_EQ(big->mPath, "fonts/big.txt");
    EXPECT_EQ(big->mImagePath, "big.png");
    EXPECT_EQ(big->mTags, "a, b");

    for (const char* size : {"0", "-3", "x"}) {
        EXPECT_FALSE(Read(std::string("<ResourceManifest><Resources id=\"g\"><Font path=\"!sys:Arial\" id=\"S") + size +
                          "\" size=\"" + size + "\"/></Resources></ResourceManifest>"))
            << size;
        EXPECT_EQ(mManager.GetErrorText(), At("SysFont needs point size", 1));
    }
    EXPECT_FALSE(Read("<ResourceManifest><Resources id=\"g\"><Font path=\"!sys:Arial\" id=\"none\"/>"
                      "</Resources></ResourceManifest>"));
    EXPECT_NE(mManager.FontEntry("none"), nullptr);
}

TEST_F(ManifestTest, StructureErrors)
{
    const struct {
        const char* body;
        std::string error;
    } cases[] = {
        {"", "Expecting ResourceManifest tag on Line 1"},
        {"<?xml version=\"1.0\"?>\n<!-- only a comment -->\n", "Expecting ResourceManifest tag on Line 3"},
        {"<Manifest/>", "Expecting ResourceManifest tag on Line 1"},
        {"<ResourceManifest><Group id=\"x\"/></ResourceManifest>", "Invalid Section 'Group' on Line 1"},
        {"<ResourceManifest>text<Resources id=\"x\"/></ResourceManifest>", "Element Not Expected 'text' on Line 1"},
        {"<ResourceManifest><Resources/></ResourceManifest>", "No id specified. on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Picture path=\"a\"/></Resources></ResourceManifest>",
         "Invalid Section 'Picture' on Line 1"},
        {"<ResourceManifest><Resources id=\"g\">words</Resources></ResourceManifest>",
         "Element Not Expected 'words' on Line 1"},
        {"<ResourceManifest><Resources id=\"g\"><Image id=\"x\"/></Resources></ResourceManifest>",
         "No path specified. on Line 1"},
        {"<ResourceManifest>\n<Resources id=\"g\">\n<Image path=\"a\"/>\n", "Unexpected End of File in group 'g' on Line 4"},
        {"<ResourceManifest><Resources id=\"g\"></Resource></ResourceManifest>",
         "End 'Resource' Doesn't Match Start 'Resources' on Line 1"},
    };
    for (const auto& c : cases) {
        TestManager manager;
        const std::string file = Write(c.body);
        EXPECT_FALSE(manager.ReadManifest(file)) << c.body;
        EXPECT_EQ(manager.GetErrorText(), c.error + " in File '" + file + "'") << c.body;
    }
}

TEST_F(ManifestTest, ClosingTagsAfterTheLastGroupAreOptional)
{
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"a\"><Image path=\"a.png\"/></Resources>"))
        << mManager.GetErrorText();
    EXPECT_TRUE(Read("<ResourceManifest></ResourceManifest><Resources id=\"b\"><Image path=\"b.png\"/></Resources>"))
        << mManager.GetErrorText();
    EXPECT_NE(mManager.Image("b"), nullptr);
}

TEST_F(ManifestTest, MissingFileIsReportedWithoutLine)
{
    EXPECT_FALSE(mManager.ReadManifest(mTemp.Path("absent.xml")));
    EXPECT_EQ(mManager.GetErrorText(), "Resource file not found: " + mTemp.Path("absent.xml"));
}

TEST_F(ManifestTest, EachReadStartsWithACleanErrorState)
{
    EXPECT_FALSE(mManager.ReadManifest(mTemp.Path("absent.xml")));
    EXPECT_TRUE(Read("<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/></Resources></ResourceManifest>"));
    EXPECT_EQ(mManager.GetErrorText(), "");
    EXPECT_NE(mManager.Image("a"), nullptr);
}

TEST_F(ManifestTest, ParserErrorsCarryLineAndFile)
{
    EXPECT_FALSE(Read("<ResourceManifest>\n<Resources id=\"g\">\n<Image path=\"a.png\"\x01/>"));
    EXPECT_EQ(mManager.GetErrorText(), At("Illegal Character", 3));
}

} // namespace manifest_test
