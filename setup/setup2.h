// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser: the mounted file systems as drives, and the folder tree of the chosen one.
#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

// TForm2: the folder chooser.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* Parent = nullptr);

    QComboBox* DriveComboBox1;    // the drives: the mounted file systems
    QTreeView* DirectoryListBox1; // the folder tree of the chosen drive
    QPushButton* BitBtn1;         // "Ok": result 1
    QPushButton* BitBtn2;         // "Cancel": result 2; Escape does not press it

    // The chosen folder, without a trailing "/" except for the root.
    std::string Directory() const;
    // Opens the tree at Folder; raises Exception when it is not an existing folder.
    void SetDirectory(const std::string& Folder);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
    void ShowDrive(const QString& Root);
    QFileSystemModel* FModel;
};
