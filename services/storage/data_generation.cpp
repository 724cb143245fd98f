#include "services/storage/data_generation.h"

#include "protocol/generation_file.h"

namespace quillet::storage {
namespace {

std::string GenerationPath(const std::string& dataFolder) { return dataFolder + "/generation"; }

}  // namespace

DataGeneration::DataGeneration(std::string dataFolder) : path_(GenerationPath(dataFolder)) {}

bool DataGeneration::Open(std::string& note) {
    std::lock_guard<std::mutex> lock(mutex_);
    const protocol::GenerationFile file = protocol::ReadGenerationFile(path_);
    if (file.read == protocol::GenerationRead::Read) {
        value_ = file.generation;
        return true;
    }
    value_ = protocol::NewGeneration();
    note = file.read == protocol::GenerationRead::Missing
               ? "data folder identity created in '" + path_ + "'"
               : "data folder identity in '" + path_ + "' unreadable; a new one was created";
    return protocol::WriteGenerationFile(path_, value_);
}

protocol::ServerGeneration DataGeneration::Current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
}

void DataGeneration::Advance(std::uint64_t changes) {
    if (changes == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    value_.counter += changes;
    (void)protocol::WriteGenerationFile(path_, value_);
}

bool EnsureDataGeneration(const std::string& dataFolder) {
    const std::string path = GenerationPath(dataFolder);
    if (protocol::ReadGenerationFile(path).read == protocol::GenerationRead::Read) return true;
    return protocol::WriteGenerationFile(path, protocol::NewGeneration());
}

}  // namespace quillet::storage
