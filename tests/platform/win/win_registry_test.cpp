// Registry values in the registry file: writing, reading, case, sizes, the
// text form and what a damaged file reads as.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/win_registry.h"

namespace win_registry_test {

using namespace platform;

namespace {

// Gives each test a registry file of its own in a temporary folder, so that no test sees another's
// values or the user's.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/registry_test_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // The folder "sub" doesn't exist yet, so the first write has to create it.
        set_registry_file(folder_ + "/sub/registry.txt");
    }
    void TearDown() override
    {
        // The registry is pointed away from the temporary folder before that folder is deleted.
        set_registry_file("");
        std::filesystem::remove_all(folder_);
    }

    // Succeeds only if the value exists, has type REG_DWORD and is exactly four bytes long. It
    // looks under HKEY_CURRENT_USER alone.
    static bool Dword(std::string_view key, std::string_view name, std::uint32_t& out)
    {
        std::uint32_t type = 0;
        // Goes in as the size of the buffer and comes back as the size of the value.
        std::uint32_t length = sizeof out;
        return registry_query_value(HKEY_CURRENT_USER, key, name, type, &out, length) && type == REG_DWORD && length == 4;
    }

    // Read as binary so that line ends arrive as stored. A file that can't be opened gives an
    // empty string.
    std::string FileText() const
    {
        std::ifstream in(folder_ + "/sub/registry.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder_;
};

TEST_F(Registry, ValuesComeBackWithTheirTypeWhateverTheCase)
{
    const std::uint32_t v = 85;
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product", "MusicVolume", REG_DWORD, &v, 4));
    std::uint32_t got = 0;
    EXPECT_TRUE(Dword("software\\studio\\PRODUCT", "musicvolume", got));
    EXPECT_EQ(got, 85u);
    EXPECT_FALSE(Dword("SOFTWARE\\Studio\\Product", "SfxVolume", got));
    // A value belongs to its exact key and isn't found by asking the parent.
    EXPECT_FALSE(Dword("SOFTWARE\\Studio", "MusicVolume", got));
    std::uint32_t type = 0, length = 4;
    EXPECT_FALSE(registry_query_value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Studio\\Product", "MusicVolume", type, &got, length))
        << "roots are apart";

    const std::uint32_t w = 50;
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "SOFTWARE\\STUDIO\\Product", "MUSICVOLUME", REG_DWORD, &w, 4));
    EXPECT_TRUE(Dword("SOFTWARE\\Studio\\Product", "MusicVolume", got));
    EXPECT_EQ(got, 50u) << "the same value, replaced";
    // A single record shows that the write with different case replaced the value and did not add
    // a second one.
    EXPECT_EQ(parse_registry(FileText()).size(), 1u);
}

TEST_F(Registry, ABufferTooSmallSaysWhatIsNeeded)
{
    const std::string text = "Device lost: out of video memory";
    // The length leaves out the closing null, and the registry adds none: 32 bytes go in and 32
    // are reported back.
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "K\\Test3D", "RuntimeError", REG_SZ, text.data(),
                                   static_cast<std::uint32_t>(text.size())));
    char small[8];
    std::uint32_t type = 0, length = sizeof small;
    // The query fails for want of room, but length still changes from 8 to the 32 bytes needed.
    EXPECT_FALSE(registry_query_value(HKEY_CURRENT_USER, "K\\Test3D", "RuntimeError", type, small, length));
    EXPECT_EQ(length, text.size());
    length = 0;
    // A null buffer only asks for the size, and that succeeds even with a length of 0.
    EXPECT_TRUE(registry_query_value(HKEY_CURRENT_USER, "K\\Test3D", "RuntimeError", type, nullptr, length));
    EXPECT_EQ(length, text.size());
    std::string back(length, '\0');
    EXPECT_TRUE(registry_query_value(HKEY_CURRENT_USER, "K\\Test3D", "RuntimeError", type, back.data(), length));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(back, text);
    // "K" holds no value of its own; it exists because a key below it does.
    EXPECT_TRUE(registry_key_exists(HKEY_CURRENT_USER, "k"));
    EXPECT_TRUE(registry_key_exists(HKEY_CURRENT_USER, "K\\test3d"));
    // Keys match by whole path parts, so the beginning of "Test3D" is not a key.
    EXPECT_FALSE(registry_key_exists(HKEY_CURRENT_USER, "K\\Test"));
}

