// SPDX-License-Identifier: GPL-3.0-or-later
// The pick list that lets the user choose among several earlier copies of the program.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// TfrmAuswahl ("Auswahl": choice): the pick list.
class TfrmAuswahl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAuswahl(QWidget* Parent = nullptr);

    QLabel* Label1;        // asks to choose
    QListWidget* ListBox1; // the copies found, one path a line
    QPushButton* BitBtn1;  // "Ok", the default: result 1
    QPushButton* BitBtn2;  // "Cancel", also Escape and the close box: result 2

    void SetPaths(const std::vector<std::string>& Paths);
    // The selected line, or -1.
    int SelectedIndex() const;

    // Gives the label the height its text needs at the label's width, moving what lies below and growing the
    // dialog by as much; the dialog never gets smaller than its designed size.
    void FitLabel();

    void reject() override;

private:
    void FormCreate();
};
