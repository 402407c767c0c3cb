// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup2.h"

#include "Drives.h"
#include "Forms.h"
#include "SysUtils.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

#include <filesystem>

// Lets the user pick a folder from a tree that shows one mounted file system at a time. Picking a
// drive re-roots the tree through ShowDrive, while SetDirectory goes the other way and works out
// the drive from a folder. Both leave their result as the tree's current item, which is the only
// place Directory reads the choice from. The dialog ends with 1 for Ok and 2 for Cancel.
TForm2::TForm2(QWidget* Parent) : QDialog(Parent, DialogBorder) {
    setObjectName(QStringLiteral("Form2"));
    SetDialogLook(this);
    setFixedSize(174, 289);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(5, 5, 161, 19);
    for (const TDrive& d : LogicalDrives())
        if (d.Type != DRIVE_UNKNOWN) DriveComboBox1->addItem(QString::fromStdString(d.Root));

    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    FModel->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(5, 30, 161, 221);
    DirectoryListBox1->setModel(FModel);
    DirectoryListBox1->setHeaderHidden(true);
    // Column 0 holds the name; the model's other columns are hidden to leave a plain folder tree.
    for (int c = 1; c < FModel->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);

    BitBtn1 = AddResultButton(this, "BitBtn1", tr("Ok"), QRect(5, 260, 75, 25), 1);
    BitBtn1->setDefault(true);
    BitBtn2 = AddResultButton(this, "BitBtn2", tr("Cancel"), QRect(90, 260, 75, 25), 2);
    setTabOrder(DirectoryListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(DriveComboBox1, &QComboBox::textActivated, this, &TForm2::ShowDrive);
    FormCreate();
    // Where the tree stands before it is told anything: the current folder.
    try {
        // current_path throws when the current folder has been removed. The tree then has no
        // current item, and Directory answers "/".
        SetDirectory(std::filesystem::current_path().string());
    } catch (const std::exception&) {
    }
}

void TForm2::FormCreate() { setWindowTitle(tr("select folder")); }

// The drive's root also becomes the current item, so that Directory does not go on returning a
// folder of the drive shown before.
void TForm2::ShowDrive(const QString& Root) {
    const QModelIndex root = FModel->index(Root);
    DirectoryListBox1->setRootIndex(root);
    DirectoryListBox1->setCurrentIndex(root);
}

std::string TForm2::Directory() const {
    QModelIndex i = DirectoryListBox1->currentIndex();
    if (!i.isValid()) i = DirectoryListBox1->rootIndex();
    const QString path = FModel->filePath(i);
    return path.isEmpty() ? std::string("/") : path.toStdString();
}

void TForm2::SetDirectory(const std::string& Folder) {
    std::error_code ec;
    if (Folder.empty() || !std::filesystem::is_directory(Folder, ec)) throw EInOutError(3);
    // Links are resolved first, because the comparison with the mount points below goes by the
    // text of the path.
    const std::string folder = std::filesystem::canonical(Folder, ec).string();
    // The drive of the folder is the longest mount point it lies below.
    QString drive = QStringLiteral("/");
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemText(i);
        // The added "/" makes whole names match: "/mnt/ab" is not below "/mnt/a". With "/" and
        // "/home" listed, "/home/docs" gets "/home", the longer of the two.
        const QString prefix = root.endsWith('/') ? root : root + '/';
        if ((QString::fromStdString(folder) + '/').startsWith(prefix) && root.size() > drive.size())
            drive = root;
    }
    // Setting the text in code does not emit textActivated, so ShowDrive does not run and the tree
    // is re-rooted here by hand.
    DriveComboBox1->setCurrentText(drive);
    DirectoryListBox1->setRootIndex(FModel->index(drive));
    const QModelIndex target = FModel->index(QString::fromStdString(folder));
    DirectoryListBox1->setCurrentIndex(target);
    DirectoryListBox1->scrollTo(target);
    DirectoryListBox1->expand(target);
}

// QDialog's own reject would end with 0; this way the close box gives the same result as the
// Cancel button.
void TForm2::reject() { done(2); }

void TForm2::keyPressEvent(QKeyEvent* Event) {
    // No cancel button on this form: Escape does nothing.
    if (Event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(Event);
}
