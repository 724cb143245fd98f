#pragma once
// The password tool as a program with a window: loads the texts and the site settings, runs the
// dialog modally and ends when it closes. Needs a QApplication.

namespace quillet::ui {
class Prompter;
}

namespace quillet::hashwright {

class CHashwrightApp {
public:
    // `prompter` tells the user of a refused site settings file.
    explicit CHashwrightApp(ui::Prompter& prompter) : prompter_(prompter) {}

    // The program's exit code: 0, or 1 when the site settings were refused.
    [[nodiscard]] int Run();

private:
    ui::Prompter& prompter_;
};

}  // namespace quillet::hashwright
