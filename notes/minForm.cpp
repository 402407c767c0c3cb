#include "minForm.h"

#include "Application.h"
#include "HitTest.h"
#include "Menus.h"
#include "NoteFrame.h"
#include "RichEdit.h"
#include "Unit1.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
TSpeedButton* MakeButton(QWidget* Parent, const char* Name, int Left, const TGlyph& Glyph, const QString& Hint) {
    auto* b = new TSpeedButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->move(Left, 0);
    b->SetGlyph(Glyph);
    b->SetHint(Hint);
    return b;
}

} // namespace

QAction* Tmemlet::AddItem(QMenu* Menu, const char* Name, const char* Caption, void (Tmemlet::*Handler)()) {
    QAction* a = QLatin1String(Caption) == QLatin1String("-") ? Menu->addSeparator()
                                                               : Menu->addAction(QString::fromUtf8(Caption));
    a->setObjectName(QLatin1String(Name));
    if (Handler) connect(a, &QAction::triggered, this, [this, Handler] { Guarded([&] { (this->*Handler)(); }); });
    return a;
}

void Tmemlet::BuildContextMenu() {
    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    ffnen1 = AddItem(pop, "ffnen1", "Open...", &Tmemlet::ffnen1Click);
    Speichern1 = AddItem(pop, "Speichern1", "Save...", &Tmemlet::Speichern1Click);
    AddItem(pop, "N1", "-");
    Ausschneiden1 = AddItem(pop, "Ausschneiden1", "Cut", &Tmemlet::Ausschneiden1Click);
    Einfgen1 = AddItem(pop, "Einfgen1", "Paste", &Tmemlet::Einfgen1Click);
    Kopieren1 = AddItem(pop, "Kopieren1", "Copy", &Tmemlet::Kopieren1Click);
    Lschen1 = AddItem(pop, "Lschen1", "Delete", &Tmemlet::Lschen1Click);
    AddItem(pop, "N2", "-");
    QMenu* properties = pop->addMenu(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("PropertiesMenu"));
    Eigenschaften1 = properties->menuAction();
    Eigenschaften1->setObjectName(QStringLiteral("Eigenschaften1"));
    ImmerimVordergrund = AddItem(properties, "ImmerimVordergrund", "Always on top", &Tmemlet::spTopClick);
    ImmerimVordergrund->setCheckable(true);
    ImmerimVordergrund->setChecked(true);
    AddItem(properties, "N4", "-");
    Schriftart1 = AddItem(properties, "Schriftart1", "Font...", &Tmemlet::Schriftart1Click);
    Farbe1 = AddItem(properties, "Farbe1", "Color...", &Tmemlet::Farbe1Click);
    AddItem(properties, "N5", "-");
    definiereStandard1 = AddItem(properties, "definiereStandard1", "Define default", &Tmemlet::definiereStandard1Click);
    AddItem(pop, "N3", "-");
    Drucken1 = AddItem(pop, "Drucken1", "Print", &Tmemlet::Drucken1Click);
    AddItem(pop, "N6", "-");
    Minimieren1 = AddItem(pop, "Minimieren1", "Minimize", &Tmemlet::Minimieren1Click);
    Schlieen1 = AddItem(pop, "Schlieen1", "Hide", &Tmemlet::Schlieen1Click);
    Beenden1 = AddItem(pop, "Beenden1", "Close", &Tmemlet::Beenden1Click);

    connect(pop, &QMenu::aboutToShow, this, [this] { Guarded([this] { popPopup(); }); });
    // The menu belongs to the text field: it opens on a right click there, not on the caption strip.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pop->popup(memo->mapToGlobal(p)); });
}

