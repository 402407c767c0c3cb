// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Application.h"
#include "FileNames.h"
#include "Forms.h"
#include "Journal.h"
#include "MemletsIcon.h"
#include "Menus.h"
#include "NoteFiles.h"
#include "NotePlacement.h"
#include "NotesBus.h"
#include "SessionEnd.h"
#include "TextFile.h"
#include "WindowBus.h"
#include "abfrage.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

TMainEnv TMainEnv::OfThisProgram(const std::string& StoreFolder) {
    const TNoteFiles files = NoteFilesOfThisProgram(StoreFolder);
    TMainEnv env;
    env.StoreFileName = files.StoreFileName;
    env.IniFileName = files.IniFileName;
    return env;
}

QIcon ProgramIcon() { return MemletsIcon(); }
QIcon WindowIcon() { return MemletsIcon(32); }

namespace {
// The settings file's section and keys.
const char* const SettingsSection = "Memlets";
const char* const DefaultLookKey = "Default";
const char* const NoCloseQueryKey = "NoCloseQuery";
} // namespace

TfrmMain::TfrmMain(TMainEnv Env) : QWidget(nullptr), FEnv(std::move(Env)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Memlets"));
    resize(178, 51);

    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    // Every note has its item here: with many notes the menu scrolls.
    ScrollWhenTall(pop);
    N3 = AddMenuItem(pop, "N3", QStringLiteral("-"));
    Neu1 = AddMenuItem(pop, "Neu1", tr("New"));
    N1 = AddMenuItem(pop, "N1", QStringLiteral("-"));
    Alleverborgen1 = AddMenuItem(pop, "Alleverborgen1", tr("All hidden"));
    Allesichtbar1 = AddMenuItem(pop, "Allesichtbar1", tr("All visible"));
    Recentlyclosed1 = pop->addMenu(tr("Recently closed"));
    Recentlyclosed1->setObjectName(QStringLiteral("Recentlyclosed1"));
    Recentlyclosed1->menuAction()->setObjectName(QStringLiteral("Recentlyclosed1Item"));
    N2 = AddMenuItem(pop, "N2", QStringLiteral("-"));
    Beenden1 = AddMenuItem(pop, "Beenden1", tr("Exit"));
    ConnectGuarded(Neu1, &QAction::triggered, this, FEnv.Failures, &TfrmMain::TrayIcon1DblClick);
    ConnectGuarded(Alleverborgen1, &QAction::triggered, this, FEnv.Failures, &TfrmMain::Alleverborgen1Click);
    ConnectGuarded(Allesichtbar1, &QAction::triggered, this, FEnv.Failures, &TfrmMain::Allesichtbar1Click);
    ConnectGuarded(Beenden1, &QAction::triggered, this, FEnv.Failures, &TfrmMain::Beenden1Click);

    TrayIcon1 = new TTrayIcon(this, FEnv.Shell);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->SetActive(true);
    TrayIcon1->SetShowDesigning(false);
    TrayIcon1->SetIcon(ProgramIcon());
    TrayIcon1->SetToolTip(tr("Memlets V%1").arg(QStringLiteral("1.2")));
    TrayIcon1->OnDblClick = [this](TTrayIcon*) { Guarded(FEnv.Failures, [this] { TrayIcon1DblClick(); }); };
    TrayIcon1->PopupMenu = pop;

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(10000);
    // It runs only while a change waits to be saved: an idle program is not woken. A coarse timer may fire up
    // to half a second late; the store is promised within ten seconds of a change.
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setSingleShot(true);
    ConnectGuarded(Timer, &QTimer::timeout, this, FEnv.Failures, &TfrmMain::TimerTimer);

    // What is typed is in the journal half a second after the first change it does not hold yet, well within
    // the two seconds promised on a busy machine; typing costs two small writes a second.
    FMachine = ThisMachine();
    FRun = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    JournalTimer = new QTimer(this);
    JournalTimer->setObjectName(QStringLiteral("JournalTimer"));
    JournalTimer->setInterval(500);
    JournalTimer->setSingleShot(true);
    connect(JournalTimer, &QTimer::timeout, this, &TfrmMain::WriteJournal);

    IniCon.IniFileName = FEnv.IniFileName;
    IniCon.IniSection = SettingsSection;
    IniCon.IniEntry = DefaultLookKey;
    IniCon.IniDefaultValue = std::string(DefaultNoteRecord);
    iniAbfrage.IniFileName = FEnv.IniFileName;
    iniAbfrage.IniSection = SettingsSection;
    iniAbfrage.IniEntry = NoCloseQueryKey;
    iniAbfrage.IniDefaultValue = "0";

    // Signals and the bus are served from the start, under the boxes the start may show too.
    if (FEnv.WatchSessionEnd) {
        FSessionEnd = std::make_unique<TSessionEnd>();
        connect(FSessionEnd.get(), &TSessionEnd::EndRequested, this, [this] {
            if (WMQueryEndSession()) EndNow();
        });
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitData,
                    Qt::DirectConnection);
    }
    if (FEnv.PublishWindow) {
        FWindowBus = std::make_unique<TWindowBusServer>(QStringLiteral("TfrmMain"), windowTitle(),
                                                        [this] { return CloseFromOutside(); });
        QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                              QStringLiteral("org.freedesktop.DBus.Local"),
                                              QStringLiteral("Disconnected"), this, SLOT(SessionBusGone()));
    }

    ListChangedTimer = new QTimer(this);
    ListChangedTimer->setInterval(250);
    ListChangedTimer->setSingleShot(true);
    connect(ListChangedTimer, &QTimer::timeout, this, &TfrmMain::NotesListChanged);

    FormCreate();
    FfrmAbfrage = std::make_unique<TfrmAbfrage>(FEnv.Dialogs.MessageBeep);
    if (FEnv.PublishNotes) FNotesBus = std::make_unique<TNotesBus>(this);
}

