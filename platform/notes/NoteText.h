// SPDX-License-Identifier: GPL-3.0-or-later
// The text area of a note: its text, the text's font and the colour behind it.
//
// A text field (TRichEdit: its document, scroll bar, text control and editing) costs more to make and show
// than the rest of a note together, and most notes of a run are only looked at. The area makes its field
// when the user first reaches for the text: the pointer comes over it, the note becomes the active window,
// it is clicked, something is dragged onto it, or an editing command or the keyboard comes to it. Until then
// it draws itself with one field that the program keeps for drawing only and never shows, given this area's
// text, font, colours and size: the pixels are the field's own. Only the area knows which of the two it is:
// it hands its field to no one, and offers the editing that the note's commands need.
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

    // The user reaches for the text: the field is made now, if it was not yet, and fills the area from then
    // on.
    void ReachFor();
    // Whether the field is made and the text can be edited; false while the area still draws the text itself.
    bool Made() const { return FField != nullptr; }

    // The editing of the note's menu, each on the selection or, where nothing is selected, on the whole text;
    // the user reaches for the text with each.
    // Cut: onto the clipboard, and out of the text.
    void Cut();
    // Copy: onto the clipboard; the text cursor stays where it was, and nothing is left selected.
    void Copy();
    // Paste: the clipboard's text over the selection, in the text's own appearance (whatever format came with
    // it is dropped), as one step to undo; the text cursor at its start.
    void Paste();
    // Delete: out of the text, as a step to undo that keeps the steps before it.
    void Delete();
    void SelectAll();
    // The keyboard goes into the text.
    void TakeFocus(Qt::FocusReason Reason = Qt::OtherFocusReason);
    // Where the text cursor is on the screen (the bottom left corner of its line), or the area's top left
    // corner while the text is only drawn: where a menu opened by the keyboard opens.
    QPoint CursorOnScreen() const;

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
    // The field, made now if it was not yet: the one way the area comes to have it.
    TRichEdit* Field();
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
