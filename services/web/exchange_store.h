#pragma once
// The web exchange's files in DATA/exchange. A package is stored under a name the service makes
// from the uploader's identifier and the uploaded file's name, both checked first: identifier
// and exchange name only letters, digits, '_' and '-', the file name "<exchange name>.zip.enc".
// Nothing taken from a request ever becomes a path on its own.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::web {

// An exchange name must be at least this long: the uploader makes it from 128 random bits (32
// hexadecimal digits and a letter), and nobody else can guess it to fetch or delete the package.
inline constexpr std::size_t kShortestExchangeName = 33;

// "<identifier>_<exchange name>.zip.enc", or nullopt when either part is not plain or the
// exchange name is shorter than kShortestExchangeName.
[[nodiscard]] std::optional<std::string> StoredName(const std::string& identifier, const std::string& fileName);
// A stored name as a fetch names it ("<identifier>_<exchange name>.zip.enc"); nullopt when it is
// not of that form.
[[nodiscard]] std::optional<std::string> CheckedStoredName(const std::string& requested);

class ExchangeStore {
public:
    explicit ExchangeStore(std::string folder) : folder_(std::move(folder)) {}

    [[nodiscard]] bool Prepare() const;
    [[nodiscard]] const std::string& Folder() const { return folder_; }
    // The path of a stored name (already checked).
    [[nodiscard]] std::string PathOf(const std::string& storedName) const { return folder_ + "/" + storedName; }
    // A fresh path for an upload in progress; renamed to PathOf when complete.
    [[nodiscard]] std::string PartPath() const;
    struct Usage {
        int packages = 0;
        std::int64_t bytes = 0;
    };
    struct Usages {
        Usage identifier;  // the packages of one identifier, in whatever case it was written
        Usage all;         // every package waiting
    };
    // The packages waiting in the store: of identifier, and in all.
    [[nodiscard]] Usages UsageOf(const std::string& identifier) const;
    // Removes packages (and abandoned parts) older than maxAgeMinutes.
    void RemoveOlderThan(int maxAgeMinutes) const;

private:
    std::string folder_;
};

}  // namespace quillet::web
