#pragma once
// Our icons, addressed by the icon resource ids that the dialogs name.

#include <QIcon>

namespace quillet::ui {

inline constexpr int kIconHashwright = 131;
inline constexpr int kIconServerRemote = 132;

// Rendered from the SVG at the usual icon sizes; an empty icon for an unknown id.
[[nodiscard]] QIcon IconResource(int iconResourceId);

}  // namespace quillet::ui
