// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's flow with its world replaced: the proposal from what the search finds, Change, and what
// Install and Uninstall do and say when something is in the way.
#include "Application.h"
#include "Dialogs.h"
#include "FocusKeys.h"
#include "Forms.h"
#include "ImmutableFile.h"
#include "ReadOnlyMount.h"
#include "setup1.h"
#include "setup2.h"
#include "setup3.h"
#include "uPm.h"
#include "uSearch.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// A Program Manager conversation that records what it is sent, and answers that it carried it out or not.
class TRecordingConv : public TDdeClientConv {
public:
    // Link is what SetLink reports and Carries is the answer to each macro sent. Sent is borrowed:
    // it has to outlive this object, so that a test can still read the macros after the
    // conversation is gone.
    TRecordingConv(bool Link, bool Carries, std::vector<std::string>* Sent)
        : FLink(Link), FCarries(Carries), FSent(Sent) {}
    bool SetLink(const QString&, const QString&) override { return FLink; }
    // Returns true whatever Carries says, because taking a macro and carrying it out are separate
    // steps. A refused macro is therefore recorded too, and the refusal shows only in
    // WaitForAnswer.
    bool ExecuteMacro(const QByteArray& Cmd, bool) override {
        FSent->push_back(Cmd.toStdString());
        return true;
    }
    bool WaitForAnswer() override { return FCarries; }
    void CloseLink() override {}

private:
    bool FLink;
    bool FCarries;
    std::vector<std::string>* FSent;
};

// Fixture that gives the installer a temporary folder as its world and records in plain vectors
// what it would do to the desktop. A test sets SearchHooks before Start, calls Start, drives Form1
// and then reads Errors, Macros, Started and Boxes. Start clears none of these, so tests with
// several rounds clear what they compare.
class SetupFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.path().toStdString();
        // An unset variable is kept as nullopt, apart from one set to an empty value, so that
        // TearDown can unset the first and restore the second.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            Saved.push_back(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        // Kept because a test may move into a folder below Root, which is deleted with Dir.
        WorkingFolder = fs::current_path();
        fs::create_directories(Root + "/ship");
        fs::create_directories(Root + "/data");
        std::ofstream(Root + "/ship/Memlets") << "program";
        fs::permissions(Root + "/ship/Memlets", fs::perms::owner_all);
        // Root/data exists from here on, so an installation into the default folder
        // Root/data/memlets lacks just its last level unless a test points the variable elsewhere.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Root + "/data"));
        // Uninstall deletes the autostart entry it finds there.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Root + "/config"));
    }
    // The form goes first, while the redirected variables still hold. The working folder is left
    // before Dir, a member destroyed after TearDown, removes the tree.
    void TearDown() override {
        Form1.reset();
        fs::current_path(WorkingFolder);
        for (const auto& [name, value] : Saved)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }

    // The installer beside Root/ship/Memlets, searching Roots as fixed drives.
    TForm1& Start(std::vector<std::string> Roots = {}, bool ProgramManager = true, bool Carries = true) {
        // Each call builds a new environment and replaces Form1, so a reference returned by an
        // earlier Start is dead after the next one. Tests that start twice go through Form1
        // instead.
        TSetupEnv env;
        env.InstallerFileName = Root + "/ship/MemletsSetup";
        // Roots is captured by value because the form may ask for the drives after this function's
        // argument is gone.
        env.Drives = [Roots] {
            std::vector<TDrive> drives;
            for (const auto& r : Roots)
                drives.push_back({r, "ext4", {}, DRIVE_FIXED});
            return drives;
        };
        // Every request gets a new conversation, but all of them append to the same Macros, so the
        // order of macros is kept across conversations.
        env.MakeProgMan = [this, ProgramManager, Carries] {
            return std::make_unique<TProgMan>(
                nullptr, std::make_unique<TRecordingConv>(ProgramManager, Carries, &Macros));
        };
        env.CloseRunningNotes = [this] { ++NotesClosed; };
        env.StartProgram = [this](const std::string& p) { Started.push_back(p); };
        env.MessageBox = [this](QWidget*, const QString& t) { Boxes.push_back(t.toStdString()); };
        // Copied at this moment: hooks assigned after Start do not reach the form already running.
        env.SearchHooks = SearchHooks;
        // Modal is looked up through the fixture at each dialog, so unlike SearchHooks it can be
        // set or changed after Start.
        env.Dialogs.Modal = [this](QDialog* d) { return Modal ? Modal(d) : d->exec(); };
        // Title and text are joined into one string, so an expected error reads "Memlets
        // Installation: " followed by the message.
        env.Failures.Box = [this](const QString& Title, const QString& Text) {
            Errors.push_back((Title + ": " + Text).toStdString());
        };
        // Kept for the tests that call a click handler directly: they pass it to Guarded, and
        // failures land in the same Errors list as the form's own.
        Failures = env.Failures;
        Form1 = std::make_unique<TForm1>(env);
        QCoreApplication::processEvents(); // the search runs once the window is shown
        return *Form1;
    }
    std::string Field() const { return Form1->Edit1->text().toStdString(); }
    // Replaces whatever was proposed in the field and calls the handler itself, so the button's
    // enabled state plays no part. Guarded gets the fixture's failure box, which is how a failed
    // installation ends up in Errors instead of a window.
    void Install(const std::string& Folder) {
        Form1->Edit1->setText(QString::fromStdString(Folder));
        Guarded(Failures, [&] { Form1->BitBtn1Click(); });
    }
    // Creates the missing parents and overwrites an existing file, so it can be repeated in a loop
    // to restore a copy that the previous round uninstalled.
    void Copy(const std::string& To) {
        fs::create_directories(fs::path(To).parent_path());
        fs::copy_file(Root + "/ship/Memlets", To, fs::copy_options::overwrite_existing);
    }

    QTemporaryDir Dir;
    std::string Root;
    std::unique_ptr<TForm1> Form1;
    TSearchHooks SearchHooks = DesktopSearchHooks();
    // How the installer runs its dialogs; none given: as the desktop runs them.
    std::function<int(QDialog*)> Modal;
    TFailureBox Failures;
    std::vector<std::string> Errors, Macros, Started, Boxes;
    int NotesClosed = 0;
    // The names are string literals from SetUp, so the bare pointers remain valid until TearDown.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> Saved;
    fs::path WorkingFolder;
};
} // namespace

