#include "ui/display_check.h"

#include "platform/environment.h"
#include "platform/ui_language.h"
#include "shared/message_table.h"

#include <cstdio>
#include <string>

namespace quillet::ui {
namespace {

bool IsSet(const char* name) {
    const auto value = platform::GetEnv(name);
    return value && !value->empty();
}

}  // namespace

bool DisplayAvailable() { return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

int ReportNoDisplay(const char* program, int slot) {
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage());
    std::fprintf(stderr, "%s: %s\n", program, messages[slot].c_str());
    return kExitNoDisplay;
}

}  // namespace quillet::ui
