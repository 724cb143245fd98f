#pragma once
// The fixed layout of one dialog: its size and its controls in dialog units, as a resource
// template lists them. Plain data without Qt, so dialog classes can keep their templates as
// constants.

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::ui {

enum class ControlKind {
    Label,
    Edit,
    ReadOnlyEdit,
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    ListBox,
    RichText,
    ProgressBar,
    TreeView,  // a tree of items with columns
};

// Style flags of one control; combine with |.
enum ControlStyle : std::uint32_t {
    kStyleNone = 0,
    kStyleCentredText = 1u << 0,
    kStyleRightText = 1u << 1,
    kStyleReadOnly = 1u << 2,   // for Edit and RichText (ReadOnlyEdit is read-only anyway)
    kStylePassword = 1u << 3,   // masked entry
    kStyleMultiline = 1u << 4,  // an Edit of several lines
    kStyleGroup = 1u << 5,      // starts a new group of radio buttons
    kStyleDisabled = 1u << 6,
    kStyleHidden = 1u << 7,
};

// Ids with a meaning of their own, as the platform's dialogs give them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kNoTextSlot = -1;

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    int x = 0;  // dialog units from the dialog's client area
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t style = kStyleNone;
    int maxLength = 0;            // characters an edit field accepts; 0 for no limit
    int textSlot = kNoTextSlot;   // message-table slot that replaces `text` at initialisation
    std::string text;             // the template's own text (UTF-8)
};

struct DialogTemplate {
    int id = 0;
    int width = 0;   // client area in dialog units
    int height = 0;
    int fontPointSize = 0;  // 0: the application's font
    std::vector<ControlTemplate> controls;
};

}  // namespace quillet::ui
