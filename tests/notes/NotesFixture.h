// SPDX-License-Identifier: GPL-3.0-or-later
// A main form on a store file in a temporary folder, with the error box recorded instead of shown.
#pragma once

#include "Application.h"
#include "Dialogs.h"
#include "Menus.h"
#include "NoteText.h"
#include "RawFile.h"
#include "RichEdit.h"
#include "Unit1.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A record with the given place and states, in the default font and colours.
inline std::string Record(int Left, int Top, int Width, int Height, int NormalHeight, bool Folded, bool OnTop,
                          bool Visible) {
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = Left;
    r.Top = Top;
    r.Width = Width;
    r.Height = Height;
    r.NormalHeight = NormalHeight;
    r.Minimized = Folded;
    r.OnTop = OnTop;
    r.Visible = Visible;
    return FormatNoteRecord(r);
}

class NotesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Failures.Box = [this](const QString& Title, const QString& Text) {
            ErrorTitles << Title;
            Errors << Text;
        };
    }
    void TearDown() override { Main.reset(); }

    // The dialogs as the notes reach them: each call goes to the member of Dialogs at the time of the call,
    // so that a test can give its answer at any time; the desktop's dialog where the member is empty.
    TDialogSeam NotesDialogs() {
        const TDialogSeam desktop = DesktopDialogs();
        TDialogSeam d;
        d.OpenFile = [this, desktop](QWidget* P, const TFileDialogOptions& O) {
            return (Dialogs.OpenFile ? Dialogs.OpenFile : desktop.OpenFile)(P, O);
        };
        d.SaveFile = [this, desktop](QWidget* P, const TFileDialogOptions& O) {
            return (Dialogs.SaveFile ? Dialogs.SaveFile : desktop.SaveFile)(P, O);
        };
        d.Font = [this, desktop](QWidget* P, const TFontData& F) {
            return (Dialogs.Font ? Dialogs.Font : desktop.Font)(P, F);
        };
        d.Color = [this, desktop](QWidget* P, TColor C) {
            return (Dialogs.Color ? Dialogs.Color : desktop.Color)(P, C);
        };
        d.Modal = [this, desktop](QDialog* D) { return (Dialogs.Modal ? Dialogs.Modal : desktop.Modal)(D); };
        d.MessageBeep = [this, desktop](unsigned T) {
            (Dialogs.MessageBeep ? Dialogs.MessageBeep : desktop.MessageBeep)(T);
        };
        return d;
    }
    // What a note made without a main form is given.
    TNoteEnv NoteEnv() { return {NotesDialogs(), Failures, PrintToFile}; }

    std::string StorePath() const { return Dir.filePath(QStringLiteral("Memlets.dat")).toStdString(); }
    std::string IniPath() const { return Dir.filePath(QStringLiteral("Memlets.INI")).toStdString(); }

    // The notification area and the pointer, recorded instead of reached.
    TShellApi RecordingShell() {
        TShellApi api;
        api.NotifyIcon = [this](std::uint32_t Message, const NOTIFYICONDATA& Data) {
            ShellCalls.push_back({Message, Data});
            return true;
        };
        api.GetCursorPos = [] { return QPoint(640, 700); };
        api.SetForegroundWindow = [this] { ++ForegroundCalls; };
        api.ProcessMessages = [this] { ++ProcessCalls; };
        api.Popup = [this](QMenu* Menu, QPoint At) { Popups.push_back({Menu, At}); };
        return api;
    }

    // What a main form of the test works on: the files in the temporary folder, the recording tray, the
    // test's dialogs and its error box.
    TMainEnv Env() {
        TMainEnv env;
        env.StoreFileName = StorePath();
        env.IniFileName = IniPath();
        env.Shell = RecordingShell();
        env.PrintToFile = PrintToFile;
        env.Dialogs = NotesDialogs();
        env.Failures = Failures;
        return env;
    }
    // The main form as the program runs it: what the start shows comes once its event loop runs.
    TfrmMain& Start(TMainEnv Env) {
        Main.reset();
        Main = std::make_unique<TfrmMain>(std::move(Env));
        QCoreApplication::sendPostedEvents();
        return *Main;
    }
    TfrmMain& Start() { return Start(Env()); }

    // A note at Place, on top, with the main form started first where there is none.
    Tmemlet* NewNote(QRect Place = {100, 100, 198, 115}, bool Visible = true) {
        if (!Main) Start();
        return Main->CreateNote(Record(Place.x(), Place.y(), Place.width(), Place.height(), Place.height(),
                                       false, true, Visible));
    }

    // Delivers what was posted, deferred deletions included: a closed note is gone afterwards.
    static void DeliverPosted() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void WriteIni(const std::string& Bytes) const { std::ofstream(IniPath(), std::ios::binary) << Bytes; }
    void WriteStore(const std::string& Bytes) const { std::ofstream(StorePath(), std::ios::binary) << Bytes; }
    // The bytes of a file; empty when it cannot be read.
    static std::string ReadFile(const std::string& Name) { return ReadRaw(Name); }
    std::string ReadStore() const { return ReadFile(StorePath()); }

    // The items of a note's tray submenu.
    QList<QAction*> TrayItems(int Number) const {
        QAction* sub = Main->FindNoteMenu(Number);
        return sub && sub->menu() ? sub->menu()->actions() : QList<QAction*>{};
    }
    // The item with Caption of a note's tray submenu; null, failing the test, when there is none.
    QAction* TrayItem(int Number, const QString& Caption) const {
        for (QAction* a : TrayItems(Number))
            if (a->text() == Caption) return a;
        ADD_FAILURE() << "note " << Number << " has no tray item " << Caption.toStdString();
        return nullptr;
    }
    bool TrayTick(int Number, const QString& Caption) const {
        const QAction* item = TrayItem(Number, Caption);
        return item && item->isChecked();
    }

    struct TShellCall {
        std::uint32_t Message;
        NOTIFYICONDATA Data;
    };
    std::vector<TShellCall> ShellCalls;
    int ForegroundCalls = 0;
    int ProcessCalls = 0;
    std::vector<std::pair<QMenu*, QPoint>> Popups;

    QTemporaryDir Dir;
    // Where the next main form's notes print; empty: the default printer.
    QString PrintToFile;
    std::unique_ptr<TfrmMain> Main;
    QStringList Errors;
    QStringList ErrorTitles;
    // Where failures are shown: recorded in Errors and ErrorTitles.
    TFailureBox Failures{QLatin1String(kProgramTitle)};
    // The answers of the dialogs; an empty member: the desktop's dialog.
    TDialogSeam Dialogs;
};

// The control of Owner with the object name Name; null, failing the test, when there is none.
template <class T> T* Child(const QObject* Owner, const char* Name) {
    T* child = Owner ? Owner->findChild<T*>(QLatin1String(Name)) : nullptr;
    if (!child) ADD_FAILURE() << "no " << Name;
    return child;
}

// A note's text area as it is: asking it makes nothing.
inline TNoteText* TextArea(const Tmemlet* Note) { return Child<TNoteText>(Note, "memo"); }

// The test acts as the user reaching for the note's text (the pointer over it, a click): the text field is
// made, if it was not yet, and given to the test to type into and look at.
inline TRichEdit* ReachFor(const Tmemlet* Note) {
    TNoteText* area = TextArea(Note);
    if (!area) return nullptr;
    area->ReachFor();
    return area->findChild<TRichEdit*>(QStringLiteral("memoField"));
}

// An item of a note's context menu, which the note makes when it is first asked for.
inline QAction* MenuItem(Tmemlet* Note, const char* Name) {
    Note->ContextMenu();
    return Child<QAction>(Note, Name);
}
