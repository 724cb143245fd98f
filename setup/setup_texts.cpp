#include "setup/setup_texts.h"

#include "shared/message_table.h"

namespace quillet::setup {

std::string TextOf(const MessageTable& messages, SetupText text) {
    const bool de = messages.GetLanguage() == Language::German;
    switch (text) {
        case SetupText::NameNotAllowed:
            return de ? "Projekt- und Benutzernamen dürfen höchstens 30 Zeichen haben, nicht mit \".\" "
                        "beginnen und weder \"/\", \"\\\", \":\" noch Steuerzeichen enthalten."
                      : "Project and user names may have at most 30 characters, must not begin with \".\" "
                        "and must not hold \"/\", \"\\\", \":\" or control characters.";
        case SetupText::TextsTooLong:
            return de ? "Projektname, Benutzername, Passwort und E-Mail-Adresse sind zusammen zu lang für "
                        "die Übertragung zum Server."
                      : "Project name, user name, password and e-mail address are together too long to be "
                        "sent to the server.";
        case SetupText::ClientRunning:
            return de ? "Der Quillet-Client dieser Installation läuft. Bitte zuerst beenden."
                      : "The Quillet client of this installation is running. Please quit it first.";
        case SetupText::RootFolderRefused:
            return de ? "Dieser Ordner kann die synchronisierten Dateien nicht aufnehmen: bitte einen Ordner "
                        "außerhalb der Installation wählen, nicht den Benutzerordner selbst und nicht \"/\"."
                      : "This folder cannot hold the synchronised files: please choose a folder outside the "
                        "installation, not the home folder itself and not \"/\".";
        case SetupText::SemicolonInValue:
            return de ? "Ein Wert der Konfigurationsdatei enthält \";\", den die Android-App nicht lesen kann."
                      : "A value of the configuration file holds \";\", which the Android app cannot read.";
        case SetupText::QrCodeFailed:
            return de ? "Der QR-Code konnte nicht erzeugt werden." : "The QR code could not be made.";
        case SetupText::PassphraseRule:
            return de ? "Das WLAN-Passwort muss 8 bis 63 druckbare ASCII-Zeichen ohne \" haben."
                      : "The WiFi password must have 8 to 63 printable ASCII characters without \".";
        case SetupText::VersionNotReadable:
            return de ? "Die veröffentlichte Version ist nicht lesbar." : "The published version cannot be read.";
    }
    return {};
}

}  // namespace quillet::setup
