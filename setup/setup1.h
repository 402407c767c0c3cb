// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's main window: it searches for an earlier copy, closes a running Memlets, proposes a folder,
// and installs or uninstalls.
#pragma once

#include "Application.h"
#include "Dialogs.h"
#include "Drives.h"
#include "InstallRules.h"
#include "uSearch.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TForm2;
class TfrmAuswahl;
class TProgMan;

// The installer's title, on its error boxes; translated as a box shows (TFailureBox).
inline constexpr const char* kSetupTitle = QT_TRANSLATE_NOOP("TFailureBox", "Memlets Installation");

// What the installer works on; the program takes the desktop's, tests their own.
struct TSetupEnv {
    // The installer's own file: the program it installs lies beside it.
    std::string InstallerFileName;
    // The drives searched for earlier copies.
    std::function<std::vector<TDrive>()> Drives;
    std::function<std::unique_ptr<TProgMan>()> MakeProgMan;
    // Asks a running Memlets to close and waits until it has saved.
    std::function<void()> CloseRunningNotes;
    std::function<void(const std::string& Program)> StartProgram;
    // A plain box with one OK button, titled "Memlets".
    std::function<void(QWidget* Parent, const QString& Text)> MessageBox;
    // What the searches do between entries; the installer adds its own stop.
    TSearchHooks SearchHooks;
    // The pick list and the folder chooser are run through these.
    TDialogSeam Dialogs = DesktopDialogs();
    // Where a failure of Install, Uninstall or Change is shown.
    TFailureBox Failures{QLatin1String(kSetupTitle)};

    // The running installer's: the drives are the mounted file systems, or, for tests, the folders listed
    // in MEMLETS_SETUP_DRIVES (separated by ":"), each taken as a fixed drive.
    static TSetupEnv Desktop();
};

// The desktop's search hooks: the window's events handled every few milliseconds, and the busy pointer.
TSearchHooks DesktopSearchHooks();

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(TSetupEnv Env);
    ~TForm1() override;

    QLabel* Label1;       // what the installer is doing: searching, or where it will install
    QLineEdit* Edit1;     // the folder field
    QPushButton* BitBtn1; // Install
    QPushButton* BitBtn2; // Uninstall
    QPushButton* BitBtn3; // Change: the folder chooser
    QPushButton* BitBtn4; // Cancel
    // The dialogs, children of this window.
    TForm2* Form2;           // the folder chooser
    TfrmAuswahl* frmAuswahl; // the pick list among several earlier copies ("Auswahl": choice)

    // Searches for earlier copies and fills the folder field with the proposal.
    void FindInstallFolder();
    void BitBtn1Click(); // Install
    void BitBtn2Click(); // Uninstall
    void BitBtn3Click(); // Change
    void BitBtn4Click(); // Cancel

    // Closing the window in any way (a button, Escape, the close box) ends the installer.
    void done(int Result) override;

signals:
    // The window has closed: the installer ends.
    void Closed();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormCreate();
    void FormShow();
    std::string ProgramBesideInstaller() const;

    TSetupEnv FEnv;
    bool FShown = false;
    // The window was closed (Cancel, Escape, the close box, or the end of Install or Uninstall).
    bool FClosed = false;
};
