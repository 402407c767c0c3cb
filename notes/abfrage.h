// The question before a note is deleted: delete it, keep it, or only hide it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

class QLabel;
class QPushButton;

// The answers, as the dialog's results.
enum TAbfrageResult { arYes = 1, arNo = 2, arHideOnly = 4 };

class TfrmAbfrage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbfrage(QWidget* Parent = nullptr);

    QLabel* Label1;
    QPushButton* BitBtn1; // "&Yes"
    QPushButton* BitBtn2; // "&No", also Escape and the close box
    QPushButton* BitBtn3; // "&Hide only", the default

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
};

// The top-left corner that puts a window of Size with its centre on Point, as far as a screen of Screen
// allows; a window larger than the screen keeps its right or bottom edge on the screen's.
QPoint CenterOnPoint(QSize Size, QPoint Point, QSize Screen);
// Places Control so, on the primary screen.
void CenterOnPoint(QWidget* Control, QPoint Point);
