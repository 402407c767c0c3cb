// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text field of a note: one font and colour for the whole text, word wrap, a vertical scroll bar
// only, Tab typed into the text. Its lines are the lines it shows, wrapped lines included.
#pragma once

#include "FontData.h"

#include <QPlainTextEdit>
#include <QStringList>

// Plain text only, whatever its name says.
class TRichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* Parent = nullptr);

    const TFontData& Font() const { return FFont; }
    void SetFont(const TFontData& Font);
    // The colour behind the text; may name a system colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor Color);

    // The text as typed: every line break (Enter or Shift+Enter) as "\n", every other character as it is.
    QString Text() const;
    // The same of any document, as it holds a text given to it.
    static QString TextOf(const QTextDocument* Document);
    // The shown lines: a line ends at a line break or where the field wraps; an empty last line is not
    // counted.
    QStringList Lines() const;
    // Lines()[0], or empty text for an empty field, without laying out the rest of the text.
    QString FirstLine() const;

private:
    void ApplyColors();
    TFontData FFont;
    TColor FColor = clWindow;
};
