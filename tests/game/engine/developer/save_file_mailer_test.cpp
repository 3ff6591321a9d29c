/*
 * Checks that mail leaves the program as folders in an outbox on disk, one per message, holding
 * the recipient, subject, body and copies of the attachments as files. The lower tests drive the
 * mailer by hand, which must be opened before it sends; the upper ones let send_save_file write
 * the game and a screen picture, mail them and clear up. Folders whose names start with a dot hold
 * work in progress and are not counted as messages, so a failed send is seen as an empty outbox
 * together with an empty work folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/EngineClasses.h"
#include "game/engine/developer/SaveFileMailer.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/PersistentFactories.h"
#include "studio/kiln/Paths.h"
#include "support/core_fixture.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/logic/tool_fixture.h"

namespace save_file_mailer_test {

namespace {

namespace fs = std::filesystem;
namespace kv = talvo::kiln_game::kv_engine;

std::string read(const fs::path& path)
{
    // A file that is absent reads as an empty string, which then fails the comparison with the
    // expected text.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> found;
    // A folder that does not exist counts as empty, because iterating over it would throw and the
    // outbox may not have been created yet.
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path());
    return found;
}

// The engine's saved classes, bound and registered for the program.
::testing::Environment* const engine_classes = enginetest::engine_classes_environment();

class SaveFileMailer : public tooltest::ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // Resetting after the base set-up, and again before its tear-down, keeps folders worked
        // out in one test from being used in the next.
        talvo::kiln::paths_testing::reset_paths();
    }
    void TearDown() override
    {
        talvo::kiln::paths_testing::reset_paths();
        ToolFixture::TearDown();
    }

    // The complete messages in the outbox (the work folders start with ".").
    std::vector<fs::path> Messages()
    {
        std::vector<fs::path> messages;
        for (const fs::path& path : entries(kv::SimpleMapiMailer::outbox_folder()))
            if (path.filename().string().front() != '.')
                messages.push_back(path);
        return messages;
    }
};

TEST_F(SaveFileMailer, TheOutboxIsInTheUserDataFolder)
{
    const std::string outbox = kv::SimpleMapiMailer::outbox_folder();
    ASSERT_FALSE(outbox.empty());
    EXPECT_EQ(outbox.rfind(Folder(), 0), 0u) << outbox;
}

TEST_F(SaveFileMailer, AMessageIsAFolderOfItsOwnWithItsTextsAndAttachments)
{
    Write("a.bin", "first");
    Write("b.jpg", "second");
    kv::SimpleMapiMailer mailer;
    ASSERT_TRUE(mailer.open());
    ASSERT_TRUE(
        mailer.send("dev@example.test", "Orvelle 1.0: save file", "body\ntext", {Work() + "/a.bin", Work() + "/b.jpg"}));
    ASSERT_TRUE(mailer.send("dev@example.test", "again", "b", {Work() + "/a.bin"}));
    mailer.close();
    const std::vector<fs::path> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    // Directory order is not specified, so the first message is found as the one that
    // last_message() does not name.
    const fs::path first = mailer.last_message() == messages[0].string() ? messages[1] : messages[0];
    // The mailer puts the "SMTP:" prefix before the plain address itself.
    EXPECT_EQ(read(first / "recipient.txt"), "SMTP:dev@example.test");
    EXPECT_EQ(read(first / "subject.txt"), "Orvelle 1.0: save file");
    EXPECT_EQ(read(first / "body.txt"), "body\ntext");
    EXPECT_EQ(read(first / "a.bin"), "first");
    EXPECT_EQ(read(first / "b.jpg"), "second");
    // The sources stay where they were.
    EXPECT_TRUE(fs::exists(Work() + "/a.bin"));
}

TEST_F(SaveFileMailer, AnIncompleteMessageIsNotSent)
{
    kv::SimpleMapiMailer mailer;
    ASSERT_TRUE(mailer.open());
    EXPECT_FALSE(mailer.send("dev@example.test", "s", "b", {Work() + "/missing.sav"}));
    EXPECT_TRUE(Messages().empty());
    // One absent attachment fails the whole message, and the half-built folder is cleared away
    // too.
    EXPECT_TRUE(entries(fs::path(kv::SimpleMapiMailer::outbox_folder()) / ".partial").empty());
    kv::SimpleMapiMailer closed;
    // Even a message without attachments is refused when open() was not called.
    EXPECT_FALSE(closed.send("dev@example.test", "s", "b", {}));
}

TEST_F(SaveFileMailer, TheSaveFileMailCarriesTheGameAndTheScreenAndLeavesNoFilesBehind)
{
    auto game = std::make_shared<kv::KelvaneGame>();
    Kiln::MemoryImage screen;
    screen.Create(64, 48);
    // The bits are cleared so that the picture has defined contents before it is encoded.
    screen.ClearBits();
    ASSERT_TRUE(kv::send_save_file(game, "Orvelle", "1.000(172)", screen));
    const std::vector<fs::path> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(read(messages[0] / "subject.txt"), "Orvelle 1.000(172): save file");
    EXPECT_EQ(read(messages[0] / "recipient.txt"), "SMTP:" + kv::save_file_recipient());
    EXPECT_EQ(read(messages[0] / "body.txt"), kv::save_file_mail_body());
    EXPECT_GT(fs::file_size(messages[0] / "dbg_game.sav"), 0u);
    const std::string jpeg = read(messages[0] / "save_screen.jpg");
    ASSERT_GE(jpeg.size(), 2u);
    // A JPEG file starts with the bytes FF D8. The cast is needed because a plain char may be
    // signed, and FF would then compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    // The saved game and the screen picture are copied into the message, so their working files
    // must be gone afterwards.
    EXPECT_TRUE(entries(fs::path(kv::SimpleMapiMailer::outbox_folder()) / ".work").empty());
    EXPECT_EQ(std::count(kv::save_file_mail_body().begin(), kv::save_file_mail_body().end(), '\n'), 3);
}

TEST_F(SaveFileMailer, NoGameSendsNothing)
{
    Kiln::MemoryImage screen;
    screen.Create(8, 8);
    EXPECT_FALSE(kv::send_save_file(nullptr, "Orvelle", "1", screen));
    EXPECT_TRUE(Messages().empty());
}

} // namespace

} // namespace save_file_mailer_test
