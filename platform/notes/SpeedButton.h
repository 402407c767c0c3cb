// SPDX-License-Identifier: GPL-3.0-or-later
// A small raised push button with a 7 × 7 one-colour symbol, and the symbol itself.
#pragma once

#include <QAbstractButton>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

// Seven rows of seven pixels; bit c of row r is the black pixel at column c, row r. The rest is transparent.
struct TGlyph {
    std::array<std::uint8_t, 7> Rows{};
    bool Pixel(int Col, int Row) const { return (Rows[Row] >> Col) & 1; }
    bool operator==(const TGlyph&) const = default;
};

constexpr TGlyph GlyphFromPixels(std::initializer_list<std::pair<int, int>> Pixels) {
    TGlyph g;
    for (auto [col, row] : Pixels)
        g.Rows[row] |= static_cast<std::uint8_t>(1u << col);
    return g;
}

// TSpeedButton: a caption-strip button; the keyboard reaches it (Tab, Space), a click leaves the focus where
// it was.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* Parent = nullptr);

    const TGlyph& Glyph() const { return FGlyph; }
    void SetGlyph(const TGlyph& Glyph);
    // The hint shown while the pointer rests on the button.
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Hint) { setToolTip(Hint); }

    // 10 x 10, and fixed in a layout.
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TGlyph FGlyph;
};