TfrmMain::~TfrmMain() {
    // The notes end with the program, without their close event.
    for (const auto& note : FNotes)
        disconnect(note.get(), nullptr, this, nullptr);
    FNotes.clear();
}

void TfrmMain::FormCreate() {
    // The main form is never shown: it has nothing to show, and the notes and the tray are all the user sees.
    FNextNumber = 100;
    // What could not be read is shown once the program runs: a box shown here would hold the start, and the
    // program could not yet end by a signal or the bus.
    try {
        LoadNotes();
    } catch (const std::exception&) {
        ShowLater(std::current_exception());
    }
    // On its own: a damaged list of closed notes costs the store nothing.
    try {
        LoadClosedNotes();
    } catch (const std::exception&) {
        ShowLater(std::current_exception());
    }
    // The texts just loaded are no change.
    FNotesChanged = false;
    FJournalDue.clear();
    JournalTimer->stop();
    WatchScreens();
    FClock.start();
    WatchStore();
    // Conflict copies that a sync tool made while the program did not run.
    if (!FStoreUnread) {
        try {
            if (MergeConflictCopies() || !FMergedCopies.empty()) WriteStore();
        } catch (const std::exception&) {
            ShowLater(std::current_exception());
        }
    }
}

std::vector<Tmemlet*> TfrmMain::Notes() const {
    std::vector<Tmemlet*> notes;
    notes.reserve(FNotes.size());
    for (const auto& note : FNotes)
        notes.push_back(note.get());
    return notes;
}

void TfrmMain::AddNoteMenu(Tmemlet* Note) {
    auto* sub = new QMenu(pop);
    QAction* item = sub->menuAction();
    SetTag(item, Note->Tag());
    SetMenuCaption(item, Note->Caption());
    const auto actions = pop->actions();
    pop->insertMenu(actions.isEmpty() ? nullptr : actions.first(), sub);
    Note->FillTrayMenu(sub);
    // Its items go with the note; the submenu follows once the note is deleted.
    connect(Note, &QObject::destroyed, sub, &QObject::deleteLater);
}

void TfrmMain::ConnectNote(Tmemlet* Note) {
    ConnectGuarded(Note, &Tmemlet::TextChanged, this, FEnv.Failures, [this, Note] { NoteTextChanged(Note); });
    ConnectGuarded(Note, &Tmemlet::CloseRequested, this, FEnv.Failures,
                   [this, Note] { NoteCloseRequested(Note); });
    ConnectGuarded(Note, &Tmemlet::CloseQuery, this, FEnv.Failures, [this, Note](bool& CanClose) {
        CanClose = false;
        KeepClosedNote(Note);
        CanClose = true;
    });
    ConnectGuarded(Note, &Tmemlet::DefineDefaultRequested, this, FEnv.Failures,
                   [this, Note] { NoteDefineDefault(Note); });
    ConnectGuarded(Note, &Tmemlet::DialogOpened, this, FEnv.Failures, &TfrmMain::AllToBackground);
    ConnectGuarded(Note, &Tmemlet::DialogClosed, this, FEnv.Failures, &TfrmMain::RestoreOnTop);
    ConnectGuarded(Note, &Tmemlet::Closed, this, FEnv.Failures, [this, Note] { RemoveNote(Note); });
    ConnectGuarded(Note, &Tmemlet::VisibilityChanged, this, FEnv.Failures, &TfrmMain::ListChanged);
    // Ctrl+N: a new note, and the keyboard goes with it.
    ConnectGuarded(Note, &Tmemlet::NewNoteRequested, this, FEnv.Failures,
                   [this] { CreateNote(NewNoteRecord)->FocusText(); });
}

