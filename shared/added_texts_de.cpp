#include "shared/added_texts.h"

#include <iterator>

namespace quillet {
namespace {

constexpr const char* kTexts[] = {
    /* 1000 */ "Verbindung abgelehnt",
    /* 1001 */ "keine Route zum Rechner",
    /* 1002 */ "Name nicht gefunden",
    /* 1003 */ "Zeitüberschreitung",
    /* 1004 */ "Systemfehler",
    /* 1005 */ "Port",
    /* 1006 */ "Benutzername, Passwort und globalen Schlüssel prüfen",
    /* 1007 */ "der Konfiguration fehlt der Projektname, der Benutzername oder ein lesbares Passwort",
    /* 1008 */ "Zugriff verweigert",
    /* 1009 */ "der Ordner existiert nicht",
    /* 1010 */ "übersprungen: ein Name, den der Server nicht speichern kann",
    /* 1011 */ "übersprungen: der Pfad ist für den Server zu lang",
    /* 1012 */ "muss ein Port von 1 bis 65535 sein; kein Projekt wird synchronisiert",
    /* 1013 */ "hat sich während des Uploads geändert, wird im nächsten Zyklus erneut gesendet",
    /* 1014 */ "kein Bildschirm; QuilletClient --headless läuft ohne",
    /* 1015 */ "Server-Logs gespeichert als",
    /* 1016 */ "Netz nicht erreichbar",
    /* 1017 */ "kein Bildschirm; dieses Programm braucht eine Desktop-Sitzung (DISPLAY oder WAYLAND_DISPLAY)",
    /* 1018 */ "übersprungen: ein Name, der nicht in den Listen stehen kann",
    /* 1019 */ "übersprungen: ein oberster Ordner namens RootFolder würde für den Projektordner gehalten",
    /* 1020 */ "Der Projektordner existiert noch nicht. Jetzt anlegen und abgleichen?",
    /* 1021 */ "wenn das der richtige Ort ist, den Ordner anlegen; der nächste Zyklus gleicht ihn ab:",
    /* 1022 */ "der Ordner kann nicht angelegt werden",
    /* 1023 */ "übersprungen: einer symbolischen Verknüpfung wird weder gefolgt noch wird sie abgeglichen",
    /* 1024 */ "hat sich auf dem Server während des Sendens geändert, wird im nächsten Zyklus erneut geholt",
    /* 1025 */ "die Platte des Servers ist voll (bis auf die Reserve, die er frei hält); die Datei wird gesendet, sobald der Server Platz hat",
    /* 1026 */ "kein Speicherplatz mehr auf dem Dateisystem dieses Computers, auf dem sie liegt",
    /* 1027 */ "die Funktionsantwort des Servers hat die Prüfung nicht bestanden und wird nicht beachtet: diese Sitzung bleibt beim einfachen Protokoll (ein Server einer früheren Version, oder die Antwort wurde unterwegs verändert)",
    /* 1028 */ "das Zeichen",
    /* 1029 */ "er besteht nur aus Leerzeichen",
    /* 1030 */ "er enthält Bytes, die kein UTF-8 sind",
    /* 1031 */ "er endet auf einen Punkt oder ein Leerzeichen",
    /* 1032 */ "er ist ein Gerätename von Windows",
    /* 1033 */ "VM-Dateien",
    /* 1034 */ "muss eine IPv4-Adresse in Punktschreibweise (etwa 192.168.1.20) oder leer sein; kein Projekt wird synchronisiert",
    /* 1035 */ "kann nicht gebunden werden: sie ist keine Adresse dieses Rechners",
    /* 1036 */ "Relay-Service nicht erreichbar unter",
    /* 1037 */ "Relay-Service unter",
    /* 1038 */ "hat die Verbindung geschlossen, ohne den Server zu vermitteln: dort ist kein Server unter der RelayServiceIdentifier dieses Clients angemeldet, oder der Relay-Service weist ihn ab (sein Protokoll nennt den Grund)",
    /* 1039 */ "keine Antwort auf die Anmeldung innerhalb von",
    /* 1040 */ "hat auf die Anmeldung geantwortet, aber nicht mit einer Annahme (ist es ein Quillet-Relay-Service?)",
};
static_assert(std::size(kTexts) == kAddedSlots, "one text per added slot");

}  // namespace

std::span<const char* const, kAddedSlots> GermanAddedTexts() { return kTexts; }

}  // namespace quillet
