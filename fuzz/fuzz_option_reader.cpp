// The shared option reader over any arguments (split at NUL bytes): it reads within the
// arguments, and what it accepts keeps its rules.
#include "shared/option_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Kind = quillet::OptionSpec::Kind;
    static const std::vector<quillet::OptionSpec> specs = {
        {"--config", Kind::Value}, {"--no-write", Kind::Values}, {"--no-start", Kind::Flag}, {"--help", Kind::Flag, "-h"}};
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0) arguments.emplace_back();
        else arguments.back().push_back(static_cast<char>(data[i]));
    }
    const quillet::ReadOptionsResult r = quillet::ReadOptions(arguments, specs, size > 0 ? data[0] % 2 : 0);
    if (!r.ok()) {
        if (r.Error().empty()) __builtin_trap();
        return 0;
    }
    std::vector<std::string> values = r.options.Values("--no-write");
    values.push_back(r.options.Value("--config"));
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        if (values[i].empty() || values[i].rfind("--", 0) == 0) __builtin_trap();
    if (r.options.Has("--config") && (values.back().empty() || values.back().rfind("--", 0) == 0)) __builtin_trap();
    return 0;
}
