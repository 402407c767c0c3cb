// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests run on Qt's offscreen platform unless told otherwise; test discovery runs this binary at
// build time, where there is no display.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
// The offscreen platform says so for every raise and size hint; that is no news to a test.
void QuietHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Message.startsWith(QLatin1String("This plugin does not support"))) return;
    qt_message_output(Type, Context, Message);
}
} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietHandler);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
