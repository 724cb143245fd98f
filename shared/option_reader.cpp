#include "shared/option_reader.h"

#include <algorithm>

namespace quillet {

std::string Options::Value(const std::string& name) const {
    const auto it = given_.find(name);
    return it == given_.end() || it->second.empty() ? std::string() : it->second.front();
}

std::vector<std::string> Options::Values(const std::string& name) const {
    const auto it = given_.find(name);
    return it == given_.end() ? std::vector<std::string>() : it->second;
}

int Options::CountOf(const std::vector<std::string>& names) const {
    return static_cast<int>(std::count_if(names.begin(), names.end(), [this](const std::string& n) { return Has(n); }));
}

std::string ReadOptionsResult::Error() const {
    switch (problem) {
        case Problem::None: return {};
        case Problem::Unknown: return "unknown option '" + argument + "'";
        case Problem::MissingValue: return argument + " needs a value";
        case Problem::Repeated: return argument + " is given twice";
        case Problem::Stray: return "unexpected argument '" + argument + "'";
    }
    return {};
}

ReadOptionsResult ReadOptions(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& specs,
                              std::size_t from) {
    ReadOptionsResult result;
    auto fail = [&result](ReadOptionsResult::Problem problem, const std::string& argument) {
        result.problem = problem;
        result.argument = argument;
        return result;
    };
    for (std::size_t i = from; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const auto spec = std::find_if(specs.begin(), specs.end(), [&a](const OptionSpec& s) {
            return s.name == a || (!s.alias.empty() && s.alias == a);
        });
        if (spec == specs.end())
            return fail(a.size() > 1 && a[0] == '-' ? ReadOptionsResult::Problem::Unknown : ReadOptionsResult::Problem::Stray, a);
        const bool seen = result.options.given_.count(spec->name) != 0;
        if (seen && spec->kind != OptionSpec::Kind::Values) return fail(ReadOptionsResult::Problem::Repeated, spec->name);
        std::vector<std::string>& values = result.options.given_[spec->name];
        if (spec->kind == OptionSpec::Kind::Flag) continue;
        if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1].rfind("--", 0) == 0)
            return fail(ReadOptionsResult::Problem::MissingValue, spec->name);
        values.push_back(arguments[++i]);
    }
    return result;
}

}  // namespace quillet