TEST_F(Registry, EmptyAndOversizedValues)
{
    // A null pointer is accepted together with a length of 0. With a length of 4, as at the end of
    // this test, it is refused.
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "K", "Empty", REG_BINARY, nullptr, 0));
    std::uint32_t type = 0, length = 10;
    char buffer[10];
    EXPECT_TRUE(registry_query_value(HKEY_CURRENT_USER, "K", "Empty", type, buffer, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(type, REG_BINARY);
    // One byte over the limit, the smallest size that must be refused.
    const std::string big(registry_value_max + 1, 'x');
    EXPECT_FALSE(
        registry_set_value(HKEY_CURRENT_USER, "K", "Big", REG_BINARY, big.data(), static_cast<std::uint32_t>(big.size())));
    EXPECT_FALSE(registry_set_value(HKEY_CURRENT_USER, "K", "Null", REG_BINARY, nullptr, 4));
}

TEST_F(Registry, NamesWithAnyBytesSurviveTheTextForm)
{
    // The tab and the newline would clash with the field and line separators, and the percent sign
    // with the escape sign. The other rows try empty fields, a root and a type without names here,
    // and bytes that aren't valid UTF-8.
    const std::vector<registry_value> values = {
        {HKEY_CURRENT_USER, "Soft ware\\Tab\there", "New\nline%25", REG_SZ, {'a', 0, '\n', 0xFF}},
        {HKEY_LOCAL_MACHINE, "", "", REG_NONE, {}},
        {0x12345678, "K\\\x01\x7F", "\xE9t\xE9", 77, {1, 2, 3}},
    };
    const std::string text = format_registry(values);
    EXPECT_EQ(text.substr(0, 16), "kiln registry 1\n");
    const auto back = parse_registry(text);
    ASSERT_EQ(back.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].root, values[i].root);
        EXPECT_EQ(back[i].key, values[i].key);
        EXPECT_EQ(back[i].name, values[i].name);
        EXPECT_EQ(back[i].type, values[i].type);
        EXPECT_EQ(back[i].data, values[i].data);
    }
    // One header line and three values make four newlines; an unescaped newline in a name would
    // add a fifth.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "one line per value";
}

TEST_F(Registry, DamagedLinesAreSkippedAndAForeignFileReadsEmpty)
{
    // The fields are root, key, name, type and data, separated by tabs. The data is hex in byte
    // order, so 55000000 is the number 0x55, or 85, with its low byte first.
    const std::string good = "80000001\tK\tV\t4\t55000000\n";
    const std::string text = std::string("kiln registry 1\n") + good + "80000001\tK\tA\t4\t5\n" // odd hex
                             + "80000001\tK\tB\t4\tZZ\n"                                        // not hex
                             + "8000000G\tK\tC\t4\t00\n"                                        // bad root
                             + "80000001\tK\tD\t4\n"                                            // four fields
                             + "80000001\tK\tE\t4\t00\textra\n"                                 // six fields
                             + "80000001\tK%2\tF\t4\t00\n"                                      // cut escape
                             + "80000001\tK\tG\t99999999999\t00\n"                              // type too big
                             + "80000001\tK\tv\t4\t56000000\r\n";                               // replaces V
    const auto values = parse_registry(text);
    // The last line names the same value in lower case and ends in a carriage return. It must
    // still be accepted and replace V, which leaves one value with 0x56 as its first byte.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].data, (std::vector<std::uint8_t>{0x56, 0, 0, 0}));
    // Without the header line even a well-formed record is ignored.
    EXPECT_TRUE(parse_registry("something else\n" + good).empty());
    EXPECT_TRUE(parse_registry("").empty());
}

TEST_F(Registry, AWriteKeepsTheOtherValuesAndAMissingFileReadsEmpty)
{
    std::uint32_t got = 0;
    EXPECT_FALSE(Dword("K", "A", got));
    const std::uint32_t a = 1, b = 2;
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "K", "A", REG_DWORD, &a, 4));
    ASSERT_TRUE(registry_set_value(HKEY_CURRENT_USER, "K\\Sub", "B", REG_DWORD, &b, 4));
    // The second write must carry over the value already in the file, or A would be lost here.
    EXPECT_TRUE(Dword("K", "A", got));
    EXPECT_EQ(got, 1u);
    EXPECT_TRUE(Dword("K\\Sub", "B", got));
    EXPECT_EQ(got, 2u);
    // The temporary file, named after the process ID, must not be left beside the registry file.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/sub/registry.txt." + std::to_string(::getpid()) + ".tmp"));
}

TEST_F(Registry, AnUnwritableFileFailsTheWrite)
{
    // An ordinary file stands where a folder is needed, so the write fails even for root, whom
    // folder permissions would not stop.
    std::ofstream(folder_ + "/file") << "x";
    set_registry_file(folder_ + "/file/registry.txt");
    const std::uint32_t v = 1;
    EXPECT_FALSE(registry_set_value(HKEY_CURRENT_USER, "K", "A", REG_DWORD, &v, 4));
}

TEST(RegistryFile, LivesInTheUserDataFolder)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer. The pointer itself is later only
    // compared with null, to choose between restoring and unsetting.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/some data", 1);
    // The blank in the folder name is kept as it is, without quoting or escaping.
    EXPECT_EQ(registry_file(), "/tmp/some data/kiln/registry.txt");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace

} // namespace win_registry_test
