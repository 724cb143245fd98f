#include "shared/name_rule.h"

namespace quillet {

bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.' || name == "RootFolder") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

}  // namespace quillet
