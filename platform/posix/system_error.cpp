#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace quillet::platform {

int LastSystemError() { return errno; }

std::string SystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU form returns the text (perhaps a static one); the POSIX form fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(error);
#else
    if (::strerror_r(error, buffer, sizeof buffer) != 0) return "error " + std::to_string(error);
    return buffer;
#endif
}

}  // namespace quillet::platform
