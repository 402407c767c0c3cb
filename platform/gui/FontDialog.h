// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a note's font: face, style, size, effects and colour.
#pragma once

#include "FontData.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFontDialog;

// A font chooser with face, style, size, underline, strike-out and colour; no size limits.
class TFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFontDialog(QWidget* Parent = nullptr);

    TFontData Font() const;
    void SetFont(const TFontData& Font);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetColor(TColor Color);

    QFontDialog* FChooser;
    QComboBox* FColorBox;
    TFontPitch FPitch = TFontPitch::fpDefault;
};

// Returns the chosen font, or nothing when cancelled.
std::optional<TFontData> ExecuteFontDialog(QWidget* Parent, const TFontData& Initial);
