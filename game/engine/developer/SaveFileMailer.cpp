/*
 * Packs a saved game and a screen picture into a message folder on disk. send_save_file writes
 * both into a temporary work folder, hands their paths to SimpleMapiMailer, and removes the work
 * folder whatever the outcome. The mailer must be opened before it can send, and it builds each
 * message in a partial folder that is renamed once everything is in it. Both stages take their
 * folders from make_unique_folder, and failures are reported through the return value, mostly with
 * a line in the shared log channel.
 */
#include "game/engine/developer/SaveFileMailer.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/engine/session/SavedGames.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "talvo/Log.h"

#ifndef ORVELLE_SAVE_FILE_RECIPIENT
// Used only when the build does not define a recipient of its own.
#define ORVELLE_SAVE_FILE_RECIPIENT "save-files@localhost"
#endif

namespace talvo::kiln_game::kv_engine {

namespace {

namespace fs = std::filesystem;

// Created on first use and shared by all functions here.
talvo::LogChannel& channel()
{
    static talvo::LogChannel log("kv_engine.save_file_mailer", talvo::log_error_flag);
    return log;
}

// The stream is closed before it is tested, because buffered bytes may fail only when they are
// flushed. A failed open also ends as false.
bool write_text(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

// A new folder below the parent whose name begins with the stem; empty when
// none could be made.
fs::path make_unique_folder(const fs::path& parent, const std::string& stem)
{
    std::error_code error;
    fs::create_directories(parent, error);
    for (int n = 0; n < 1000; ++n) {
        const fs::path candidate = parent / (stem + "_" + std::to_string(n));
        // False without an error means the name is taken, so the next number is tried: with
        // save_file_0 present, save_file_1 is made. A real error ends the search, since other
        // numbers would hardly fare better. Creating the folder is also what claims the name.
        if (fs::create_directory(candidate, error))
            return candidate;
        if (error)
            return {};
    }
    return {};
}

// Local time to the second, 15 characters and a terminator, which fits the buffer. Two messages in
// one second get the same stamp and are told apart by the number make_unique_folder adds.
std::string time_stamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

bool write_jpeg(const std::string& path, Kiln::MemoryImage& screen)
{
    ImageLib::Image picture;
    const int width = screen.GetWidth();
    const int height = screen.GetHeight();
    const std::uint32_t* bits = screen.GetBits();
    if (!bits || !picture.Allocate(width, height))
        return false;
    // The pixels are copied as one unbroken block of width times height. The factors are widened
    // before multiplying, so the product is not computed in int.
    std::copy(bits, bits + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), picture.Bits());
    return ImageLib::WriteJpegFile(path, picture, 60);
}

} // namespace

// The product folder is preferred and the user folder is the fallback. "outbox" is appended
// without a separator, so the path in use has to end with one.
std::string SimpleMapiMailer::outbox_folder()
{
    talvo::kiln::init_paths();
    std::string folder = talvo::kiln::product_path();
    if (folder.empty())
        folder = talvo::kiln::user_path();
    return folder.empty() ? std::string() : folder + "outbox";
}

bool SimpleMapiMailer::open()
{
    outbox_ = outbox_folder();
    if (outbox_.empty())
        channel() << "error: no user-data folder is known; no mail is sent" << std::endl;
    return !outbox_.empty();
}

bool SimpleMapiMailer::send(const std::string& recipient, const std::string& subject, const std::string& body,
                            const std::vector<std::string>& files)
{
    if (outbox_.empty())
        return false;
    const std::string stem = "message_" + time_stamp();
    // The partial folder lies below the outbox, which normally keeps the later rename within one
    // file system, as renaming a folder requires.
    const fs::path partial = make_unique_folder(fs::path(outbox_) / ".partial", stem);
    if (partial.empty()) {
        channel() << "error: cannot make a message folder in " << outbox_ << std::endl;
        return false;
    }
    std::error_code error;
    bool complete = write_text(partial / "recipient.txt", "SMTP:" + recipient) &&
                    write_text(partial / "subject.txt", subject) && write_text(partial / "body.txt", body);
    for (const std::string& file : files) {
        if (!complete)
            break;
        // Existing files are not overwritten, so two attachments with the same file name, or one
        // called body.txt, make the whole message fail.
        complete = fs::copy_file(file, partial / fs::path(file).filename(), fs::copy_options::none, error);
    }
    if (complete) {
        // The final name is reserved first, so no other message is replaced.
        const fs::path message = make_unique_folder(outbox_, stem);
        complete = !message.empty();
        if (complete) {
            // The reserved folder is empty, so it can be removed to free its name for the rename.
            // Each call resets error, so the test below sees only the result of the rename.
            fs::remove(message, error);
            fs::rename(partial, message, error);
            complete = !error;
            if (complete)
                last_message_ = message.string();
        }
    }
    if (!complete) {
        channel() << "error: the message could not be written into " << outbox_ << std::endl;
        // Runs on failure only; after a successful rename the partial folder no longer exists
        // under its old name.
        fs::remove_all(partial, error);
    }
    return complete;
}

// Later sends return false until open is called again, while last_message stays readable.
void SimpleMapiMailer::close() { outbox_.clear(); }

const std::string& save_file_recipient()
{
    static const std::string recipient = ORVELLE_SAVE_FILE_RECIPIENT;
    return recipient;
}

const std::string& save_file_mail_body()
{
    static const std::string body = "Dear Developers!\nLooks like game is not work as supposed. Here is game save file. "
                                    "Check it, please.\nIf I wanted I could write some description here ;-).\n"
                                    "Thanks for your cool work!";
    return body;
}

// Builds a picture of the application's size, captures the screen into it and passes it to the
// other overload. Without an application, or when the capture throws, nothing is saved or sent.
bool send_save_file(const std::shared_ptr<logic::BaseGame>& game, const std::string& product_name,
                    const std::string& product_version)
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app)
        return false;
    Kiln::MemoryImage screen;
    screen.Create(app->GetWidth(), app->GetHeight());
    screen.ClearBits();
    try {
        talvo::kiln::capture_screen(screen);
    } catch (const std::exception& e) {
        channel() << "error: the screen could not be captured: " << e.what() << std::endl;
        return false;
    }
    return send_save_file(game, product_name, product_version, screen);
}

