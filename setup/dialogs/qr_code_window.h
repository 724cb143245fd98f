#pragma once
// A window that shows the Android client's QR code, beside the desktop's viewer. It deletes
// itself when closed.

#include <QDialog>

#include <string>

namespace quillet::setup {

class QrCodeWindow final : public QDialog {
    Q_OBJECT

public:
    QrCodeWindow(const std::string& svg, const std::string& title, QWidget* parent);
};

}  // namespace quillet::setup
