// SPDX-License-Identifier: GPL-3.0-or-later
// Closing a note: the question, its answers, where it stands, and printing from the tray.
#include "NotesFixture.h"

#include "FocusKeys.h"
#include "PrinterText.h"
#include "abfrage.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

class CloseConfirmTest : public NotesFixture {
protected:
    // Answers the question with Result and remembers where the dialog stood.
    void Answer(int Result) {
        Dialogs.Modal = [this, Result](QDialog* d) {
            Asked.push_back(d->geometry());
            return Result;
        };
    }
    std::vector<QRect> Asked;
};

TEST_F(CloseConfirmTest, AnswersDecideTheNotesFate) {
    const struct {
        const char* Name;
        int Result;
        bool Exists;
        bool Visible;
    } cases[] = {
        {"Yes deletes", arYes, false, false},
        {"No keeps", arNo, true, true},
        {"Hide only hides", arHideOnly, true, false},
        {"anything else keeps", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        Tmemlet* note = NewNote();
        const int number = note->Tag();
        Answer(c.Result);
        Child<TSpeedButton>(note, "spClose")->click();
        ASSERT_EQ(Asked.size(), 1u);
        Asked.clear();
        EXPECT_EQ(Main->FindNote(number) != nullptr, c.Exists);
        EXPECT_EQ(Main->FindNoteMenu(number) != nullptr, c.Exists);
        if (c.Exists) {
            EXPECT_EQ(note->isVisible(), c.Visible);
            EXPECT_EQ(TrayTick(number, "Visible"), c.Visible);
        }
        EXPECT_FALSE(Main->NotesChanged());
    }
}

TEST_F(CloseConfirmTest, NoCloseQuerySettingClosesAtOnce) {
    for (const char* value : {"1", "yes", "Ja", "WAHR"}) {
        SCOPED_TRACE(value);
        WriteIni(std::string("[Memlets]\r\nNoCloseQuery=") + value + "\r\n");
        Start();
        int beeps = 0;
        Dialogs.MessageBeep = [&](unsigned) { ++beeps; };
        Answer(arNo);
        Tmemlet* note = NewNote();
        Child<QAction>(note, "Beenden1")->trigger();
        EXPECT_TRUE(Asked.empty());
        EXPECT_EQ(beeps, 0);
        EXPECT_TRUE(Main->Notes().empty());
    }
}

TEST_F(CloseConfirmTest, QuestionStandsOverTheNoteAlsoWhenItIsHidden) {
    Start();
    Answer(arHideOnly);
    Tmemlet* note = NewNote({400, 300, 200, 100}, false);
    // "Close" from the tray submenu of a hidden note.
    TrayItem(note->Tag(), "Close")->trigger();
    ASSERT_EQ(Asked.size(), 1u);
    // Centred on the note's centre, 500, 350.
    EXPECT_EQ(Asked[0].topLeft(), QPoint(500 - Asked[0].width() / 2, 350 - Asked[0].height() / 2));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(Main->FindNote(note->Tag()), note);
}

TEST_F(CloseConfirmTest, DialogLayoutAndKeys) {
    Start();
    TfrmAbfrage* d = Main->frmAbfrage();
    QPushButton* yes = Child<QPushButton>(d, "BitBtn1");
    QPushButton* no = Child<QPushButton>(d, "BitBtn2");
    QPushButton* hideOnly = Child<QPushButton>(d, "BitBtn3");
    EXPECT_EQ(d->windowTitle(), "Close");
    EXPECT_EQ(d->width(), 201);
    EXPECT_GE(d->height(), 70);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    const QLabel* label = Child<QLabel>(d, "Label1");
    EXPECT_EQ(label->text(), "All data in this Memlet are deleted. Do you want to do that really?");
    // The text is never cut: the label holds it whole.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    const struct {
        QPushButton* Button;
        const char* Caption;
        int Left, Width;
    } buttons[] = {{yes, "&Yes", 5, 51}, {no, "&No", 60, 51}, {hideOnly, "&Hide only", 115, 81}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.Button->text(), b.Caption);
        EXPECT_EQ(b.Button->x(), b.Left);
        EXPECT_EQ(b.Button->width(), b.Width);
        EXPECT_EQ(b.Button->height(), 20);
    }
    EXPECT_TRUE(hideOnly->isDefault());

    int beeps = 0;
    Dialogs.MessageBeep = [&](unsigned type) { beeps += type == MB_ICONASTERISK; };
    const struct {
        const char* Name;
        std::function<void()> Act;
        int Result;
    } runs[] = {
        {"Enter hides", [d] { QTest::keyClick(d, Qt::Key_Return); }, arHideOnly},
        {"Escape keeps", [d] { QTest::keyClick(d, Qt::Key_Escape); }, arNo},
        {"the close box keeps", [d] { d->close(); }, arNo},
        {"Alt+Y deletes", [yes] { yes->click(); }, arYes},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.Name);
        QWidget* focus = nullptr;
        QTimer::singleShot(0, d, [&] {
            focus = d->focusWidget();
            r.Act();
        });
        EXPECT_EQ(d->exec(), r.Result);
        EXPECT_EQ(focus, hideOnly);
    }
    EXPECT_EQ(beeps, 4);
}

