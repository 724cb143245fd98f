// The VM pre-configuration file: any document gives nothing or values that keep their rules.
#include "shared/site_settings.h"
#include "shared/vm_pre_configuration.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quillet::SiteSettings site = quillet::SiteSettings::BuiltIn();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto vm = quillet::ParseVmPreConfiguration(text);
    if (!vm) return 0;
    if (vm->serverPort == 0 || vm->wwwPort == 0 || vm->identifier.size() != 32 || vm->keyHex.size() != 32)
        __builtin_trap();
    (void)quillet::VmDiscoveryKey(*vm, site);
    return 0;
}