bool send_save_file(const std::shared_ptr<logic::BaseGame>& game, const std::string& product_name,
                    const std::string& product_version, Kiln::MemoryImage& screen)
{
    SimpleMapiMailer mailer;
    if (!game || !mailer.open())
        return false;
    // The work folder has a number of its own, so files left by another run are not overwritten.
    const fs::path work = make_unique_folder(fs::path(SimpleMapiMailer::outbox_folder()) / ".work", "save_file");
    if (work.empty()) {
        channel() << "error: no folder for the save file" << std::endl;
        return false;
    }
    const std::string save_path = (work / "dbg_game.sav").string();
    const std::string screen_path = (work / "save_screen.jpg").string();
    bool sent = false;
    const std::string bytes = saved_game_bytes(game);
    // Each step runs only if the one before it succeeded, so a message never goes out with just
    // one of the two files. An empty save counts as a failure.
    if (bytes.empty() || !write_text(save_path, bytes))
        channel() << "error: the game could not be saved into " << save_path << std::endl;
    else if (!write_jpeg(screen_path, screen))
        channel() << "error: the screen could not be written into " << screen_path << std::endl;
    else
        sent = mailer.send(save_file_recipient(), product_name + " " + product_version + ": save file",
                           save_file_mail_body(), {save_path, screen_path});
    std::error_code error;
    // The mailer has copied the attachments by now, so the originals can go, also after a failed
    // send.
    fs::remove_all(work, error);
    mailer.close();
    return sent;
}

} // namespace talvo::kiln_game::kv_engine