TEST_F(SetupFlowTest, ProposalFollowsWhatTheSearchFinds) {
    // Only the copy shipped beside the installer: the default folder, and nothing to uninstall.
    TForm1& f = Start({Root + "/ship"});
    // The shipped copy lies in a searched folder but is no earlier installation. If it counted,
    // the proposal would be Root/ship/ and Uninstall would be enabled.
    EXPECT_EQ(Field(), Root + "/data/memlets");
    EXPECT_FALSE(f.BitBtn2->isEnabled());
    EXPECT_EQ(f.Label1->text(), "Memlets will be installed in this directory:");
    EXPECT_EQ(NotesClosed, 1);

    Copy(Root + "/old/apps/Memlets");
    Start({Root + "/old", Root + "/ship"});
    // A single find is proposed without asking: the found Root/old/apps/Memlets loses its file
    // name and keeps the slash, giving Root/old/apps/.
    EXPECT_EQ(Field(), Root + "/old/apps/");
    EXPECT_TRUE(Form1->BitBtn2->isEnabled());

    // Two copies: the pick list decides; Cancel or no selection gives the default.
    Copy(Root + "/old/more/Memlets");
    // Result is what the dialog returns, 1 for Ok and 2 for Cancel. Row is the line selected
    // first, or -1 to leave the selection alone. The "cancelled" case selects a line as well,
    // which shows that the result outweighs the selection.
    struct Case {
        const char* Name;
        int Result;
        int Row;
        bool Default;
    };
    for (const Case& c :
         {Case{"picked", 1, 1, false}, Case{"cancelled", 2, 1, true}, Case{"no line", 1, -1, true}}) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> shown;
        // The hook refers to this round's shown and c, so it must be set anew before each Start.
        Modal = [&](QDialog* d) {
            auto* pick = qobject_cast<TfrmAuswahl*>(d);
            EXPECT_NE(pick, nullptr);
            // The null check lets a wrong dialog type fail the expectation above without crashing
            // the test.
            for (int i = 0; pick && i < pick->ListBox1->count(); ++i)
                shown.push_back(pick->ListBox1->item(i)->text().toStdString());
            if (pick && c.Row >= 0) pick->ListBox1->setCurrentRow(c.Row);
            return c.Result;
        };
        Start({Root + "/old"});
        // Exactly two lines also means that the list was shown once; a second showing would make
        // it four. It must hold before shown[1] is read below.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(Field(),
                  c.Default ? Root + "/data/memlets" : fs::path(shown[1]).parent_path().string() + "/");
        // Uninstall stays enabled even after Cancel, since its state follows from copies having
        // been found and not from the choice.
        EXPECT_TRUE(Form1->BitBtn2->isEnabled());
    }
}

