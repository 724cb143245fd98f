#pragma once
// Our icons, addressed by the icon resource ids that the dialogs name.

#include <QByteArray>
#include <QIcon>

namespace quillet::ui {

inline constexpr int kIconHashwright = 131;
inline constexpr int kIconServerRemote = 132;
inline constexpr int kIconClient = 134;
inline constexpr int kIconSetup = 142;

// Rendered from the SVG at the usual icon sizes; an empty icon for an unknown id.
[[nodiscard]] QIcon IconResource(int iconResourceId);
// The SVG bytes of the project root folders' icon; empty when the resource is missing.
[[nodiscard]] QByteArray FolderIconSvg();

}  // namespace quillet::ui
