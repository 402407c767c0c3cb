// SPDX-License-Identifier: GPL-3.0-or-later
// The pair of Syncthing instances that e2e/syncthing-pair starts does to a store file what a sync tool does
// on two computers: a file written on one side comes to the other byte for byte, also when it is replaced the
// way Memlets replaces its store, and changes made on both sides before they meet leave a conflict copy, the
// case that Memlets has to merge.
#include "SyncthingPair.h"
#include "RawFile.h"
#include "TextFile.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr int kSyncMs = 30000;

std::string Std(const QString& s) { return s.toStdString(); }

std::string RandomBytes(std::size_t Size, unsigned Seed) {
    std::mt19937 rng(Seed);
    std::string bytes(Size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

// The names in a folder, Syncthing's own marker folder left out.
QStringList Names(const QString& Folder) {
    QStringList names =
        QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral(".stfolder"));
    return names;
}

// Whether the file at Path holds Expected; when it does not, the sizes and where they first differ, not the
// bytes of a file that may be large.
::testing::AssertionResult Holds(const std::string& Path, const std::string& Expected) {
    const std::string actual = ReadRaw(Path);
    if (actual == Expected) return ::testing::AssertionSuccess();
    const auto [at, _] = std::mismatch(actual.begin(), actual.end(), Expected.begin(), Expected.end());
    return ::testing::AssertionFailure()
           << Path << " has " << actual.size() << " bytes where " << Expected.size()
           << " were expected, differing from byte " << (at - actual.begin());
}

// The same as one line, for a test to compare.
std::string Listing(const QString& Folder) { return Std(Names(Folder).join(' ')); }

class SyncthingPairTest : public ::testing::Test {
protected:
    // Each test starts from two empty folders in sync: what the one before it left is removed on both sides.
    void SetUp() override {
        ASSERT_TRUE(Pair.Ok()) << "run under e2e/syncthing-pair";
        for (const TSide side : {TSide::A, TSide::B})
            for (const QString& name : Names(Pair.Folder(side)))
                fs::remove_all(Std(Pair.PathOf(side, name)));
        ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    }

    std::string PathOf(TSide Side, const char* Name) const { return Std(Pair.PathOf(Side, Name)); }

    TSyncthingPair Pair;
};

// ---- One side changes the file --------------------------------------------------------------------------

struct BytesCase {
    const char* Name;
    std::string Bytes;
};

void PrintTo(const BytesCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SyncthingPairBytes : public SyncthingPairTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(SyncthingPairBytes, AFileWrittenOnAShowsOnBWithTheSameBytes) {
    WriteRaw(PathOf(TSide::A, "Memlets.dat"), GetParam().Bytes);

    ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    EXPECT_TRUE(Holds(PathOf(TSide::B, "Memlets.dat"), GetParam().Bytes));
    EXPECT_EQ(Listing(Pair.Folder(TSide::B)), "Memlets.dat");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, SyncthingPairBytes,
    ::testing::Values(BytesCase{"Empty", ""},
                      BytesCase{"RecordsWithCrLfAndNul", "0023001701\r\n\0\xff\xfeText\r\n"s},
                      // Syncthing moves a file in blocks of 128 KiB at least: this one takes several.
                      BytesCase{"SeveralBlocks", RandomBytes(700 * 1024 + 3, 1)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SyncthingPairTest, AFileReplacedOnBThroughANewFileShowsOnA) {
    WriteRaw(PathOf(TSide::A, "Memlets.dat"), "first");
    ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    ASSERT_TRUE(Holds(PathOf(TSide::B, "Memlets.dat"), "first"));

    // As Memlets writes its store: a new file beside it, flushed and renamed over it.
    WriteFileAtomic(PathOf(TSide::B, "Memlets.dat"), "second, and longer");

    ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    EXPECT_TRUE(Holds(PathOf(TSide::A, "Memlets.dat"), "second, and longer"));
    // Neither the new file of the write nor Syncthing's own temporary file is left on either side.
    for (const TSide side : {TSide::A, TSide::B})
        EXPECT_EQ(Listing(Pair.Folder(side)), "Memlets.dat") << "side " << (side == TSide::A ? 'A' : 'B');
}

// ---- Both sides change the file before they meet --------------------------------------------------------

struct ConflictCase {
    const char* Name;
    TSide Newer; // the side whose change is the later one by its modification time
    bool PauseB; // whether B's folder is paused while both change the file
};

void PrintTo(const ConflictCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SyncthingPairConflict : public SyncthingPairTest, public ::testing::WithParamInterface<ConflictCase> {};

// The later change stays in the file on both sides; the other one goes to a conflict copy beside it, which
// comes to both sides too.
TEST_P(SyncthingPairConflict, LeavesTheEarlierChangeInAConflictCopy) {
    const ConflictCase& c = GetParam();
    WriteRaw(PathOf(TSide::A, "Memlets.dat"), "as both had it");
    ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    if (c.PauseB) {
        ASSERT_TRUE(Pair.SetPaused(TSide::B, true));
        ASSERT_FALSE(Pair.Scan(TSide::B)) << "a paused folder does not scan";
    }

    const std::string text[2] = {"written on A", "written on B, which is longer"};
    const auto now = fs::file_time_type::clock::now();
    for (const TSide side : {TSide::A, TSide::B}) {
        const std::string path = PathOf(side, "Memlets.dat");
        WriteFileAtomic(path, text[side == TSide::A ? 0 : 1]);
        fs::last_write_time(path, side == c.Newer ? now - 10s : now - 20s);
        // Paused, B does not hear of A's change before it has its own.
        if (c.PauseB && side == TSide::A) {
            ASSERT_TRUE(Pair.Scan(TSide::A));
        }
    }
    if (c.PauseB) {
        ASSERT_TRUE(Pair.SetPaused(TSide::B, false));
    }

    ASSERT_TRUE(Pair.WaitInSync(kSyncMs)) << Pair.Describe();
    const std::string& newer = text[c.Newer == TSide::A ? 0 : 1];
    const std::string& older = text[c.Newer == TSide::A ? 1 : 0];
    const QRegularExpression conflictName(
        QRegularExpression::anchoredPattern(R"(Memlets\.sync-conflict-\d{8}-\d{6}-[A-Z2-7]{7}\.dat)"));
    for (const TSide side : {TSide::A, TSide::B}) {
        SCOPED_TRACE(side == TSide::A ? "side A" : "side B");
        EXPECT_TRUE(Holds(PathOf(side, "Memlets.dat"), newer));
        const QStringList copies = Pair.ConflictCopies(side);
        ASSERT_EQ(copies.size(), 1) << Std(copies.join(' '));
        EXPECT_TRUE(conflictName.match(copies[0]).hasMatch()) << Std(copies[0]);
        // The copy is named after the device whose change won, not the one whose change it keeps.
        EXPECT_TRUE(copies[0].endsWith('-' + Pair.Device(c.Newer).left(7) + ".dat")) << Std(copies[0]);
        EXPECT_TRUE(Holds(Std(Pair.PathOf(side, copies[0])), older));
    }
    EXPECT_EQ(Std(Pair.ConflictCopies(TSide::A).join(' ')), Std(Pair.ConflictCopies(TSide::B).join(' ')));
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncthingPairConflict,
                         ::testing::Values(ConflictCase{"AtOnceLaterOnA", TSide::A, false},
                                           ConflictCase{"AtOnceLaterOnB", TSide::B, false},
                                           ConflictCase{"WhileBIsPausedLaterOnA", TSide::A, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
} // namespace
