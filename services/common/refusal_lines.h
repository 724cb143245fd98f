#pragma once
// Which refusals of new connections a service logs: the 1st, 10th, 100th ... since its start, so
// that a flood of connections does not become a flood of lines while its size still shows.

namespace quillet::service {

// n counts from 1.
[[nodiscard]] constexpr bool RefusalLogged(unsigned long n) {
    unsigned long power = 1;
    while (power < n && power <= n / 10) power *= 10;
    return n == power;
}

}  // namespace quillet::service
