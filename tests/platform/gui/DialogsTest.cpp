// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's dialogs and the error box stay above always-on-top windows: a modal box hidden behind a note
// makes the program look hung.
#include "Dialogs.h"
#include "Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {
// Runs Show; the modal window it opens is looked at and closed once it is up.
Qt::WindowFlags FlagsOfModal(const std::function<void()>& Show) {
    Qt::WindowFlags flags;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        flags = modal->windowFlags();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    poll.start(10);
    Show();
    return flags;
}
} // namespace

TEST(DialogsTest, EveryBoxAndDialogStaysAboveAlwaysOnTopWindows) {
    const TDialogSeam dialogs = DesktopDialogs();
    QWidget note(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    note.show();
    const struct {
        const char* Name;
        std::function<void()> Show;
    } cases[] = {
        {"error box",
         [] { TFailureBox{QStringLiteral("Memlets")}(std::runtime_error("Kann Datei x nicht öffnen")); }},
        {"open",
         [&] {
             dialogs.OpenFile(&note, {QStringLiteral("Open"), {}, QStringLiteral("txt")});
         }},
        {"save",
         [&] {
             dialogs.SaveFile(&note, {QStringLiteral("Save"), {}, QStringLiteral("txt")});
         }},
        {"font", [&] { dialogs.Font(&note, TFontData{}); }},
        {"colour", [&] { dialogs.Color(&note, clWhite); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Qt::WindowFlags flags = FlagsOfModal(c.Show);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint) << flags;
    }
}
