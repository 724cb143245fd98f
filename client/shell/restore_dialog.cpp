#include "client/shell/restore_dialog.h"

#include "client/shell/restore_template.h"
#include "client/shell/shell_slots.h"
#include "client/shell/shell_templates.h"
#include "client/sync/history_browser.h"
#include "client/sync/history_format.h"
#include "client/sync/history_texts.h"
#include "shared/message_table.h"
#include "ui/prompter.h"
#include "ui/qt_text.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>

#include <map>

namespace quillet::shell {
namespace {

using sync::HistoryText;

constexpr int kPathRole = Qt::UserRole;

}  // namespace

CRestoreDialog::CRestoreDialog(const MessageTable& messages, ui::Prompter& prompter, sync::HistoryBrowser& browser,
                               QWidget* parent)
    : ui::TemplateDialog(RestoreDialogTemplate(), messages, parent), prompter_(prompter), browser_(browser) {
    SetIcon(kIconClient);
    const MessageTable& m = messages;
    SetWindowText(m[slot::kProductName] + " - " + sync::Text(m, HistoryText::RestoreFiles));
    for (const auto& [id, text] : {std::pair{kRestoreProjectLabel, HistoryText::Project},
                                   std::pair{kRestoreFilesLabel, HistoryText::Folders},
                                   std::pair{kRestoreVersionsLabel, HistoryText::VersionList},
                                   std::pair{kRestoreButton, HistoryText::Restore},
                                   std::pair{kRestoreAsButton, HistoryText::RestoreAs},
                                   std::pair{kRestoreCloseButton, HistoryText::Close}})
        SetControlText(id, sync::Text(m, text));

    QTreeWidget& files = FilesTree();
    files.setHeaderLabels({ui::ToQString(sync::Text(m, HistoryText::FileColumn)),
                           ui::ToQString(sync::Text(m, HistoryText::VersionsCount))});
    files.header()->setStretchLastSection(false);
    files.header()->setSectionResizeMode(0, QHeaderView::Stretch);
    files.header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(&files, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ChooseFile(item != nullptr ? ui::ToUtf8(item->data(0, kPathRole).toString()) : std::string());
    });

    QTreeWidget& versions = VersionsTree();
    versions.setRootIsDecorated(false);
    versions.setHeaderLabels({"#", ui::ToQString(sync::Text(m, HistoryText::Trashed)),
                              ui::ToQString(sync::Text(m, HistoryText::Modified)),
                              ui::ToQString(sync::Text(m, HistoryText::Bytes)),
                              ui::ToQString(sync::Text(m, HistoryText::Where))});
    versions.header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* combo = ControlAs<QComboBox>(kRestoreProjectCombo);
    for (const std::string& name : browser_.ProjectNames()) combo->addItem(ui::ToQString(name));
    connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseProject(index); });
    OnCommand(kRestoreButton, [this] { OnRestore(); });
    OnCommand(kRestoreAsButton, [this] { OnRestoreAs(); });
    OnCommand(kRestoreCloseButton, [this] { QDialog::done(QDialog::Rejected); });
    if (combo->count() > 0) ChooseProject(0);
}

QTreeWidget& CRestoreDialog::FilesTree() const { return *ControlAs<QTreeWidget>(kRestoreFilesTree); }
QTreeWidget& CRestoreDialog::VersionsTree() const { return *ControlAs<QTreeWidget>(kRestoreVersionsTree); }

void CRestoreDialog::ChooseProject(int index) {
    project_ = index;
    auto* combo = ControlAs<QComboBox>(kRestoreProjectCombo);
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
    FillFiles();
}

