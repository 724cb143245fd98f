#include "setup/dialogs/main_dialog.h"

#include "platform/desktop_open.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "setup/client_identifier.h"
#include "setup/dialogs/qr_code_window.h"
#include "setup/dialogs/setup_templates.h"
#include "setup/qr_picture.h"
#include "setup/server_tasks.h"
#include "setup/setup_configuration.h"
#include "setup/setup_slots.h"
#include "setup/setup_texts.h"
#include "setup/vendor_lookups.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/version_number.h"
#include "ui/prompter.h"

#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

namespace quillet::setup {
namespace {

const std::vector<ui::FileFilter> kXmlFilters{{"XML files", "*.xml"}, {"All files", "*"}};

}  // namespace

CQuilletSetupDlg::CQuilletSetupDlg(SetupSession& session) : StepDialog(MainTemplate(), session, slot::kSetup) {
    session_.clientIdentifier = MakeClientIdentifier();
    session_.server.reset();
    SelectTask(0);
    char version[32];
    std::snprintf(version, sizeof version, "%s %2.02f", session_.messages[slot::kVersionPrefix].c_str(),
                  kProgramVersionNumber / 100.0);
    SetControlText(kVersionField, version);
    session_.mode = ReadSetupMode(ShippedFile(session_.programFolder, "QuilletSetup.xml"));
    // The manual button keeps the colours and edges of its owner-drawn original.
    if (auto* manual = ControlAs<QPushButton>(kManualButton))
        manual->setStyleSheet(
            "QPushButton { background-color: rgb(0,255,0); color: rgb(255,0,0); border: 2px outset rgb(100,100,255); }"
            "QPushButton:pressed { border-style: inset; }");
    OnCommand(kMainContinue, [this] { OnContinue(); });
    OnCommand(kMainQuit, [this] { Go(Step::End); });
    OnCommand(kManualButton, [this] { OnManual(); });
    CheckForUpdate();
}

CQuilletSetupDlg::~CQuilletSetupDlg() = default;

int CQuilletSetupDlg::SelectedTask() const {
    for (int task = 0; task < static_cast<int>(std::size(kTaskButtons)); ++task)
        if (auto* radio = ControlAs<QRadioButton>(kTaskButtons[task]); radio && radio->isChecked()) return task;
    return -1;
}

void CQuilletSetupDlg::SelectTask(int task) {
    for (int i = 0; i < static_cast<int>(std::size(kTaskButtons)); ++i)
        if (auto* radio = ControlAs<QRadioButton>(kTaskButtons[i])) radio->setChecked(i == task);
}

void CQuilletSetupDlg::CheckForUpdate() {
    auto newer = std::make_shared<bool>(false);
    const protocol::WebBodyFetch vendor = session_.vendor;
    (void)versionCheck_.Start([vendor, newer] { *newer = FetchPublishedVersion(vendor).value_or(0) > kProgramVersionNumber; },
                        [this, newer] {
                            if (*newer) Tell(session_.messages[slot::kNewVersion]);
                        });
}

void CQuilletSetupDlg::OnContinue() {
    switch (SelectedTask()) {
        case 0: Go(Step::ServerKind); break;
        case 1: InstallWindowsClient(); break;
        case 2: ShowAndroidCode(); break;
        case 3: UpdateServer(); break;
        case 4: ManageUsers(); break;
        default: break;
    }
}

void CQuilletSetupDlg::OnManual() {
    const std::string& language = session_.messages[0];
    const char* path = language == "DE" ? "/download/manual/Bedienungsanleitung_QLT-RasPi.pdf"
                                        : "/download/manual/Manual_QLT-RasPi.pdf";
    (void)platform::OpenWithDesktop(session_.site.vendorWebsite + path);
}

std::optional<std::string> CQuilletSetupDlg::AskForPreConfiguration(int explanationSlot) {
    Tell(session_.messages[explanationSlot]);
    return session_.prompter.OpenFile({WindowText(), "", kXmlFilters});
}

void CQuilletSetupDlg::InstallWindowsClient() {
    const MessageTable& m = session_.messages;
    InstallPlan plan;
    plan.mode = session_.mode;
    plan.installFolder = plan.mode == InstallMode::Installed ? InstalledClientFolder() : session_.programFolder;
    if (platform::Exists(ClientConfigurationPath(plan.installFolder))) {
        Tell(m[slot::kClientAlreadyConfigured]);
        return;
    }
    auto fail = [&](int slot) {
        if (slot != 0) Tell(m[slot]);
        Tell(m[slot::kFailedToSetUpClient]);
    };
    const auto path = AskForPreConfiguration(slot::kPreConfigurationNeeded);
    if (!path) return fail(0);
    const auto file = ReadClientPreConfiguration(*path);
    if (!file) return fail(slot::kUnableToReadConfiguration);
    if (const int failed = FillPlanFromPreConfiguration(*file, session_.site, plan); failed != 0) return fail(failed);
    Tell(m[slot::kChooseRootFolder]);
    const auto root = session_.prompter.ChooseFolder({WindowText(), platform::HomeFolder()});
    if (!root || root->empty()) return fail(0);
    plan.rootFolder = platform::AbsolutePath(*root);
    plan.programFolder = session_.programFolder;
    plan.clientName = ClientNameOfThisMachine();
    plan.clientIdentifier = session_.clientIdentifier;
    plan.links = UserLinkFolders();
    if (const std::string refused = CheckPlan(plan, m); !refused.empty()) {
        Tell(refused);
        return;
    }
    session_.plan = plan;
    Go(Step::Install);
}

void CQuilletSetupDlg::ShowAndroidCode() {
    const MessageTable& m = session_.messages;
    const auto path = AskForPreConfiguration(slot::kPreConfigurationNeededToContinue);
    if (!path) return;
    const auto file = ReadClientPreConfiguration(*path);
    QrPayloadResult payload = file ? QrPayload(*file, session_.site) : QrPayloadResult{{}, QrPayloadError::MissingValue};
    if (payload.error == QrPayloadError::Semicolon) return Tell(TextOf(m, SetupText::SemicolonInValue));
    if (payload.error != QrPayloadError::None) return Tell(m[slot::kUnableToReadConfiguration]);
    Tell(m[slot::kQrNotice]);
    const auto svg = QrSvg(payload.payload);
    std::fill(payload.payload.begin(), payload.payload.end(), '\0');
    const std::string picture = svg ? WriteQrPicture(session_.tempFolder, *svg) : std::string();
    if (picture.empty()) return Tell(TextOf(m, SetupText::QrCodeFailed));
    // Beyond the desktop's viewer the code is shown in a window of our own as well, which works
    // where no viewer is set up.
    auto* window = new QrCodeWindow(*svg, WindowText(), this);
    window->show();
    (void)platform::OpenWithDesktop(picture);
}

void CQuilletSetupDlg::UpdateServer() {
    const MessageTable& m = session_.messages;
    const auto path = AskForPreConfiguration(slot::kPreConfigurationNeededToContinue);
    auto file = path ? ReadClientPreConfiguration(*path) : std::nullopt;
    if (path && !file) Tell(m[slot::kUnableToReadConfiguration]);
    if (!file) return Tell(m[slot::kFailedToSetUpUpdate]);
    auto outcome = std::make_shared<UpdateOutcome>();
    SetupSession& s = session_;
    const bool started = runner_.Start(
        [&s, file = *file, outcome] {
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *outcome = RunServerUpdate(connection, file, s.vendor, s.messages, s.site);
        },
        [this, outcome] {
            if (!outcome->message.empty()) Tell(outcome->message);
            if (!outcome->succeeded) Tell(session_.messages[slot::kFailedToSetUpUpdate]);
        });
    if (!started) Tell(m[slot::kFailedToSetUpUpdate]);
}

void CQuilletSetupDlg::ManageUsers() {
    const MessageTable& m = session_.messages;
    const auto path = AskForPreConfiguration(slot::kPreConfigurationNeeded);
    if (!path) return Tell(m[slot::kFailedToSetUpUsers]);
    const auto file = ReadClientPreConfiguration(*path);
    const auto address = file ? UserManagementAddress(*file, session_.site) : std::nullopt;
    if (!address) {
        Tell(m[slot::kUnableToReadConfiguration]);
        return Tell(m[slot::kFailedToSetUpUsers]);
    }
    if (!platform::OpenWithDesktop(*address)) Tell(m[slot::kFailedToSetUpUsers]);
}

}  // namespace quillet::setup
