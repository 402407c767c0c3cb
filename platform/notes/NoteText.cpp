// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteText.h"

#include "Fonts.h"
#include "RichEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {
// The last version given to an area's drawing; an area's first is above every earlier one.
quint64 LastVersion = 0;

// The one field that draws every area that has no field of its own, and the version of the area it holds.
struct TDrawer {
    TRichEdit* Field = nullptr;
    quint64 Version = 0;
    // The length it cut the area's long blocks to, or -1 for none cut (TNoteText::DrawnCut).
    qsizetype Cut = -1;
    // The palette it was last given, which its own colours then changed.
    qint64 Palette = 0;
};

TDrawer& Drawer() {
    static TDrawer drawer;
    if (!drawer.Field) {
        drawer.Field = new TRichEdit;
        drawer.Field->setObjectName(QStringLiteral("noteTextDrawer"));
        // Shown, though never on the screen: a field lays out its text and scroll bar as shown only while it
        // is shown (one that is not reckons every line of its text as one that the scroll bar must reach).
        drawer.Field->setWindowFlags(Qt::Tool);
        drawer.Field->setAttribute(Qt::WA_DontShowOnScreen);
        drawer.Field->show();
        // A widget may not outlive the application: the drawing field goes as the application ends.
        qAddPostRoutine([] {
            TDrawer& d = Drawer();
            delete std::exchange(d.Field, nullptr);
            d.Version = 0;
            d.Cut = -1;
            d.Palette = 0;
        });
    }
    return drawer;
}

// Where the field's document begins a new block (a paragraph) as it takes a plain text: at each line end
// (CR LF, CR or LF), paragraph separator and frame mark.
bool EndsBlock(QChar C) {
    return C == QLatin1Char('\n') || C == QLatin1Char('\r') || C == QChar::ParagraphSeparator ||
           C.unicode() == 0xFDD0 || C.unicode() == 0xFDD1;
}

// Calls Visit(Start, End) with each block of Text: its characters from Start up to End, where the character
// that ends it stands (or the text's end).
template <class TVisit> void ForEachBlock(const QString& Text, TVisit&& Visit) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= Text.size(); ++i)
        if (i == Text.size() || EndsBlock(Text[i])) {
            Visit(start, i);
            start = i + 1;
        }
}

// The length of the longest block of Text.
qsizetype LongestBlock(const QString& Text) {
    qsizetype longest = 0;
    ForEachBlock(Text, [&](qsizetype Start, qsizetype End) { longest = std::max(longest, End - Start); });
    return longest;
}

// Text with every block longer than Cut characters cut to its first Cut, a character's two halves (a
// surrogate pair) kept together.
QString CutLongBlocks(const QString& Text, qsizetype Cut) {
    QString cut;
    ForEachBlock(Text, [&](qsizetype Start, qsizetype End) {
        qsizetype keep = std::min(End - Start, Cut);
        if (keep < End - Start && keep > 0 && Text[Start + keep - 1].isHighSurrogate()) --keep;
        cut += QStringView(Text).mid(Start, keep);
        if (End < Text.size()) cut += Text[End];
    });
    return cut;
}

// A block of at most so many characters is drawn whole, whatever the area's size: every note a person writes
// by hand. Only a longer one may be cut, to what the area can show of it.
constexpr qsizetype ShortBlock = 4096;

// What assistive technology learns of an area: until the field is made, a text field with the note's text;
// then a plain container, whose child, the field, speaks for itself.
class TNoteTextAccessible : public QAccessibleWidget {
public:
    explicit TNoteTextAccessible(TNoteText* Area) : QAccessibleWidget(Area, QAccessible::EditableText) {}

    QAccessible::Role role() const override {
        return Area()->Made() ? QAccessible::Client : QAccessible::EditableText;
    }

    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Value && !Area()->Made()) return Area()->Text();
        return QAccessibleWidget::text(Kind);
    }

private:
    TNoteText* Area() const { return static_cast<TNoteText*>(widget()); }
};

QAccessibleInterface* NoteTextAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TNoteText") && Object && Object->isWidgetType())
        return new TNoteTextAccessible(static_cast<TNoteText*>(Object));
    return nullptr;
}
} // namespace

TNoteText::TNoteText(QWidget* Parent) : QWidget(Parent) {
    static const bool accessible = (QAccessible::installFactory(NoteTextAccessible), true);
    Q_UNUSED(accessible);
    // The field's own pointer shape, before the field is there.
    setCursor(Qt::IBeamCursor);
    // A click gives the area the keyboard, which its field then takes. No Tab stop of its own: the field is
    // that.
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    Changed();
}

