#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quillet::ui {

QtTranslations::QtTranslations(Language language) {
    if (language != Language::German) return;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the dialogs' texts; the language is the program's, not the locale's, so that
    // Qt's words never differ from the message table's.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    if (!QCoreApplication::installTranslator(translator.get())) return;
    translator_ = std::move(translator);
}

QtTranslations::~QtTranslations() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace quillet::ui
