// A main form on a store file in a temporary folder, with the error box recorded instead of shown.
#pragma once

#include "Application.h"
#include "Dialogs.h"
#include "Menus.h"
#include "RichEdit.h"
#include "Unit1.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class NotesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        PreviousBox = SetErrorBox([this](const QString& Title, const QString& Text) {
            ErrorTitles << Title;
            Errors << Text;
        });
    }
    void TearDown() override {
        Main.reset();
        SetErrorBox(PreviousBox);
        ResetDialogs();
    }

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

    TfrmMain& Start() {
        TMainEnv env;
        env.StoreFileName = StorePath();
        env.IniFileName = IniPath();
        env.Shell = RecordingShell();
        env.PrintToFile = PrintToFile;
        Main.reset();
        Main = std::make_unique<TfrmMain>(env);
        return *Main;
    }

    void WriteStore(const std::string& Bytes) const {
        std::ofstream(StorePath(), std::ios::binary) << Bytes;
    }
    std::string ReadStore() const {
        std::ifstream in(StorePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The items of a note's tray submenu.
    QList<QAction*> TrayItems(int Number) const {
        QAction* sub = Main->FindNoteMenu(Number);
        return sub && sub->menu() ? sub->menu()->actions() : QList<QAction*>{};
    }
    bool TrayTick(int Number, int Index) const { return TrayItems(Number).value(Index)->isChecked(); }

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
    TErrorBox PreviousBox;
};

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
