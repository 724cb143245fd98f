// Runs the built Hashwright program the way an administrator's script does.

#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::hashwright {
namespace {

constexpr char kSiteFile[] = QUILLET_SOURCE_DIR "/config/QuilletSite.xml";

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramResult RunHashwright(const QStringList& arguments, const QByteArray& input,
                            const QString& siteFile = QString::fromUtf8(kSiteFile)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLET_SITE"), siteFile);
    // Were a window system needed, this would make the program fail.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(HASHWRIGHT_BINARY), arguments);
    ProgramResult result;
    if (!process.waitForStarted()) {
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

TEST(HashwrightBinaryTest, StdinModePrintsTheTwoFormsWithoutADisplay) {
    const SiteSettingsResult site = LoadSiteSettingsFile(kSiteFile);
    ASSERT_TRUE(site.ok()) << site.error;
    const ProgramResult result =
        RunHashwright({QStringLiteral("--stdin")}, QByteArray("  Grüße aus Köln \n"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string password = "Grüße aus Köln";
    EXPECT_EQ(result.out, HashPassword(password, site.settings) + "\n" +
                              EncryptText(password, site.settings) + "\n");
    EXPECT_EQ(result.err, "");
    const std::string encrypted = result.out.substr(result.out.find('\n') + 1);
    EXPECT_EQ(DecryptText(encrypted.substr(0, encrypted.size() - 1), site.settings), password);
}

TEST(HashwrightBinaryTest, HelpGoesToStandardOutput) {
    const ProgramResult result = RunHashwright({QStringLiteral("--help")}, {});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Usage: Hashwright"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST(HashwrightBinaryTest, UnknownOptionOrPasswordArgumentGivesUsageOnStandardError) {
    for (const QString& argument : {QStringLiteral("--verbose"), QStringLiteral("hunter2")}) {
        const ProgramResult result = RunHashwright({argument}, QByteArray("x\n"));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Usage: Hashwright"), std::string::npos);
        EXPECT_EQ(result.err.find("hunter2"), std::string::npos);
    }
}

TEST(HashwrightBinaryTest, RefusedSiteSettingsEndWithAMessageAndCodeOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("QuilletSite.xml")).toStdString();
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<QuilletSite><StoredTextKey>short"
                           "</StoredTextKey></QuilletSite>\n";
    const ProgramResult result =
        RunHashwright({QStringLiteral("--stdin")}, QByteArray("secret\n"),
                      QString::fromStdString(path));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("StoredTextKey"), std::string::npos) << result.err;
}

TEST(HashwrightBinaryTest, MissingPasswordLineIsAFailure) {
    const ProgramResult result = RunHashwright({QStringLiteral("--stdin")}, {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(result.err.empty());
}

}  // namespace
}  // namespace quillet::hashwright