Tmemlet::Tmemlet(TfrmMain* Main)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FMain(Main) {
    setObjectName(QStringLiteral("memlet"));
    setWindowTitle(QStringLiteral("memlet"));
    setMouseTracking(true);
    // A note is seldom the active window (a new one is shown without the focus); its button hints show all
    // the same while the pointer rests on a button.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(198, 115);

    topLabel = new QLabel(QStringLiteral("1"), this);
    topLabel->setObjectName(QStringLiteral("topLabel"));
    topLabel->setTextFormat(Qt::PlainText);
    topLabel->setWordWrap(true);
    topLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    topLabel->setGeometry(NoteLabelLeft, NoteLabelTop, 5, NoteLabelHeight);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(9);
    topLabel->setFont(labelFont);
    QPalette labelPalette = topLabel->palette();
    labelPalette.setColor(QPalette::WindowText, TColorToQColor(clCaptionText));
    topLabel->setPalette(labelPalette);
    // The label lies on the caption strip: the note is dragged by it too.
    topLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(138, 1, NoteButtonBarWidth, NoteButtonBarHeight);
    spHide = MakeButton(Panel2, "spHide", 0, HideGlyph, QStringLiteral("Hide"));
    spMinMax = MakeButton(Panel2, "spMinMax", 10, iMaxi, QStringLiteral("Minimize"));
    spTop = MakeButton(Panel2, "spTop", 20, iTop, QStringLiteral("Background"));
    spClose = MakeButton(Panel2, "spClose", 35, CloseGlyph, QStringLiteral("Close"));

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 14, 224, 73);
    memo = new TRichEdit(Panel3);
    memo->setObjectName(QStringLiteral("memo"));
    auto* fill = new QHBoxLayout(Panel3);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(memo);

    BuildContextMenu();
    connect(spHide, &QAbstractButton::clicked, this, [this] { Guarded([this] { spHideClick(); }); });
    connect(spMinMax, &QAbstractButton::clicked, this, [this] { Guarded([this] { spMinMaxClick(); }); });
    connect(spTop, &QAbstractButton::clicked, this, [this] { Guarded([this] { spTopClick(); }); });
    connect(spClose, &QAbstractButton::clicked, this, [this] { Guarded([this] { Beenden1Click(); }); });
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { memoChange(); }); });

    FormCreate();
}

Tmemlet::~Tmemlet() = default;

void Tmemlet::FormCreate() {
    IsOnTop = true;
    IsMinimized = false;
    NormalHeight = height();
    UpdateSizeLimits();
    FormResize();
}

void Tmemlet::UpdateSizeLimits() {
    // The window manager learns the limits too, so that its own resizing keeps them.
    setMinimumSize(NoteMinWidth, IsMinimized ? NoteFoldedHeight : NoteMinHeight);
}

void Tmemlet::SetColor(TColor Color) {
    FColor = Color;
    update();
}

void Tmemlet::SetLeft(int Left) { move(Left, y()); }
void Tmemlet::SetTop(int Top) { move(x(), Top); }

void Tmemlet::SetWidth(int Width) {
    resize(Width, height());
    FormResize();
}

void Tmemlet::SetHeight(int Height) {
    UpdateSizeLimits();
    resize(width(), Height);
    FormResize();
}

