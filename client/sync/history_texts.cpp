#include "client/sync/history_texts.h"

#include "shared/message_table.h"

namespace quillet::sync {
namespace {

struct BilingualText {
    const char* english;
    const char* german;
};

// In the order of HistoryText.
constexpr BilingualText kTexts[] = {
    {"versions of", "Versionen von"},
    {"deleted files below", "gel\xC3\xB6schte Dateien unter"},
    {"no earlier version in this PC's or the server's trash", "keine fr\xC3\xBChere Version im Papierkorb dieses PCs oder des Servers"},
    {"no deleted file in this PC's or the server's trash", "keine gel\xC3\xB6schte Datei im Papierkorb dieses PCs oder des Servers"},
    {"bytes", "Bytes"},
    {"modified", "ge\xC3\xA4ndert"},
    {"this PC", "dieser PC"},
    {"server", "Server"},
    {"versions", "Versionen"},
    {"the server's trash cannot be read, this PC's trash only", "der Papierkorb des Servers kann nicht gelesen werden, nur der dieses PCs"},
    {"restored", "wiederhergestellt"},
    {"the file that stood there is kept in the trash", "die Datei, die dort stand, liegt im Papierkorb"},
    {"in no project folder", "in keinem Projektordner"},
    {"no such version; --history lists them", "keine solche Version; --history listet sie auf"},
    {"not a path inside the project folder", "kein Pfad innerhalb des Projektordners"},
    {"a folder stands there", "dort steht ein Ordner"},
    {"the file that stands there cannot be put into the trash, nothing restored",
     "die Datei, die dort steht, kann nicht in den Papierkorb gelegt werden, nichts wiederhergestellt"},
    {"the version cannot be had from either trash", "die Version ist aus keinem Papierkorb zu bekommen"},
    {"cannot be written into the project folder", "kann nicht in den Projektordner geschrieben werden"},
    {"Restore files...", "Dateien wiederherstellen..."},
    {"Project", "Projekt"},
    {"Files with earlier versions and deleted files", "Dateien mit fr\xC3\xBCheren Versionen und gel\xC3\xB6schte Dateien"},
    {"Versions, newest first", "Versionen, neueste zuerst"},
    {"Restore", "Wiederherstellen"},
    {"Restore as...", "Wiederherstellen als..."},
    {"Close", "Schlie\xC3\x9F" "en"},
    {"deleted", "gel\xC3\xB6scht"},
    {"in the trash since", "im Papierkorb seit"},
    {"kept by", "aufbewahrt von"},
    {"file", "Datei"},
    {"no project in the configuration of", "kein Projekt in der Konfiguration von"},
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<int>(HistoryText::NoProjects) + 1);

}  // namespace

std::string Text(const MessageTable& messages, HistoryText text) {
    const BilingualText& t = kTexts[static_cast<int>(text)];
    return messages.GetLanguage() == Language::German ? t.german : t.english;
}

}  // namespace quillet::sync
