// The real Memlets program under a virtual display and a private session bus: it loads the store beside
// itself, and writes it back when it is closed through the bus or ended by the session.
#include "WindowBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {
const QByteArray kRecA = "00230017019801150115011MS Sans Serif                   08000000000000000016777215";
const QByteArray kRecB = "03000040020000140120101Arial                           10100000000002550000065535";

bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!Condition()) {
        if (t.elapsed() > TimeoutMs) return false;
        QThread::msleep(50);
    }
    return true;
}

class NotesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run under a virtual display";
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run under a session bus";
        // The program keeps its store beside itself: it runs from a folder of its own.
        Program = Dir.filePath(QStringLiteral("Memlets"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MEMLETS_BIN_DIR "/Memlets"), Program));
        QFile::setPermissions(Program, QFile::permissions(Program) | QFileDevice::ExeOwner);
        Store = Dir.filePath(QStringLiteral("Memlets.dat"));
    }
    void TearDown() override {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    void WriteStore(const QByteArray& Bytes) {
        QFile f(Store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    QByteArray ReadStore() const {
        QFile f(Store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts the program and waits until its main window can be found on the bus.
    void Launch() {
        Process.setProgram(Program);
        Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Process.start();
        ASSERT_TRUE(Process.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([] { return FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")); }, 20000))
            << "the main window never appeared on the session bus";
    }

    QTemporaryDir Dir;
    QString Program;
    QString Store;
    QProcess Process;
};
} // namespace

TEST_F(NotesEndToEnd, CloseThroughTheSessionBusSavesBeforeItAnswers) {
    // A store with LF line ends, as another program may write it: the save writes CR LF.
    WriteStore("\b" + kRecA + "\nShopping\nmilk, bread\n\b" + kRecB + "\nFolded\n");
    Launch();

    EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
    // The answer comes once the store is written.
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nShopping\r\nmilk, bread\r\n\b" + kRecB + "\r\nFolded\r\n");
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 0);
    EXPECT_FALSE(FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")));
}

TEST_F(NotesEndToEnd, SigtermSavesAndEnds) {
    WriteStore("\b" + kRecA + "\rOne\rTwo\r");
    Launch();
    ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 0);
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nOne\r\nTwo\r\n");
}

TEST_F(NotesEndToEnd, StartsWithoutAStoreAndWritesNoneUntilClosed) {
    Launch();
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(Store));
    EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(ReadStore(), QByteArray());
    EXPECT_TRUE(QFile::exists(Store));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
