// SPDX-License-Identifier: GPL-3.0-or-later
// "minForm": the note window, Tmemlet ("memlet"): a borderless window with a thin frame, a 14-pixel caption
// strip with the first line of the note and four buttons, and the text field below. It is moved by its
// caption strip and resized by its edges and corners; it can be folded to the strip, kept on top or behind,
// and hidden.
//
// A note knows nothing of the main form: it announces what happened by its signals, and offers its states
// as checkable items that the main form puts into the note's tray submenu.
#pragma once

#include "Application.h"
#include "Dialogs.h"
#include "Menus.h"
#include "SpeedButton.h"
#include "SysColors.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QAction;
class QDialog;
class QEnterEvent;
class QLabel;
class QMenu;
class QMoveEvent;
class QKeyEvent;
class TNoteText;
struct TNoteRecord;

// How a window stacks: fsStayOnTop above other windows, fsNormal among them. A note is never an MDI window.
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

// The button symbols: iMaxi unfolds ("maximize"), iMini folds ("minimize"), iTop is on top, iNotop behind.
// The pixels of a symbol are laid out by hand.
// clang-format off
inline constexpr TGlyph iMaxi = GlyphFromPixels({{3, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 4}});
inline constexpr TGlyph iMini = GlyphFromPixels({{1, 2}, {5, 2}, {2, 3}, {4, 3}, {3, 4}});
inline constexpr TGlyph iTop = GlyphFromPixels({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {5, 2}, {1, 3},
                                                {5, 3}, {1, 4}, {5, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}});
inline constexpr TGlyph iNotop =
    GlyphFromPixels({{1, 1}, {3, 1}, {5, 1}, {1, 3}, {5, 3}, {1, 5}, {3, 5}, {5, 5}});
inline constexpr TGlyph HideGlyph = GlyphFromPixels({{3, 3}});
inline constexpr TGlyph CloseGlyph =
    GlyphFromPixels({{1, 1}, {5, 1}, {2, 2}, {4, 2}, {3, 3}, {2, 4}, {4, 4}, {1, 5}, {5, 5}});
// clang-format on

// A note window's object name and title, by which tests and the window manager tell notes apart.
inline constexpr const char* NoteObjectName = "memlet";

// The program's title, on its error boxes.
inline constexpr const char* kProgramTitle = "Memlets";

// What a note is given by its owner: the dialogs it runs, where its failures are shown, and the PDF file it
// prints into instead of the default printer (empty: the default printer).
struct TNoteEnv {
    TDialogSeam Dialogs = DesktopDialogs();
    TFailureBox Failures{QLatin1String(kProgramTitle)};
    QString PrintToFile;
};

// "memlet": one note window.
class Tmemlet : public QWidget {
    Q_OBJECT
public:
    // Number: the note's number (its Tag).
    Tmemlet(int Number, TNoteEnv Env);

    // "Tag": the note's number, 101 for the first note of a run; its caption shows the number less 100.
    int Tag() const { return FTag; }
    // Folded to its caption strip ("minimized").
    bool IsMinimized() const { return FIsMinimized; }
    bool IsOnTop() const { return FIsOnTop; }
    // The unfolded height, kept while the note is folded.
    int NormalHeight() const { return FNormalHeight; }
    // The caption strip's text: "Memlet Nr. n" until the text is first changed, then its first shown line.
    QString Caption() const;

    // The note's record: place, size, states, font and colour. While a dialog keeps every note behind
    // (PutBehind), the on-top state is the one the note gets back afterwards.
    TNoteRecord Record() const;
    // Takes the size, fold state, on-top state, font, colour and place of Record; not its visibility.
    void TakeRecord(const TNoteRecord& Record);
    // The text as typed, each line break as "\n".
    QString Text() const;
    void SetText(const QString& Text);

    // The frame's colour (the caption strip and the margins).
    TColor Color() const { return FColor; }
    void SetColor(TColor Color);