const TFontData& TNoteText::Font() const { return FField ? FField->Font() : FFont; }

void TNoteText::SetFont(const TFontData& Font) {
    if (FField) return FField->SetFont(Font);
    FFont = Font;
    Changed();
}

TColor TNoteText::Color() const { return FField ? FField->Color() : FColor; }

void TNoteText::SetColor(TColor Color) {
    if (FField) return FField->SetColor(Color);
    FColor = Color;
    Changed();
}

QString TNoteText::Text() const { return FField ? FField->Text() : FTyped; }

void TNoteText::SetText(const QString& Text) {
    if (FField) return FField->setPlainText(Text);
    FGiven = Text;
    FLongestBlock = LongestBlock(Text);
    Changed();
    // What the field makes of the text (its line breaks, say) is what Text() returns. A text with a long
    // block is given to a document of its own for that, which lays nothing out: the field lays out a block
    // whole, and one unbroken line of a megabyte takes Qt minutes.
    if (FLongestBlock <= ShortBlock) {
        FTyped = Drawn()->Text();
    } else {
        QTextDocument document;
        document.setPlainText(Text);
        FTyped = TRichEdit::TextOf(&document);
    }
    emit TextChanged();
}

// Every line, of the whole text: the lines of a cut block are laid out for it, as the field would.
QStringList TNoteText::Lines() const { return (FField ? FField : Drawn(true))->Lines(); }

QString TNoteText::FirstLine() const { return (FField ? FField : Drawn())->FirstLine(); }

void TNoteText::ReachFor() { Field(); }

void TNoteText::Cut() {
    TRichEdit* field = Field();
    if (!field->textCursor().hasSelection()) field->selectAll();
    field->cut();
}

void TNoteText::Copy() {
    TRichEdit* field = Field();
    QTextCursor cursor = field->textCursor();
    const int start = cursor.selectionStart();
    if (!cursor.hasSelection()) field->selectAll();
    field->copy();
    cursor.setPosition(start);
    field->setTextCursor(cursor);
}

void TNoteText::Paste() {
    TRichEdit* field = Field();
    const int start = field->textCursor().selectionStart();
    // One step to undo: the paste and the appearance it then takes.
    QTextCursor all(field->document());
    all.beginEditBlock();
    field->paste();
    // Whatever came in takes the note's own appearance: no character format of its own survives.
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    all.endEditBlock();
    QTextCursor caret(field->document());
    caret.setPosition(start);
    field->setTextCursor(caret);
}

void TNoteText::Delete() {
    // Through the field's cursor, as typing edits it: the deletion is a step to undo, and the steps before it
    // stay (clearing the field would forget them).
    TRichEdit* field = Field();
    QTextCursor cursor = field->textCursor();
    if (!cursor.hasSelection()) cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    field->setTextCursor(cursor);
}

void TNoteText::SelectAll() { Field()->selectAll(); }

void TNoteText::TakeFocus(Qt::FocusReason Reason) { Field()->setFocus(Reason); }

QPoint TNoteText::CursorOnScreen() const {
    if (!FField) return mapToGlobal(QPoint(0, 0));
    return FField->viewport()->mapToGlobal(FField->cursorRect().bottomLeft());
}

TRichEdit* TNoteText::Field() {
    if (FField) return FField;
    auto* field = new TRichEdit(this);
    field->setObjectName(QStringLiteral("memoField"));
    field->setGeometry(rect());
    // Shown empty, at its size, before the text comes: a field that takes its text while it is too small
    // keeps the scroll bar that the text then needed, and wraps it narrower than the area draws it.
    field->show();
    field->SetFont(FFont);
    field->SetColor(FColor);
    field->setPlainText(FGiven);
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(field, &QWidget::customContextMenuRequested, this,
            [this](QPoint Pos) { emit ContextMenuRequested(FField->mapToGlobal(Pos)); });
    connect(field, &QPlainTextEdit::textChanged, this, &TNoteText::TextChanged);
    FField = field;
    FGiven = QString();
    FTyped = QString();
    // The field takes the area's place in the window's focus order (a new control would come last, after
    // whatever else the window holds), and the keyboard that the area is given.
    setTabOrder(this, field);
    setFocusProxy(field);
    return field;
}

