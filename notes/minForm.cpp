// SPDX-License-Identifier: GPL-3.0-or-later
#include "minForm.h"

#include "Application.h"
#include "DeskWindow.h"
#include "Forms.h"
#include "HitTest.h"
#include "IdlePixels.h"
#include "Menus.h"
#include "NoteFrame.h"
#include "NoteText.h"
#include "uNoteRec.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
TSpeedButton* MakeButton(QWidget* Parent, const char* Name, int Left, const TGlyph& Glyph,
                         const QString& Hint) {
    auto* b = new TSpeedButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->move(Left, 0);
    b->SetGlyph(Glyph);
    b->SetHint(Hint);
    return b;
}

// A note as assistive technology sees it: a window named by its caption, whose description is the note's
// whole text, folded or not, hidden or shown.
class TNoteAccessible : public QAccessibleWidget {
public:
    explicit TNoteAccessible(Tmemlet* Note) : QAccessibleWidget(Note, QAccessible::Window) {}
    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Description) return static_cast<const Tmemlet*>(widget())->Text();
        return QAccessibleWidget::text(Kind);
    }
};

QAccessibleInterface* NoteAccessible(const QString&, QObject* Object) {
    auto* note = qobject_cast<Tmemlet*>(Object);
    return note ? new TNoteAccessible(note) : nullptr;
}

// The caption buttons' names for assistive technology, translated once.
struct TButtonNames {
    QString Hide = Tmemlet::tr("Hide");
    QString Fold = Tmemlet::tr("Fold");
    QString OnTop = Tmemlet::tr("Always on top");
    QString Close = Tmemlet::tr("Close");
};
const TButtonNames& ButtonNames() {
    static const TButtonNames names;
    return names;
}

} // namespace

QAction* Tmemlet::AddCommand(QMenu* Menu, const char* Name, const QString& Caption,
                             void (Tmemlet::*Handler)()) {
    QAction* a = Menu ? AddMenuItem(Menu, Name, Caption) : new QAction(Caption, this);
    if (!Menu) a->setObjectName(QLatin1String(Name));
    ConnectGuarded(a, &QAction::triggered, this, FEnv.Failures, Handler);
    return a;
}

QMenu* Tmemlet::ContextMenu() {
    if (!pop) BuildContextMenu();
    return pop;
}

void Tmemlet::BuildContextMenu() {
    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    const QString separator = QStringLiteral("-");
    ffnen1 = AddCommand(pop, "ffnen1", tr("Open..."), &Tmemlet::ffnen1Click);
    Speichern1 = AddCommand(pop, "Speichern1", tr("Save..."), &Tmemlet::Speichern1Click);
    AddMenuItem(pop, "N1", separator);
    Ausschneiden1 = AddCommand(pop, "Ausschneiden1", tr("Cut"), &Tmemlet::Ausschneiden1Click);
    Einfgen1 = AddCommand(pop, "Einfgen1", tr("Paste"), &Tmemlet::Einfgen1Click);
    Kopieren1 = AddCommand(pop, "Kopieren1", tr("Copy"), &Tmemlet::Kopieren1Click);
    Lschen1 = AddCommand(pop, "Lschen1", tr("Delete"), &Tmemlet::Lschen1Click);
    AddMenuItem(pop, "N2", separator);
    QMenu* properties = pop->addMenu(tr("Properties"));
    properties->setObjectName(QStringLiteral("PropertiesMenu"));
    Eigenschaften1 = properties->menuAction();
    Eigenschaften1->setObjectName(QStringLiteral("Eigenschaften1"));
    properties->addAction(ImmerimVordergrund);
    AddMenuItem(properties, "N4", separator);
    Schriftart1 = AddCommand(properties, "Schriftart1", tr("Font..."), &Tmemlet::Schriftart1Click);
    Farbe1 = AddCommand(properties, "Farbe1", tr("Color..."), &Tmemlet::Farbe1Click);
    AddMenuItem(properties, "N5", separator);
    definiereStandard1 =
        AddCommand(properties, "definiereStandard1", tr("Define default"), &Tmemlet::definiereStandard1Click);
    AddMenuItem(pop, "N3", separator);
    pop->addAction(Drucken1);
    AddMenuItem(pop, "N6", separator);
    Minimieren1 = AddCommand(pop, "Minimieren1", tr("Minimize"), &Tmemlet::Minimieren1Click);
    Schlieen1 = AddCommand(pop, "Schlieen1", tr("Hide"), &Tmemlet::Schlieen1Click);
    pop->addAction(Beenden1);
    ConnectGuarded(pop, &QMenu::aboutToShow, this, FEnv.Failures, &Tmemlet::popPopup);
    connect(pop, &QMenu::aboutToHide, this, [this] {
        for (const TKeyedItem& keyed : std::exchange(FKeyed, {}))
            keyed.Item->setText(keyed.Caption);
    });
}

