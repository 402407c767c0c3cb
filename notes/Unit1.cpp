#include "Unit1.h"

#include "Application.h"
#include "FileNames.h"
#include "Menus.h"
#include "NotePlacement.h"
#include "RichEdit.h"
#include "SessionEnd.h"
#include "TextFile.h"
#include "WindowBus.h"
#include "abfrage.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>

TMainEnv TMainEnv::BesideProgram() {
    TMainEnv env;
    env.StoreFileName = ChangeFileExt(ExeFileName(), ".dat");
    env.IniFileName = ChangeFileExt(ExeFileName(), ".INI");
    return env;
}

QIcon ProgramIcon() {
#include "res/Memlets.xpm"
    return QIcon(QPixmap(memlets_xpm));
}

namespace {
QAction* AddItem(QMenu* Menu, const char* Name, const char* Caption) {
    QAction* a = QLatin1String(Caption) == QLatin1String("-") ? Menu->addSeparator() : Menu->addAction(QLatin1String(Caption));
    a->setObjectName(QLatin1String(Name));
    return a;
}
} // namespace

TfrmMain::TfrmMain(TMainEnv Env) : QWidget(nullptr), FEnv(std::move(Env)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Memlets"));
    resize(178, 51);

    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    N3 = AddItem(pop, "N3", "-");
    Neu1 = AddItem(pop, "Neu1", "New");
    N1 = AddItem(pop, "N1", "-");
    Alleverborgen1 = AddItem(pop, "Alleverborgen1", "All hidden");
    Allesichtbar1 = AddItem(pop, "Allesichtbar1", "All visible");
    N2 = AddItem(pop, "N2", "-");
    Beenden1 = AddItem(pop, "Beenden1", "Exit");
    connect(Neu1, &QAction::triggered, this, [this] { Guarded([this] { TrayIcon1DblClick(); }); });
    connect(Alleverborgen1, &QAction::triggered, this, [this] { Guarded([this] { Alleverborgen1Click(); }); });
    connect(Allesichtbar1, &QAction::triggered, this, [this] { Guarded([this] { Allesichtbar1Click(); }); });
    connect(Beenden1, &QAction::triggered, this, [this] { Guarded([this] { Beenden1Click(); }); });

    TrayIcon1 = new TTrayIcon(this, FEnv.Shell);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->SetActive(true);
    TrayIcon1->SetShowDesigning(false);
    TrayIcon1->SetIcon(ProgramIcon());
    TrayIcon1->SetToolTip(QStringLiteral("Memlets V1.2"));
    TrayIcon1->OnDblClick = [this](TTrayIcon*) { Guarded([this] { TrayIcon1DblClick(); }); };
    TrayIcon1->PopupMenu = pop;

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(10000);
    // A coarse timer may fire up to half a second late; the store is promised within ten seconds of a change.
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });

    IniCon.IniFileName = FEnv.IniFileName;
    IniCon.IniSection = "Memlets";
    IniCon.IniEntry = "Default";
    IniCon.IniDefaultValue = std::string(DefaultNoteRecord);
    iniAbfrage.IniFileName = FEnv.IniFileName;
    iniAbfrage.IniSection = "Memlets";
    iniAbfrage.IniEntry = "NoCloseQuery";
    iniAbfrage.IniDefaultValue = "0";

    FormCreate();

    if (FEnv.WatchSessionEnd) {
        FSessionEnd = new TSessionEnd(this);
        connect(FSessionEnd, &TSessionEnd::EndRequested, this, [this] {
            if (WMQueryEndSession()) emit Closed();
        });
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitData, Qt::DirectConnection);
    }
    frmAbfrage = new TfrmAbfrage();

    if (FEnv.PublishWindow)
        FWindowBus = new TWindowBusServer(QStringLiteral("TfrmMain"), windowTitle(), [this] { return Close(); }, this);
}

TfrmMain::~TfrmMain() {
    delete frmAbfrage;
    // The notes end with the program, without their close event.
    const auto notes = std::move(FNotes);
    FNotes.clear();
    for (Tmemlet* note : notes) {
        disconnect(note, nullptr, this, nullptr);
        delete note;
    }
}

void TfrmMain::FormCreate() {
    // The main form is never shown here: there is no taskbar button to hide, and a window parked above the
    // screen is pulled back by many window managers.
    NextNumber = 100;
    Guarded([this] { LoadNotes(); });
    NotesChanged = false;
    Timer->start();
}

