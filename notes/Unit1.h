// The main form: never shown, it is the hub of the program. It owns the tray menu with one submenu per
// note, the save timer and the notes themselves; it numbers the notes, creates them from records, and keeps
// them in the store file beside the program.
#pragma once

#include "Inicon.h"
#include "TrayIcon.h"

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class QSessionManager;
class Tmemlet;
class TfrmAbfrage;
class TSessionEnd;
class TWindowBusServer;

// What the main form works on; the program passes the files beside itself, tests their own.
struct TMainEnv {
    std::string StoreFileName;
    // The settings file; empty: the one beside the program.
    std::string IniFileName;
    // The notification area and the pointer, as the tray icon reaches them.
    TShellApi Shell = TShellApi::Desktop();
    // Offer the window on the session bus, so that the installer can close it.
    bool PublishWindow = false;
    // Save and end on SIGTERM and SIGHUP, and save on the session manager's request.
    bool WatchSessionEnd = false;
    // Notes print into this PDF file instead of on the default printer; empty: the default printer.
    QString PrintToFile;

    // The store and the settings file beside the running program.
    static TMainEnv BesideProgram();
};

// The program's icon, in the tray and on its windows.
QIcon ProgramIcon();

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TMainEnv Env);
    ~TfrmMain() override;

    TTrayIcon* TrayIcon1;
    QMenu* pop;
    QAction* N3;
    QAction* Neu1;
    QAction* N1;
    QAction* Alleverborgen1;
    QAction* Allesichtbar1;
    QAction* N2;
    QAction* Beenden1;
    QTimer* Timer;
    // The appearance of new notes ("Default") and whether closing a note asks first ("NoCloseQuery").
    TIniCon IniCon{"IniCon"};
    TIniCon iniAbfrage{"iniAbfrage"};
    // The question before a note is deleted; one for the program.
    TfrmAbfrage* frmAbfrage = nullptr;
    // The number of the note created last; 100 at start.
    int NextNumber = 100;
    // Some note's text changed since the last timed save.
    bool NotesChanged = false;

    // The notes, in creation order.
    const std::vector<Tmemlet*>& Notes() const { return FNotes; }

    // Creates a note from a record; "neu" asks for a new note in the default appearance.
    Tmemlet* CreateNote(const std::string& RecordText);
    QAction* FindNoteMenu(int Number) const;
    Tmemlet* FindNote(int Number) const;
    // Takes a closed note out of the notes and its submenu out of the tray menu.
    void RemoveNote(Tmemlet* Note);

    // The tray menu's commands; a double click on the icon is "New".
    void TrayIcon1DblClick();
    void Alleverborgen1Click();
    void Allesichtbar1Click();
    void Beenden1Click();
    void HideAllNotes();
    void ShowAllNotes();

    // The state items of a note's tray submenu; each decides by the clicked item's own tick.
    void NoteMenuVisibleClick(QAction* Item);
    void NoteMenuOnTopClick(QAction* Item);
    void NoteMenuMinimizedClick(QAction* Item);
    void NoteMenuPrintClick(QAction* Item);
    void NoteMenuCloseClick(QAction* Item);

    // Every note behind other windows while a dialog is open, and back as it was afterwards. Nested calls
    // count: the notes come back with the last RestoreOnTop.
    void AllToBackground();
    void RestoreOnTop();
    // Between the two: each note's own style is its SavedFormStyle.
    bool NotesBehind() const { return FBehindDepth > 0; }

    std::string EncodeNoteRecord(const Tmemlet* Note, bool WithText) const;

    void LoadNotes();
    void SaveNotes();
    void TimerTimer();
    void FormCloseQuery(bool& CanClose);
    // Saves before the session ends; 1 when it may end, 0 when the save failed.
    int WMQueryEndSession();

    // Closes the main form as "Exit" does: the close query saves the store; on success Closed follows.
    // False when the close was refused.
    bool Close();

    const std::string& StoreFileName() const { return FEnv.StoreFileName; }
    const QString& PrintToFile() const { return FEnv.PrintToFile; }

  signals:
    // The main form has closed: the program ends.
    void Closed();

private:
    void FormCreate();
    void BuildNoteMenu(int Number);
    void MoveOffOtherNotes(Tmemlet* Note);
    // Runs one of two operations on the item's note, chosen by the item's tick.
    void RunByTick(QAction* Item, void (Tmemlet::*IfTicked)(), void (Tmemlet::*IfNotTicked)());
    std::string DefaultRecordForNew() const;
    void KeepUnreadStoreAside();
    // The first name beside the store, Memlets.dat.bak, .bak1 ..., that is not taken.
    std::string AsideName() const;
    void CommitData(QSessionManager& Manager);

    TMainEnv FEnv;
    std::vector<Tmemlet*> FNotes;
    // The store could not be read completely at start: it is set aside before it is first overwritten.
    bool FStoreUnread = false;
    int FBehindDepth = 0;
    TSessionEnd* FSessionEnd = nullptr;
    TWindowBusServer* FWindowBus = nullptr;
};
