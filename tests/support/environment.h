#pragma once
// Setting and removing the test process's environment variables on every system.

#include <cstdlib>

namespace quillet::test {

inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    (void)::_putenv_s(name, value);  // an empty value removes the variable there
#else
    (void)::setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
    (void)::_putenv_s(name, "");
#else
    (void)::unsetenv(name);
#endif
}

}  // namespace quillet::test
