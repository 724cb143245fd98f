#pragma once
// How reading the configuration reaches the user: a balloon tip. Whether balloons are switched on
// is the receiver's decision, not the caller's.

#include <string>

namespace quillet {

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
