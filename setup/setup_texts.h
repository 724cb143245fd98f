#pragma once
// The setup's texts that the message table has no slot for, in the table's language.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::setup {

enum class SetupText {
    NameNotAllowed,      // a project or user name the server would refuse
    TextsTooLong,        // the first configuration does not fit one transmission
    ClientRunning,       // the client of the target installation holds its lock
    RootFolderRefused,   // a folder for the synchronised files that would harm the installation
    SemicolonInValue,    // the QR payload cannot carry a ";"
    QrCodeFailed,        // the encoder could not make a code of the payload
    PassphraseRule,      // a WLAN passphrase wpa_supplicant would not take
    VersionNotReadable,  // the published version is not a number
};

[[nodiscard]] std::string TextOf(const MessageTable& messages, SetupText text);

}  // namespace quillet::setup