void Tmemlet::FormResize() {
    if (FInLayout) return;
    if (!IsMinimized && height() < NoteMinHeight) SetHeight(NoteMinHeight);
    if (width() < NoteMinWidth) SetWidth(NoteMinWidth);
    const int W = width();
    const int H = height();
    const TNoteLayout l = NoteLayout(W, H);
    FInLayout = true;
    Panel2->move(l.ButtonBarLeft, l.ButtonBarTop);
    topLabel->setVisible(l.LabelWidth > 0);
    if (l.LabelWidth > 0) topLabel->resize(l.LabelWidth, NoteLabelHeight);
    Panel3->setGeometry(l.BodyLeft, l.BodyTop, l.BodyWidth, l.BodyHeight);
    FInLayout = false;
    if (!IsMinimized) NormalHeight = H;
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

void Tmemlet::TickTrayItem(int Index, bool Checked) {
    QAction* sub = FMain->FindNoteMenu(Tag);
    if (!sub || !sub->menu()) return;
    const auto items = sub->menu()->actions();
    if (Index < items.size()) items[Index]->setChecked(Checked);
}

void Tmemlet::MinimizeNote() {
    IsMinimized = true;
    spMinMax->SetGlyph(iMini);
    spMinMax->SetHint(QStringLiteral("Maximize"));
    NormalHeight = height();
    SetHeight(NoteFoldedHeight);
    // Folded, the strip keeps its height whatever the window manager is asked.
    setMaximumHeight(NoteFoldedHeight);
    TickTrayItem(nmMinimized, true);
}

void Tmemlet::MaximizeNote() {
    IsMinimized = false;
    spMinMax->SetGlyph(iMaxi);
    spMinMax->SetHint(QStringLiteral("Minimize"));
    setMaximumHeight(QWIDGETSIZE_MAX);
    SetHeight(NormalHeight);
    TickTrayItem(nmMinimized, false);
}

void Tmemlet::SetOnTop() { ApplyOnTop(true); }
void Tmemlet::SetBackground() { ApplyOnTop(false); }

void Tmemlet::ApplyOnTop(bool OnTop) {
    IsOnTop = OnTop;
    spTop->SetGlyph(OnTop ? iTop : iNotop);
    spTop->SetHint(OnTop ? QStringLiteral("Background") : QStringLiteral("Always on top"));
    ImmerimVordergrund->setChecked(OnTop);
    SetFormStyle(OnTop ? fsStayOnTop : fsNormal);
    // Chosen while a dialog keeps every note behind: the style the note gets back afterwards.
    if (FMain->NotesBehind()) SavedFormStyle = FFormStyle;
    TickTrayItem(nmOnTop, OnTop);
}

void Tmemlet::ShowNote() {
    TickTrayItem(nmVisible, true);
    show();
    raise();
}

void Tmemlet::HideNote() {
    TickTrayItem(nmVisible, false);
    hide();
}

void Tmemlet::spMinMaxClick() {
    if (IsMinimized)
        MaximizeNote();
    else
        MinimizeNote();
}

void Tmemlet::spTopClick() {
    if (IsOnTop)
        SetBackground();
    else
        SetOnTop();
}

void Tmemlet::spHideClick() { HideNote(); }
void Tmemlet::Minimieren1Click() { MinimizeNote(); }
void Tmemlet::Schlieen1Click() { HideNote(); }

void Tmemlet::memoChange() {
    topLabel->setText(memo->FirstLine());
    if (QAction* sub = FMain->FindNoteMenu(Tag)) SetMenuCaption(sub, topLabel->text());
    FMain->NotesChanged = true;
}

void Tmemlet::FormClose() {
    FMain->RemoveNote(this);
    // The window goes once the event that closed it has finished.
    deleteLater();
}

int Tmemlet::HitTest(QPoint Pos) const {
    return NoteHitTest(Pos.x(), Pos.y(), width(), height(), IsMinimized, HTCLIENT);
}

void Tmemlet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TColorToQColor(FColor));
    p.setPen(Qt::black);
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void Tmemlet::resizeEvent(QResizeEvent*) {
    Guarded([this] { FormResize(); });
}

void Tmemlet::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) SetColor(isActiveWindow() ? clActiveCaption : clInactiveCaption);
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
    Guarded([this] { FormClose(); });
    e->accept();
}

void Tmemlet::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const int zone = HitTest(e->position().toPoint());
    const Qt::Edges edges = HitTestEdges(zone);
    if (zone != HTCAPTION && !edges) return QWidget::mousePressEvent(e);
    QWindow* w = windowHandle();
    const bool byWindowManager = w && (zone == HTCAPTION ? w->startSystemMove() : w->startSystemResize(edges));
    if (byWindowManager) return;
    FDragZone = zone;
    FDragStart = e->globalPosition().toPoint();
    FDragGeometry = geometry();
}

void Tmemlet::mouseMoveEvent(QMouseEvent* e) {
    if (!FDragZone) {
        setCursor(HitTestCursor(HitTest(e->position().toPoint())));
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - FDragStart;
    QRect g = FDragGeometry;
    if (FDragZone == HTCAPTION) {
        move(g.topLeft() + d);
        return;
    }
    const Qt::Edges edges = HitTestEdges(FDragZone);
    const int minW = minimumWidth();
    const int minH = minimumHeight();
    if (edges & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minW));
    if (edges & Qt::RightEdge) g.setWidth(std::max(minW, g.width() + d.x()));
    if (edges & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - minH));
    if (edges & Qt::BottomEdge) g.setHeight(std::max(minH, g.height() + d.y()));
    setGeometry(g);
}

void Tmemlet::mouseReleaseEvent(QMouseEvent* e) {
    FDragZone = 0;
    QWidget::mouseReleaseEvent(e);
}