void TfrmMain::BuildNoteMenu(int Number) {
    auto* sub = new QMenu(pop);
    QAction* item = sub->menuAction();
    SetTag(item, Number);
    SetMenuCaption(item, QStringLiteral("Memlet Nr. %1").arg(Number - 100));
    const auto actions = pop->actions();
    pop->insertMenu(actions.isEmpty() ? nullptr : actions.first(), sub);

    struct TItem {
        const char* Caption;
        void (TfrmMain::*Handler)(QAction*);
        bool Checkable;
        bool Checked;
    };
    const TItem items[] = {
        {"Visible", &TfrmMain::NoteMenuVisibleClick, true, true},
        {"Always on top", &TfrmMain::NoteMenuOnTopClick, true, true},
        {"Minimized", &TfrmMain::NoteMenuMinimizedClick, true, false},
        {"-", nullptr, false, false},
        {"Print", &TfrmMain::NoteMenuPrintClick, false, false},
        {"-", nullptr, false, false},
        {"Close", &TfrmMain::NoteMenuCloseClick, false, false},
    };
    for (const TItem& it : items) {
        QAction* a = new QAction(sub);
        if (QLatin1String(it.Caption) == QLatin1String("-")) {
            a->setSeparator(true);
        } else {
            a->setText(QLatin1String(it.Caption));
            SetTag(a, Number);
        }
        a->setCheckable(it.Checkable);
        a->setChecked(it.Checked);
        if (it.Handler) {
            const auto handler = it.Handler;
            connect(a, &QAction::triggered, this, [this, a, handler] {
                // A menu ticks a checkable item before it reports the click; the handlers decide by the
                // tick as it was, and the state operation sets it.
                if (a->isCheckable()) a->setChecked(!a->isChecked());
                Guarded([&] { (this->*handler)(a); });
            });
        }
        sub->addAction(a);
    }
}

Tmemlet* TfrmMain::CreateNote(const std::string& RecordText) {
    const int n = ++NextNumber;
    BuildNoteMenu(n);

    auto* note = new Tmemlet(this);
    FNotes.push_back(note);
    connect(note, &QObject::destroyed, this, [this, note] { std::erase(FNotes, note); });
    note->Tag = n;
    note->topLabel->setText(QStringLiteral("Memlet Nr. %1").arg(n - 100));
    note->NormalHeight = note->height();

    const bool isNew = RecordText == "neu";
    std::string text = isNew ? DefaultRecordForNew() : RecordText;
    if (text.size() < NoteRecordLength) text = std::string(DefaultNoteRecord);
    const TNoteRecord r = ParseNoteRecord(text);

    note->IsMinimized = r.Minimized;
    note->SetWidth(r.Width);
    note->SetHeight(r.Minimized ? r.NormalHeight : r.Height);
    note->NormalHeight = r.NormalHeight;
    if (r.Minimized)
        note->MinimizeNote();
    else
        note->MaximizeNote();
    if (r.OnTop)
        note->SetOnTop();
    else
        note->SetBackground();
    TFontData font = note->memo->Font();
    StrToFont(font, r.FontField);
    note->memo->SetFont(font);
    note->memo->SetColor(r.Color);
    note->move(r.Left, r.Top);

    if (isNew) MoveOffOtherNotes(note);
    // A new note made from the tray appears without taking the focus from where the user is.
    note->setAttribute(Qt::WA_ShowWithoutActivating, isNew);
    if (r.Visible)
        note->ShowNote();
    else
        note->HideNote();
    note->setAttribute(Qt::WA_ShowWithoutActivating, false);
    return note;
}

std::string TfrmMain::DefaultRecordForNew() const {
    // A record written by the Windows program is Windows-1252; its fields are counted in those bytes.
    const std::string raw = IniCon.ReadRawValue();
    return IsValidUtf8(raw) ? raw : RecordFromCp1252(raw);
}

void TfrmMain::TrayIcon1DblClick() {
    CreateNote("neu");
    // The main form is never shown here; bringing it forward is only what leaves the new note inactive,
    // which CreateNote already does for a new note.
}

void TfrmMain::Alleverborgen1Click() { HideAllNotes(); }
void TfrmMain::Allesichtbar1Click() { ShowAllNotes(); }

