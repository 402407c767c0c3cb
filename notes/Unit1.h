// SPDX-License-Identifier: GPL-3.0-or-later
// "Unit1": the main form (TfrmMain). Never shown, it is the hub of the program. It owns the tray menu with
// one submenu per note, the save timer and the notes themselves; it numbers the notes, creates them from
// records, and keeps them in the store file beside the program.
#pragma once

#include "Application.h"
#include "ClosedNotes.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "Inicon.h"
#include "TrayIcon.h"
#include "minForm.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class QSessionManager;
class Tmemlet;
class TfrmAbfrage;
class TSessionEnd;
class TWindowBusServer;
class TNotesBus;
class TJournalWriter;
struct TStoredNote;
struct TMineNote;

// What the main form works on; the program passes the files beside itself, tests their own.
struct TMainEnv {
    std::string StoreFileName;
    // The settings file; empty: the one beside the program.
    std::string IniFileName;
    // The notification area and the pointer, as the tray icon reaches them.
    TShellApi Shell = TShellApi::Desktop();
    // Offer the window on the session bus, so that the installer can close it.
    bool PublishWindow = false;
    // Offer the notes on the session bus (NotesBus.h): NewNote, List, Show, Hide, Toggle, Quit.
    bool PublishNotes = false;
    // Save and end on SIGTERM and SIGHUP, and save on the session manager's request.
    bool WatchSessionEnd = false;
    // Keep what is typed in a journal beside the store within a second, for the next start to apply when this
    // program dies before its next save.
    bool Journal = true;
    // Notes print into this PDF file instead of on the default printer; empty: the default printer.
    QString PrintToFile;
    // The dialogs the notes run, the close question's beep among them.
    TDialogSeam Dialogs = DesktopDialogs();
    // Where a failure of a command is shown.
    TFailureBox Failures{QLatin1String(kProgramTitle)};

    // The store and the settings file of the running program: in StoreFolder when one is named, else beside
    // the program, or in the XDG folders when it is installed where its user cannot write. Raises EInOutError
    // when those folders cannot be made.
    static TMainEnv OfThisProgram(const std::string& StoreFolder = {});
};

// The program's icon, in the tray or on its stand-in window, in every size.
QIcon ProgramIcon();
// The icon of the notes' windows and the dialogs: the small sizes only. A note is a tool window, which a
// window manager shows small if at all, and every size of a window's icon goes to the display with each
// window: all of them would cost each note some 360 kB and most of its start.
QIcon WindowIcon();

// The record text that asks CreateNote for a new note in the default appearance ("neu": new).
inline constexpr const char* NewNoteRecord = "neu";

// "frmMain": the main form.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TMainEnv Env);
    ~TfrmMain() override;

    // Despite its name, the number of the note created last; 100 at start, the next note gets one more.
    int NextNumber() const { return FNextNumber; }
    // Some note's text changed since the last timed save.
    bool NotesChanged() const { return FNotesChanged; }
    // "frmAbfrage": the close question, asked before a note is deleted; one for the program.
    TfrmAbfrage* frmAbfrage() const { return FfrmAbfrage.get(); }

    // The notes, in creation order.
    std::vector<Tmemlet*> Notes() const;

    // Creates a note from a record; NewNoteRecord asks for a new note in the default appearance. A note whose
    // caption strip no screen shows is brought within reach (KeptInReach). Text, when given, is the note's
    // text before it shows: it is drawn once, with its text.
    // Quietly: shown without taking the focus, as a new note is (a note that arrives from another computer
    // while the user types elsewhere).
    Tmemlet* CreateNote(const std::string& RecordText, const std::optional<QString>& Text = std::nullopt,
                        bool Quietly = false);
    // Brings every note whose caption strip none of Screens shows within reach; the program does this
    // whenever a screen is added, removed or changes its size.
    void KeepNotesInReach(const std::vector<QRect>& Screens);
    // The tray submenu of the note with Number, or null.
    QAction* FindNoteMenu(int Number) const;
    Tmemlet* FindNote(int Number) const;

    // The tray menu's commands ("pop"). A double click on the tray icon (TrayIcon1) makes a new note, as
    // "New" (Neu1) does.
    void TrayIcon1DblClick();
    void Alleverborgen1Click(); // "alle verborgen": All hidden
    void Allesichtbar1Click();  // "alle sichtbar": All visible
    void Beenden1Click();       // "Beenden": Exit
    void HideAllNotes();
    void ShowAllNotes();
    // The notes closed last, newest at the top of the tray's "Recently closed": choosing one brings it back
    // as it was, with a new number. Index counts in Items(), the oldest first.
    const TClosedNotes& ClosedNotes() const { return FClosedNotes; }
    void RestoreClosedNote(std::size_t Index);

    std::string EncodeNoteRecord(const Tmemlet* Note, bool WithText) const;

    void LoadNotes();
    void SaveNotes();
    // The save timer's tick: saves when a text changed since the last save by the timer.
    void TimerTimer();
    // The main form's close query: saves the store and lets the form close; a failed save raises.
    void FormCloseQuery(bool& CanClose);
    // The session-end query: saves before the session ends; 1 when it may end, 0 when the save failed. It
    // answers at once, whatever box is open: a failure is shown after the answer.
    int WMQueryEndSession();
    // Writes what changed since the journal was last written into it: the text of the notes typed into and
    // the notes closed. The journal timer does this a second after the first change it has not written.
    void WriteJournal();
    // The note with Tag goes into the journal at its next write, which comes within half a second: as it is
    // then, or as closed.
    void JournalSoon(int Tag, bool Closed = false);
    // The journal of this program's store on this computer.
    std::string JournalFileName() const;

    // Closes the main form as "Exit" does: the close query saves the store; on success Closed follows.
    // False when the close was refused.
    bool Close();
    // The same for a close asked by another program (the installer, over the bus): it answers at once,
    // whatever box, question or dialog is open, and shows a failed save only after its answer (false).
    bool CloseFromOutside();

    const std::string& StoreFileName() const { return FEnv.StoreFileName; }

    // What other programs ask of the running program: the command of a later start (CommandLine.h), and the
    // session bus's calls (Unit1Outside.cpp).
    TAnswer CarryOut(const TCommand& Command);
    // A new note with Text, made as the tray's New makes one; its number as its caption shows it (its Tag
    // less 100).
    int NewNoteWithText(const QString& Text);
    // Every note, in creation order: number (as NewNoteWithText gives it), visible, first line.
    std::vector<TNoteLine> NoteLines() const;
    // Hides every note when one is visible, and shows them all otherwise.
    void ToggleAllNotes();

    // The store changed under the program (a sync tool wrote what another computer saved): the notes are
    // merged with it note by note and saved at once; conflict copies beside it are merged in and removed.
    // The watch on the store and its folder calls this a moment after a change; a note being typed into
    // gets its change once the typing stops.
    void StoreChangedOutside();

