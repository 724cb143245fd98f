#pragma once
// A private HOME with its XDG folders, a program folder holding what an installation reads
// (the default client configuration, the folder icon) and a QuilletClient that only records how
// it was started, and pre-configuration files to install from.

#include "platform/file_system.h"
#include "setup/client_installation.h"
#include "shared/client_pre_configuration.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quillet::setup::test {

using quillet::test::TempFolder;

class SetupFixture : public ::testing::Test {
protected:
    SetupFixture() {
        LoadMessageTable(messages, 0x0409);
        home = work / "home";
        programs = work / "programs";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(programs + "/config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        std::filesystem::copy_file(std::string(QUILLET_SOURCE_DIR) + "/config/QuilletClient_default.xml",
                                   programs + "/config/QuilletClient_default.xml");
        std::filesystem::copy_file(std::string(QUILLET_SOURCE_DIR) + "/ui/icons/quillet_folder.svg",
                                   programs + "/config/quillet_folder.svg");
    }

    // A QuilletClient in the program folder that writes its arguments, one a line, to "started".
    void RecordingClient() {
        const std::string path = programs + "/QuilletClient";
        // It says something, as a headless client prints its log lines.
        work.Write("programs/QuilletClient", "#!/bin/sh\necho client says hello\n"
                                             "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
                                             "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // The recorded arguments, once the client has written them (at most 10 s).
    std::string StartedWith() {
        const std::string path = programs + "/started";
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return TempFolder::Read(path);
    }

    ClientPreConfiguration PreConfiguration(bool vm) const {
        ClientPreConfiguration v;
        v.server = "127.0.0.1";
        v.listenPort = "50123";
        v.globalKey = EncryptText("FixtureGlobal01", site);
        v.passwordRemote = EncryptText("remote", site);
        v.isVm = vm;
        v.wwwPort = vm ? "8080" : "80";
        v.relayServiceIdentifier = "0123456789ABCDEF0123456789ABCDEF";
        v.projectName = "Team Files";
        v.userName = "anna";
        v.userPassword = EncryptText("anna-pw", site);
        return v;
    }

    InstallPlan Plan(InstallMode mode, bool vm) {
        InstallPlan plan;
        EXPECT_EQ(FillPlanFromPreConfiguration(PreConfiguration(vm), site, plan), 0);
        plan.mode = mode;
        plan.installFolder = mode == InstallMode::Installed ? InstalledClientFolder() : programs;
        plan.programFolder = programs;
        plan.clientName = "desk-pc";
        plan.clientIdentifier = std::string(64, 'C');
        plan.rootFolder = work / "synced";
        plan.links = UserLinkFolders();
        return plan;
    }

    MessageTable messages;
    SiteSettings site = SiteSettings::BuiltIn();
    TempFolder work;
    std::string home, programs;
};

}  // namespace quillet::setup::test