void TfrmMain::HideAllNotes() {
    for (Tmemlet* note : FNotes) note->HideNote();
}

void TfrmMain::ShowAllNotes() {
    for (Tmemlet* note : FNotes) note->ShowNote();
}

void TfrmMain::Beenden1Click() { Close(); }

void TfrmMain::MoveOffOtherNotes(Tmemlet* Note) {
    std::vector<QPoint> others;
    for (const Tmemlet* other : FNotes)
        if (other != Note) others.push_back(other->pos());
    Note->move(PlaceOffOtherNotes(Note->pos(), others));
}

QAction* TfrmMain::FindNoteMenu(int Number) const {
    for (QAction* a : pop->actions())
        if (Tag(a) == Number) return a;
    return nullptr;
}

Tmemlet* TfrmMain::FindNote(int Number) const {
    for (Tmemlet* note : FNotes)
        if (note->Tag == Number) return note;
    return nullptr;
}

void TfrmMain::RemoveNote(Tmemlet* Note) {
    if (QAction* sub = FindNoteMenu(Note->Tag)) pop->removeAction(sub);
    std::erase(FNotes, Note);
}

void TfrmMain::RunByTick(QAction* Item, void (Tmemlet::*IfTicked)(), void (Tmemlet::*IfNotTicked)()) {
    Tmemlet* note = FindNote(Tag(Item));
    if (!note) return;
    (note->*(Item->isChecked() ? IfTicked : IfNotTicked))();
}

void TfrmMain::NoteMenuVisibleClick(QAction* Item) { RunByTick(Item, &Tmemlet::HideNote, &Tmemlet::ShowNote); }
void TfrmMain::NoteMenuOnTopClick(QAction* Item) { RunByTick(Item, &Tmemlet::SetBackground, &Tmemlet::SetOnTop); }
void TfrmMain::NoteMenuMinimizedClick(QAction* Item) {
    RunByTick(Item, &Tmemlet::MaximizeNote, &Tmemlet::MinimizeNote);
}

void TfrmMain::NoteMenuPrintClick(QAction* Item) {
    if (Tmemlet* note = FindNote(Tag(Item))) note->Drucken1Click();
}

void TfrmMain::NoteMenuCloseClick(QAction* Item) {
    if (Tmemlet* note = FindNote(Tag(Item))) note->Beenden1Click();
}

void TfrmMain::AllToBackground() {
    if (FBehindDepth > 0) {
        ++FBehindDepth;
        return;
    }
    for (Tmemlet* note : FNotes) {
        note->SavedFormStyle = note->FormStyle();
        note->SetBackground();
    }
    FBehindDepth = 1;
}

void TfrmMain::RestoreOnTop() {
    if (FBehindDepth == 0 || --FBehindDepth > 0) return;
    for (Tmemlet* note : FNotes) {
        note->SetFormStyle(note->SavedFormStyle);
        if (note->SavedFormStyle == fsStayOnTop)
            note->SetOnTop();
        else
            note->SetBackground();
    }
}

std::string TfrmMain::EncodeNoteRecord(const Tmemlet* Note, bool WithText) const {
    TNoteRecord r;
    r.Left = Note->Left();
    r.Top = Note->Top();
    r.Width = Note->width();
    r.Height = Note->height();
    r.NormalHeight = Note->NormalHeight;
    r.Minimized = Note->IsMinimized;
    // While a dialog has put every note behind, a note is saved in its own style.
    r.OnTop = NotesBehind() ? Note->SavedFormStyle == fsStayOnTop : Note->IsOnTop;
    r.Visible = Note->isVisible();
    TFontData font = Note->memo->Font();
    font.Color = ColorToRGB(font.Color);
    r.FontField = FontToStr(font);
    r.Color = ColorToRGB(Note->memo->Color());
    std::string rec = FormatNoteRecord(r);
    if (WithText) rec += NoteTextTail(Note->memo->Text().toStdString());
    return rec;
}

bool TfrmMain::Close() {
    bool canClose = true;
    if (!Guarded([&] { FormCloseQuery(canClose); })) canClose = false;
    if (canClose) emit Closed();
    return canClose;
}

void TfrmMain::CommitData(QSessionManager& Manager) {
    // A failed save asks the session manager to wait, where it lets us.
    if (!WMQueryEndSession() && Manager.allowsInteraction()) Manager.cancel();
}