signals:
    // The main form has closed: the program ends.
    void Closed();
    // A note was made, closed, shown, hidden or typed into: what NoteLines gives may have changed. Sent at
    // most every quarter of a second.
    void NotesListChanged();

private slots:
    // The session bus went away (its daemon ended: the session is ending or broken). The notes are saved and
    // the program ends, as at the session's end.
    void SessionBusGone();

private:
    void FormCreate();
    void AddNoteMenu(Tmemlet* Note);
    void MoveOffOtherNotes(Tmemlet* Note);
    void WatchScreens();
    // What the main form does on a note's signals.
    void ConnectNote(Tmemlet* Note);
    void NoteTextChanged(Tmemlet* Note);
    void NoteCloseRequested(Tmemlet* Note);
    // A note is about to close: it goes into the recently closed notes first. When their file cannot be
    // written this raises, and the note stays open.
    void KeepClosedNote(const Tmemlet* Note);
    void LoadClosedNotes();
    void UpdateClosedMenu();
    // Before a save: the store of the day before is copied once a day (Backups.h). A copy that cannot be made
    // never stops the save; it is shown once a run.
    void BackUpStore();
    void NoteDefineDefault(Tmemlet* Note);
    // Takes a closed note out of the notes and its submenu out of the tray menu; the note is deleted once
    // the event that closed it has finished.
    void RemoveNote(Tmemlet* Note);
    // Every note behind other windows while a dialog is open, and back as it was afterwards. Nested calls
    // count: the notes come back with the last RestoreOnTop.
    void AllToBackground();
    void RestoreOnTop();
    std::string DefaultRecordForNew() const;
    void KeepUnreadStoreAside();
    // The first name beside the store, Memlets.dat.bak, .bak1 ..., that is not taken.
    std::string AsideName() const;
    void CommitData(QSessionManager& Manager);
    // Ends the program once the notes are saved, whatever box, question or dialog is open.
    void EndNow();
    // Shows Failure from the event loop, after what runs now has answered.
    void ShowLater(std::exception_ptr Failure);
    // The journal of an earlier run that died before its save, applied to the notes read from the store. What
    // could not be read of it is kept aside.
    // Returns what could not be read of it, for a message; empty when all of it was read.
    std::string ApplyJournalFile(std::vector<TStoredNote>& Notes, bool& Applied);
    // The notes just written to the store, in its order and as it reads them back (WrittenBack), become the
    // base of the journal and of a merge: each note's place there and what it reads back as. The journal is
    // then retired: the store holds all it held.
    void Rebase(const std::vector<Tmemlet*>& Notes, const std::vector<TStoredNote>& ReadBack);

    // The store and the outside (Unit1Sync.cpp).
    enum class TOutside {
        // The file holds what the program last read or wrote, or the notes already: nothing to write.
        Unchanged,
        // The notes changed by a merge, or the file could not be read and went aside: the store is due.
        Merged,
        // A change waits for a note that is being typed into.
        Deferred,
    };
    // Merges what the store holds now, when it is not what this program last read or wrote. Unless Force,
    // a merge that would change a note being typed into waits (Deferred).
    TOutside MergeOutside(bool Force);
    // Merges the sync tools' conflict copies beside the store; true when the notes changed. A copy goes once
    // the store that holds it is written (RemoveMergedCopies).
    bool MergeConflictCopies();
    void RemoveMergedCopies();
    // Writes the notes as they are into the store, without looking at what it holds.
    void WriteStore();
    void WatchStore();
    // The notes as the merge sees them: as the store reads them back, with their place in the base.
    std::vector<TMineNote> MineNotes(const std::vector<Tmemlet*>& All) const;
    void TakeStoredNote(Tmemlet* Note, const TStoredNote& Stored);
    // It has the keyboard focus and was typed into in the last few seconds.
    bool BeingTypedInto(const Tmemlet* Note) const;

    TMainEnv FEnv;
    // The tray icon and its menu ("pop": popup menu), the notes' submenus above the fixed items; Qt children
    // of the form.
    TTrayIcon* TrayIcon1;
    QMenu* pop;
    QAction* N3;             // separator below the notes' submenus
    QAction* Neu1;           // "Neu": New note
    QAction* N1;             // separator
    QAction* Alleverborgen1; // "alle verborgen": All hidden
    QAction* Allesichtbar1;  // "alle sichtbar": All visible
    QMenu* Recentlyclosed1;  // the notes closed last, to bring back
    QAction* N2;             // separator
    QAction* Beenden1;       // "Beenden": Exit, saves and ends the program
    // The timed save: started by a text change, it fires once, ten seconds later.
    QTimer* Timer;
    // Settings entries: "IniCon" the appearance of new notes (key Default), "iniAbfrage" ("Abfrage":
    // question) whether closing a note goes without the question (key NoCloseQuery).
    TIniCon IniCon{"IniCon"};
    TIniCon iniAbfrage{"iniAbfrage"};
    std::unique_ptr<TfrmAbfrage> FfrmAbfrage; // see frmAbfrage()
    // The close question is open: a second close waits for its answer, and Exit answers it as cancelled.
    bool FAsking = false;
    TClosedNotes FClosedNotes{ClosedNotesFileName(FEnv.StoreFileName)};
    // A backup failed in this run: it has been shown, and is not shown again.
    bool FBackupFailureShown = false;
    int FNextNumber = 100;
    bool FNotesChanged = false;
    // The notes in creation order; a closed note leaves at once and is deleted later.
    std::vector<std::unique_ptr<Tmemlet>> FNotes;
    // The store could not be read completely at start: it is set aside before it is first overwritten.
    bool FStoreUnread = false;
    // Dialogs now open that keep every note behind.
    int FBehindDepth = 0;
    // Watching for the end of the session, and the window offered on the session bus; only when FEnv asks.
    std::unique_ptr<TSessionEnd> FSessionEnd;
    std::unique_ptr<TWindowBusServer> FWindowBus;
    std::unique_ptr<TNotesBus> FNotesBus;
    // Gathers the changes that NotesListChanged announces.
    QTimer* ListChangedTimer = nullptr;
    void ListChanged();

    // The journal (Journal.h): its writer, the notes whose text is not in it yet, the notes closed since it
    // was last written, and for each note of the store last read or written its place and digest there.
    struct TBase {
        int Index = -1;
        std::uint64_t Digest = 0;
    };
    std::unique_ptr<TJournalWriter> FJournal;
    QTimer* JournalTimer = nullptr;
    std::set<int> FJournalDue;
    std::vector<int> FJournalClosed;
    std::map<int, TBase> FBase;
    std::string FMachine;

    // The base of the merge: the store as this program last read or wrote it, each note as it reads back, and
    // the file's size and digest then (its own writes are no change from outside). The watch on the store.
    std::vector<TStoredNote> FBaseNotes;
    bool FBaseKnown = false;
    std::size_t FBaseSize = 0;
    std::uint64_t FBaseDigest = 0;
    QFileSystemWatcher* StoreWatcher = nullptr;
    QTimer* StoreCheckTimer = nullptr;
    std::vector<std::string> FMergedCopies;
    // The versions of notes that the user replaced or closed here in this run (StoreMerge.h's
    // TSeenVersions), and the notes a merge changed or closed since the last write, whose old versions are
    // not.
    std::unordered_set<std::uint64_t> FSeen;
    std::set<int> FMergeChanged;
    // Before a write of All, as the store reads them back (ReadBack): the base's versions of the notes the
    // user changed or closed since are old now.
    void MarkReplacedVersions(const std::vector<Tmemlet*>& All, const std::vector<TStoredNote>& ReadBack);
    // The place in the base of the note with Tag; -1 for a note made since.
    int BaseIndexOf(int Tag) const;
    QElapsedTimer FClock;
    std::map<int, qint64> FTypedAt;
    std::uint64_t FRun = 0;
    bool FJournalFailed = false;
};
