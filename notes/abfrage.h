// The question before a note is deleted: delete it, keep it, or only hide it.
#pragma once

#include <QDialog>
#include <QPoint>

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

// Places Control with its centre on Point, kept on the primary screen (CenterOnPoint of NotePlacement.h).
void CenterOnPoint(QWidget* Control, QPoint Point);
