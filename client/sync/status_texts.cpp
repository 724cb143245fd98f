#include "client/sync/status_texts.h"

#include "client/sync/bilingual_text.h"
#include "shared/message_table.h"

#include <iterator>

namespace quillet::sync {
namespace {

// In the order of StatusText.
constexpr BilingualText kTexts[] = {
    {"all synced", "alles abgeglichen"},
    {"last successful session", "letzte erfolgreiche Sitzung"},
    {"idle, no cycle yet", "bereit, noch kein Zyklus"},
    {"syncing", "gleicht ab"},
    {"paused", "angehalten"},
    {"error", "Fehler"},
    {"files left", "Dateien \xC3\xBC" "brig"},
    {"time left", "Restzeit"},
    {"last cycle", "letzter Zyklus"},
    {"last cycle that moved files", "letzter Zyklus mit \xC3\x9C" "bertragungen"},
    {"cycles that moved files, last", "Zyklen mit \xC3\x9C" "bertragungen, letzte"},
    {"since the client started", "seit dem Start des Clients"},
    {"last error", "letzter Fehler"},
    {"sent", "gesendet"},
    {"received", "empfangen"},
    {"deleted", "gel\xC3\xB6scht"},
    {"conflict copies", "Konfliktkopien"},
    {"success", "erfolgreich"},
    {"failed", "fehlgeschlagen"},
    {"ended early by the pause", "durch das Anhalten vorzeitig beendet"},
    {"no client is running on the base folder", "auf dem Basisordner l\xC3\xA4uft kein Client"},
    {"synchronisation started", "Abgleich gestartet"},
    {"synchronisation paused for every project", "Abgleich f\xC3\xBCr alle Projekte angehalten"},
    {"synchronisation resumed for every project", "Abgleich f\xC3\xBCr alle Projekte fortgesetzt"},
    {"synchronisation paused for project", "Abgleich angehalten f\xC3\xBCr Projekt"},
    {"synchronisation resumed for project", "Abgleich fortgesetzt f\xC3\xBCr Projekt"},
    {"confirmed, the next session carries it out, project", "best\xC3\xA4tigt, die n\xC3\xA4" "chste Sitzung "
                                                            "f\xC3\xBChrt es aus, Projekt"},
    {"no such project in the configuration", "kein solches Projekt in der Konfiguration"},
    {"session", "Sitzung"},
    {"left out while paused", "ausgelassen, da angehalten"},
    {"the control socket cannot be made; --status reads the state file only",
     "der Steuer-Socket kann nicht angelegt werden; --status liest nur die Statusdatei"},
};

static_assert(std::size(kTexts) == static_cast<std::size_t>(StatusText::ControlUnavailable) + 1, "one text each");

}  // namespace

std::string Text(const MessageTable& messages, StatusText text) {
    return kTexts[static_cast<int>(text)].In(messages);
}

}  // namespace quillet::sync
