// The archive tool as an author runs it: what it cannot store ends it with
// a message naming the files and status 1, and no archive is written.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/pak/PakArchive.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/pak/pak_fixture.h"

namespace pakpack_test {

namespace {

// How one run of the tool ended. A status of -1 means that it could not be started through the
// pipe or did not end by exiting, so it matches neither 0 nor 1.
struct Result {
    int status = -1;
    std::string output; // standard output and error
};

// Runs pakpack with the arguments (each quoted for the shell).
Result RunPakpack(const std::vector<std::string>& arguments)
{
    // The macro is a string literal, joined with the quotes around it. Single quotes hand
    // backslashes and spaces on unchanged, which the names with '\' need; an argument must not
    // hold a single quote itself.
    std::string command = "'" ORVELLE_PAKPACK "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " 2>&1";
    Result result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    // Reads until the tool closes its output, and only then calls pclose: closing earlier could
    // break the pipe while the tool is still writing.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

TEST(Pakpack, RefusesWhatTheArchiveCannotHold)
{
    fwtest::TempFolder temp;
    // These names differ only in case, so the file system under the temporary folder must tell
    // them apart.
    temp.Write("twins/README", "upper");
    temp.Write("twins/readme", "lower");
    temp.Write("slash/a\\b.txt", "x");
    temp.Write("one/same.txt", "one");
    temp.Write("two/same.txt", "two");
    // Pipes a packer that opened them as files would read at once (each
    // once: a read takes what waits in it), so none can hold the tool.
    temp.Write("piped/a.txt", "a");
    std::filesystem::create_directories(temp.Path("given"));
    paktest::HeldPipe pipeInFolder(temp.Path("piped/pipe"));
    paktest::HeldPipe pipeGiven(temp.Path("given/pipe"));
    ASSERT_TRUE(pipeInFolder.Ready() && pipeGiven.Ready());
    temp.Write("three/README", "1");
    temp.Write("three/ReadMe", "2");
    temp.Write("three/readme", "3");
    std::filesystem::create_directories(temp.Path("looped"));
    // The link points to itself, so following it can never reach a file.
    ASSERT_EQ(::symlink(temp.Path("looped/loop").c_str(), temp.Path("looped/loop").c_str()), 0);
    const paktest::DeepFolder deep(temp.Path("deep"));
    ASSERT_TRUE(deep.Ready());
    // Each message is searched for as a part of the output. Those with a full path and a line end
    // fix the whole line; the shorter ones leave the rest of the wording open.
    const struct {
        const char* what;
        std::vector<std::string> sources;
        std::string message;
    } cases[] = {
        {"twins by case", {temp.Path("twins")}, "twins/README and "},
        {"a '\\' in a folder's file", {temp.Path("slash")}, "a\\b.txt: its name holds '\\'"},
        {"a '\\' in a file", {temp.Path("slash/a\\b.txt")}, "a\\b.txt: its name holds '\\'"},
        {"two files of one name",
         {temp.Path("one/same.txt"), temp.Path("two/same.txt")},
         "would both be stored as same.txt"},
        {"a named pipe in the folder",
         {temp.Path("piped")},
         "pakpack: cannot store " + temp.Path("piped/pipe") + ": it is a named pipe, not a file or a folder\n"},
        {"a named pipe given",
         {temp.Path("given/pipe")},
         "pakpack: cannot store " + temp.Path("given/pipe") + ": it is a named pipe, not a file or a folder\n"},
        {"one name in three cases",
         {temp.Path("three")},
         "pakpack: " + temp.Path("three/README") + ", " + temp.Path("three/ReadMe") + " and " + temp.Path("three/readme") +
             " differ only in case"},
        {"a link that loops in the folder",
         {temp.Path("looped")},
         "pakpack: cannot store " + temp.Path("looped/loop") + ": it is a link that loops\n"},
        {"a link that loops given",
         {temp.Path("looped/loop")},
         "pakpack: cannot store " + temp.Path("looped/loop") + ": it is a link that loops\n"},
        {"a folder that cannot be listed", {temp.Path("deep")}, "/" + deep.Part() + ": File name too long\n"},
    };
    // All cases name the same output file, so each one must leave it absent, or the check in the
    // next would fail for the wrong reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"-o", temp.Path("out.pak")};
        arguments.insert(arguments.end(), c.sources.begin(), c.sources.end());
        const Result result = RunPakpack(arguments);
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(temp.Path("out.pak")));
    }

    // What it can hold it packs, "." components dropped.
    temp.Write("fine/sub/b.txt", "b");
    // The files of a given folder are stored relative to it, as "sub/b.txt", while a file given
    // directly is stored under its bare name, "same.txt".
    const Result packed = RunPakpack({"-o", temp.Path("out.pak"), temp.Path("fine"), temp.Path("./one/./same.txt")});
    ASSERT_EQ(packed.status, 0) << packed.output;
    EXPECT_NE(packed.output.find("2 files"), std::string::npos) << packed.output;
    PakInterface pak;
    // Mounting and reading back shows that the names and contents are right, which the file count
    // in the output alone would not.
    ASSERT_TRUE(pak.MountArchive(temp.Path("out.pak")));
    EXPECT_EQ(paktest::ReadFile(pak, "sub/b.txt"), "b");
    EXPECT_EQ(paktest::ReadFile(pak, "same.txt"), "one");
}

} // namespace pakpack_test
