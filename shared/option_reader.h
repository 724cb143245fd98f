#pragma once
// The one reader of command-line options that every program shares: "--name VALUE" and "--flag"
// forms of the names a command declares. A name it was not told of (a typo such as --no-wirte
// must never be dropped in silence), a missing value, a value given twice where one is meant and
// a stray word are refused, with the argument named.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct OptionSpec {
    enum class Kind { Flag, Value, Values };  // Values: may be given again, each value kept
    std::string name;                        // with its dashes: "--config"
    Kind kind = Kind::Value;
    std::string alias = {};                  // another spelling of a flag ("-h")
};

class ReadOptionsResult;

class Options {
public:
    [[nodiscard]] bool Has(const std::string& name) const { return given_.count(name) != 0; }
    // The value of a Value option; "" when it was not given.
    [[nodiscard]] std::string Value(const std::string& name) const;
    // Every value of a Values option, in the order given.
    [[nodiscard]] std::vector<std::string> Values(const std::string& name) const;
    // How many of the named options were given (for "give one of ...").
    [[nodiscard]] int CountOf(const std::vector<std::string>& names) const;

private:
    friend ReadOptionsResult ReadOptions(const std::vector<std::string>&, const std::vector<OptionSpec>&, std::size_t);
    std::map<std::string, std::vector<std::string>> given_;  // name -> values (none for a flag)
};

class ReadOptionsResult {
public:
    enum class Problem { None, Unknown, MissingValue, Repeated, Stray };
    Options options;
    Problem problem = Problem::None;
    std::string argument;  // the argument the problem is about
    [[nodiscard]] bool ok() const { return problem == Problem::None; }
    // The problem in words, with the argument named (for Stray the argument is named too: a
    // command whose stray words could be secrets words its own text).
    [[nodiscard]] std::string Error() const;
};

// Reads arguments[from...] by specs. A value is the next argument; one that begins with "--" is
// taken for a forgotten value, not as the value.
[[nodiscard]] ReadOptionsResult ReadOptions(const std::vector<std::string>& arguments,
                                            const std::vector<OptionSpec>& specs, std::size_t from = 0);

}  // namespace quillet