void Tmemlet::BuildTrayItems() {
    // One item per state: a menu ticks it before it reports the click, so the tick it has then is the state
    // asked for; the state operations tick it when the state changes otherwise.
    struct TItem {
        QAction*& Item;
        const char* Name;
        QString Caption;
        bool Ticked;
        void (Tmemlet::*IfTicked)();
        void (Tmemlet::*IfNotTicked)();
    };
    const TItem items[] = {
        {VisibleItem, "VisibleItem", tr("Visible"), true, &Tmemlet::ShowNote, &Tmemlet::HideNote},
        {ImmerimVordergrund, "ImmerimVordergrund", tr("Always on top"), true, &Tmemlet::SetOnTop,
         &Tmemlet::SetBackground},
        {FoldedItem, "FoldedItem", tr("Minimized"), false, &Tmemlet::MinimizeNote, &Tmemlet::MaximizeNote},
    };
    for (const TItem& it : items) {
        QAction* a = new QAction(it.Caption, this);
        a->setObjectName(QLatin1String(it.Name));
        a->setCheckable(true);
        a->setChecked(it.Ticked);
        const auto ifTicked = it.IfTicked;
        const auto ifNotTicked = it.IfNotTicked;
        ConnectGuarded(a, &QAction::triggered, this, FEnv.Failures, [this, a, ifTicked, ifNotTicked] {
            (this->*(a->isChecked() ? ifTicked : ifNotTicked))();
        });
        it.Item = a;
    }
    // Print and Close, which the context menu shows too.
    Drucken1 = AddCommand(nullptr, "Drucken1", tr("Print"), &Tmemlet::Drucken1Click);
    Beenden1 = AddCommand(nullptr, "Beenden1", tr("Close"), &Tmemlet::Beenden1Click);
}

void Tmemlet::FillTrayMenu(QMenu* Menu) const {
    Menu->addAction(VisibleItem);
    Menu->addAction(ImmerimVordergrund);
    Menu->addAction(FoldedItem);
    Menu->addSeparator();
    Menu->addAction(Drucken1);
    Menu->addSeparator();
    Menu->addAction(Beenden1);
}

Tmemlet::Tmemlet(int Number, TNoteEnv Env)
    : QWidget(nullptr, DeskWindowFlags(true)), FTag(Number), FEnv(std::move(Env)) {
    setObjectName(QLatin1String(NoteObjectName));
    // Tests and scripts tell a note's window by its role; its title is its caption (UpdateTitle).
    setWindowRole(QLatin1String(NoteObjectName));
    static const bool accessible = (QAccessible::installFactory(NoteAccessible), true);
    (void)accessible;
    setMouseTracking(true);
    // A note is seldom the active window (a new one is shown without the focus); its button hints show all
    // the same while the pointer rests on a button.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(198, 115);
    FPlace = geometry();

    // The text area first: the window's activation gives the keyboard to the first control in the focus
    // order that takes it, and that is the text, before the caption buttons.
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 14, 224, 73);
    memo = new TNoteText(Panel3);
    memo->setObjectName(QStringLiteral("memo"));

    // The caption strip: its label and its button bar, laid out by FormResize.
    topLabel = new QLabel(tr("Memlet Nr. %1").arg(Number - 100), this);
    topLabel->setObjectName(QStringLiteral("topLabel"));
    topLabel->setTextFormat(Qt::PlainText);
    topLabel->setWordWrap(true);
    topLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetFontAndColor(topLabel, QStringLiteral("Arial"), 9, QPalette::WindowText, clCaptionText);
    // The label lies on the caption strip: the note is dragged by it too.
    topLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->resize(NoteButtonBarWidth, NoteButtonBarHeight);
    spHide = MakeButton(Panel2, "spHide", 0, HideGlyph, tr("Hide"));
    spMinMax = MakeButton(Panel2, "spMinMax", 10, iMaxi, tr("Minimize"));
    spTop = MakeButton(Panel2, "spTop", 20, iTop, tr("Background"));
    spClose = MakeButton(Panel2, "spClose", 35, CloseGlyph, tr("Close"));
    spHide->setAccessibleName(ButtonNames().Hide);
    spMinMax->setAccessibleName(ButtonNames().Fold);
    spTop->setAccessibleName(ButtonNames().OnTop);
    spClose->setAccessibleName(ButtonNames().Close);

    BuildTrayItems();
    // The context menu is made when it first opens: most notes never need theirs. It belongs to the text
    // field: it opens on a right click there, not on the caption strip.
    connect(memo, &TNoteText::ContextMenuRequested, this, [this](QPoint Pos) { ContextMenu()->popup(Pos); });
    ConnectGuarded(spHide, &QAbstractButton::clicked, this, FEnv.Failures, &Tmemlet::spHideClick);
    ConnectGuarded(spMinMax, &QAbstractButton::clicked, this, FEnv.Failures, &Tmemlet::spMinMaxClick);
    ConnectGuarded(spTop, &QAbstractButton::clicked, this, FEnv.Failures, &Tmemlet::spTopClick);
    ConnectGuarded(spClose, &QAbstractButton::clicked, this, FEnv.Failures, &Tmemlet::Beenden1Click);
    ConnectGuarded(memo, &TNoteText::TextChanged, this, FEnv.Failures, &Tmemlet::memoChange);

    FormCreate();
    UpdateTitle();
    // A note is seldom drawn again: it keeps no copy of its pixels unless it is the active window, whose
    // text cursor blinks.
    DropPixelsWhenIdle(this, [this] { return !isActiveWindow(); });
}

