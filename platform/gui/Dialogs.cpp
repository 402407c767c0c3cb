// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include "FontDialog.h"
#include "SysColors.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

#include <filesystem>

namespace {
// Serves both opening and saving. As AnyFile accepts a name that does not exist, a caller that
// opens the result must be ready for a missing file.
std::optional<std::string> RunFileDialog(QWidget* Parent, const TFileDialogOptions& Options, bool Save) {
    QFileDialog dialog(Parent, Options.Title);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setNameFilters(Options.Filters);
    dialog.setDefaultSuffix(Options.DefaultExt);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name can be typed; an existing file is overwritten without a question.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (Save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An accepted dialog with no selection counts as cancelled, which also keeps first() off an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

TDialogSeam DesktopDialogs() {
    TDialogSeam d;
    d.OpenFile = [](QWidget* p, const TFileDialogOptions& s) { return RunFileDialog(p, s, false); };
    d.SaveFile = [](QWidget* p, const TFileDialogOptions& s) { return RunFileDialog(p, s, true); };
    d.Font = [](QWidget* p, const TFontData& f) { return ExecuteFontDialog(p, f); };
    d.Color = [](QWidget* p, TColor c) -> std::optional<TColor> {
        QColorDialog dialog(TColorToQColor(c), p);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return QColorToTColor(dialog.selectedColor());
    };
    d.Modal = [](QDialog* dialog) { return dialog->exec(); };
    // The type is ignored: the desktop has one beep for them all.
    d.MessageBeep = [](unsigned) { QApplication::beep(); };
    return d;
}

// With "txt", "notes" becomes "notes.txt", while "notes.md" stays. An empty Ext leaves the name
// alone.
std::string ApplyDefaultExt(const std::string& FileName, const QString& Ext, bool ForOpen) {
    if (Ext.isEmpty()) return FileName;
    const std::filesystem::path p(FileName);
    // Only the last path component counts: "dir.d/notes" has no extension, and neither has
    // ".profile", whose one full stop leads the name.
    if (p.has_extension() && p.extension() != ".") return FileName;
    std::error_code ec;
    // The error_code form does not throw when the path can't be examined; such a file counts as
    // absent and gets the extension.
    if (ForOpen && std::filesystem::exists(p, ec)) return FileName;
    return FileName + "." + Ext.toStdString();
}