TEST_F(CloseConfirmTest, EnterAndSpacePressTheFocusedButton) {
    Start();
    TfrmAbfrage* d = Main->frmAbfrage();
    QPushButton* yes = Child<QPushButton>(d, "BitBtn1");
    QPushButton* no = Child<QPushButton>(d, "BitBtn2");
    QPushButton* hideOnly = Child<QPushButton>(d, "BitBtn3");
    Dialogs.MessageBeep = [](unsigned) {};
    const struct {
        const char* Name;
        QPushButton* Focus; // reached by Tab from "Hide only", where the dialog puts the focus
        Qt::Key Key;
        int Result;
    } cases[] = {
        {"Enter on Hide only", hideOnly, Qt::Key_Return, arHideOnly},
        {"Space on Hide only", hideOnly, Qt::Key_Space, arHideOnly},
        {"Enter on Yes", yes, Qt::Key_Return, arYes},
        {"keypad Enter on Yes", yes, Qt::Key_Enter, arYes},
        {"Space on Yes", yes, Qt::Key_Space, arYes},
        {"Escape on Yes", yes, Qt::Key_Escape, arNo},
        {"Enter on No", no, Qt::Key_Return, arNo},
        {"Space on No", no, Qt::Key_Space, arNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        bool reached = false;
        QTimer::singleShot(0, d, [&] {
            reached = Activate(d) && TabTo(c.Focus) && PressKey(c.Key);
            // A key that answers nothing must not leave the test waiting.
            if (d->isVisible()) d->done(-1);
        });
        EXPECT_EQ(d->exec(), c.Result);
        EXPECT_TRUE(reached);
    }
}

TEST_F(CloseConfirmTest, PrintFromTheTraySubmenuPrintsAHiddenNote) {
    const QString pdf = Dir.filePath("note.pdf");
    PrintToFile = pdf;
    Tmemlet* note = NewNote({100, 100, 198, 115}, false);
    note->SetText("first line\nzweite Zeile €");
    TrayItem(note->Tag(), "Print")->trigger();
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(10000));
    // The PDF may set "fi" as one ligature.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), "fi");
    EXPECT_TRUE(text.contains("first line")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("zweite Zeile €"))) << text.toStdString();
    EXPECT_LT(text.indexOf("first line"), text.indexOf("zweite"));
    EXPECT_TRUE(Errors.isEmpty());
}

