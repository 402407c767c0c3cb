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
    Memo(note)->setPlainText("first line\nzweite Zeile €");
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
