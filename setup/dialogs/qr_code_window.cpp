#include "setup/dialogs/qr_code_window.h"

#include "setup/dialogs/setup_templates.h"
#include "ui/icon_resources.h"

#include <QByteArray>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace quillet::setup {

QrCodeWindow::QrCodeWindow(const std::string& svg, const std::string& title, QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(title));
    setWindowIcon(ui::IconResource(kSetupIcon));
    auto* layout = new QVBoxLayout(this);
    auto* code = new QSvgWidget(this);
    code->load(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    code->setFixedSize(360, 360);
    layout->addWidget(code);
}

}  // namespace quillet::setup
