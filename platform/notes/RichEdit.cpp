// SPDX-License-Identifier: GPL-3.0-or-later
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
// A line ended by Shift+Enter holds the line separator at its end; it is a line break, not a character.
QString WithoutLineSeparator(QString Line) {
    if (Line.endsWith(QChar::LineSeparator)) Line.chop(1);
    return Line;
}

// The shown lines of one block, at most Max of them.
void BlockLines(const QTextDocument* Document, const QTextBlock& Block, QStringList& Lines, int Max) {
    const QString text = Block.text();
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Document->documentLayout()))
        layout->ensureBlockLayout(Block);
    const QTextLayout* tl = Block.layout();
    if (!tl || tl->lineCount() <= 1) {
        Lines << WithoutLineSeparator(text);
        return;
    }
    for (int i = 0; i < tl->lineCount() && i < Max; ++i) {
        const QTextLine line = tl->lineAt(i);
        Lines << WithoutLineSeparator(text.mid(line.textStart(), line.textLength()));
    }
}
} // namespace

QString TRichEdit::Text() const { return TextOf(document()); }

QString TRichEdit::TextOf(const QTextDocument* Document) {
    // The document's own text keeps every character as typed; only its two kinds of line break become "\n".
    QString text = Document->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

QStringList TRichEdit::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        BlockLines(document(), block, lines, INT_MAX);
    // An empty last line, after a final line break, is not counted.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString TRichEdit::FirstLine() const {
    QStringList lines;
    const QTextBlock first = document()->begin();
    // An empty first block that is also the last is an empty text, which has no line.
    if (first.isValid() && !(first.text().isEmpty() && !first.next().isValid()))
        BlockLines(document(), first, lines, 1);
    return lines.value(0);
}