Tmemlet* TfrmMain::CreateNote(const std::string& RecordText, const std::optional<QString>& Text,
                              bool Quietly) {
    const int n = ++FNextNumber;
    auto owned = std::make_unique<Tmemlet>(n, TNoteEnv{FEnv.Dialogs, FEnv.Failures, FEnv.PrintToFile});
    Tmemlet* note = owned.get();
    FNotes.push_back(std::move(owned));
    ConnectNote(note);

    const bool isNew = RecordText == NewNoteRecord;
    std::string text = isNew ? DefaultRecordForNew() : RecordText;
    if (text.size() < NoteRecordLength) text = std::string(DefaultNoteRecord);
    const TNoteRecord r = ParseNoteRecord(text);
    note->TakeRecord(r);
    // Made while a dialog keeps every note behind, it stays behind the dialog too.
    if (FBehindDepth > 0) note->PutBehind();
    AddNoteMenu(note);
    if (Text) note->SetText(*Text);

    if (isNew) MoveOffOtherNotes(note);
    note->SetPlace(KeptInReach(note->Place(), ScreenGeometries()));
    note->ShowOrHide(r.Visible, isNew || Quietly);
    // A new note outlives a kill too, typed into or not.
    if (isNew) JournalSoon(note->Tag());
    ListChanged();
    return note;
}

std::string TfrmMain::DefaultRecordForNew() const {
    // A record written by the Windows program is Windows-1252; its fields are counted in those bytes.
    const std::string raw = IniCon.ReadRawValue();
    return IsValidUtf8(raw) ? raw : RecordFromCp1252(raw);
}

void TfrmMain::TrayIcon1DblClick() {
    // The new note is shown without taking the focus (CreateNote).
    CreateNote(NewNoteRecord);
}

void TfrmMain::Alleverborgen1Click() { HideAllNotes(); }
void TfrmMain::Allesichtbar1Click() { ShowAllNotes(); }

void TfrmMain::HideAllNotes() {
    for (const auto& note : FNotes)
        note->HideNote();
}

void TfrmMain::ShowAllNotes() {
    for (const auto& note : FNotes)
        note->ShowNote();
}

void TfrmMain::Beenden1Click() { Close(); }

void TfrmMain::MoveOffOtherNotes(Tmemlet* Note) {
    std::vector<QPoint> others;
    for (const auto& other : FNotes)
        if (other.get() != Note) others.push_back(other->Place().topLeft());
    const QRect place = Note->Place();
    QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    Note->SetPlace(QRect(PlaceNewNote(place.topLeft(), place.size(), others, workArea, TrayIcon1->IconRect()),
                         place.size()));
}

void TfrmMain::KeepNotesInReach(const std::vector<QRect>& Screens) {
    for (const auto& note : FNotes)
        if (const QRect place = KeptInReach(note->Place(), Screens); place != note->Place())
            note->SetPlace(place);
}

void TfrmMain::WatchScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    const auto keep = [this] { KeepNotesInReach(ScreenGeometries()); };
    const auto watch = [this, keep](QScreen* Screen) {
        connect(Screen, &QScreen::geometryChanged, this, keep);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [watch, keep](QScreen* Screen) {
        watch(Screen);
        keep();
    });
    // The screen is still listed while it is being removed: the notes move once it is gone.
    connect(app, &QGuiApplication::screenRemoved, this, keep, Qt::QueuedConnection);
}

QAction* TfrmMain::FindNoteMenu(int Number) const {
    for (QAction* a : pop->actions())
        if (Tag(a) == Number) return a;
    return nullptr;
}

Tmemlet* TfrmMain::FindNote(int Number) const {
    for (const auto& note : FNotes)
        if (note->Tag() == Number) return note.get();
    return nullptr;
}

