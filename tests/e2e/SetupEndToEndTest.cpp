// SPDX-License-Identifier: GPL-3.0-or-later
// The installer as a user meets it: under a virtual display and a private session bus, with its home and XDG
// folders in a temporary folder and the drives it searches given by MEMLETS_SETUP_DRIVES.
#include "DesktopTools.h"
#include "WindowBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
const QByteArray kRec = "00230017019801150115011MS Sans Serif                   08000000000000000016777215";
const QString kNotes = QStringLiteral("TfrmMain");
const QString kTitle = QStringLiteral("Memlets");

class SetupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run under a virtual display";
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run under a session bus";
        Root = Dir.path();
        // Everything the programs started here do stays inside the temporary folder.
        qputenv("HOME", (Root + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Root + "/home/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (Root + "/home/.local/share").toUtf8());
        for (const char* d : {"home/.config", "home/.local/share", "ship/bin", "old/Memlets", "no-programs"})
            QDir(Root).mkpath(d);
    }
    void TearDown() override {
        for (QProcess* p : {&Setup, &Notes}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
        // The installed program and progman were started detached: end them by their bus names.
        if (FindWindow(kNotes, kTitle)) CloseWindow(kNotes, kTitle, 10000);
        RunTool("pkill", {"-f", Root + "/"});
    }

    // The programs as they ship: side by side as in a build, or progman in the helpers' folder as installed.
    void ShipPrograms(bool Installed) {
        for (const char* p : {"Memlets", "MemletsSetup"})
            Ship(p, Root + "/ship/bin/" + p);
        const QString helpers = Installed ? QDir::cleanPath(Root + "/ship/bin/" + MEMLETS_HELPER_DIR_FROM_BIN)
                                          : Root + "/ship/bin";
        QDir().mkpath(helpers);
        Ship("progman", helpers + "/progman");
    }
    static void Ship(const QString& Program, const QString& To) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(MEMLETS_BIN_DIR "/") + Program, To));
        QFile::setPermissions(To, QFile::permissions(To) | QFileDevice::ExeOwner);
    }
    static void Write(const QString& File, const QByteArray& Bytes) {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    static QByteArray Read(const QString& File) {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The installer's window; its controls stand at fixed places, lower by what its label grew.
    std::optional<TWindow> Form1;
    QPoint At(int X, int Y) const {
        return Form1->Geometry.topLeft() + QPoint(X, Y + Form1->Geometry.height() - 108);
    }

    void StartSetup(const QString& Drives) {
        Setup.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MEMLETS_SETUP_DRIVES", Drives);
        // No progman of this machine's may stand in for the one shipped.
        env.insert("PATH", Root + "/no-programs");
        Setup.setProcessEnvironment(env);
        Setup.start(Root + "/ship/bin/MemletsSetup", {});
        ASSERT_TRUE(Setup.waitForStarted(5000));
        Form1 = WaitForWindow(
            "^Memlets Setup$", [](QSize) { return true; }, 15000);
        ASSERT_TRUE(Form1) << "no installer window";
    }
    void TypeFolder(const QString& Folder) {
        Click(At(118, 60), 1);
        RunTool("xdotool", {"key", "ctrl+a", "BackSpace"});
        RunTool("xdotool", {"type", "--delay", "5", Folder});
    }
    // Waits for the plain box titled "Memlets", then presses its OK.
    bool ConfirmBox(const char* Name) {
        const auto box = WaitForWindow(
            "^Memlets$", [](QSize s) { return s.width() > 60; }, 15000);
        if (!box) return false;
        Shot(Name);
        const QPoint c = box->Geometry.center();
        RunTool("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "key", "Return"});
        return true;
    }

    QTemporaryDir Dir;
    QString Root;
    QProcess Setup;
    QProcess Notes;
};
} // namespace

// Whether the programs are shipped as installed (progman in the helpers' folder) or side by side.
class SetupInstall : public SetupEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(SetupInstall, ClosesTheRunningNotesCopiesRegistersAndStarts) {
    ShipPrograms(GetParam());
    // An earlier copy runs, and the user has just typed into its note.
    Ship("Memlets", Root + "/old/Memlets/Memlets");
    Write(Root + "/old/Memlets/Memlets.dat", "\b" + kRec + "\r\nold note\r\n");
    Notes.start(Root + "/old/Memlets/Memlets", {});
    ASSERT_TRUE(WaitFor([] { return FindWindow(kNotes, kTitle); }, 15000));
    const auto note = WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role");
    ASSERT_TRUE(note);
    Click(note->Geometry.topLeft() + QPoint(100, 60), 1);
    RunTool("xdotool", {"type", "--delay", "10", "unsaved words"});

    StartSetup(Root + "/old:" + Root + "/ship");
    // The installer asks the running copy to close; it saves on the way out.
    ASSERT_TRUE(Notes.waitForFinished(20000)) << "the running notes program was not closed";
    EXPECT_TRUE(Read(Root + "/old/Memlets/Memlets.dat").contains("unsaved words"));
    Shot("setup-ready");
    // The installer's window carries the program's icon.
    EXPECT_TRUE(RunTool("xprop", {"-id", Form1->Id, "_NET_WM_ICON"}).contains("Icon (32 x 32)"));

    const QString target = Root + "/home/My Apps/Memlets";
    QDir().mkpath(Root + "/home/My Apps");
    TypeFolder(target);
    Click(At(55, 90), 1); // Install
    ASSERT_TRUE(ConfirmBox("setup-installed")) << "no completion box";
    ASSERT_TRUE(Setup.waitForFinished(10000));
    EXPECT_EQ(Setup.exitCode(), 0);

    struct stat src {
    }, dst{};
    ASSERT_EQ(::stat(QString(Root + "/ship/bin/Memlets").toUtf8().constData(), &src), 0);
    ASSERT_EQ(::stat(QString(target + "/Memlets").toUtf8().constData(), &dst), 0);
    EXPECT_EQ(dst.st_mtim.tv_sec, src.st_mtim.tv_sec);
    EXPECT_EQ(dst.st_mtim.tv_nsec, src.st_mtim.tv_nsec);
    EXPECT_TRUE(dst.st_mode & S_IXUSR);
    EXPECT_EQ(dst.st_size, src.st_size);

    const QString entry = Root + "/home/.config/autostart/Memlets.desktop";
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(entry); }, 10000)) << "no autostart entry";
    EXPECT_TRUE(Read(entry).contains("Exec=\"" + target.toUtf8() + "/Memlets\""))
        << Read(entry).toStdString();
    EXPECT_TRUE(WaitFor([] { return FindWindow(kNotes, kTitle); }, 15000))
        << "the installed program did not start";
}

