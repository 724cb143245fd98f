#pragma once
// Qt's own texts — the file and folder pickers, the standard buttons — in the program's language:
// while an object lives, Qt's translation catalogue of that language (Debian's
// qt6-translations-l10n) is installed in the application. English needs none. Needs a
// QCoreApplication, and must end before it.

#include "shared/message_table.h"

#include <memory>

class QTranslator;

namespace quillet::ui {

class QtTranslations {
public:
    explicit QtTranslations(Language language);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // false for English and when Qt's catalogue is not installed (Qt's texts then stay English).
    [[nodiscard]] bool Installed() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace quillet::ui