void TfrmMain::NoteTextChanged(Tmemlet* Note) {
    FTypedAt[Note->Tag()] = FClock.elapsed();
    if (QAction* sub = FindNoteMenu(Note->Tag())) SetMenuCaption(sub, Note->Caption());
    FNotesChanged = true;
    JournalSoon(Note->Tag());
    ListChanged();
    // Ten seconds after the first change that is not yet saved, not after the last: typing on does not put
    // the save off.
    if (!Timer->isActive()) Timer->start();
}

void TfrmMain::JournalSoon(int Tag, bool Closed) {
    if (Closed) {
        FJournalDue.erase(Tag);
        FJournalClosed.push_back(Tag);
    } else {
        FJournalDue.insert(Tag);
    }
    if (!JournalTimer->isActive()) JournalTimer->start();
}

void TfrmMain::NoteCloseRequested(Tmemlet* Note) {
    if (iniAbfrage.ReadBoolValue()) {
        Note->close();
        return;
    }
    // One question at a time: a Close chosen while it is open (another note's, from the tray) shows it again.
    if (FAsking) {
        FfrmAbfrage->raise();
        FfrmAbfrage->activateWindow();
        return;
    }
    const QPointer<Tmemlet> note(Note);
    int answer = arNo;
    {
        FAsking = true;
        const auto asked = qScopeGuard([this] { FAsking = false; });
        answer = Note->Ask(FfrmAbfrage.get());
    }
    if (!note) return;
    switch (answer) {
    case arYes: note->close(); break;
    case arHideOnly: note->HideNote(); break;
    default: break;
    }
}

void TfrmMain::NoteDefineDefault(Tmemlet* Note) { IniCon.WriteValue(EncodeNoteRecord(Note, false)); }

void TfrmMain::RemoveNote(Tmemlet* Note) {
    const auto it =
        std::find_if(FNotes.begin(), FNotes.end(), [Note](const auto& n) { return n.get() == Note; });
    if (it == FNotes.end()) return;
    if (QAction* sub = FindNoteMenu(Note->Tag())) pop->removeAction(sub);
    JournalSoon(Note->Tag(), true);
    it->release()->deleteLater();
    ListChanged();
    FNotes.erase(it);
}

void TfrmMain::AllToBackground() {
    if (FBehindDepth++ > 0) return;
    for (const auto& note : FNotes)
        note->PutBehind();
}

void TfrmMain::RestoreOnTop() {
    if (FBehindDepth == 0 || --FBehindDepth > 0) return;
    for (const auto& note : FNotes)
        note->BringBack();
}

std::string TfrmMain::EncodeNoteRecord(const Tmemlet* Note, bool WithText) const {
    // While a dialog has put every note behind, a note is saved in its own style.
    std::string rec = FormatNoteRecord(Note->Record());
    if (WithText) rec += NoteTextTail(Note->Text().toStdString());
    return rec;
}

void TfrmMain::ShowLater(std::exception_ptr Failure) {
    QMetaObject::invokeMethod(
        this, [this, Failure] { Guarded(FEnv.Failures, [&] { std::rethrow_exception(Failure); }); },
        Qt::QueuedConnection);
}

bool TfrmMain::CloseFromOutside() {
    try {
        SaveNotes();
    } catch (const std::exception&) {
        ShowLater(std::current_exception());
        return false;
    }
    EndNow();
    return true;
}

void TfrmMain::EndNow() {
    // An open close question is answered as cancelled: the note stays as it is, and is saved so.
    if (FAsking) FfrmAbfrage->reject();
    emit Closed();
}

void TfrmMain::SessionBusGone() {
    std::fprintf(stderr, "Memlets: %s\n", qUtf8Printable(tr("the session bus went away")));
    if (WMQueryEndSession()) EndNow();
}

bool TfrmMain::Close() {
    // Exit while the close question is open answers it as cancelled: the note stays as it is.
    if (FAsking) FfrmAbfrage->reject();
    bool canClose = true;
    if (!Guarded(FEnv.Failures, [&] { FormCloseQuery(canClose); })) canClose = false;
    if (canClose) emit Closed();
    return canClose;
}

void TfrmMain::CommitData(QSessionManager& Manager) {
    // A failed save asks the session manager to wait, where it lets us.
    if (!WMQueryEndSession() && Manager.allowsInteraction()) Manager.cancel();
}