TEST_F(SetupFlowTest, ChangeFindsItsStartAndNamesTheFolder) {
    // Start is where the chooser opens for Field, and After is the new field once Chosen is
    // picked. "/srv/Tools/Memlets" holds the marker, so the chooser opens at "/srv/Tools/" and
    // "/srv/Other" is taken as it is. The default ending in "memlets" lacks the marker, so
    // "/opt/apps" becomes "/opt/apps/Memlets". The root folder must give "/Memlets", without a
    // doubled slash.
    const struct {
        std::string Field, Start, Chosen, After;
    } cases[] = {
        {"/home/u/.local/share/memlets", "/home/u/.local/share/memlets", "/opt/apps", "/opt/apps/Memlets"},
        {"/home/u/.local/share/memlets", "/home/u/.local/share/memlets", "/", "/Memlets"},
        {"/srv/Tools/Memlets", "/srv/Tools/", "/srv/Other", "/srv/Other"},
        {"/srv/Tools/Memlets/", "/srv/Tools/", "/srv/Tools", "/srv/Tools"},
        {"/srv/tools/memlets", "/srv/tools/memlets", "/srv", "/srv/Memlets"}, // the marker has its case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        EXPECT_EQ(ChangeStartFolder(c.Field), c.Start);
        EXPECT_EQ(ChangedFolder(c.Field, c.Chosen), c.After);
    }

    // Through the chooser: it opens at the start folder; Cancel changes nothing.
    fs::create_directories(Root + "/Tools/Memlets");
    TForm1& f = Start();
    f.Edit1->setText(QString::fromStdString(Root + "/Tools/Memlets"));
    std::string openedAt;
    Modal = [&](QDialog* d) {
        openedAt = static_cast<TForm2*>(d)->Directory();
        return 2;
    };
    f.BitBtn3Click();
    // Compared in canonical form, because the temporary folder's own path may contain links.
    EXPECT_EQ(openedAt, fs::canonical(Root + "/Tools").string());
    EXPECT_EQ(Field(), Root + "/Tools/Memlets");
    Modal = [&](QDialog* d) {
        static_cast<TForm2*>(d)->SetDirectory(Root);
        return 1;
    };
    f.BitBtn3Click();
    // The field held the marker before, so the chosen Root is taken without "/Memlets" behind it,
    // as in the third row of the table.
    EXPECT_EQ(Field(), fs::canonical(Root).string());
}

