// SPDX-License-Identifier: GPL-3.0-or-later
// Memlets' command line and its interface on the session bus, as a user and a script use them: against a
// running Memlets, with none, and with no display at all. Runs under a virtual display and a private session
// bus of its own.
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
const QString kProgram = QStringLiteral(MEMLETS_BIN_DIR "/Memlets");
const QString kName = QStringLiteral("org.memlets.Memlets");
const QString kPath = QStringLiteral("/org/memlets/Memlets");
const QString kInterface = QStringLiteral("org.memlets.Memlets");

const QByteArray kVisible =
    "00230017019801150115011MS Sans Serif                   08000000000000000016777215";
const QByteArray kHidden =
    "00300030019801150115010MS Sans Serif                   08000000000000000016777215";

struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// One command line run to its end. Without a display, DISPLAY and WAYLAND_DISPLAY are taken away.
TRun RunMemlets(const QStringList& Args, const QByteArray& Input = {}, bool WithDisplay = true) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MEMLETS_STORE"));
    if (!WithDisplay) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // No compositor answers on the default socket in a runtime folder of its own.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    }
    p.setProcessEnvironment(env);
    p.start(kProgram, Args);
    if (!p.waitForStarted(5000)) return {};
    if (!Input.isEmpty()) p.write(Input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A note as --list shows it.
struct TListed {
    QString Number, State, FirstLine;
    bool operator==(const TListed&) const = default;
};
std::vector<TListed> Listed(const QString& Out) {
    std::vector<TListed> notes;
    for (const QString& line : Out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() != 3) return {{line, "?", "?"}};
        notes.push_back({fields[0], fields[1], fields[2]});
    }
    return notes;
}
void PrintTo(const TListed& l, std::ostream* os) {
    *os << l.Number.toStdString() << "/" << l.State.toStdString() << "/" << l.FirstLine.toStdString();
}

QDBusMessage Call(const QString& Name, const QString& Method, const QVariantList& Args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(Name, kPath, kInterface, Method);
    call.setArguments(Args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
}

// Counts the calls of its slot: a bus signal connected to it.
class TSignalCounter : public QObject {
    Q_OBJECT
public:
    int Counted = 0;
public slots:
    void Count() { ++Counted; }
};

class CommandLineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run under a virtual display";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under a session bus";
        Store = Dir.filePath("Memlets.dat");
    }
    void TearDown() override {
        for (QProcess* p : {&Running, &Other}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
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
    QStringList StoreArgs(const QStringList& Args) const { return QStringList{"--store", Dir.path()} + Args; }
    TRun Run(const QStringList& Args, const QByteArray& Input = {}) {
        return RunMemlets(StoreArgs(Args), Input);
    }
    // The bus name of the Memlets on this test's store.
    QString StoreBusName() { return Run({"--bus-name"}).Out.trimmed(); }

    // Memlets started on Folder with Args, ready once it owns its store's bus name.
    void Start(QProcess& Process, const QString& Folder, const QStringList& Args = {}) {
        Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Process.start(kProgram, QStringList{"--store", Folder} + Args);
        ASSERT_TRUE(Process.waitForStarted(5000));
        const QString name = RunMemlets({"--store", Folder, "--bus-name"}).Out.trimmed();
        ASSERT_TRUE(WaitFor(
            [&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name); }, 20000))
            << "Memlets never appeared on the session bus";
    }

    QTemporaryDir Dir;
    QString Store;
    QProcess Running;
    QProcess Other;
};

