/*
 * Runs the POSIX layer against the real system: folders taken from the environment, error texts,
 * the program's path, debug output, path lookup and file opening. Environment variables, overrides
 * and the debug sink belong to the whole process, so a test that changes one puts it back before
 * it ends. The file tests build their links, pipes and folders in a temporary folder and check
 * both the returned handle and, where the reason matters, last_error right after the failed call.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/posix/debug.h"
#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"
#include "platform/posix/process.h"
#include "support/core_fixture.h"

namespace posix_test {

namespace {

// Gives a variable a value, or removes it when the value is null, until the end of the scope.
// Objects for the same variable must end in reverse order of creation, which nested scopes ensure.
class Environment {
public:
    Environment(const std::string& name, const char* value) : name_(name)
    {
        // Read before the change below. The found flag tells a variable that was unset from one
        // that was set but empty, so the destructor can remove the first and restore the second.
        old_ = platform::environment_variable(name, &found_);
        if (value)
            platform::set_environment_variable(name, value);
        else
            platform::unset_environment_variable(name);
    }
    ~Environment()
    {
        if (found_)
            platform::set_environment_variable(name_, old_);
        else
            platform::unset_environment_variable(name_);
    }

private:
    std::string name_, old_;
    bool found_ = false;
};

} // namespace

TEST(PosixFolders, DataHomeFollowsXdgAndFallsBackToHome)
{
    // A known HOME makes the fallback predictable whoever runs the test.
    Environment home("HOME", "/home/tester");
    {
        // The trailing slash is dropped, so callers can add "/name" without doubling it.
        Environment data("XDG_DATA_HOME", "/srv/data/");
        EXPECT_EQ(platform::user_data_folder(), "/srv/data");
        EXPECT_EQ(platform::app_data_folder(), "/srv/data");
    }
    {
        // The XDG rules accept absolute paths only; a relative one would depend on the current
        // folder, so it counts as not set.
        Environment data("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(platform::user_data_folder(), "/home/tester/.local/share");
    }
    Environment data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::user_data_folder(), "/home/tester/.local/share");
}

TEST(PosixFolders, TempFolderEndsWithSeparator)
{
    {
        // Unlike the data folder, this one ends with a slash whether or not the variable has one,
        // so a file name can be appended directly.
        Environment tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(platform::temp_folder(), "/var/tmp/");
    }
    Environment tmp("TMPDIR", nullptr);
    EXPECT_EQ(platform::temp_folder(), "/tmp/");
}

TEST(PosixErrors, TextsHaveNoLineEnd)
{
    for (std::uint32_t code : {0u, 1u, 2u, 13u, 28u, 9999u}) {
        const std::string text = platform::error_text(code);
        // Calling back() on an empty string is undefined, and code 9999 has no text.
        if (!text.empty()) {
            EXPECT_NE(text.back(), '\n') << code;
        }
    }
    EXPECT_EQ(platform::error_text(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::error_text(9999), "") << "a code without system text";
}

TEST(PosixProcess, ExecutablePathAndOverride)
{
    const std::string real = platform::executable_path();
    // Holds the name of the test binary, so renaming that target breaks this check.
    EXPECT_NE(real.find("platform_posix_tests"), std::string::npos) << real;
    platform::set_executable_path_override("/x/y.bin");
    EXPECT_EQ(platform::executable_path(), "/x/y.bin");
    // An empty override means none: the real path must return unchanged, not an empty one.
    platform::set_executable_path_override("");
    EXPECT_EQ(platform::executable_path(), real);
    EXPECT_GT(platform::system_page_size(), 0u);
}

TEST(PosixDebug, OverrideAndSink)
{
    // 1 and 0 force the answer, so the checks hold whether or not the tests run under a debugger.
    platform::set_debugger_present_override(1);
    EXPECT_TRUE(platform::debugger_present());
    platform::set_debugger_present_override(0);
    EXPECT_FALSE(platform::debugger_present());
    platform::set_debugger_present_override(-1);
    // The captured text is shared between tests, so anything left by an earlier one is dropped
    // first.
    core_test::echoed().clear();
    const auto old = platform::set_debug_output_sink(&core_test::capture_echo);
    platform::debug_output("hello");
    // The old sink returns before the check, so later debug output does not end up in the captured
    // text.
    platform::set_debug_output_sink(old);
    EXPECT_EQ(core_test::echoed(), "hello");
}

TEST(PosixPaths, ResolveIgnoresCaseWhenTheExactPathIsMissing)
{
    core_test::TempFolder folder;
    std::filesystem::create_directories(folder / "Sounds/Music");
    core_test::write_file(folder / "Sounds/Music/Theme.OGG", "x");
    const std::string base = folder.path();
    // Backslashes become slashes and each part is matched against the folder's entries without
    // regard to case. From the first part that does not exist the rest stays as given: "sounds"
    // becomes "Sounds", but "new/file.txt" is kept. A trailing slash, "." and ".." also stay in
    // the result.
    struct Case {
        std::string given;
        std::string resolved;
    } cases[] = {
        {base + "\\sounds\\music\\theme.ogg", base + "/Sounds/Music/Theme.OGG"},
        {base + "/SOUNDS/Music/", base + "/Sounds/Music/"},
        {base + "/Sounds/Music/Theme.OGG", base + "/Sounds/Music/Theme.OGG"},
        {base + "\\sounds\\new\\file.txt", base + "/Sounds/new/file.txt"},
        {base + "/sounds/./music/../Music/theme.ogg", base + "/Sounds/./Music/../Music/Theme.OGG"},
        {"", ""},
        // The part before a NUL names a file; the whole names none.
        {base + "/Sounds/Music/Theme.OGG" + std::string(1, '\0') + "_0.wav", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolve_path(c.given), c.resolved) << c.given;
}

TEST(PosixPaths, PathTextHoldsNoControlByte)
{
    // Bytes from 0x80 up are allowed and need not form valid UTF-8: a lone 0xE9 passes. Both kinds
    // of slash pass too.
    EXPECT_TRUE(platform::is_path_text("data\\objects/studio/screen/hum_0 \xE9t\xE9.wav"));
    EXPECT_TRUE(platform::is_path_text(""));
    // The character is added as a char, so the NUL becomes part of the string. 0x1F is the last
    // control byte before the blank.
    for (const char bad : {'\0', '\n', '\r', '\t', '\x1F'})
        EXPECT_FALSE(platform::is_path_text(std::string("start_normal.snd") + bad)) << int(bad);
}

TEST(PosixFiles, WritersLockEachOtherOut)
{
    core_test::TempFolder folder;
    const std::string path = folder / "locked.txt";
    platform::file_open_options writer;
    // No lock is asked for here; opening for writing takes one by default.
    writer.write = writer.create = true;
    const platform::file_handle first = platform::open_file(path.c_str(), writer);
    ASSERT_NE(first, platform::invalid_file);
    EXPECT_TRUE(platform::file_locked_for_writing(path.c_str()));
    // The second open comes from the same process and must still fail, so the lock has to belong
    // to the open file and not to the process.
    EXPECT_EQ(platform::open_file(path.c_str(), writer), platform::invalid_file);
    EXPECT_EQ(platform::last_error(), static_cast<std::uint32_t>(EWOULDBLOCK));
    platform::file_open_options reader;
    reader.read = true;
    const platform::file_handle second = platform::open_file(path.c_str(), reader);
    EXPECT_NE(second, platform::invalid_file) << "readers share with writers";
    EXPECT_TRUE(platform::close_file(second));
    EXPECT_TRUE(platform::close_file(first));
    // Closing the writer is what releases the lock; the reader never held one that counts here.
    EXPECT_FALSE(platform::file_locked_for_writing(path.c_str()));
    EXPECT_FALSE(platform::close_file(platform::invalid_file));
}

TEST(PosixFiles, PrivateFilesRefuseLinksAndFolders)
{
    core_test::TempFolder folder;
    // The link is made before its target exists. A create that followed it would produce
    // target.txt, which the next check rules out; the second attempt covers a link whose target is
    // there.
    std::filesystem::create_symlink(folder / "target.txt", folder / "link.txt");
    platform::file_open_options options;
    options.write = options.create = options.private_file = true;
    EXPECT_EQ(platform::open_file((folder / "link.txt").c_str(), options), platform::invalid_file);
    EXPECT_FALSE(core_test::exists(folder / "target.txt"));
    core_test::write_file(folder / "target.txt", "x");
    EXPECT_EQ(platform::open_file((folder / "link.txt").c_str(), options), platform::invalid_file);
    const platform::file_handle own = platform::open_file((folder / "own.txt").c_str(), options);
    EXPECT_NE(own, platform::invalid_file);
    platform::close_file(own);

    platform::file_open_options reader;
    reader.read = true;
    // The system lets a folder be opened for reading, so without a check of its own open_file
    // would return a handle whose reads fail later.
    EXPECT_EQ(platform::open_file(folder.path().c_str(), reader), platform::invalid_file);
    EXPECT_EQ(platform::last_error(), static_cast<std::uint32_t>(EISDIR));

    EXPECT_TRUE(platform::ensure_private_folder((folder / "private").c_str()));
    // Asking again for an existing folder succeeds, so callers need not test for it first.
    EXPECT_TRUE(platform::ensure_private_folder((folder / "private").c_str()));
    std::filesystem::create_directory_symlink(folder / "private", folder / "linked");
    // A link is refused even though it leads to a folder accepted just above.
    EXPECT_FALSE(platform::ensure_private_folder((folder / "linked").c_str()));
    EXPECT_FALSE(platform::ensure_private_folder((folder / "target.txt").c_str()));
}

// A pipe with no writer would hold a plain open for good.
TEST(PosixFiles, RegularOnlyRefusesWhatIsNoRegularFileWithoutWaiting)
{
    core_test::TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    core_test::write_file(folder / "file.txt", "x");
    platform::file_open_options options;
    options.read = true;
    // Switched off so that the outcome depends on the kind of file and not on a lock.
    options.lock_for_writing = false;
    options.regular_only = true;
    const struct {
        std::string path;
        // A folder keeps its own code, EISDIR, while other things that are not regular files give
        // EINVAL.
        int error;
    } refused[] = {
        {folder / "pipe", EINVAL},
        {"/dev/null", EINVAL},
        {folder.path(), EISDIR},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(platform::open_file(c.path.c_str(), options), platform::invalid_file) << c.path;
        EXPECT_EQ(platform::last_error(), static_cast<std::uint32_t>(c.error)) << c.path;
    }
    const platform::file_handle file = platform::open_file((folder / "file.txt").c_str(), options);
    ASSERT_NE(file, platform::invalid_file);
    // Opening without waiting is commonly done with O_NONBLOCK; the flag must not remain on the
    // handle that the caller gets.
    EXPECT_EQ(::fcntl(file, F_GETFL) & O_NONBLOCK, 0) << "reads wait as on any file";
    char byte = 0;
    EXPECT_EQ(platform::read_file(file, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    platform::close_file(file);
}

} // namespace posix_test