TEST_F(SetupFlowTest, InstallCopiesRegistersStartsAndSaysSo) {
    Start();
    const std::string folder = Root + "/data/memlets";
    Install(folder);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_TRUE(fs::exists(folder + "/Memlets"));
    // Comparing the whole list fixes the order as well: the group is created before the item is
    // added, and nothing else is sent.
    EXPECT_EQ(Macros, std::vector<std::string>(
                          {"[CreateGroup(Startup)]",
                           "[AddItem(" + folder + "/Memlets, \"Memlets\", " + folder + "/Memlets)]"}));
    EXPECT_EQ(Started, std::vector<std::string>({folder + "/Memlets"}));
    EXPECT_EQ(Boxes, std::vector<std::string>({"Installation complete"}));
    // The window closes only on this path; the failure cases of the next test expect it to stay
    // open.
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(SetupFlowTest, InstallFailuresLeaveTheInstallerReady) {
    // RemoveProgram takes the shipped program away for the round, ProgramManager false refuses the
    // link, and Copied says whether the program is in Folder afterwards.
    struct Case {
        const char* Name;
        std::string Folder;
        bool RemoveProgram;
        bool ProgramManager;
        bool Carries; // Program Manager carries out what it is sent
        std::string Error;
        bool Copied;
    };
    // Two levels are missing here. The installer creates the last level of a typed folder, as with
    // Root/b, but not the ones above it.
    const std::string missingParent = Root + "/no/such/Memlets";
    const std::string paren = Root + "/Tools (old)";
    const Case cases[] = {
        {"missing parent", missingParent, false, true, true, "Ungültiger Dateiname.", false},
        {"no program beside the installer", Root + "/a", true, true, true,
         "Kann Datei " + Root + "/ship/Memlets nicht öffnen.", false},
        {"no Program Manager", Root + "/b", false, false, true, "Failed to establish DDE Link.", true},
        {"a parenthesis in the folder", paren, false, true, true, "Could not add item Memlets.", true},
        // Its autostart folder is a link, say: the installer tells, and starts nothing.
        {"Program Manager refuses", Root + "/c", false, true, false, "Could not create group Startup.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear(), Macros.clear(), Started.clear(), Boxes.clear();
        if (c.RemoveProgram) fs::rename(Root + "/ship/Memlets", Root + "/ship/elsewhere");
        Start({}, c.ProgramManager, c.Carries);
        Install(c.Folder);
        // Put back before the assertions, because the following cases need a program to copy.
        if (c.RemoveProgram) fs::rename(Root + "/ship/elsewhere", Root + "/ship/Memlets");
        // An assertion and not an expectation, since Errors[0] is read next. One failure must also
        // give one message, not a chain of them.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "Memlets Installation: " + c.Error);
        // Copying comes before registration, so the three Program Manager cases leave the program
        // in the folder, while the first two fail before anything is copied.
        EXPECT_EQ(fs::exists(c.Folder + "/Memlets"), c.Copied);
        EXPECT_TRUE(Started.empty());
        EXPECT_TRUE(Boxes.empty());
        EXPECT_TRUE(Form1->isVisible()); // still ready
        // No failing case gets as far as sending AddItem. With the parenthesis the item is refused
        // before it is sent, and with a refusing Program Manager the failed CreateGroup ends the
        // sequence.
        for (const auto& m : Macros)
            EXPECT_EQ(m.find("AddItem"), std::string::npos);
    }
}

TEST_F(SetupFlowTest, DefaultFolderInstallsOnAnAccountWithoutADataFolder) {
    // Returns the permission bits, or -1 for a folder that does not exist, a value no mode can
    // equal.
    const auto mode = [](const std::string& Folder) {
        struct stat s {};
        return ::stat(Folder.c_str(), &s) == 0 ? static_cast<int>(s.st_mode & 07777) : -1;
    };
    // Created is checked apart from Data because several levels may be missing: for
    // Root/fresh/.local/share the first is Root/fresh, and both ends of that chain must get the
    // right mode.
    const struct {
        const char* Name;
        std::string Data;    // $XDG_DATA_HOME
        std::string Created; // its first missing level; empty when it exists
        std::string Folder;  // typed into the field
        std::string Error;
    } cases[] = {
        {"missing with its parents", Root + "/fresh/.local/share", Root + "/fresh",
         Root + "/fresh/.local/share/memlets", ""},
        {"the default with a trailing slash", Root + "/slash/share", Root + "/slash",
         Root + "/slash/share/memlets/", ""},
        {"already there, its mode kept", Root + "/kept", "", Root + "/kept/memlets", ""},
        // Only the default folder brings its parent along.
        {"another folder in the missing data folder", Root + "/other/share", Root + "/other",
         Root + "/other/share/Memlets", "Ungültiger Dateiname."},
    };
    // The mode is set by a separate chmod, since the one given by create_directories depends on
    // the umask.
    fs::create_directories(Root + "/kept");
    ::chmod((Root + "/kept").c_str(), 0750);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear(), Started.clear();
        // Must precede Start, as the default folder is already in the field when Start returns.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(c.Data));
        Start();
        EXPECT_EQ(Field(), c.Data + "/memlets");
        Install(c.Folder);
        if (!c.Error.empty()) {
            EXPECT_EQ(Errors, std::vector<std::string>({"Memlets Installation: " + c.Error}));
            // The refused folder differs from the default only in the case of its last name. Not
            // even the first missing level may be left behind by the attempt.
            EXPECT_FALSE(fs::exists(c.Created));
            continue;
        }
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        EXPECT_TRUE(fs::exists(c.Data + "/memlets/Memlets"));
        EXPECT_EQ(Started, std::vector<std::string>({c.Data + "/memlets/Memlets"}));
        if (c.Created.empty()) {
            // An existing data folder keeps 0750; the 0700 below applies only to levels the
            // installer creates itself.
            EXPECT_EQ(mode(c.Data), 0750);
        } else {
            EXPECT_EQ(mode(c.Created), 0700);
            EXPECT_EQ(mode(c.Data), 0700);
        }
    }
}

TEST_F(SetupFlowTest, RelativeFolderLiesBelowTheWorkingFolder) {
    const std::string work = Root + "/work";
    fs::create_directories(work);
    fs::current_path(work);
    // Folder is the absolute form of Typed. "./gone/../Tools/" becomes work/Tools/ although "gone"
    // does not exist, and the trailing slash survives. An empty field must not turn into the
    // working folder, which would install there without being asked.
    const struct {
        const char* Name;
        std::string Typed;
        std::string Folder; // shown in the field and used
        std::string Error;
    } cases[] = {
        {"a name", "Memlets", work + "/Memlets", ""},
        {"dots and a trailing slash", "./gone/../Tools/", work + "/Tools/", ""},
        {"absolute as typed", Root + "/abs", Root + "/abs", ""},
        {"empty stays empty", "", "", "Datei nicht gefunden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear(), Macros.clear(), Started.clear();
        Start();
        Install(c.Typed);
        EXPECT_EQ(Field(), c.Folder);
        if (!c.Error.empty()) {
            EXPECT_EQ(Errors, std::vector<std::string>({"Memlets Installation: " + c.Error}));
            EXPECT_TRUE(Started.empty());
            continue;
        }
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        // Avoids a double slash after work/Tools/. Calling back() is allowed because the row with
        // the empty folder has already left the loop round.
        const std::string installed = (c.Folder.back() == '/' ? c.Folder : c.Folder + "/") + "Memlets";
        EXPECT_TRUE(fs::exists(installed));
        EXPECT_EQ(Started, std::vector<std::string>({installed}));
        // The group macro is at index 0 and the item at index 1, so the size must hold before
        // index 1 is read. The item needs the absolute path, as whoever starts it later may have
        // another working folder.
        ASSERT_EQ(Macros.size(), 2u);
        EXPECT_EQ(Macros[1], "[AddItem(" + installed + ", \"Memlets\", " + installed + ")]");
    }

    // Uninstall works on the same absolute folder.
    fs::create_directories(work + "/old");
    std::ofstream(work + "/old/Memlets") << "program";
    // The installations above each left a completion text here, which would spoil the comparison
    // at the end.
    Boxes.clear();
    Start();
    Form1->Edit1->setText(QStringLiteral("old"));
    // Called directly because this Start searched no drives and found no copy for which Uninstall
    // would be enabled.
    Guarded(Failures, [&] { Form1->BitBtn2Click(); });
    EXPECT_EQ(Field(), work + "/old");
    // The folder held nothing but the program, so it goes as well.
    EXPECT_FALSE(fs::exists(work + "/old"));
    EXPECT_EQ(Boxes, std::vector<std::string>({"Uninstall complete"}));
}

TEST_F(SetupFlowTest, CompletionBoxStaysAboveTheNotes) {
    QWidget note(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    note.show();
    std::optional<Qt::WindowFlags> flags;
    QString title, text;
    // The call below blocks in the box's own event loop. The zero timer fires inside that loop,
    // reads the box and presses Ok; without the click the test would hang.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            flags = box->windowFlags();
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    // Uses the real desktop environment and not the recording one from Start, since the window
    // flags of the actual box are under test. The note is passed as its parent and is itself a
    // window that stays on top.
    TSetupEnv::Desktop().MessageBox(&note, QStringLiteral("Installation complete"));
    // If the timer found no visible box, flags is empty and must not be dereferenced below.
    ASSERT_TRUE(flags.has_value()) << "no box shown";
    EXPECT_TRUE(flags->testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(title, "Memlets");
    EXPECT_EQ(text, "Installation complete");
}

// A box is as wide as its text; under a longer title a short text left the title cut by the window manager.
TEST_F(SetupFlowTest, BoxesAreWideEnoughForTheirTitles) {
    const struct {
        const char* Name;
        QString Title;
        std::function<void()> Show;
    } cases[] = {
        {"completion box", "Memlets",
         [] { TSetupEnv::Desktop().MessageBox(nullptr, QStringLiteral("Uninstall complete")); }},
        {"error box", kSetupTitle,
         [] { StandardErrorBox(kSetupTitle, QStringLiteral("Ungültiger Dateiname.")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::optional<QSize> size;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                EXPECT_EQ(box->windowTitle(), c.Title);
                // Read while the box is still open and laid out, before the click closes it.
                size = box->size();
                box->button(QMessageBox::Ok)->click();
            }
        });
        c.Show();
        ASSERT_TRUE(size.has_value()) << "no box shown";
        // A lower bound only: a long text may make the box wider than its title needs.
        EXPECT_GE(size->width(), TitleBarWidth(c.Title));
    }
}

// The pattern ignores case: "memlets.dat.bak" goes along with "Memlets.INI" and the plain
// "Memlets", while "Notes.txt" does not match and stays.
TEST_F(SetupFlowTest, UninstallDeletesByPatternAndTheFirstLink) {
    const std::string folder = Root + "/inst/Memlets";
    const std::string config = Root + "/config";
    fs::create_directories(config + "/autostart");
    std::ofstream(config + "/autostart/Memlets.desktop") << "x";
    for (const char* f : {"Memlets", "Memlets.dat", "Memlets.INI", "memlets.dat.bak", "Notes.txt"}) {
        fs::create_directories(folder);
        std::ofstream(folder + "/" + f) << f;
    }
    fs::create_directories(folder + "/Memlets.d"); // a folder matching the pattern stays
    Start();
    Form1->Edit1->setText(QString::fromStdString(folder));
    Guarded(Failures, [&] { Form1->BitBtn2Click(); });
    // Leftovers are no failure: they are reported in the completion box, and the error box stays
    // unused.
    EXPECT_TRUE(Errors.empty());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    // A directory iterator gives no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>({"Memlets.d", "Notes.txt"}));
    EXPECT_FALSE(fs::exists(config + "/autostart/Memlets.desktop"));
    // Notes.txt is also left but not listed, because the uninstall never meant to remove it. The
    // folder Memlets.d matches the pattern and is therefore named.
    EXPECT_EQ(Boxes, std::vector<std::string>({"Uninstall incomplete. These files could not be removed:\n" +
                                               folder + "/Memlets.d"}));
}

// An entry the system keeps (an immutable file, a read-only mount) is named in the box, and the installer
// says no more that the uninstall is complete.
TEST_F(SetupFlowTest, UninstallNamesWhatItCouldNotRemove) {
    const std::string folder = Root + "/inst/Memlets";
    const std::string head = "Uninstall incomplete. These files could not be removed:";
    std::vector<std::string> many;
    // Fifteen names, 10 to 24. Two digits each keep the alphabetical order equal to the numerical
    // one, which the expected list relies on.
    for (int i = 10; i < 25; ++i)
        many.push_back("Memlets." + std::to_string(i));
    std::string manyText = head;
    // The box names the first eleven files, 10 to 20, and sums up the other four, 21 to 24, in its
    // last line.
    for (int i = 10; i < 21; ++i)
        manyText += "\n" + folder + "/Memlets." + std::to_string(i);
    manyText += "\nand 4 more";
    // The read-only row expects Memlets, Memlets.INI, Memlets.dat: the list is sorted by byte
    // value, where capitals come before small letters.
    const struct {
        const char* Name;
        std::vector<std::string> Immutable; // none: the folder is mounted read-only
        std::string Box;
    } cases[] = {
        {"an immutable program", {"Memlets"}, head + "\n" + folder + "/Memlets"},
        {"a read-only mount",
         {},
         head + "\n" + folder + "/Memlets\n" + folder + "/Memlets.INI\n" + folder + "/Memlets.dat"},
        {"more than a box lists", many, manyText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        fs::create_directories(folder);
        // Written again in every round, since the previous uninstall removed some of them. In the
        // last row these three can be deleted and so do not count towards the fifteen.
        for (const char* f : {"Memlets", "Memlets.dat", "Memlets.INI"})
            std::ofstream(folder + "/" + f) << f;
        for (const std::string& f : c.Immutable)
            std::ofstream(folder + "/" + f) << f;
        // Both guards are declared at the level of the round, so that the protection lasts through
        // the uninstall and its checks.
        std::vector<std::unique_ptr<TImmutableFile>> immutable;
        std::optional<TReadOnlyMount> mount;
        if (c.Immutable.empty()) {
            // Mounted only after the files are written; a read-only folder would take no more. A
            // skip here or below leaves the whole test, not just this row.
            mount.emplace(folder);
            if (!mount->Ok()) GTEST_SKIP() << "no read-only mount here";
        }
        for (const std::string& f : c.Immutable) {
            immutable.push_back(std::make_unique<TImmutableFile>(folder + "/" + f));
            if (!immutable.back()->Ok()) GTEST_SKIP() << "no immutable files here";
        }
        Start();
        Form1->Edit1->setText(QString::fromStdString(folder));
        Guarded(Failures, [&] { Form1->BitBtn2Click(); });
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Boxes, std::vector<std::string>({c.Box}));
        // The installer closes even when files remain, unlike after a failed installation.
        EXPECT_FALSE(Form1->isVisible());
    }
}

TEST_F(SetupFlowTest, EnterAndSpacePressTheFocusedButton) {
    const struct {
        const char* Name;
        const char* Focus; // reached by Tab
        Qt::Key Key;
        std::string Outcome;
    } cases[] = {
        {"Enter in the folder field", "Edit1", Qt::Key_Return, "install"},
        {"Enter on Install", "BitBtn1", Qt::Key_Return, "install"},
        {"Space on Install", "BitBtn1", Qt::Key_Space, "install"},
        {"Enter on Uninstall", "BitBtn2", Qt::Key_Return, "uninstall"},
        {"Space on Uninstall", "BitBtn2", Qt::Key_Space, "uninstall"},
        {"Enter on Change", "BitBtn3", Qt::Key_Return, "change"},
        {"Enter on Cancel", "BitBtn4", Qt::Key_Return, "cancel"},
        {"keypad Enter on Cancel", "BitBtn4", Qt::Key_Enter, "cancel"},
        {"Space on Cancel", "BitBtn4", Qt::Key_Space, "cancel"},
        {"Escape on Install", "BitBtn1", Qt::Key_Escape, "cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        // An earlier copy, so that Uninstall is enabled.
        Copy(Root + "/old/apps/Memlets");
        bool changeShown = false;
        Modal = [&](QDialog* d) {
            // Only one copy exists, so no pick list appears and a dialog of this type means that
            // Change was pressed. It is cancelled, which leaves the main window open.
            changeShown = qobject_cast<TForm2*>(d) != nullptr;
            return 2;
        };
        TForm1& f = Start({Root + "/old"});
        // Key events go to the active window, so activation must succeed before Tab or the tested
        // key is sent.
        ASSERT_TRUE(Activate(&f));
        ASSERT_TRUE(TabTo(f.findChild<QWidget*>(c.Focus)));
        ASSERT_TRUE(PressKey(c.Key));
        // The order of the checks matters: installing and uninstalling close the window too, so a
        // hidden window means Cancel only when neither box was recorded and the chooser was not
        // shown.
        const std::string outcome = Boxes == std::vector<std::string>{"Installation complete"} ? "install"
                                    : Boxes == std::vector<std::string>{"Uninstall complete"}  ? "uninstall"
                                    : changeShown                                              ? "change"
                                    : !f.isVisible()                                           ? "cancel"
                                                                                               : "nothing";
        EXPECT_EQ(outcome, c.Outcome);
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }
}

TEST_F(SetupFlowTest, FolderChooserTakesEnterOnTheFocusedButtonAndLeavesEscapeAlone) {
    const struct {
        const char* Name;
        const char* Focus; // reached by Tab
        Qt::Key Key;
        int Result; // -1: still open
    } cases[] = {
        {"Enter in the folder tree", "DirectoryListBox1", Qt::Key_Return, 1},
        {"Enter on Ok", "BitBtn1", Qt::Key_Return, 1},
        {"Enter on Cancel", "BitBtn2", Qt::Key_Return, 2},
        {"Space on Cancel", "BitBtn2", Qt::Key_Space, 2},
        {"Escape", "DirectoryListBox1", Qt::Key_Escape, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm2 d;
        bool reached = false;
        QTimer::singleShot(0, &d, [&] {
            // The steps stop at the first that fails, and reached then stays false. This tells a
            // key that did nothing from a key that was never sent.
            reached = Activate(&d) && TabTo(d.findChild<QWidget*>(c.Focus)) && PressKey(c.Key);
            // Closes a dialog the key left open, so that exec returns. Its -1 is the result
            // expected for Escape, on which a plain QDialog would close.
            if (d.isVisible()) d.done(-1);
        });
        EXPECT_EQ(d.exec(), c.Result);
        EXPECT_TRUE(reached);
    }
}

TEST_F(SetupFlowTest, WhileTheSearchRunsOnlyCancelActsAndItEndsTheSearch) {
    // A tree with plenty to walk, and an earlier copy at its end that would be proposed.
    for (int i = 0; i < 50; ++i)
        fs::create_directories(Root + "/drive/dir" + std::to_string(i) + "/sub");
    Copy(Root + "/drive/zzz/Memlets");
    // Counts the calls of the search's message hook, as a measure of how far the search has come.
    int entries = 0;
    bool checked = false;
    SearchHooks.ProcessMessages = [&] {
        ++entries;
        // Acts at the fifth call only, well before the end of the tree, and checks that the form
        // is already stored before using it.
        if (entries != 5 || !Form1) return;
        checked = true;
        // Install, Uninstall and Change would act on a folder nobody has proposed yet.
        EXPECT_FALSE(Form1->BitBtn1->isEnabled());
        EXPECT_FALSE(Form1->BitBtn2->isEnabled());
        EXPECT_FALSE(Form1->BitBtn3->isEnabled());
        EXPECT_TRUE(Form1->BitBtn4->isEnabled());
        // Pressed from inside the running search, the way a user's click arrives while the hook
        // handles messages.
        Form1->BitBtn4->click();
    };
    Start({Root + "/drive"});
    // The hook above refers to locals and counts calls, so the default hooks are put back before
    // the second Start copies them.
    SearchHooks = DesktopSearchHooks();
    EXPECT_TRUE(checked);
    // The tree holds over a hundred folders, so a search that ignored Cancel would go far past 20.
    // A few calls after the fifth are allowed while it winds down.
    EXPECT_LT(entries, 20) << "the search went on after Cancel";
    // A cancelled search proposes nothing, and the running notes are not closed either, although a
    // completed start closes them.
    EXPECT_EQ(Field(), "");
    EXPECT_EQ(NotesClosed, 0);
    EXPECT_TRUE(Boxes.empty());

    // Searched to its end, the buttons come back.
    Start({Root + "/drive"});
    EXPECT_TRUE(Form1->BitBtn1->isEnabled());
    EXPECT_TRUE(Form1->BitBtn2->isEnabled());
    EXPECT_TRUE(Form1->BitBtn3->isEnabled());
    EXPECT_EQ(Field(), Root + "/drive/zzz/");
}

TEST_F(SetupFlowTest, DesktopSearchHooksShowTheBusyPointerAndHandleEvents) {
    fs::create_directories(Root + "/drive/a");
    std::ofstream(Root + "/drive/a/memlets") << "x";
    // The second case starts with an override already set, to show that the search puts the
    // earlier pointer back and does not clear all overrides.
    const std::optional<Qt::CursorShape> overrides[] = {std::nullopt, Qt::IBeamCursor};
    for (const std::optional<Qt::CursorShape>& before : overrides) {
        SCOPED_TRACE(before ? "with an override" : "without an override");
        if (before) QGuiApplication::setOverrideCursor(QCursor(*before));
        TSearchHooks hooks = DesktopSearchHooks();
        std::vector<Qt::CursorShape> during;
        bool delivered = false;
        // Fires only if something handles events before found is checked, which here can only be
        // the search through its hooks.
        QTimer::singleShot(0, [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            // Without an override the arrow is recorded, so that a missing busy pointer fails the
            // comparison below.
            during.push_back(c ? c->shape() : Qt::ArrowCursor);
            delivered = true;
        });
        std::vector<std::string> found;
        SearchFolder(Root + "/drive", "memlets", found, hooks);
        EXPECT_EQ(found, std::vector<std::string>{Root + "/drive/a/memlets"});
        // Events are handled during the search, under the busy pointer.
        EXPECT_TRUE(delivered);
        for (Qt::CursorShape s : during)
            EXPECT_EQ(s, Qt::WaitCursor);
        // hooks is still alive here, so the pointer must be restored by the end of the search and
        // not merely when the hooks are destroyed.
        const QCursor* after = QGuiApplication::overrideCursor();
        EXPECT_EQ(after ? std::optional<Qt::CursorShape>(after->shape()) : std::nullopt, before);
        // Overrides form a stack shared by the whole application; the one this test pushed must
        // not leak into other tests.
        if (before) QGuiApplication::restoreOverrideCursor();
    }
}
