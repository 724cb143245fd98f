// CXmlFile over arbitrary bytes: parsing, the path lookups and value readers every configuration
// reader uses, changes, and the printer. A document that loads must load again as printed, or a
// Save would leave a file that the next start cannot read.

#include "shared/xml_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using quillet::CXmlFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CXmlFile xml;
    if (!xml.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;

    const CXmlFile::Path paths[] = {{"a"}, {"a", "b"}, {"a", "b", "c"}, {"a", "b", "c", "d", "e"}};
    for (const CXmlFile::Path& path : paths) {
        (void)xml.FindElement(path);
        for (const char* name : {"v", "b", "c"}) {
            std::string value = xml.GetValue(path, name);
            if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) std::abort();
            (void)xml.GetBool(path, name, true);
            (void)xml.GetInt(path, name, -1);
            int level = xml.GetLogLevel(path, name);
            if (level < 0 || level > 2) std::abort();
        }
    }
    (void)xml.SetExistingValue({"a", "b"}, "v", "x");
    (void)xml.SetValue({"a", "b"}, "w", "<&>\"'");
    (void)xml.AddElement({"a", "b", "n"});

    std::string printed = xml.ToText();
    CXmlFile again;
    if (!again.LoadFromText(printed)) std::abort();
    if (again.GetValue({"a", "b"}, "w") != xml.GetValue({"a", "b"}, "w")) std::abort();
    return 0;
}