void CRestoreDialog::FillFiles() {
    QTreeWidget& tree = FilesTree();
    tree.clear();
    file_.clear();
    FillVersions();
    if (project_ < 0) return;
    const std::string deleted = " (" + sync::Text(Messages(), HistoryText::Deleted) + ")";
    std::map<std::string, QTreeWidgetItem*> folders;  // by folder path
    for (const sync::DeletedEntry& d : browser_.Files(static_cast<std::size_t>(project_))) {
        QTreeWidgetItem* parent = nullptr;
        std::string folder;
        std::size_t start = 0;
        for (std::size_t slash = d.newest.path.find('/'); slash != std::string::npos;
             start = slash + 1, slash = d.newest.path.find('/', start)) {
            const std::string name = d.newest.path.substr(start, slash - start);
            folder += (folder.empty() ? "" : "/") + name;
            QTreeWidgetItem*& item = folders[folder];
            if (item == nullptr) {
                item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
                item->setText(0, ui::ToQString(name));
                item->setExpanded(true);
            }
            parent = item;
        }
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, ui::ToQString(d.newest.path.substr(start) + (d.standing ? std::string() : deleted)));
        item->setText(1, QString::number(static_cast<qulonglong>(d.versions)));
        item->setData(0, kPathRole, ui::ToQString(d.newest.path));
        if (!d.standing) {
            QFont font = item->font(0);
            font.setItalic(true);
            item->setFont(0, font);
        }
    }
    tree.expandAll();
}

void CRestoreDialog::ChooseFile(const std::string& path) {
    file_ = path;
    versions_ = path.empty() || project_ < 0 ? std::vector<sync::HistoryEntry>{}
                                              : browser_.Versions(static_cast<std::size_t>(project_), path);
    FillVersions();
}

void CRestoreDialog::FillVersions() {
    QTreeWidget& tree = VersionsTree();
    tree.clear();
    if (file_.empty()) versions_.clear();
    const MessageTable& m = Messages();
    for (std::size_t i = 0; i < versions_.size(); ++i) {
        const sync::HistoryEntry& v = versions_[i];
        auto* item = new QTreeWidgetItem(&tree);
        item->setText(0, QString::number(static_cast<qulonglong>(i + 1)));
        item->setText(1, ui::ToQString(sync::TrashedText(v)));
        item->setText(2, ui::ToQString(sync::LocalTimeText(v.modifiedUnixNanos)));
        item->setText(3, QString::number(static_cast<qlonglong>(v.size)));
        item->setText(4, ui::ToQString(sync::WhereText(m, v)));
    }
    if (!versions_.empty()) tree.setCurrentItem(tree.topLevelItem(0));
    const bool chosen = !versions_.empty();
    Control(kRestoreButton)->setEnabled(chosen);
    Control(kRestoreAsButton)->setEnabled(chosen);
}

const sync::HistoryEntry* CRestoreDialog::SelectedVersion() const {
    QTreeWidget& tree = VersionsTree();
    const int row = tree.currentItem() != nullptr ? tree.indexOfTopLevelItem(tree.currentItem()) : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= versions_.size()) return nullptr;
    return &versions_[static_cast<std::size_t>(row)];
}

void CRestoreDialog::RestoreTo(const std::string& target) {
    const sync::HistoryEntry* version = SelectedVersion();
    if (version == nullptr || project_ < 0) return;
    const sync::RestoreResult result = browser_.Restore(static_cast<std::size_t>(project_), *version, target);
    const bool restored = result == sync::RestoreResult::Restored;
    (void)prompter_.ShowMessage({WindowText(), "'" + target + "' " + sync::RestoreResultText(Messages(), result),
                                 ui::MessageButtons::Ok,
                                 restored ? ui::MessageIcon::Information : ui::MessageIcon::Warning});
    if (!restored) return;
    const std::string chosen = file_;
    FillFiles();
    ChooseFile(chosen);
}

void CRestoreDialog::OnRestore() { RestoreTo(file_); }

void CRestoreDialog::OnRestoreAs() {
    if (SelectedVersion() == nullptr || project_ < 0) return;
    const std::string root = browser_.ProjectRoot(static_cast<std::size_t>(project_));
    const auto chosen =
        prompter_.SaveFile({sync::Text(Messages(), HistoryText::RestoreAs), root + "/" + file_, {}});
    if (!chosen) return;
    // Only a place inside the same project folder: the restore is one of its changes.
    if (chosen->size() <= root.size() + 1 || chosen->compare(0, root.size() + 1, root + "/") != 0) {
        (void)prompter_.ShowMessage({WindowText(), "'" + *chosen + "' " + sync::Text(Messages(), HistoryText::UnsafeTarget),
                                     ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    RestoreTo(chosen->substr(root.size() + 1));
}

}  // namespace quillet::shell
