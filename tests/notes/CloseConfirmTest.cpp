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
    Tmemlet* NewNote(QRect Place = {100, 100, 198, 115}, bool Visible = true) {
        if (!Main) Start();
        return Main->CreateNote(
            Record(Place.x(), Place.y(), Place.width(), Place.height(), Place.height(), false, true, Visible));
    }
    void WriteIni(const std::string& Text) const { std::ofstream(IniPath(), std::ios::binary) << Text; }
    // Answers the question with Result and remembers where the dialog stood.
    void Answer(int Result) {
        Dialogs().Modal = [this, Result](QDialog* d) {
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
        const int number = note->Tag;
        Answer(c.Result);
        note->spClose->click();
        ASSERT_EQ(Asked.size(), 1u);
        Asked.clear();
        EXPECT_EQ(Main->FindNote(number) != nullptr, c.Exists);
        EXPECT_EQ(Main->FindNoteMenu(number) != nullptr, c.Exists);
        if (c.Exists) {
            EXPECT_EQ(note->isVisible(), c.Visible);
            EXPECT_EQ(TrayTick(number, nmVisible), c.Visible);
        }
        EXPECT_FALSE(Main->NotesChanged);
    }
}

TEST_F(CloseConfirmTest, NoCloseQuerySettingClosesAtOnce) {
    for (const char* value : {"1", "yes", "Ja", "WAHR"}) {
        SCOPED_TRACE(value);
        WriteIni(std::string("[Memlets]\r\nNoCloseQuery=") + value + "\r\n");
        Start();
        int beeps = 0;
        Dialogs().MessageBeep = [&](unsigned) { ++beeps; };
        Answer(arNo);
        Tmemlet* note = NewNote();
        note->Beenden1->trigger();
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
    TrayItems(note->Tag)[nmClose]->trigger();
    ASSERT_EQ(Asked.size(), 1u);
    // Centred on the note's centre, 500, 350.
    EXPECT_EQ(Asked[0].topLeft(), QPoint(500 - Asked[0].width() / 2, 350 - Asked[0].height() / 2));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(Main->FindNote(note->Tag), note);
}

TEST_F(CloseConfirmTest, DialogLayoutAndKeys) {
    Start();
    TfrmAbfrage* d = Main->frmAbfrage;
    EXPECT_EQ(d->windowTitle(), "Close");
    EXPECT_EQ(d->width(), 201);
    EXPECT_GE(d->height(), 70);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->Label1->text(), "All data in this Memlet are deleted. Do you want to do that really?");
    // The text is never cut: the label holds it whole.
    EXPECT_GE(d->Label1->height(), d->Label1->heightForWidth(d->Label1->width()));
    const struct {
        QPushButton* Button;
        const char* Caption;
        int Left, Width;
    } buttons[] = {{d->BitBtn1, "&Yes", 5, 51}, {d->BitBtn2, "&No", 60, 51}, {d->BitBtn3, "&Hide only", 115, 81}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.Button->text(), b.Caption);
        EXPECT_EQ(b.Button->x(), b.Left);
        EXPECT_EQ(b.Button->width(), b.Width);
        EXPECT_EQ(b.Button->height(), 20);
    }
    EXPECT_TRUE(d->BitBtn3->isDefault());

    int beeps = 0;
    Dialogs().MessageBeep = [&](unsigned type) { beeps += type == MB_ICONASTERISK; };
    const struct {
        const char* Name;
        std::function<void()> Act;
        int Result;
    } runs[] = {
        {"Enter hides", [d] { QTest::keyClick(d, Qt::Key_Return); }, arHideOnly},
        {"Escape keeps", [d] { QTest::keyClick(d, Qt::Key_Escape); }, arNo},
        {"the close box keeps", [d] { d->close(); }, arNo},
        {"Alt+Y deletes", [d] { d->BitBtn1->click(); }, arYes},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.Name);
        QWidget* focus = nullptr;
        QTimer::singleShot(0, d, [&] {
            focus = d->focusWidget();
            r.Act();
        });
        EXPECT_EQ(d->exec(), r.Result);
        EXPECT_EQ(focus, d->BitBtn3);
    }
    EXPECT_EQ(beeps, 4);
}

TEST_F(CloseConfirmTest, EnterAndSpacePressTheFocusedButton) {
    Start();
    TfrmAbfrage* d = Main->frmAbfrage;
    Dialogs().MessageBeep = [](unsigned) {};
    const struct {
        const char* Name;
        QPushButton* Focus; // reached by Tab from "Hide only", where the dialog puts the focus
        Qt::Key Key;
        int Result;
    } cases[] = {
        {"Enter on Hide only", d->BitBtn3, Qt::Key_Return, arHideOnly},
        {"Space on Hide only", d->BitBtn3, Qt::Key_Space, arHideOnly},
        {"Enter on Yes", d->BitBtn1, Qt::Key_Return, arYes},
        {"keypad Enter on Yes", d->BitBtn1, Qt::Key_Enter, arYes},
        {"Space on Yes", d->BitBtn1, Qt::Key_Space, arYes},
        {"Escape on Yes", d->BitBtn1, Qt::Key_Escape, arNo},
        {"Enter on No", d->BitBtn2, Qt::Key_Return, arNo},
        {"Space on No", d->BitBtn2, Qt::Key_Space, arNo},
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
    note->memo->setPlainText("first line\nzweite Zeile €");
    TrayItems(note->Tag)[nmPrint]->trigger();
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