    // Where the note belongs: the place and size that the user gave it or Memlets chose for it, which the
    // store keeps. The window shows there wherever the window manager lets it; a place or size that the
    // window manager or compositor gives the window by its own rules is shown, never taken for the note's.
    QRect Place() const { return FPlace; }
    // Memlets places the note (a new note, a note brought within reach), within its size limits.
    void SetPlace(const QRect& Place);
    int Left() const { return FPlace.x(); }
    int Top() const { return FPlace.y(); }
    void SetWidth(int Width);
    void SetHeight(int Height);

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Style);

    // Folds the note to its caption strip.
    void MinimizeNote();
    // Unfolds the note to its unfolded height.
    void MaximizeNote();
    void SetOnTop();
    void SetBackground();
    void ShowNote();
    void HideNote();
    // Shows the note, without taking the focus when Quietly, or hides it.
    void ShowOrHide(bool Visible, bool Quietly);

    // Puts the note behind other windows while a dialog is open, keeping its own style to come back to.
    void PutBehind();
    // Gives the note back the style it had before PutBehind, or chose meanwhile.
    void BringBack();

    // Puts the note's items into its tray submenu: its states as checkable items (visible, on top, folded;
    // the on-top item is the context menu's own), then "Print" and "Close", as in the context menu.
    void FillTrayMenu(QMenu* Menu) const;

    // Asks Question, centred on the note, and gives its answer. Every note is behind meanwhile, so that the
    // question stands above them all; the question holds this note only, and the tray menu stays in reach. A
    // close of the note that comes meanwhile waits until the question is answered.
    int Ask(QDialog* Question);

    // The caption buttons: spMinMax folds or unfolds, spTop toggles on top, spHide hides.
    void spMinMaxClick();
    void spTopClick();
    void spHideClick();
    // The context menu's "Minimize" (Minimieren1) folds, "Hide" (Schlieen1) hides.
    void Minimieren1Click();
    void Schlieen1Click();
    // The text field changed: the caption follows, and TextChanged is sent.
    void memoChange();

    // The text field's context menu, made when it is first asked for.
    QMenu* ContextMenu();
    // The context menu's commands (the menu is "pop"); each is named after its item.
    void popPopup();           // before the menu opens: enables what applies
    void ffnen1Click();        // "Öffnen": Open...
    void Speichern1Click();    // "Speichern": Save...
    void Ausschneiden1Click(); // "Ausschneiden": Cut
    void Einfgen1Click();      // "Einfügen": Paste
    void Kopieren1Click();     // "Kopieren": Copy
    void Lschen1Click();       // "Löschen": Delete
    void Drucken1Click();      // "Drucken": Print
    void Schriftart1Click();   // "Schriftart": Font...
    void Farbe1Click();        // "Farbe": Colour...
    // "definiere Standard": makes this note's look the default of new notes.
    void definiereStandard1Click();
    // "Beenden": Close. Announces CloseRequested; the main form asks first unless the settings say not to.
    void Beenden1Click();

    // The keyboard's focus goes into the text, made editable now if it was not yet.
    void FocusText();
    // Opens the text field's context menu where the text cursor is (Shift+F10, the Menu key), its first item
    // chosen.
    void OpenContextMenuByKeyboard();

    // The zone of a point of the window, relative to its top-left corner.
    int HitTest(QPoint Pos) const;
    void FormResize();