// Help, version and a bad command line need no display and start nothing.
TEST_F(CommandLineEndToEnd, AnswersWithoutADisplayAndStartsNothingOnABadLine) {
    const TRun help = RunMemlets({"--help"}, {}, false);
    EXPECT_EQ(help.Code, 0);
    for (const char* option : {"--new", "--new-from-file", "--show", "--hide", "--toggle", "--list", "--quit",
                               "--store", "--version"})
        EXPECT_TRUE(help.Out.contains(option)) << option;
    EXPECT_TRUE(help.Out.startsWith("Usage: Memlets ")) << help.Out.toStdString();

    const TRun version = RunMemlets({"--version"}, {}, false);
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out, "Memlets 1.2\n");

    const struct {
        QStringList Args;
        const char* Says;
    } bad[] = {
        {{"--no-such-option"}, "no-such-option"},
        {{"--new-from-file"}, "new-from-file"},
        {{"--store"}, "store"},
        {{"--show", "--hide"}, "Only one"},
        {{"--new", "a", "--list"}, "Only one"},
        {{"stray", "words"}, "stray"},
    };
    for (const auto& line : bad) {
        const TRun run = RunMemlets(StoreArgs(line.Args), {}, true);
        EXPECT_EQ(run.Code, 2) << line.Args.join(' ').toStdString();
        const QStringList said = run.Err.split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.first().startsWith("Memlets: ") && said.first().contains(line.Says))
            << said.first().toStdString();
        EXPECT_TRUE(run.Err.contains("Usage: Memlets")) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
    // Nothing ran on the store: no lock, no store, no journal.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());
}

// With no Memlets running and no display: the list comes from the store, a quit has nothing to end, and a
// command that needs Memlets to start says why it cannot, in one line.
TEST_F(CommandLineEndToEnd, WithoutARunningCopyOrADisplay) {
    WriteStore("\x08" + kVisible + "\r\nShopping\r\nmilk\r\n\x08" + kHidden + "\r\n\ttabbed\r\n\x08" +
               kVisible + "\r\n");
    const QByteArray before = ReadStore();
    const TRun list = RunMemlets(StoreArgs({"--list"}), {}, false);
    EXPECT_EQ(list.Code, 0) << list.Err.toStdString();
    EXPECT_EQ(Listed(list.Out),
              (std::vector<TListed>{
                  {"1", "visible", "Shopping"}, {"2", "hidden", " tabbed"}, {"3", "visible", ""}}));

    const TRun quit = RunMemlets(StoreArgs({"--quit"}), {}, false);
    EXPECT_EQ(quit.Code, 0);
    EXPECT_TRUE(quit.Out.isEmpty());

    for (const QStringList& args : {QStringList{"--new", "x"}, QStringList{"--show"}, QStringList{}}) {
        const TRun run = RunMemlets(StoreArgs(args), {}, false);
        EXPECT_EQ(run.Code, 1) << args.join(' ').toStdString() << ": " << run.Err.toStdString();
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("display")) << run.Err.toStdString();
    }
    EXPECT_EQ(ReadStore(), before);
}

// Every command handed to the Memlets that runs on the store, and what the store keeps of them.
TEST_F(CommandLineEndToEnd, HandsEachCommandToTheRunningCopy) {
    WriteStore("\x08" + kVisible + "\r\nalready there\r\n");
    ASSERT_NO_FATAL_FAILURE(Start(Running, Dir.path()));

    EXPECT_EQ(Run({"--new", "buy", "milk"}).Code, 0);
    EXPECT_EQ(Run({"--new", "-"}, "from a pipe\r\nsecond line\n").Code, 0);
    const QString file = Dir.filePath("text.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF"
                "Gr\xC3\xBC\xC3\x9F"
                "e\r\nzweite");
    }
    EXPECT_EQ(Run({"--new-from-file", file}).Code, 0);
    EXPECT_EQ(Run({"--new"}).Code, 0);

    // A file that cannot be read is said by the command line, and makes no note.
    const TRun missing = Run({"--new-from-file", Dir.filePath("missing.txt")});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_TRUE(missing.Err.startsWith("Memlets: ") && missing.Err.contains("missing.txt"))
        << missing.Err.toStdString();

    const std::vector<TListed> all{{"1", "visible", "already there"},
                                   {"2", "visible", "buy milk"},
                                   {"3", "visible", "from a pipe"},
                                   {"4", "visible", QString::fromUtf8("Grüße")},
                                   {"5", "visible", ""}};
    EXPECT_EQ(Listed(Run({"--list"}).Out), all);

    auto states = [this] {
        std::set<QString> seen;
        for (const TListed& note : Listed(Run({"--list"}).Out))
            seen.insert(note.State);
        return seen;
    };
    EXPECT_EQ(Run({"--hide"}).Code, 0);
    EXPECT_EQ(states(), std::set<QString>{"hidden"});
    EXPECT_EQ(Run({"--toggle"}).Code, 0);
    EXPECT_EQ(states(), std::set<QString>{"visible"});
    EXPECT_EQ(Run({"--toggle"}).Code, 0);
    EXPECT_EQ(states(), std::set<QString>{"hidden"});
    EXPECT_EQ(Run({"--show"}).Code, 0);
    EXPECT_EQ(states(), std::set<QString>{"visible"});

    // Quit saves every note and ends the program; the store then lists what the program listed.
    const TRun quit = Run({"--quit"});
    EXPECT_EQ(quit.Code, 0) << quit.Err.toStdString();
    ASSERT_TRUE(Running.waitForFinished(10000));
    EXPECT_EQ(Running.exitCode(), 0);
    const QByteArray stored = ReadStore();
    EXPECT_TRUE(stored.contains("\r\nfrom a pipe\r\nsecond line\r\n")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\r\nGr\xC3\xBC\xC3\x9F"
                                "e\r\nzweite\r\n"))
        << stored.toStdString();
    EXPECT_EQ(Listed(RunMemlets(StoreArgs({"--list"}), {}, false).Out), all);
}

