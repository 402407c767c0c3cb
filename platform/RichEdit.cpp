/*
 * A plain-text edit field that keeps its own font and colours and hands out its text as displayed
 * lines, so a wrapped paragraph counts as several. The setters store their value, then rebuild the
 * palette from both stored values. Reading goes through the layout, so the lines depend on the
 * field's width and font.
 */
#include "RichEdit.h"

#include "Fonts.h"

#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <climits>

TRichEdit::TRichEdit(QWidget* Parent) : QPlainTextEdit(Parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    SetFont(FFont);
    ApplyColors();
}

void TRichEdit::SetFont(const TFontData& Font) {
    FFont = Font;
    setFont(ToQFont(Font));
    // The text colour is part of the font data, so the palette must follow a font change.
    ApplyColors();
}

void TRichEdit::SetColor(TColor Color) {
    FColor = Color;
    ApplyColors();
}

void TRichEdit::ApplyColors() {
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, TColorToQColor(FColor));
        pal.setColor(group, QPalette::Text, TColorToQColor(FFont.Color));
    }
    setPalette(pal);
}

namespace {
// The shown lines of one block, at most Max of them.
void BlockLines(const QTextDocument* Document, const QTextBlock& Block, QStringList& Lines, int Max) {
    const QString text = Block.text();
    // Qt lays out blocks lazily; without this a block not yet laid out could come back unwrapped.
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Document->documentLayout()))
        layout->ensureBlockLayout(Block);
    const QTextLayout* tl = Block.layout();
    if (!tl || tl->lineCount() <= 1) {
        Lines << text;
        return;
    }
    for (int i = 0; i < tl->lineCount() && i < Max; ++i) {
        const QTextLine line = tl->lineAt(i);
        Lines << text.mid(line.textStart(), line.textLength());
    }
}
} // namespace

QStringList TRichEdit::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool last = !block.next().isValid();
        // A closing line break leaves an empty last block, which is no line: "a\n" gives one line,
        // "a\n\n" gives "a" and an empty one.
        if (last && block.text().isEmpty()) break;
        BlockLines(document(), block, lines, INT_MAX);
    }
    return lines;
}

QString TRichEdit::FirstLine() const {
    QStringList lines;
    const QTextBlock first = document()->begin();
    // An empty first block that is also the last is an empty text, which has no line.
    if (first.isValid() && !(first.text().isEmpty() && !first.next().isValid()))
        BlockLines(document(), first, lines, 1);
    // Gives an empty string when the list is empty.
    return lines.value(0);
}

void TRichEdit::AddLine(const QString& Line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QString text = toPlainText();
    QString insert;
    // Ends an unfinished last line first: "a" plus "b" becomes "a\nb\n", and the next call then
    // needs no extra break.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) insert += QLatin1Char('\n');
    insert += Line;
    insert += QLatin1Char('\n');
    cursor.insertText(insert);
}
