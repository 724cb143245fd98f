#pragma once
// How reading the configuration reaches the user: a balloon tip. Whether balloons are switched on
// is the receiver's decision, not the caller's.

#include <string>

namespace quillet {

// How long a balloon tip stays: every message, and the brief notices of the start and of an update.
inline constexpr int kBalloonSeconds = 10;
inline constexpr int kBriefBalloonSeconds = 3;

enum class BalloonIcon {
    Information = 0,
    Error = 1,
};

class ConfigReport {
public:
    virtual ~ConfigReport() = default;
    virtual void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) = 0;
};

}  // namespace quillet
