#include "passwordtool/command_line.h"

#include "passwordtool/hashwright_template.h"
#include "passwordtool/password_forms.h"
#include "shared/option_reader.h"
#include "shared/site_settings.h"

#include <istream>
#include <ostream>

namespace quillet::hashwright {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {RunMode::Dialog, ""};
    }
    // Any word that is no option may be a password: it is never repeated in the message.
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '-') {
            return {RunMode::UsageError,
                    "a password is never taken from the command line; use --stdin"};
        }
    }
    const ReadOptionsResult read =
        ReadOptions(arguments, {{"--stdin", OptionSpec::Kind::Flag}, {"--help", OptionSpec::Kind::Flag, "-h"}});
    if (read.problem == ReadOptionsResult::Problem::Unknown) {
        return {RunMode::UsageError, "unknown option " + read.argument};
    }
    if (!read.ok() || arguments.size() > 1) {
        return {RunMode::UsageError, "give at most one option"};
    }
    return {read.options.Has("--stdin") ? RunMode::Stdin : RunMode::Help, ""};
}

std::string UsageText() {
    return "Usage: Hashwright [--stdin | --help | --version]\n"
           "\n"
           "Without options, shows the password tool's window.\n"
           "  --stdin    read one password line from standard input and print its password hash\n"
           "             (for the server) and its encrypted form (for configuration files) on two\n"
           "             lines; white space at both ends of the line is ignored\n"
           "  --help     print this text\n"
           "  --version  print the version\n"
           "\n"
           "Site settings: $QUILLET_SITE, else config/QuilletSite.xml beside the program, else\n"
           "QuilletSite.xml in the installation's settings folder (/etc/quillet for a package),\n"
           "else share/quillet/QuilletSite.xml of the installation (/usr/share/quillet).\n";
}

int RunStdin(std::istream& in, std::ostream& out, std::ostream& err,
             const SiteSettingsResult& site) {
    if (!site.ok()) {
        err << "Hashwright: site settings refused: " << site.error << '\n';
        return kExitFailure;
    }
    std::string line;
    if (!std::getline(in, line)) {
        err << "Hashwright: no password line on standard input\n";
        return kExitFailure;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.find('\0') != std::string::npos) {
        err << "Hashwright: the password contains a NUL character\n";
        return kExitFailure;
    }
    const std::string_view password = TrimPassword(line);
    const std::optional<std::size_t> length = Utf16UnitsOfValidUtf8(password);
    if (!length) {
        err << "Hashwright: the password is not valid UTF-8\n";
        return kExitFailure;
    }
    if (*length > static_cast<std::size_t>(kPasswordMaxLength)) {
        err << "Hashwright: the password is longer than " << kPasswordMaxLength
            << " characters\n";
        return kExitFailure;
    }
    const PasswordForms forms = MakePasswordForms(password, site.settings);
    out << forms.hash << '\n' << forms.encrypted << '\n';
    out.flush();
    return out ? kExitOk : kExitFailure;
}

}  // namespace quillet::hashwright
