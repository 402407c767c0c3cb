// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontDialog.h"

#include "Fonts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {
// The classic colours by their names, translated where they are shown.
constexpr std::pair<const char*, TColor> kColors[] = {
    {QT_TRANSLATE_NOOP("TFontDialog", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("TFontDialog", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("TFontDialog", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("TFontDialog", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("TFontDialog", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("TFontDialog", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("TFontDialog", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("TFontDialog", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("TFontDialog", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("TFontDialog", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("TFontDialog", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("TFontDialog", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("TFontDialog", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("TFontDialog", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("TFontDialog", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("TFontDialog", "White"), 0xFFFFFF},
};

QIcon Swatch(TColor Color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(TColorToQColor(Color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray); // keeps White visible on a white list
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}
// The style of Font's family that gives its weight and slant. Left to find one itself, the chooser takes the
// first style of a family whose upright style is not called "Regular" (DejaVu calls it "Book"), and OK would
// then give back a slanted or condensed font nobody chose. Of the styles that match, the plainest name wins:
// "Book" over "Condensed", "Oblique" over "Condensed Oblique".
QString MatchingStyle(const QFont& Font) {
    const QString family = Font.families().value(0);
    QString best;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, style, 12);
        if (f.italic() != Font.italic() || f.weight() != Font.weight()) continue;
        if (best.isEmpty() || style.size() < best.size()) best = style;
    }
    return best;
}
} // namespace

TFontDialog::TFontDialog(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(tr("Font"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    FChooser = new QFontDialog(this);
    FChooser->setObjectName(QStringLiteral("fontChooser"));
    FChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FChooser->setWindowFlags(Qt::Widget);
    // As a dialog of its own it would take Escape and Return for itself, and Escape would hide it.
    FChooser->installEventFilter(this);
    // Its lists end it on Return through a watch of its own: whatever ends the chooser ends this dialog, with
    // the chooser left in place.
    connect(FChooser, &QDialog::finished, this, [this](int Result) {
        FChooser->show();
        done(Result);
    });

    FColorBox = new QComboBox(this);
    FColorBox->setObjectName(QStringLiteral("colorBox"));
    for (const auto& [name, color] : kColors)
        FColorBox->addItem(Swatch(color), tr(name), color);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorLabel = new QLabel(tr("&Color:"), this);
    colorLabel->setObjectName(QStringLiteral("colorLabel"));
    colorLabel->setBuddy(FColorBox);
    auto* colorRow = new QFormLayout;
    colorRow->addRow(colorLabel, FColorBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FChooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

bool TFontDialog::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FChooser && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->matches(QKeySequence::Cancel)) {
            reject();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

TFontData TFontDialog::Font() const {
    const QFont f = FChooser->currentFont();
    TFontData result;
    result.Name = f.family().toStdString();
    result.Size = qRound(f.pointSizeF());
    result.Bold = f.bold();
    result.Italic = f.italic();
    result.Underline = f.underline();
    result.StrikeOut = f.strikeOut();
    result.Color = FColorBox->currentData().toInt();
    result.Pitch = FPitch;
    return result;
}

void TFontDialog::SetFont(const TFontData& Font) {
    QFont font = ToQFont(Font);
    const QString style = MatchingStyle(font);
    if (!style.isEmpty()) font.setStyleName(style);
    FChooser->setCurrentFont(font);
    SetColor(Font.Color);
    FPitch = Font.Pitch;
}

void TFontDialog::SetColor(TColor Color) {
    int index = FColorBox->findData(Color);
    if (index < 0) {
        // One custom entry at most, after the classic colours.
        index = static_cast<int>(std::size(kColors));
        if (FColorBox->count() == index) FColorBox->addItem(QString(), QVariant());
        FColorBox->setItemText(index, tr("Custom"));
        FColorBox->setItemIcon(index, Swatch(Color));
        FColorBox->setItemData(index, Color);
    }
    FColorBox->setCurrentIndex(index);
}

std::optional<TFontData> ExecuteFontDialog(QWidget* Parent, const TFontData& Initial) {
    TFontDialog dialog(Parent);
    dialog.SetFont(Initial);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Font();
}
