#pragma once
// CQuilletSetupApp: the setup wizard. Loads the site settings and the texts, makes the private
// temporary folder (removed again at the end) and runs the steps. Needs a QApplication.

namespace quillet::ui {
class Prompter;
}

namespace quillet::setup {

class CQuilletSetupApp {
public:
    // `prompter` must outlive Run.
    explicit CQuilletSetupApp(ui::Prompter& prompter) : prompter_(prompter) {}
    // The exit code: 0, or 1 when the site settings were refused.
    [[nodiscard]] int Run();

private:
    ui::Prompter& prompter_;
};

}  // namespace quillet::setup
