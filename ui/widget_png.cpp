#include "ui/widget_png.h"

#include "ui/qt_text.h"

#include <QPixmap>
#include <QWidget>

namespace quillet::ui {

bool SaveWidgetPng(QWidget& widget, const std::string& path) {
    const QPixmap picture = widget.grab();
    if (picture.isNull()) {
        return false;
    }
    return picture.save(ToQString(path), "PNG");
}

}  // namespace quillet::ui