// With none running, Memlets starts and carries the command out; a start meanwhile on the same store hands
// its own command to it.
TEST_F(CommandLineEndToEnd, StartsAndCarriesTheCommandOut) {
    Running.setProcessChannelMode(QProcess::ForwardedChannels);
    Running.start(kProgram, StoreArgs({"--new", "made at start"}));
    ASSERT_TRUE(Running.waitForStarted(5000));
    const QString name = StoreBusName();
    ASSERT_TRUE(
        WaitFor([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name); }, 20000));
    EXPECT_EQ(Listed(Run({"--list"}).Out), (std::vector<TListed>{{"1", "visible", "made at start"}}));
    EXPECT_EQ(Run({"--quit"}).Code, 0);
    ASSERT_TRUE(Running.waitForFinished(10000));

    // Started hidden: the notes are there, none shows.
    Running.start(kProgram, StoreArgs({"--hide"}));
    ASSERT_TRUE(Running.waitForStarted(5000));
    ASSERT_TRUE(
        WaitFor([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name); }, 20000));
    EXPECT_EQ(Listed(Run({"--list"}).Out), (std::vector<TListed>{{"1", "hidden", "made at start"}}));
    EXPECT_EQ(Run({"--quit"}).Code, 0);
    ASSERT_TRUE(Running.waitForFinished(10000));
    EXPECT_TRUE(ReadStore().contains("made at start"));
}

