// The note window: a borderless window with a thin frame, a 14-pixel caption strip with the first line of
// the note and four buttons, and the text field below. It is moved by its caption strip and resized by its
// edges and corners; it can be folded to the strip, kept on top or behind, and hidden.
#pragma once

#include "SpeedButton.h"
#include "SysColors.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class TRichEdit;
class TfrmMain;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

// The button symbols.
inline constexpr TGlyph iMaxi = GlyphFromPixels({{3, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 4}});
inline constexpr TGlyph iMini = GlyphFromPixels({{1, 2}, {5, 2}, {2, 3}, {4, 3}, {3, 4}});
inline constexpr TGlyph iTop = GlyphFromPixels({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {5, 2}, {1, 3},
                                                {5, 3}, {1, 4}, {5, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}});
inline constexpr TGlyph iNotop =
    GlyphFromPixels({{1, 1}, {3, 1}, {5, 1}, {1, 3}, {5, 3}, {1, 5}, {3, 5}, {5, 5}});
inline constexpr TGlyph HideGlyph = GlyphFromPixels({{3, 3}});
inline constexpr TGlyph CloseGlyph =
    GlyphFromPixels({{1, 1}, {5, 1}, {2, 2}, {4, 2}, {3, 3}, {2, 4}, {4, 4}, {1, 5}, {5, 5}});

// Indexes of the items in a note's tray submenu.
enum TNoteMenuIndex { nmVisible = 0, nmOnTop = 1, nmMinimized = 2, nmPrint = 4, nmClose = 6 };

class Tmemlet : public QWidget {
    Q_OBJECT
public:
    explicit Tmemlet(TfrmMain* Main);
    ~Tmemlet() override;

    int Tag = 0;
    bool IsMinimized = false;
    bool IsOnTop = false;
    int NormalHeight = 0;
    TFormStyle SavedFormStyle = fsStayOnTop;

    QLabel* topLabel;
    QWidget* Panel2;
    TSpeedButton* spHide;
    TSpeedButton* spMinMax;
    TSpeedButton* spTop;
    TSpeedButton* spClose;
    QWidget* Panel3;
    TRichEdit* memo;
    // The text field's context menu.
    QMenu* pop;
    QAction* ffnen1;
    QAction* Speichern1;
    QAction* Ausschneiden1;
    QAction* Einfgen1;
    QAction* Kopieren1;
    QAction* Lschen1;
    QAction* Eigenschaften1;
    QAction* ImmerimVordergrund;
    QAction* Schriftart1;
    QAction* Farbe1;
    QAction* definiereStandard1;
    QAction* Drucken1;
    QAction* Minimieren1;
    QAction* Schlieen1;
    QAction* Beenden1;

    // The frame's colour (the caption strip and the margins).
    TColor Color() const { return FColor; }
    void SetColor(TColor Color);

    int Left() const { return x(); }
    int Top() const { return y(); }
    void SetLeft(int Left);
    void SetTop(int Top);
    void SetWidth(int Width);
    void SetHeight(int Height);

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Style);

    void MinimizeNote();
    void MaximizeNote();
    void SetOnTop();
    void SetBackground();
    void ShowNote();
    void HideNote();

    void spMinMaxClick();
    void spTopClick();
    void spHideClick();
    void Minimieren1Click();
    void Schlieen1Click();
    void memoChange();

    // The context menu's commands.
    void popPopup();
    void ffnen1Click();
    void Speichern1Click();
    void Ausschneiden1Click();
    void Einfgen1Click();
    void Kopieren1Click();
    void Lschen1Click();
    void Drucken1Click();
    void Schriftart1Click();
    void Farbe1Click();
    void definiereStandard1Click();
    // "Close": asks first, unless the settings say not to, then deletes, keeps or hides the note.
    void Beenden1Click();

    // The zone of a point of the window, relative to its top-left corner.
    int HitTest(QPoint Pos) const;
    void FormResize();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void FormCreate();
    void BuildContextMenu();
    QAction* AddItem(QMenu* Menu, const char* Name, const char* Caption, void (Tmemlet::*Handler)() = nullptr);
    void FormClose();
    void TickTrayItem(int Index, bool Checked);
    // The on-top state with all its indicators: button symbol and hint, context-menu and tray ticks.
    void ApplyOnTop(bool OnTop);
    void UpdateSizeLimits();

    // A dialog of the note runs while this lives: every note is put behind meanwhile (except for the close
    // question), and the note is not deleted under the dialog's modal loop.
    class TDialogScope;
    // Dialogs of this note running now. A close that comes meanwhile (from the tray menu) ends them and
    // closes the note once they are over.
    int FDialogs = 0;
    bool FCloseAfterDialogs = false;

    TfrmMain* FMain;
    TColor FColor = clActiveCaption;
    TFormStyle FFormStyle = fsStayOnTop;
    bool FInLayout = false;
    // A move or resize that the window manager would not do for us, followed by hand.
    int FDragZone = 0;
    QPoint FDragStart;
    QRect FDragGeometry;
};
