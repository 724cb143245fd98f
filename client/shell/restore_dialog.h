#pragma once
// CRestoreDialog: "Restore files..." of the tray and the logging window. A project, the tree of
// the files its trashes hold (deleted ones marked), the chosen file's versions newest first, and
// "Restore" (at its own place) or "Restore as..." (elsewhere in the project). All it knows of the
// trashes comes through a HistoryBrowser; its answers go to the user through the prompter.

#include "ui/template_dialog.h"

#include "client/sync/version_history.h"

#include <string>
#include <vector>

class QTreeWidget;

namespace quillet::sync {
class HistoryBrowser;
}

namespace quillet::ui {
class Prompter;
}

namespace quillet::shell {

class CRestoreDialog final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // messages, prompter and browser must outlive the dialog.
    CRestoreDialog(const MessageTable& messages, ui::Prompter& prompter, sync::HistoryBrowser& browser,
                   QWidget* parent = nullptr);

    // The project at that place of the list: its files are read.
    void ChooseProject(int index);
    // The file of that project path: its versions are read. An unknown path empties the list.
    void ChooseFile(const std::string& path);
    // The selected version to the chosen file's place, or to a path the user picks.
    void OnRestore();
    void OnRestoreAs();

    [[nodiscard]] QTreeWidget& FilesTree() const;
    [[nodiscard]] QTreeWidget& VersionsTree() const;

protected:
    void OnOK() override {}

private:
    void FillFiles();
    void FillVersions();
    [[nodiscard]] const sync::HistoryEntry* SelectedVersion() const;
    void RestoreTo(const std::string& target);

    ui::Prompter& prompter_;
    sync::HistoryBrowser& browser_;
    int project_ = -1;
    std::string file_;
    std::vector<sync::HistoryEntry> versions_;
};

}  // namespace quillet::shell
