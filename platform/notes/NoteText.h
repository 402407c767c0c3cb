// SPDX-License-Identifier: GPL-3.0-or-later
// The text area of a note: its text, the text's font and the colour behind it.
//
// A text field (TRichEdit: its document, scroll bar, text control and editing) costs more to make and show
// than the rest of a note together, and most notes of a run are only looked at. The area makes its field
// when the user first reaches for the text: the pointer comes over it, the note becomes the active window,
// something is dragged onto it, or a command needs the field. Until then it draws itself with one field that
// the program keeps for drawing only and never shows, given this area's text, font, colours and size: the
// pixels are the field's own.
#pragma once

#include "Colors.h"
#include "FontData.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TRichEdit;

class TNoteText : public QWidget {
    Q_OBJECT
public:
    explicit TNoteText(QWidget* Parent = nullptr);

    const TFontData& Font() const;
    void SetFont(const TFontData& Font);
    // The colour behind the text; may name a system colour.
    TColor Color() const;
    void SetColor(TColor Color);
    // The text as typed: every line break as "\n" (TRichEdit::Text).
    QString Text() const;
    // Replaces the whole text, as QPlainTextEdit::setPlainText does.
    void SetText(const QString& Text);
    // The shown lines, and the first of them (TRichEdit::Lines and FirstLine), at the area's present width.
    QStringList Lines() const;
    QString FirstLine() const;

    // The text field, made now if it was not yet; it fills the area from then on.
    TRichEdit* Field();
    // The field, or nullptr while the area still draws the text itself.
    TRichEdit* MadeField() const { return FField; }

signals:
    // The text changed: by SetText, or in the field.
    void TextChanged();
    // The field was asked for its context menu, at GlobalPos.
    void ContextMenuRequested(QPoint GlobalPos);

protected:
    bool event(QEvent* E) override;
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    // The drawing field, holding this area's text, font, colours and size; the text's long blocks cut to what
    // the area can show of them unless Whole.
    TRichEdit* Drawn(bool Whole = false) const;
    // The length that the drawing cuts the text's blocks to, or -1 when it draws them whole.
    qsizetype DrawnCut() const;
    void Changed();
    // Hands a mouse event of the press that made the field to the field's part under the press; true when
    // it was taken.
    bool PassOn(QEvent* E, QPointF Pos);

    TRichEdit* FField = nullptr;
    // Until the field is made: the text as given to SetText, and as Text() returns it.
    QString FGiven;
    QString FTyped;
    qsizetype FLongestBlock = 0;
    TFontData FFont;
    TColor FColor = clWindow;
    // Changes with every change the drawing must show; unique across areas.
    quint64 FVersion = 0;
    // Where the mouse events of the press that made the field go, until the button is released.
    QPointer<QWidget> FPressTarget;
    bool FPassing = false;
};