// The question runs as on the desktop: Acts run one after the other while it is open, each once the events
// of the one before have been handled. A question still open after them is answered "No" by the test.
class OpenQuestionTest : public CloseConfirmTest {
protected:
    void WhileAsked(std::vector<std::function<void()>> Acts) {
        Dialogs.Modal = nullptr;
        Dialogs.MessageBeep = [](unsigned) {};
        TfrmAbfrage* d = Main->frmAbfrage();
        RunNext(d, std::make_shared<std::vector<std::function<void()>>>(std::move(Acts)), 0);
    }
    static void RunNext(TfrmAbfrage* Question, std::shared_ptr<std::vector<std::function<void()>>> Acts,
                        std::size_t Next) {
        QTimer::singleShot(0, Question, [Question, Acts, Next] {
            if (Next < Acts->size()) {
                (*Acts)[Next]();
                RunNext(Question, Acts, Next + 1);
            } else if (Question->isVisible()) {
                ADD_FAILURE() << "the question stayed open";
                Question->done(arNo);
            }
        });
    }
    // The tray's stand-in window, which the desktop's notification area shows where there is no tray.
    static QWidget* StandIn() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TrayStandIn")) return w;
        return nullptr;
    }
};

TEST_F(OpenQuestionTest, TheTrayMenuOpensAndExitAnswersTheQuestionAsCancelled) {
    // The desktop's notification area, whose stand-in takes the mouse as the icon would; the menu recorded.
    TMainEnv env = Env();
    const TShellApi desktop = TShellApi::Desktop();
    env.Shell.NotifyIcon = desktop.NotifyIcon;
    Start(env);
    Tmemlet* note = NewNote();
    QWidget* standIn = StandIn();
    ASSERT_TRUE(standIn && standIn->windowHandle());
    QSignalSpy closed(Main.get(), &TfrmMain::Closed);
    bool asked = false;
    WhileAsked({
        [&] {
            asked = Main->frmAbfrage()->isVisible();
            // Through the window system, where a modal window blocks the windows it holds.
            QTest::mouseClick(standIn->windowHandle(), Qt::RightButton, {}, QPoint(10, 10));
        },
        [&] {
            ASSERT_EQ(Popups.size(), 1u) << "the tray menu did not open";
            EXPECT_EQ(Popups[0].first, Child<QMenu>(Main.get(), "pop"));
            Child<QAction>(Main.get(), "Beenden1")->trigger();
        },
    });
    Child<TSpeedButton>(note, "spClose")->click();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(Main->frmAbfrage()->isVisible());
    EXPECT_EQ(closed.count(), 1);
    // Cancelled: the note stays as it was, and is in the store Exit wrote.
    DeliverPosted();
    ASSERT_EQ(Main->Notes().size(), 1u);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(ReadStore(), FormatStore({{Main->EncodeNoteRecord(note, false), ""}}));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(OpenQuestionTest, TheQuestionStaysAboveEveryNoteNewOnesAndOnTopOnesIncluded) {
    Start();
    Tmemlet* asking = NewNote({100, 100, 198, 115});
    Tmemlet* onTop = NewNote({300, 300, 198, 115});
    Tmemlet* behind = Main->CreateNote(Record(500, 100, 198, 115, 115, false, false, true));
    Tmemlet* made = nullptr;
    WhileAsked({
        [&] {
            // A second start asks the running program for a New.
            Main->TrayIcon1DblClick();
            made = Main->Notes().back();
            for (Tmemlet* n : Main->Notes())
                EXPECT_EQ(n->FormStyle(), fsNormal) << n->Tag();
            EXPECT_TRUE(Main->frmAbfrage()->windowFlags() & Qt::WindowStaysOnTopHint);
            // Put on top meanwhile, from its tray submenu: it waits behind until the question is answered.
            TrayItem(behind->Tag(), "Always on top")->trigger();
            EXPECT_TRUE(behind->IsOnTop());
            EXPECT_EQ(behind->FormStyle(), fsNormal);
        },
        [&] {
            // A Close chosen meanwhile shows the open question; it does not move it over another note.
            const QPoint at = Main->frmAbfrage()->pos();
            TrayItem(onTop->Tag(), "Close")->trigger();
            EXPECT_EQ(Main->frmAbfrage()->pos(), at);
            Main->frmAbfrage()->done(arNo);
        },
    });
    Child<TSpeedButton>(asking, "spClose")->click();
    ASSERT_TRUE(made);
    ASSERT_EQ(Main->Notes().size(), 4u);
    for (Tmemlet* n : {asking, onTop, behind, made})
        EXPECT_EQ(n->FormStyle(), fsStayOnTop) << n->Tag();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}
