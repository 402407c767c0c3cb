// SPDX-License-Identifier: GPL-3.0-or-later
// "abfrage" (question): the close question, asked before a note is deleted: delete it, keep it, or only
// hide it.
#pragma once

#include <QDialog>

#include <QPoint>
#include <functional>

class QLabel;
class QPushButton;

// The answers to the question (Abfrage), as the dialog's results.
enum TAbfrageResult { arYes = 1, arNo = 2, arHideOnly = 4 };

// "Abfrage": the question. Its controls are found by their object names, Label1 and BitBtn1 to BitBtn3.
class TfrmAbfrage : public QDialog {
    Q_OBJECT
public:
    // MessageBeep sounds when the question opens.
    explicit TfrmAbfrage(std::function<void(unsigned Type)> MessageBeep, QWidget* Parent = nullptr);

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();

    QLabel* Label1;       // the question's text
    QPushButton* BitBtn1; // "&Yes"
    QPushButton* BitBtn2; // "&No", also Escape and the close box
    QPushButton* BitBtn3; // "&Hide only", the default
    std::function<void(unsigned Type)> FMessageBeep;
};

// Places Control with its centre on Point, kept on the primary screen (CenterOnPoint of NotePlacement.h).
void CenterOnPoint(QWidget* Control, QPoint Point);
