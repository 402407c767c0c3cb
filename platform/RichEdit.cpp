#include "RichEdit.h"

#include "Fonts.h"

#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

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

QStringList TRichEdit::Lines() const {
    QStringList lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const bool last = !block.next().isValid();
        if (last && text.isEmpty()) break;
        if (layout) layout->ensureBlockLayout(block);
        const QTextLayout* tl = block.layout();
        if (!tl || tl->lineCount() <= 1) {
            lines << text;
            continue;
        }
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

void TRichEdit::AddLine(const QString& Line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QString text = toPlainText();
    QString insert;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) insert += QLatin1Char('\n');
    insert += Line;
    insert += QLatin1Char('\n');
    cursor.insertText(insert);
}
