#include "shared/program_info.h"

#include "shared/version.h"

#include <cstdio>

namespace quillet {

std::string VersionLine(const std::string& program) { return program + " " + kProgramVersion; }

std::optional<int> AnswerInfoOption(const std::vector<std::string>& arguments, const std::string& program,
                                    const std::string& usage) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--version") {
        std::printf("%s\n", VersionLine(program).c_str());
        return 0;
    }
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace quillet
