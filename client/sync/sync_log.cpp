#include "client/sync/sync_log.h"

#include "shared/message_table.h"

#include <iterator>

namespace quillet::sync {
namespace {

struct BilingualText {
    const char* english;
    const char* german;
};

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
};

static_assert(std::size(kTexts) == static_cast<std::size_t>(EngineText::StatusUnreadable) + 1, "one text each");

}  // namespace

const std::string& Msg(const SyncContext& context, int slot) { return context.messages[slot]; }

std::string Text(const MessageTable& messages, EngineText text) {
    const BilingualText& t = kTexts[static_cast<int>(text)];
    return messages.GetLanguage() == Language::German ? t.german : t.english;
}

std::string Text(const SyncContext& context, EngineText text) { return Text(context.messages, text); }

void Log(SyncContext& context, protocol::LogLevel level, std::string text) {
    context.sink.PostLogLine({std::move(text), level});
}

}  // namespace quillet::sync
