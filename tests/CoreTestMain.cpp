// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of code without windows that still needs Qt's event loop (the session bus, timers): a core
// application, no GUI one, so that the test program never loads the GUI libraries.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