signals:
    // The text changed; the caption follows its first shown line.
    void TextChanged();
    // "Close" was chosen (context menu, caption button or tray submenu).
    void CloseRequested();
    // "Define default" was chosen.
    void DefineDefaultRequested();
    // A dialog of the note opens (a file, font or colour dialog, the close question): every note is to go
    // behind until DialogClosed.
    void DialogOpened();
    void DialogClosed();
    // The window is about to close: a listener that clears CanClose keeps it open.
    void CloseQuery(bool& CanClose);
    // The window was closed: the note is to go, its deletion left to whoever owns it.
    void Closed();
    // The note was shown or hidden.
    void VisibilityChanged();
    // Ctrl+N in the note: a new note, to type into.
    void NewNoteRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void FormCreate();
    void BuildContextMenu();
    // The items of the note's tray submenu, made with the note.
    void BuildTrayItems();
    // A command item of Menu, or of no menu yet when Menu is null.
    QAction* AddCommand(QMenu* Menu, const char* Name, const QString& Caption, void (Tmemlet::*Handler)());
    void FormClose();
    // The window's title is the caption, so that task switchers and screen readers show the first line.
    void UpdateTitle();
    // The on-top state with all its indicators: button symbol and hint, and the item's tick.
    void ApplyOnTop(bool OnTop);
    void UpdateSizeLimits();
    // The window manager moved or resized the window: the note takes the shown place and size as its own
    // when the user did it (a drag by the strip or an edge, or one of the window manager's own).
    void WindowManagerPlaced();
    void PointerBack();
    void EndUserSizing();

    // A dialog of the note runs while this lives: every note is put behind meanwhile, and the note is not
    // deleted under the dialog's modal loop.
    class TDialogScope;
    // Dialogs of this note running now. A close that comes meanwhile (from the tray menu) ends them and
    // closes the note once they are over.
    int FDialogs = 0;
    bool FCloseAfterDialogs = false;

    const int FTag;
    const TNoteEnv FEnv;
    bool FIsMinimized = false;
    bool FIsOnTop = false;
    int FNormalHeight = 0;
    // Between PutBehind and BringBack: the style the note comes back to.
    bool FBehind = false;
    TFormStyle FSavedFormStyle = fsStayOnTop;

    // The caption strip's text and button bar, laid out by FormResize.
    QLabel* topLabel; // the caption strip's text
    QWidget* Panel2;  // the button bar on the caption strip
    // The caption buttons ("sp": speed button).
    TSpeedButton* spHide;   // hides the note
    TSpeedButton* spMinMax; // folds ("minimize") or unfolds ("maximize")
    TSpeedButton* spTop;    // on top or behind
    TSpeedButton* spClose;  // Close, as the context menu's
    QWidget* Panel3;        // holds the text field
    TNoteText* memo;        // the text area, which makes the text field when the user first needs it
    // The text field's context menu (popup menu; separators N1 to N6) and its own items: none of them until
    // the menu is first asked for.
    QMenu* pop = nullptr;
    QAction* ffnen1 = nullptr;         // "Öffnen": Open...
    QAction* Speichern1 = nullptr;     // "Speichern": Save...
    QAction* Ausschneiden1 = nullptr;  // "Ausschneiden": Cut, the selection or else the whole text
    QAction* Einfgen1 = nullptr;       // "Einfügen": Paste
    QAction* Kopieren1 = nullptr;      // "Kopieren": Copy, the selection or else the whole text
    QAction* Lschen1 = nullptr;        // "Löschen": Delete, the selection or else the whole text
    QAction* Eigenschaften1 = nullptr; // "Eigenschaften": the Properties submenu
    QAction* Schriftart1 = nullptr;    // "Schriftart": Font...
    QAction* Farbe1 = nullptr;         // "Farbe": Colour... of the text field's background
    QAction* definiereStandard1 =
        nullptr;                    // "definiere Standard": Define default, this note's look for new notes
    QAction* Minimieren1 = nullptr; // "Minimieren": Minimize, folds; no toggle
    QAction* Schlieen1 = nullptr;   // "Schließen": Hide, hides the note; it does not close it
    // In the context menu and the tray submenu both, made with the note.
    QAction* ImmerimVordergrund; // "immer im Vordergrund": Always on top, in the context menu's Properties
    QAction* Drucken1;           // "Drucken": Print
    QAction* Beenden1;           // "Beenden": Close
    // The tray submenu's state items "Visible" and "Minimized" (folded).
    QAction* VisibleItem;
    QAction* FoldedItem;
    // The items the context menu gave an access key while it is open (AssignAccessKeys): those the tray
    // submenu shows too get their caption back when it closes.
    QList<TKeyedItem> FKeyed;

    // The frame's colour follows activation; a note that no window manager has activated is inactive.
    TColor FColor = clInactiveCaption;
    TFormStyle FFormStyle = fsStayOnTop;
    bool FInLayout = false;
    // See Place().
    QRect FPlace;
    // The user moves or resizes the note through the window manager: from the press on the strip or an edge
    // until a second after the pointer is back on the note with no button held (weston tells a window where
    // it was moved only after the move), or until the note is placed, hidden or shown otherwise.
    bool FUserSizing = false;
    bool FUserSizingEnds = false;
    // Counts the ends, so that a late timer ends only the move it was set for.
    int FUserSizings = 0;
    // Since the note was last shown. For so many seconds after it shows, after a window manager takes over
    // the screen and after the screens change, a place the window manager gives is its own.
    QElapsedTimer FShown;
    static constexpr int SettleSeconds = 5;
    // A move or resize that the window manager would not do for us, followed by hand.
    int FDragZone = 0;
    QPoint FDragStart;
    QRect FDragGeometry;
};
