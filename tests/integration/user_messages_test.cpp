// What a user reads when a cycle cannot do its work, over a real server and headless clients in
// both languages: each failure names the address, the path or the name it met and why; a name
// the server cannot store holds back nothing else.

#include "tests/integration/sync_fixture.h"

#include <unistd.h>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class UserMessagesTest : public SyncFixture {
protected:
    // A client of its own for one case, in its own base folder; its root is made unless told.
    ClientSide Side(const std::string& name, bool makeRoot = true) {
        ClientSide side{name, work / (name + "-base"), work / (name + "-root"), a.user, a.password, {}, {}};
        if (makeRoot) fs::create_directories(side.root);
        return side;
    }
    // Replaces one piece of a client's written configuration.
    static void Rewrite(const ClientSide& side, const std::string& from, const std::string& to) {
        const std::string path = side.base + "/Config/QuilletClient.xml";
        std::string text = quillet::test::TempFolder::Read(path);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static void ExpectLines(const RunResult& run, const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << run.output;
    }
};

struct Language {
    const char* tag;
    const char* locale;
};
constexpr Language kLanguages[] = {{"EN", "LC_ALL=en_US.UTF-8"}, {"DE", "LC_ALL=de_DE.UTF-8"}};

TEST_F(UserMessagesTest, EachFailureNamesTheAddressPathOrCauseInBothLanguages) {
    StartServer();
    const std::string portText = std::to_string(port);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.tag);
        const bool german = std::string(language.tag) == "DE";
        environment = {language.locale};
        const std::string tag = language.tag;

        // The server is down: the address and port tried, and the system's reason.
        StopServer();
        const RunResult down = RunOnce(Side("down-" + tag));
        EXPECT_EQ(down.exitCode, 1);
        const std::string project = std::string(german ? "Projekt '" : "Project '") + kProject + "'";
        ExpectLines(down, {std::string(german ? "keine Verbindung zum Server m\xC3\xB6glich: " : "unable to connect to server: ") +
                           project + " (127.0.0.1 " + (german ? "Port " : "port ") + portText + ": " +
                           (german ? "Verbindung abgelehnt" : "connection refused") + ")"});
        ASSERT_NO_FATAL_FAILURE(StartServer());

        // A refused login: what to check, since the server rightly does not say which.
        const ClientSide refused = Side("refused-" + tag);
        WriteClientConfig(refused, "not-the-password");
        const RunResult login = RunOnce(refused, true);
        EXPECT_EQ(login.exitCode, 1);
        ExpectLines(login, {german ? "Netzwerk: Anmeldung nicht m\xC3\xB6glich: " + project +
                                         " (Benutzername, Passwort und globalen Schl\xC3\xBC" "ssel pr\xC3\xBC" "fen)"
                                   : "Network: unable to login: " + project +
                                         " (check the user name, the password and the global key)"});

        // A root never made: its path, why, and how to make it.
        const ClientSide fresh = Side("fresh-" + tag, false);
        const RunResult missing = RunOnce(fresh);
        EXPECT_EQ(missing.exitCode, 1);
        ExpectLines(missing,
                    {german ? "Stammordner kann nicht ge\xC3\xB6" "ffnet werden: Projekt '" + kProject + "': '" + fresh.root +
                                  "' (der Ordner existiert nicht)"
                            : "cannot open root folder: Project '" + kProject + "': '" + fresh.root +
                                  "' (the folder does not exist)",
                     "mkdir -p '" + fresh.root + "'"});
        EXPECT_FALSE(fs::exists(fresh.root));

        // A password that is not in the stored form fails before any connection, and says so.
        const ClientSide unreadable = Side("unreadable-" + tag);
        WriteClientConfig(unreadable, unreadable.password);
        Rewrite(unreadable, "<Userpassword>" + EncryptText(unreadable.password, site) + "</Userpassword>",
                "<Userpassword>typed in plain text</Userpassword>");
        const RunResult settings = RunOnce(unreadable, true);
        EXPECT_EQ(settings.exitCode, 1);
        ExpectLines(settings, {german ? "der Konfiguration fehlt der Projektname, der Benutzername oder ein lesbares Passwort"
                                      : "the configuration lacks the project name, the user name or a readable password"});

        // A port beyond 65535 is refused with the element named, never wrapped round.
        const ClientSide wrapped = Side("wrapped-" + tag);
        WriteClientConfig(wrapped, wrapped.password);
        Rewrite(wrapped, "<ServerListenPort>" + portText + "</ServerListenPort>", "<ServerListenPort>70000</ServerListenPort>");
        const RunResult range = RunOnce(wrapped, true);
        EXPECT_EQ(range.exitCode, 1);
        ExpectLines(range, {german ? "ServerListenPort 70000 muss ein Port von 1 bis 65535 sein; kein Projekt wird "
                                     "synchronisiert"
                                   : "ServerListenPort 70000 must be a port from 1 to 65535; no project is synchronised"});

        // A root that held files and is gone now: no hint to make an empty one in its place.
        const ClientSide unplugged = Side("unplugged-" + tag);
        Put(unplugged.root, "kept-" + tag + ".txt", "kept", kT1);
        SyncOk(unplugged);
        fs::remove_all(unplugged.root);
        const RunResult gone = RunOnce(unplugged);
        EXPECT_EQ(gone.exitCode, 1);
        ExpectLines(gone, {"'" + unplugged.root + "' (" +
                           (german ? "der Ordner existiert nicht" : "the folder does not exist") + ")"});
        EXPECT_EQ(gone.output.find("mkdir"), std::string::npos) << gone.output;
    }
}