// The bus interface as its description in the repository gives it: each method driven, the signal heard.
// The first Memlets of the session owns the common name; a second one, on another store, is reached by its
// store's name and takes the common name over when the first ends.
TEST_F(CommandLineEndToEnd, BusInterfaceAndASecondCopy) {
    ASSERT_NO_FATAL_FAILURE(Start(Running, Dir.path()));
    const QString own = StoreBusName();
    EXPECT_TRUE(own.startsWith(kName + ".Store_")) << own.toStdString();

    // Introspected, the interface is what data/dbus describes: the same methods with the same arguments, the
    // same signal.
    QFile described(QStringLiteral(MEMLETS_SOURCE_DIR "/data/dbus/org.memlets.Memlets.xml"));
    ASSERT_TRUE(described.open(QIODevice::ReadOnly));
    const QDBusMessage introspected = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kName, kPath, "org.freedesktop.DBus.Introspectable", "Introspect"));
    ASSERT_EQ(introspected.type(), QDBusMessage::ReplyMessage);
    auto members = [](const QByteArray& Xml) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(Xml)) << Xml.toStdString();
        std::set<std::string> found;
        const QDomNodeList interfaces = doc.elementsByTagName("interface");
        for (int i = 0; i < interfaces.size(); ++i) {
            const QDomElement interface = interfaces.at(i).toElement();
            if (interface.attribute("name") != "org.memlets.Memlets") continue;
            for (QDomElement member = interface.firstChildElement(); !member.isNull();
                 member = member.nextSiblingElement()) {
                // The call's arguments and the reply's, each in their order: a description may list them
                // mixed.
                QString in = "in:", out = "out:";
                for (QDomElement arg = member.firstChildElement("arg"); !arg.isNull();
                     arg = arg.nextSiblingElement("arg"))
                    (arg.attribute("direction", "out") == "in" ? in : out) += arg.attribute("type");
                const QString signature = in + " " + out;
                found.insert(
                    (member.tagName() + " " + member.attribute("name") + " " + signature).toStdString());
            }
        }
        return found;
    };
    const auto onBus = members(introspected.arguments().value(0).toString().toUtf8());
    EXPECT_FALSE(onBus.empty());
    EXPECT_EQ(onBus, members(described.readAll()));

    TSignalCounter changed;
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(own, kPath, kInterface, "NotesChanged", &changed,
                                                      SLOT(Count())));

    const QDBusMessage made = Call(kName, "NewNote", {QStringLiteral("from the bus\nsecond")});
    ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << made.errorMessage().toStdString();
    EXPECT_EQ(made.arguments().value(0).toUInt(), 1u);
    EXPECT_EQ(Call(own, "NewNote", {QString()}).arguments().value(0).toUInt(), 2u);

    auto listed = [](const QString& Name) {
        std::vector<TListed> notes;
        const QDBusMessage reply = Call(Name, "List");
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            uint number = 0;
            bool visible = false;
            QString first;
            list.beginStructure();
            list >> number >> visible >> first;
            list.endStructure();
            notes.push_back({QString::number(number), visible ? "visible" : "hidden", first});
        }
        list.endArray();
        return notes;
    };
    EXPECT_EQ(listed(kName), (std::vector<TListed>{{"1", "visible", "from the bus"}, {"2", "visible", ""}}));
    EXPECT_TRUE(WaitFor([&] { return changed.Counted > 0; }, 5000)) << "no NotesChanged for the new notes";
    changed.Counted = 0;
    Call(kName, "Hide");
    EXPECT_EQ(listed(own), (std::vector<TListed>{{"1", "hidden", "from the bus"}, {"2", "hidden", ""}}));
    EXPECT_TRUE(WaitFor([&] { return changed.Counted > 0; }, 5000)) << "no NotesChanged for the hidden notes";
    Call(kName, "Toggle");
    EXPECT_EQ(listed(own), (std::vector<TListed>{{"1", "visible", "from the bus"}, {"2", "visible", ""}}));
    Call(kName, "Hide");
    Call(kName, "Show");
    EXPECT_EQ(listed(own), (std::vector<TListed>{{"1", "visible", "from the bus"}, {"2", "visible", ""}}));

    // A second Memlets on another store: its own name, no part of the first one's.
    QTemporaryDir otherDir;
    ASSERT_NO_FATAL_FAILURE(Start(Other, otherDir.path(), {"--new", "other store"}));
    const QString otherName = RunMemlets({"--store", otherDir.path(), "--bus-name"}).Out.trimmed();
    EXPECT_NE(otherName, own);
    EXPECT_EQ(listed(otherName), (std::vector<TListed>{{"1", "visible", "other store"}}));
    EXPECT_EQ(listed(kName).size(), 2u) << "the common name stays with the first Memlets";

    const QDBusMessage quit = Call(kName, "Quit");
    ASSERT_EQ(quit.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(quit.arguments().value(0).toBool());
    ASSERT_TRUE(Running.waitForFinished(10000));
    EXPECT_TRUE(ReadStore().contains("from the bus\r\nsecond"));
    ASSERT_TRUE(WaitFor(
        [&] {
            return listed(kName) == std::vector<TListed>{{"1", "visible", "other store"}};
        },
        10000))
        << "the second Memlets took the common name over";
    EXPECT_TRUE(Call(otherName, "Quit").arguments().value(0).toBool());
    ASSERT_TRUE(Other.waitForFinished(10000));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "CommandLineEndToEndTest.moc"