INSTANTIATE_TEST_SUITE_P(Layouts, SetupInstall, ::testing::Values(true, false), [](const auto& Info) {
    return std::string(Info.param ? "Installed" : "SideBySide");
});

TEST_F(SetupEndToEnd, UninstallRemovesFilesFolderAndEntryButKeepsTheUsersOwnFile) {
    ShipPrograms(true);
    for (bool ownFile : {false, true}) {
        SCOPED_TRACE(ownFile ? "with a file of the user's own" : "program files only");
        const QString folder = Root + (ownFile ? "/home/kept/Memlets" : "/home/gone/Memlets");
        QDir().mkpath(folder);
        Ship("Memlets", folder + "/Memlets");
        Write(folder + "/Memlets.dat", "\b" + kRec + "\r\n\r\n");
        Write(folder + "/Memlets.INI", "[Memlets]\r\nNoCloseQuery=1\r\n");
        if (ownFile) Write(folder + "/shopping.txt", "milk");
        const QString entry = Root + "/home/.config/autostart/Memlets.desktop";
        QDir().mkpath(Root + "/home/.config/autostart");
        Write(entry,
              "[Desktop Entry]\nType=Application\nName=Memlets\nExec=" + folder.toUtf8() + "/Memlets\n");

        // Uninstall waits for the search that fills the folder field; once the search is over the installer
        // asks a running Memlets to close, so a stand-in Memlets tells when the button can be pressed.
        bool asked = false;
        TWindowBusServer running(kNotes, kTitle, [&] { return asked = true; });
        ASSERT_TRUE(running.Registered());
        StartSetup(QFileInfo(folder).path());
        ASSERT_TRUE(WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return asked;
            },
            15000))
            << "the installer did not finish its search";
        Shot(ownFile ? "setup-uninstall-kept" : "setup-uninstall");
        Click(At(150, 90), 1); // Uninstall
        ASSERT_TRUE(ConfirmBox("setup-uninstalled")) << "no completion box";
        ASSERT_TRUE(Setup.waitForFinished(10000));

        EXPECT_FALSE(QFile::exists(entry));
        for (const char* f : {"Memlets", "Memlets.dat", "Memlets.INI"})
            EXPECT_FALSE(QFile::exists(folder + "/" + f)) << f;
        EXPECT_EQ(QFileInfo::exists(folder), ownFile);
        if (ownFile) {
            EXPECT_EQ(Read(folder + "/shopping.txt"), "milk");
        }
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