// Names the server cannot store, or that cannot travel in the lists, stand beside normal files:
// each is skipped with one warning that names it, and everything else arrives.
TEST_F(UserMessagesTest, ANameTheServerCannotStoreIsSkippedByNameAndTheOtherFilesArrive) {
    StartServer();
    Put(a.root, "colon:star*q?.txt", "not storable", kT1);
    Put(a.root, "sub/CON.txt", "a device name", kT1);
    Put(a.root, "back\\slash.txt", "cannot travel", kT1);
    Put(a.root, "c:d.txt", "a drive letter", kT1);
    Put(a.root, "normal.txt", "normal", kT1);
    Put(a.root, "sub/also.txt", "also", kT1 + 1);
    fs::create_symlink(fs::path(a.root) / "normal.txt", fs::path(a.root) / "sub/shortcut");
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.tag);
        const bool german = std::string(language.tag) == "DE";
        environment = {language.locale};
        const RunResult run = RunOnce(a);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string project = std::string(german ? "Projekt '" : "Project '") + kProject + "': ";
        const std::string unstorable =
            german ? "\xC3\xBC" "bersprungen: ein Name, den der Server nicht speichern kann"
                   : "skipped: a name that the server cannot store";
        const std::string character = german ? " (das Zeichen " : " (the character ";
        ExpectLines(run, {project + "'colon:star*q?.txt' " + unstorable + character + "':')",
                          project + "'c:d.txt' " + unstorable + character + "':')",
                          project + "'sub/CON.txt' " + unstorable +
                              (german ? " (er ist ein Ger\xC3\xA4tename von Windows)" : " (it is a device name of Windows)"),
                          project + "'back\\slash.txt' " +
                              (german ? "\xC3\xBC" "bersprungen: ein Name, der nicht in den Listen stehen kann"
                                      : "skipped: a name that cannot travel in the lists") +
                              character + "'\\')",
                          project + "'sub/shortcut' " +
                              (german ? "\xC3\xBC" "bersprungen: einer symbolischen Verkn\xC3\xBCpfung wird weder "
                                        "gefolgt noch wird sie abgeglichen"
                                      : "skipped: a symbolic link is neither followed nor synchronised")});
    }
    SyncOk(b);
    const Tree expected = {{"normal.txt", {"normal", kT1}}, {"sub/also.txt", {"also", kT1 + 1}}};
    EXPECT_EQ(ReadTree(b.root), expected) << Describe(ReadTree(b.root));
    EXPECT_EQ(ReadTree(ServerRoot()), expected) << Describe(ReadTree(ServerRoot()));
}

// A file that another program still writes is not sent half-written: it is skipped with a
// warning that names it, and sent once the writer has closed it.
TEST_F(UserMessagesTest, AFileThatAnotherProgramHoldsOpenForWritingIsSentOnlyOnceItIsClosed) {
    StartServer();
    Put(a.root, "draft.txt", "being written", kT1);
    Put(a.root, "done.txt", "finished", kT1);
    {
        std::ofstream writer(fs::path(a.root) / "draft.txt", std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer.is_open());
        const RunResult held = RunOnce(a);
        EXPECT_EQ(held.exitCode, 0) << held.output;
        ExpectLines(held, {"file is locked, will be skipped: RootFolder\\draft.txt"});
        EXPECT_EQ(ReadTree(ServerRoot()), (Tree{{"done.txt", {"finished", kT1}}})) << Describe(ReadTree(ServerRoot()));
    }
    const RunResult closed = RunOnce(a);
    EXPECT_EQ(closed.exitCode, 0) << closed.output;
    EXPECT_EQ(ReadTree(ServerRoot()), (Tree{{"done.txt", {"finished", kT1}}, {"draft.txt", {"being written", kT1}}}))
        << Describe(ReadTree(ServerRoot()));
}

// A file this user may not read is not "locked": the warning says what keeps it back.
TEST_F(UserMessagesTest, AFileWithoutReadPermissionIsNamedAsUnreadableNotAsLocked) {
    if (::geteuid() == 0) GTEST_SKIP() << "this user reads files without permission (root)";
    StartServer();
    Put(a.root, "secret.txt", "for the owner's eyes", kT1);
    Put(a.root, "open.txt", "for everyone", kT1);
    fs::permissions(fs::path(a.root) / "secret.txt", fs::perms::owner_write);
    const RunResult run = RunOnce(a);
    fs::permissions(fs::path(a.root) / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectLines(run, {"file cannot be read (no read permission), neither sent nor replaced: RootFolder\\secret.txt"});
    EXPECT_EQ(run.output.find("file is locked"), std::string::npos) << run.output;
    EXPECT_EQ(ReadTree(ServerRoot()), (Tree{{"open.txt", {"for everyone", kT1}}})) << Describe(ReadTree(ServerRoot()));
}

}  // namespace
}  // namespace quillet::integration
