#pragma once
// Whether the Windows tests run under wine (the Windows stage of make test sets WINEPREFIX),
// whose emulation of some system calls falls short of Windows: tests skip what it cannot show.

#include "platform/environment.h"

namespace quillet::test {

inline bool UnderWine() {
#ifdef _WIN32
    return platform::GetEnv("WINEPREFIX").has_value();
#else
    return false;
#endif
}

}  // namespace quillet::test