void Tmemlet::FormCreate() {
    FIsOnTop = true;
    FIsMinimized = false;
    FNormalHeight = height();
    UpdateSizeLimits();
    FormResize();
}

void Tmemlet::UpdateSizeLimits() {
    // The window manager learns the limits too, so that its own resizing keeps them.
    setMinimumSize(NoteMinWidth, FIsMinimized ? NoteFoldedHeight : NoteMinHeight);
}

void Tmemlet::SetColor(TColor Color) {
    FColor = Color;
    update();
}

void Tmemlet::SetPlace(const QRect& Place) {
    EndUserSizing();
    FPlace = QRect(Place.topLeft(), Place.size().expandedTo(minimumSize()).boundedTo(maximumSize()));
    if (!FIsMinimized) FNormalHeight = FPlace.height();
    setGeometry(FPlace);
    FormResize();
}

void Tmemlet::SetWidth(int Width) { SetPlace(QRect(FPlace.topLeft(), QSize(Width, FPlace.height()))); }

void Tmemlet::SetHeight(int Height) {
    UpdateSizeLimits();
    SetPlace(QRect(FPlace.topLeft(), QSize(FPlace.width(), Height)));
}

void Tmemlet::PointerBack() {
    if (!FUserSizing || FUserSizingEnds) return;
    FUserSizingEnds = true;
    const int drag = FUserSizings;
    QTimer::singleShot(1000, this, [this, drag] {
        if (drag == FUserSizings) EndUserSizing();
    });
}

void Tmemlet::EndUserSizing() {
    FUserSizing = false;
    FUserSizingEnds = false;
    ++FUserSizings;
}

void Tmemlet::WindowManagerPlaced() {
    // Besides the drags by the strip and the edges, a move or resize of a note that has been shown for a
    // while is the user's, through the window manager (a drag with a modifier key, its keyboard moves): a
    // window manager places a window as it is shown, and the windows it finds as it starts.
    const bool settled =
        FShown.isValid() && FShown.hasExpired(SettleSeconds * 1000) && DesktopSettled(SettleSeconds);
    if (!FUserSizing && !settled) return;
    // Where the display does not tell a window's place (Wayland), only its size is known.
    FPlace = WindowPlacesKnown() ? geometry() : QRect(FPlace.topLeft(), size());
    if (!FIsMinimized) FNormalHeight = FPlace.height();
}

void Tmemlet::FormResize() {
    if (FInLayout) return;
    const int W = width();
    const int H = height();
    const TNoteLayout l = NoteLayout(W, H);
    FInLayout = true;
    // A narrow note has no room for the label.
    if (l.LabelWidth > 0) topLabel->setGeometry(NoteLabelLeft, NoteLabelTop, l.LabelWidth, NoteLabelHeight);
    topLabel->setVisible(l.LabelWidth > 0);
    Panel2->move(l.ButtonBarLeft, l.ButtonBarTop);
    Panel3->setGeometry(l.BodyLeft, l.BodyTop, l.BodyWidth, l.BodyHeight);
    memo->setGeometry(0, 0, l.BodyWidth, l.BodyHeight);
    FInLayout = false;
}