bool TNoteText::event(QEvent* E) {
    switch (E->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        if (!FField) Changed();
        break;
    // The user reaches for the text: the field is made before the event goes on, so that the focus a
    // window activation gives, or the click that follows the pointer, finds it.
    case QEvent::Enter:
    case QEvent::WindowActivate:
    case QEvent::FocusIn:
    case QEvent::Wheel: Field(); break;
    // A drag: the field is made, and Qt gives the drag to it at its next move. This area takes no drop.
    case QEvent::DragEnter:
        Field();
        E->ignore();
        return true;
    // The press that made the field, and the rest of it, go to the field's part under the pointer: Qt sends
    // the moves and the release of a press to where it began.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        Field();
        FPressTarget = FField->childAt(static_cast<QMouseEvent*>(E)->position().toPoint());
        if (!FPressTarget) FPressTarget = FField;
        [[fallthrough]];
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (PassOn(E, static_cast<QMouseEvent*>(E)->position())) return true;
        break;
    default: break;
    }
    return QWidget::event(E);
}

bool TNoteText::PassOn(QEvent* E, QPointF Pos) {
    // What the field's parts leave comes back up to the area: it is not passed on again.
    if (FPassing || !FPressTarget) return false;
    const QScopedValueRollback passing(FPassing, true);
    const auto* mouse = static_cast<QMouseEvent*>(E);
    QWidget* target = FPressTarget;
    QMouseEvent passed(mouse->type(), target->mapFrom(this, Pos), mouse->scenePosition(),
                       mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                       mouse->pointingDevice());
    QCoreApplication::sendEvent(target, &passed);
    if (E->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) FPressTarget = nullptr;
    E->setAccepted(passed.isAccepted());
    return true;
}

void TNoteText::paintEvent(QPaintEvent* E) {
    if (FField) return;
    // The field draws into a picture of its own, which the area then shows. Rendered straight into the area's
    // painter, the field lost the area's place in the window on some displays (under mutter it drew at the
    // window's top left corner, cut off by the strip).
    const QRect area = E->region().boundingRect();
    QImage picture(area.size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio());
    Drawn()->render(&picture, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QPainter(this).drawImage(area.topLeft(), picture);
}

void TNoteText::resizeEvent(QResizeEvent*) {
    if (FField) FField->setGeometry(rect());
}

qsizetype TNoteText::DrawnCut() const {
    if (FLongestBlock <= ShortBlock) return -1;
    // Twice the characters of the narrowest kind that the area's lines could hold, and a line more: what
    // shows of a block is laid out as in the whole block, scroll bar aside.
    const QFontMetrics metrics(ToQFont(FFont));
    int narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
    for (const QChar c : QStringLiteral("il.'|"))
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    const qsizetype lines = height() / std::max(1, metrics.lineSpacing()) + 2;
    const qsizetype shown = 2 * lines * (width() / std::max(1, narrowest) + 1);
    const qsizetype cut = std::max(ShortBlock, shown);
    return FLongestBlock <= cut ? -1 : cut;
}

TRichEdit* TNoteText::Drawn(bool Whole) const {
    TDrawer& drawer = Drawer();
    const qsizetype cut = Whole ? -1 : DrawnCut();
    if (drawer.Version != FVersion || drawer.Cut != cut) {
        // Most notes look alike: the drawing field takes a palette, font or colour only when it differs.
        const bool newPalette = drawer.Palette != palette().cacheKey();
        if (newPalette) {
            drawer.Field->setPalette(palette());
            drawer.Palette = palette().cacheKey();
        }
        if (newPalette || !(drawer.Field->Font() == FFont)) drawer.Field->SetFont(FFont);
        if (newPalette || drawer.Field->Color() != FColor) drawer.Field->SetColor(FColor);
        // Laid out afresh for this area, as a field of its own would be: from no scroll bar, which shows only
        // when the text needs it. The one another area's text showed would narrow these lines, and keep
        // itself.
        drawer.Field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        drawer.Field->resize(size());
        drawer.Field->setPlainText(cut < 0 ? FGiven : CutLongBlocks(FGiven, cut));
        drawer.Field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        drawer.Version = FVersion;
        drawer.Cut = cut;
    }
    drawer.Field->resize(size());
    // The field shows or hides its scroll bar for the new text in a queued call: it comes now, before this
    // area is drawn or read, not after the next area's.
    QCoreApplication::sendPostedEvents(drawer.Field, QEvent::MetaCall);
    return drawer.Field;
}

void TNoteText::Changed() {
    FVersion = ++LastVersion;
    update();
}
