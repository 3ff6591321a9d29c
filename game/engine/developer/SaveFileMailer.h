#pragma once
// The testers' report tool: the running game saved and the screen captured
// as JPEG, sent to the developers as one message. Mail goes through the
// mailer stand-in of this platform: each message becomes a folder of its own
// under "outbox" in the user-data folder, with the recipient, the subject
// and the body as text files beside copies of the attachments. A message
// folder appears under its final name only when it is complete.

#include <memory>
#include <string>
#include <vector>

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln_game::logic {
class BaseGame;
}

namespace talvo::kiln_game::kv_engine {

class SimpleMapiMailer {
public:
    // The folder the messages go to; empty when the user-data folder is
    // unknown (nothing is sent then).
    static std::string outbox_folder();

    // Prepares the outbox; false when there is none.
    bool open();
    // Writes the message folder; true when it is complete. The attachments
    // are copied under their file names.
    bool send(const std::string& recipient, const std::string& subject, const std::string& body,
              const std::vector<std::string>& files);
    void close();

    // The folder of the last message sent; empty before.
    const std::string& last_message() const { return last_message_; }

private:
    std::string outbox_;
    std::string last_message_;
};

// The fixed recipient (set when the program is built).
const std::string& save_file_recipient();
// "Dear Developers!..." with three line breaks.
const std::string& save_file_mail_body();

// Saves the game and the screen (the application's screen captured, or the
// given picture) into a folder of their own under the user-data folder,
// mails both with the subject "<product> <version>: save file", and deletes
// the two files again. True when the message was sent.
bool send_save_file(const std::shared_ptr<logic::BaseGame>& game, const std::string& product_name,
                    const std::string& product_version);
bool send_save_file(const std::shared_ptr<logic::BaseGame>& game, const std::string& product_name,
                    const std::string& product_version, Kiln::MemoryImage& screen);

} // namespace talvo::kiln_game::kv_engine