void Tmemlet::SetFormStyle(TFormStyle Style) {
    if (Style == FFormStyle) return;
    FFormStyle = Style;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, Style == fsStayOnTop);
    if (QWindow* w = windowHandle()) {
        // Changing the flags of the widget would recreate the window, hidden; the native window takes the
        // new stacking in place, shown, at its place and size.
        overrideWindowFlags(flags);
        w->setFlags(flags);
    } else {
        const QRect g = geometry();
        setWindowFlags(flags);
        setGeometry(g);
    }
}

void Tmemlet::MinimizeNote() {
    FIsMinimized = true;
    spMinMax->SetGlyph(iMini);
    spMinMax->SetHint(tr("Maximize"));
    FNormalHeight = FPlace.height();
    SetHeight(NoteFoldedHeight);
    // Folded, the strip keeps its height whatever the window manager is asked.
    setMaximumHeight(NoteFoldedHeight);
    FoldedItem->setChecked(true);
}

void Tmemlet::MaximizeNote() {
    FIsMinimized = false;
    spMinMax->SetGlyph(iMaxi);
    spMinMax->SetHint(tr("Minimize"));
    setMaximumHeight(QWIDGETSIZE_MAX);
    SetHeight(FNormalHeight);
    FoldedItem->setChecked(false);
}

void Tmemlet::SetOnTop() { ApplyOnTop(true); }
void Tmemlet::SetBackground() { ApplyOnTop(false); }

void Tmemlet::ApplyOnTop(bool OnTop) {
    FIsOnTop = OnTop;
    spTop->SetGlyph(OnTop ? iTop : iNotop);
    spTop->SetHint(OnTop ? tr("Background") : tr("Always on top"));
    ImmerimVordergrund->setChecked(OnTop);
    // Chosen while a dialog keeps every note behind: the style the note gets back afterwards. Until then it
    // stays behind, or it would cover the dialog.
    if (FBehind)
        FSavedFormStyle = OnTop ? fsStayOnTop : fsNormal;
    else
        SetFormStyle(OnTop ? fsStayOnTop : fsNormal);
}

void Tmemlet::PutBehind() {
    FSavedFormStyle = FFormStyle;
    SetBackground();
    FBehind = true;
}

void Tmemlet::BringBack() {
    if (!FBehind) return;
    FBehind = false;
    SetFormStyle(FSavedFormStyle);
    if (FSavedFormStyle == fsStayOnTop)
        SetOnTop();
    else
        SetBackground();
}

void Tmemlet::ShowNote() {
    VisibleItem->setChecked(true);
    // A window made for this first showing lies above the others already; raising it would only cost the
    // display another restacking of every window.
    const bool madeNow = !testAttribute(Qt::WA_WState_Created);
    // A window manager may have placed the hidden window by its own rules: it shows where the note belongs.
    if (!isVisible()) {
        EndUserSizing();
        setGeometry(FPlace);
        FShown.start();
    }
    ShowDeskWindow(this);
    if (!madeNow) raise();
}

void Tmemlet::HideNote() {
    EndUserSizing();
    VisibleItem->setChecked(false);
    hide();
}

