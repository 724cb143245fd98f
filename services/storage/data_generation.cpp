#include "services/storage/data_generation.h"

#include "protocol/generation_file.h"

namespace quillet::storage {
namespace {

std::string GenerationPath(const std::string& dataFolder) { return dataFolder + "/generation"; }

}  // namespace

DataGeneration::DataGeneration(std::string dataFolder) : path_(GenerationPath(dataFolder)) {}

bool DataGeneration::Open(std::string& note) {
    platform::MutexLock lock(mutex_);
    opened_ = true;
    const protocol::GenerationFile file = protocol::ReadGenerationFile(path_);
    if (file.read == protocol::GenerationRead::Read) {
        value_ = file.generation;
        written_ = value_;
        return true;
    }
    value_ = protocol::NewGeneration();
    written_.reset();
    note = file.read == protocol::GenerationRead::Missing
               ? "data folder identity created in '" + path_ + "'"
               : "data folder identity in '" + path_ + "' unreadable; a new one was created";
    return WriteLocked();
}

bool DataGeneration::WriteLocked() {
    if (!opened_) return false;  // a server that never started must not put a blank identity there
    if (written_ == value_) return true;
    if (!protocol::WriteGenerationFile(path_, value_)) return false;
    written_ = value_;
    return true;
}

void DataGeneration::Advance(std::uint64_t changes) {
    if (changes == 0) return;
    platform::MutexLock lock(mutex_);
    value_.counter += changes;
}

protocol::ServerGeneration DataGeneration::Announce() {
    platform::MutexLock lock(mutex_);
    if (WriteLocked()) return value_;
    // An identity that never reached the file is new at every start anyway: its counter may be
    // told as it is.
    return written_ ? *written_ : value_;
}

void DataGeneration::Flush() {
    platform::MutexLock lock(mutex_);
    (void)WriteLocked();
}

bool EnsureDataGeneration(const std::string& dataFolder) {
    const std::string path = GenerationPath(dataFolder);
    if (protocol::ReadGenerationFile(path).read == protocol::GenerationRead::Read) return true;
    return protocol::WriteGenerationFile(path, protocol::NewGeneration());
}

}  // namespace quillet::storage
