#include "ui/icon_resources.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

// The resource file is compiled into a static library: it needs registering before first use.
static void RegisterIconResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace quillet::ui {
namespace {

struct IconFile {
    int id;
    const char* path;
};

constexpr std::array<IconFile, 4> kIconFiles{{
    {kIconHashwright, ":/icons/hashwright.svg"},
    {kIconSetup, ":/icons/quillet_setup.svg"},
    {kIconServerRemote, ":/icons/server_remote.svg"},
    {kIconClient, ":/icons/quillet_client.svg"},
}};

constexpr std::array<int, 5> kIconSizes{16, 24, 32, 48, 256};

}  // namespace

QIcon IconResource(int iconResourceId) {
    RegisterIconResources();
    for (const IconFile& file : kIconFiles) {
        if (file.id != iconResourceId) {
            continue;
        }
        // Drawn here rather than through Qt's SVG icon plug-in, which not every system has.
        QSvgRenderer renderer{QString::fromLatin1(file.path)};
        if (!renderer.isValid()) {
            return {};
        }
        QIcon icon;
        for (const int size : kIconSizes) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    }
    return {};
}

QByteArray FolderIconSvg() {
    RegisterIconResources();
    QFile file(QStringLiteral(":/icons/quillet_folder.svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace quillet::ui
