#include "client/sync/sync_log.h"

#include "platform/file_system.h"
#include "protocol/text_format.h"
#include "client/sync/bilingual_text.h"
#include "shared/message_table.h"

#include <iterator>

namespace quillet::sync {
namespace {

// In the order of EngineText.
constexpr BilingualText kTexts[] = {
    {"name leaves the project folder, skipped", "Name verl\xC3\xA4sst den Projektordner, \xC3\xBC" "bersprungen"},
    {"file changed since the scan, left for the next cycle",
     "Datei seit dem Scan ge\xC3\xA4ndert, folgt im n\xC3\xA4" "chsten Zyklus"},
    {"project folder is empty although the last scan held files (removed disc or share not "
     "connected?) - nothing is synchronised and no server file is deleted",
     "Projektordner ist leer, obwohl der letzte Scan Dateien enthielt (Laufwerk entfernt oder "
     "Freigabe nicht verbunden?) - es wird nichts abgeglichen und keine Serverdatei gel\xC3\xB6scht"},
    {"file can only be sent by way of the web exchange, which is not available",
     "Datei kann nur \xC3\xBC" "ber den Web-Austausch \xC3\xBC" "bertragen werden, der nicht verf\xC3\xBCgbar ist"},
    {"changed on both sides since the last synchronisation, the other version is kept as",
     "seit dem letzten Abgleich auf beiden Seiten ge\xC3\xA4ndert, die andere Version bleibt erhalten als"},
    {"too many folders to watch for changes; changes in the rest are found at the scan interval",
     "zu viele Ordner f\xC3\xBCr die \xC3\x9C" "berwachung auf \xC3\x84nderungen; \xC3\x84nderungen im Rest "
     "werden im Scan-Intervall gefunden"},
    {"sent", "gesendet"},
    {"received", "empfangen"},
    {"error", "Fehler"},
    {"no cycle recorded yet in", "noch kein Zyklus aufgezeichnet in"},
    {"the state file cannot be read", "die Statusdatei kann nicht gelesen werden"},
    {"files would be deleted in the project folder because the server no longer has them (restored or "
     "replaced server?) - held, none deleted",
     "Dateien w\xC3\xBCrden im Projektordner gel\xC3\xB6scht, weil der Server sie nicht mehr hat "
     "(Server zur\xC3\xBC" "ckgespielt oder ersetzt?) - angehalten, keine gel\xC3\xB6scht"},
    {"files would be deleted on the server because they are gone from the project folder - held, none deleted",
     "Dateien w\xC3\xBCrden auf dem Server gel\xC3\xB6scht, weil sie im Projektordner fehlen - "
     "angehalten, keine gel\xC3\xB6scht"},
    {"if this is meant, confirm with the tray menu's \"Confirm held deletions\" or: QuilletClient --once "
     "--confirm-deletions",
     "wenn das gewollt ist, best\xC3\xA4tigen mit \"Angehaltene L\xC3\xB6schungen best\xC3\xA4tigen\" im "
     "Tray-Men\xC3\xBC oder: QuilletClient --once --confirm-deletions"},
    {"if everything is to be deleted, confirm with the tray menu's \"Confirm held deletions\" or: "
     "QuilletClient --once --confirm-empty",
     "wenn alles gel\xC3\xB6scht werden soll, best\xC3\xA4tigen mit \"Angehaltene L\xC3\xB6schungen "
     "best\xC3\xA4tigen\" im Tray-Men\xC3\xBC oder: QuilletClient --once --confirm-empty"},
    {"file cannot be put into the trash, left as it is for the next cycle",
     "Datei kann nicht in den Papierkorb gelegt werden, bleibt f\xC3\xBCr den n\xC3\xA4" "chsten Zyklus"},
    {"the server is not in the state of the last sync (restored from a backup or replaced): its earlier "
     "list is set aside, nothing is deleted here and what the server lacks is uploaded again",
     "der Server ist nicht im Stand des letzten Abgleichs (aus einer Sicherung zur\xC3\xBC" "ckgespielt oder "
     "ersetzt): seine fr\xC3\xBChere Liste bleibt unbeachtet, hier wird nichts gel\xC3\xB6scht und was dem "
     "Server fehlt, wird erneut hochgeladen"},
    {"a parallel file transfer did not end in time; the comparison stops and nothing is deleted",
     "eine parallele Datei\xC3\xBC" "bertragung endete nicht rechtzeitig; der Abgleich h\xC3\xA4lt an und es wird "
     "nichts gel\xC3\xB6scht"},
    {"the changed folders of the server list do not fit the list held here; the whole list is fetched",
     "die ge\xC3\xA4nderten Ordner der Serverliste passen nicht zur hier gehaltenen Liste; die ganze Liste "
     "wird geholt"},
    {"server list folders fetched as changed", "als ge\xC3\xA4ndert geholte Ordner der Serverliste"},
    {"the record of synced files cannot be read; every file is compared as new and nothing is deleted",
     "die Aufzeichnung der abgeglichenen Dateien kann nicht gelesen werden; jede Datei wird als neu "
     "verglichen und nichts gel\xC3\xB6scht"},
    {"the record of synced files cannot be written", "die Aufzeichnung der abgeglichenen Dateien kann nicht "
     "geschrieben werden"},
    {"empty file, which this server cannot hold; left as it is",
     "leere Datei, die dieser Server nicht aufnehmen kann; bleibt wie sie ist"},
    {"a file on one side has the name of a folder on the other; skipped until one of them is renamed or removed",
     "eine Datei auf einer Seite tr\xC3\xA4gt den Namen eines Ordners auf der anderen; \xC3\xBC" "bersprungen, bis "
     "eines davon umbenannt oder entfernt ist"},
    {"file cannot be read (no read permission), neither sent nor replaced",
     "Datei kann nicht gelesen werden (keine Leseberechtigung), wird weder gesendet noch ersetzt"},
    {"the server is making a backup; the project is synchronised once it has finished",
     "der Server erstellt eine Datensicherung; das Projekt wird abgeglichen, sobald sie fertig ist"},
    {"ignore file refused; until it is mended only the ignore file itself is synchronised, nothing else is "
     "transferred or deleted",
     "Ignorier-Datei abgelehnt; bis sie berichtigt ist, wird nur sie selbst abgeglichen, sonst wird nichts "
     "\xC3\xBC" "bertragen oder gel\xC3\xB6scht"},
    {"line", "Zeile"},
    {"larger than 64 KiB", "gr\xC3\xB6\xC3\x9F" "er als 64 KiB"},
    {"more than 1000 patterns", "mehr als 1000 Muster"},
    {"pattern longer than 255 bytes", "Muster l\xC3\xA4nger als 255 Byte"},
    {"pattern of more than 63 components", "Muster aus mehr als 63 Bestandteilen"},
    {"control character", "Steuerzeichen"},
    {"backslash that escapes nothing", "Backslash, der nichts maskiert"},
    {"cannot be read", "kann nicht gelesen werden"},
};

static_assert(std::size(kTexts) == static_cast<std::size_t>(EngineText::IgnoreFileUnreadable) + 1, "one text each");

}  // namespace

const std::string& Msg(const SyncContext& context, int slot) { return context.messages[slot]; }

std::string Text(const MessageTable& messages, EngineText text) {
    return kTexts[static_cast<int>(text)].In(messages);
}

std::string Text(const SyncContext& context, EngineText text) { return Text(context.messages, text); }

void Log(SyncContext& context, protocol::LogLevel level, std::string text) {
    context.sink.PostLogLine({std::move(text), level});
}

void WarnLockedFile(SyncContext& context, const std::string& path, const std::string& folder, const std::string& name) {
    const std::string cause = platform::IsUnreadable(path) ? Text(context, EngineText::CannotBeRead)
                                                           : Msg(context, slot::kFileLocked);
    Log(context, protocol::LogLevel::Warning, protocol::FormatText("%s: %s\\%s", {cause, folder, name}));
}

}  // namespace quillet::sync
