// SPDX-License-Identifier: GPL-3.0-or-later
// The common dialogs and modal runs that commands use, reached through one seam so that tests can answer
// them without a person.
#pragma once

#include "FontData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

struct TFileDialogOptions {
    QString Title;
    QStringList Filters; // "Textdateien (*.txt)" ...
    QString DefaultExt;  // without the full stop
};

constexpr unsigned MB_ICONASTERISK = 0x40;

struct TDialogSeam {
    // The chosen file name, or nothing when cancelled.
    std::function<std::optional<std::string>(QWidget* Parent, const TFileDialogOptions& Options)> OpenFile;
    std::function<std::optional<std::string>(QWidget* Parent, const TFileDialogOptions& Options)> SaveFile;
    std::function<std::optional<TFontData>(QWidget* Parent, const TFontData& Font)> Font;
    std::function<std::optional<TColor>(QWidget* Parent, TColor Color)> Color;
    // Runs a dialog modally and gives its result.
    std::function<int(QDialog* Dialog)> Modal;
    std::function<void(unsigned Type)> MessageBeep;
};

// The desktop's dialogs, which stay above every other window of the program, always-on-top notes included.
// A program passes them to its forms; tests pass their own answers.
TDialogSeam DesktopDialogs();

// FileName with ".Ext" added when its name part has no extension. For a file to open, only when the name
// as given does not exist.
std::string ApplyDefaultExt(const std::string& FileName, const QString& Ext, bool ForOpen);
