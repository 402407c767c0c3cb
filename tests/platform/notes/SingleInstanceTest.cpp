// One program per file: the first start serves, a later one hands its request over or, when the running
// program does not answer, says so.
#include "SingleInstance.h"
#include "SysUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

namespace {
std::string StoreIn(const QTemporaryDir& Dir) { return Dir.filePath("Memlets.dat").toStdString(); }
} // namespace

TEST(SingleInstanceTest, ALaterStartHandsItsRequestToTheRunningOne) {
    QTemporaryDir dir;
    TSingleInstance running(StoreIn(dir));
    ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
    QSignalSpy requested(&running, &TSingleInstance::Requested);

    // The later start waits for the answer, which the running program gives from its event loop.
    auto later =
        std::async(std::launch::async, [&] { return TSingleInstance(StoreIn(dir)).Start("New", 10000); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_EQ(later.get(), TSingleInstance::HandedOver);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toByteArray(), "New");

    // Another file is served on its own.
    QTemporaryDir other;
    TSingleInstance elsewhere(StoreIn(other));
    EXPECT_EQ(elsewhere.Start("New"), TSingleInstance::Serving);
    EXPECT_NE(elsewhere.ServerName(), running.ServerName());
}

TEST(SingleInstanceTest, ALockFileDeletedByHandLetsNoSecondProgramServe) {
    QTemporaryDir dir;
    TSingleInstance running(StoreIn(dir));
    ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
    QSignalSpy requested(&running, &TSingleInstance::Requested);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(StoreIn(dir) + ".lock")));

    auto later =
        std::async(std::launch::async, [&] { return TSingleInstance(StoreIn(dir)).Start("New", 10000); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_EQ(later.get(), TSingleInstance::HandedOver);
    EXPECT_EQ(requested.count(), 1);
}

// A store in a folder that a sync tool keeps in step brings the other computer's lock along: it names a
// program there, and no program here waits for it.
TEST(SingleInstanceTest, ALockFromAnotherComputerHoldsNothingHere) {
    QTemporaryDir dir;
    QFile lock(QString::fromStdString(StoreIn(dir) + ".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nMemlets\nthe-other-computer\n");
    lock.close();
    TSingleInstance here(StoreIn(dir));
    EXPECT_EQ(here.Start("New", 2000), TSingleInstance::Serving);
}

TEST(SingleInstanceTest, ARunningProgramThatDoesNotAnswerIsReported) {
    QTemporaryDir dir;
    TSingleInstance running(StoreIn(dir));
    ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
    // No event loop runs here, so the running one never answers.
    try {
        TSingleInstance(StoreIn(dir)).Start("New", 300);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Memlets already runs on " + StoreIn(dir) + " but does not answer");
    }
}

TEST(SingleInstanceTest, TheFileIsFreeAgainOnceTheRunningOneEnds) {
    QTemporaryDir dir;
    {
        TSingleInstance running(StoreIn(dir));
        ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(StoreIn(dir) + ".lock")));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StoreIn(dir) + ".lock")));
    TSingleInstance next(StoreIn(dir));
    EXPECT_EQ(next.Start("New", 300), TSingleInstance::Serving);
}
