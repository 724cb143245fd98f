#pragma once
// The server remote program: loads the site settings and the texts, runs the main dialog
// modally and ends when it closes. Needs a QApplication.

namespace quillet::ui {
class Prompter;
}

namespace quillet::remote {

class CQuilletServerRemoteApp {
public:
    // `prompter` asks the user everything the program asks; it must outlive Run.
    explicit CQuilletServerRemoteApp(ui::Prompter& prompter) : prompter_(prompter) {}

    // The program's exit code: 0, or 1 when the site settings were refused.
    [[nodiscard]] int Run();

private:
    ui::Prompter& prompter_;
};

}  // namespace quillet::remote
