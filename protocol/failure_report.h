#pragma once

namespace quillet::protocol {

// Whether a failed exchange writes its message to the log, or a caller that polls or will try
// again keeps quiet.
enum class FailureReport { Silent, Log };

}  // namespace quillet::protocol
