// SPDX-License-Identifier: GPL-3.0-or-later
// One program per file: the first start serves, a later one hands its request over or, when the running
// program does not answer, says so.
#include "SingleInstance.h"
#include "SysUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
    ASSERT_TRUE(QFile::remove(QString::fromStdString(running.LockFileName())));

    auto later =
        std::async(std::launch::async, [&] { return TSingleInstance(StoreIn(dir)).Start("New", 10000); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_EQ(later.get(), TSingleInstance::HandedOver);
    EXPECT_EQ(requested.count(), 1);
}

// A store in a folder that a sync tool keeps in step brings the other side's lock along: from another
// computer, or on this one from another folder the tool keeps in step with this one. It names a program that
// runs there, on another store, and no program here waits for it or hands over to it.
TEST(SingleInstanceTest, ALockASyncToolBroughtHoldsNothingHere) {
    QTemporaryDir dir, otherFolder;
    TSingleInstance other(StoreIn(otherFolder));
    ASSERT_EQ(other.Start("New"), TSingleInstance::Serving);
    const QString carried = QString::fromStdString(other.LockFileName()).section('/', -1);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(other.LockFileName()), dir.filePath(carried)));
    QSignalSpy requested(&other, &TSingleInstance::Requested);
    TSingleInstance here(StoreIn(dir));
    EXPECT_EQ(here.Start("New", 2000), TSingleInstance::Serving);
    EXPECT_EQ(requested.count(), 0);

    // The lock of this very store, written by a program on another computer.
    QTemporaryDir third;
    TSingleInstance probe(StoreIn(third));
    QFile lock(QString::fromStdString(probe.LockFileName()));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nMemlets\nthe-other-computer\n");
    lock.close();
    EXPECT_EQ(probe.Start("New", 2000), TSingleInstance::Serving);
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
    QString lockName;
    {
        TSingleInstance running(StoreIn(dir));
        ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
        lockName = QString::fromStdString(running.LockFileName());
        EXPECT_TRUE(QFile::exists(lockName));
    }
    EXPECT_FALSE(QFile::exists(lockName));
    TSingleInstance next(StoreIn(dir));
    EXPECT_EQ(next.Start("New", 300), TSingleInstance::Serving);
}

// The running program serves each connection on its own: one that says nothing, or half a line and goes,
// holds up no other, and an answer of many megabytes (the list of many notes) arrives whole.
TEST(SingleInstanceTest, EachConnectionIsServedOnItsOwnAndLongAnswersArriveWhole) {
    QTemporaryDir dir;
    TSingleInstance running(StoreIn(dir));
    ASSERT_EQ(running.Start("New"), TSingleInstance::Serving);
    const QByteArray longAnswer = "OK " + QByteArray(8 * 1024 * 1024, 'x');
    QObject::connect(&running, &TSingleInstance::Requested, [&](const QByteArray& Request) {
        if (Request == "LIST") running.SetAnswer(longAnswer);
    });
    // Raw connections to the running program's socket, as any program of the user could make them.
    const auto connectRaw = [&running] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = running.ServerName().toUtf8();
        std::memcpy(address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), size), 0);
        return fd;
    };
    const int silent = connectRaw();
    const int halfLine = connectRaw();
    ASSERT_EQ(::write(halfLine, "NE", 2), 2);
    ::close(halfLine);

    auto asked = std::async(std::launch::async,
                            [&] { return TSingleInstance(StoreIn(dir)).AskRunning("LIST", 10000); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    const std::optional<QByteArray> answer = asked.get();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->size(), longAnswer.size());
    EXPECT_TRUE(*answer == longAnswer);
    ::close(silent);
}