void Tmemlet::ShowOrHide(bool Visible, bool Quietly) {
    // A new note made from the tray appears without taking the focus from where the user is.
    setAttribute(Qt::WA_ShowWithoutActivating, Quietly);
    if (Visible)
        ShowNote();
    else
        HideNote();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void Tmemlet::spMinMaxClick() {
    if (FIsMinimized)
        MaximizeNote();
    else
        MinimizeNote();
}

void Tmemlet::spTopClick() {
    if (FIsOnTop)
        SetBackground();
    else
        SetOnTop();
}

void Tmemlet::spHideClick() { HideNote(); }
void Tmemlet::Minimieren1Click() { MinimizeNote(); }
void Tmemlet::Schlieen1Click() { HideNote(); }

void Tmemlet::memoChange() {
    topLabel->setText(memo->FirstLine());
    UpdateTitle();
    emit TextChanged();
}

QString Tmemlet::Caption() const { return topLabel->text(); }

void Tmemlet::UpdateTitle() {
    // A note whose first line is empty is still named in a task switcher.
    const QString caption = Caption();
    setWindowTitle(caption.trimmed().isEmpty() ? tr("Memlet Nr. %1").arg(FTag - 100) : caption);
}
QString Tmemlet::Text() const { return memo->Text(); }
void Tmemlet::SetText(const QString& Text) { memo->SetText(Text); }

TNoteRecord Tmemlet::Record() const {
    TNoteRecord r;
    r.Left = FPlace.x();
    r.Top = FPlace.y();
    r.Width = FPlace.width();
    r.Height = FPlace.height();
    r.NormalHeight = FNormalHeight;
    r.Minimized = FIsMinimized;
    r.OnTop = FBehind ? FSavedFormStyle == fsStayOnTop : FIsOnTop;
    r.Visible = isVisible();
    TFontData font = memo->Font();
    font.Color = ColorToRGB(font.Color);
    r.FontField = FontToStr(font);
    r.Color = ColorToRGB(memo->Color());
    return r;
}

void Tmemlet::TakeRecord(const TNoteRecord& r) {
    // Folded first, so that the height below is not taken for the unfolded one.
    FIsMinimized = r.Minimized;
    FPlace.moveTo(r.Left, r.Top);
    SetWidth(r.Width);
    SetHeight(r.Minimized ? r.NormalHeight : r.Height);
    FNormalHeight = r.NormalHeight;
    if (r.Minimized)
        MinimizeNote();
    else
        MaximizeNote();
    if (r.OnTop)
        SetOnTop();
    else
        SetBackground();
    TFontData font = memo->Font();
    StrToFont(font, r.FontField);
    memo->SetFont(font);
    memo->SetColor(r.Color);
}

void Tmemlet::FormClose() {
    // Whoever owns the note takes it out and deletes it once the event that closed it has finished.
    emit Closed();
}

int Tmemlet::HitTest(QPoint Pos) const {
    return NoteHitTest(Pos.x(), Pos.y(), width(), height(), FIsMinimized, HTCLIENT);
}

void Tmemlet::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    emit VisibilityChanged();
}

void Tmemlet::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    emit VisibilityChanged();
}

void Tmemlet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TColorToQColor(FColor));
    FillOutline(p, rect(), Qt::black);
}

void Tmemlet::enterEvent(QEnterEvent* e) {
    PointerBack();
    QWidget::enterEvent(e);
}

void Tmemlet::moveEvent(QMoveEvent* e) {
    if (e->spontaneous()) WindowManagerPlaced();
}

void Tmemlet::resizeEvent(QResizeEvent* e) {
    Guarded(FEnv.Failures, [this] { FormResize(); });
    if (e->spontaneous()) WindowManagerPlaced();
}

void Tmemlet::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        SetColor(isActiveWindow() ? clActiveCaption : clInactiveCaption);
    }
    QWidget::changeEvent(e);
}

void Tmemlet::closeEvent(QCloseEvent* e) {
    if (FDialogs > 0) {
        // Deleting the note now would delete its dialog under the dialog's own loop.
        FCloseAfterDialogs = true;
        for (QDialog* dialog : findChildren<QDialog*>())
            dialog->reject();
        e->ignore();
        return;
    }
    bool canClose = true;
    emit CloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    Guarded(FEnv.Failures, [this] { FormClose(); });
    e->accept();
}

void Tmemlet::mousePressEvent(QMouseEvent* e) {
    EndUserSizing();
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const int zone = HitTest(e->position().toPoint());
    const Qt::Edges edges = HitTestEdges(zone);
    if (zone != HTCAPTION && !edges) return QWidget::mousePressEvent(e);
    QWindow* w = windowHandle();
    FUserSizing = w && (zone == HTCAPTION ? w->startSystemMove() : w->startSystemResize(edges));
    if (FUserSizing) return;
    FDragZone = zone;
    FDragStart = e->globalPosition().toPoint();
    FDragGeometry = geometry();
}

void Tmemlet::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() == Qt::NoButton) PointerBack();
    if (!FDragZone) {
        setCursor(HitTestCursor(HitTest(e->position().toPoint())));
        return;
    }
    const QRect g =
        DraggedGeometry(FDragGeometry, FDragZone, e->globalPosition().toPoint() - FDragStart, minimumSize());
    SetPlace(FDragZone == HTCAPTION ? QRect(g.topLeft(), FPlace.size()) : g);
}

void Tmemlet::mouseReleaseEvent(QMouseEvent* e) {
    FDragZone = 0;
    PointerBack();
    QWidget::mouseReleaseEvent(e);
}
