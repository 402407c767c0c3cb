// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempFolder.h"
#include "uFileUtil.h"

#include "RawFile.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random content
// reveals chunks that are swapped, repeated or dropped, which a uniform filling would hide.
std::string RandomBytes(std::size_t Size, unsigned Seed) {
    std::mt19937 gen(Seed);
    // Drawn as int and narrowed afterwards, because the standard distribution is not defined for
    // char types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string data(Size, '\0');
    for (auto& c : data)
        c = static_cast<char>(byte(gen));
    return data;
}

// A copy that fails must not leave the source or the target open behind it.
std::size_t OpenFdCount() {
    // The count includes the descriptor the iterator itself holds on the folder. It is there in
    // every call, so comparing two counts is still exact.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Uses a non-fatal expectation because a fatal one cannot return from a function with a result. On
// failure the caller gets a zeroed structure.
struct stat StatOf(const std::string& Path) {
    struct stat st {};
    EXPECT_EQ(::stat(Path.c_str(), &st), 0) << Path;
    return st;
}
} // namespace

// A fresh folder per test; the current folder is restored, as some tests copy relative to it.
class CopyFileToTest : public ::testing::Test {
protected:
    // Leaves the test folder before the member Temp is destroyed after it. The error code version
    // is used so that a failure here does not throw out of TearDown.
    void TearDown() override {
        std::error_code ec;
        fs::current_path(OldCwd, ec);
    }
    std::string PathOf(const std::string& Name) const { return Dir + "/" + Name; }

    // Must stay above Dir, which is initialised from it, as members are built in the order of
    // declaration.
    TTempFolder Temp{"memlets-fileutil"};
    const std::string Dir = Temp.Path();
    // Taken when the fixture is built, before a test body can change the folder.
    const fs::path OldCwd = fs::current_path();
};

// ---- Contents ---------------------------------------------------------------------------------------------

class CopyFileToSizeTest : public CopyFileToTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CopyFileToSizeTest, CopiesByteForByte) {
    // The size doubles as the seed, so every size has its own content.
    const std::string data = RandomBytes(GetParam(), static_cast<unsigned>(GetParam()));
    const std::string source = PathOf("source.bin");
    WriteRaw(source, data);
    // Counted after the source is written, so that only descriptors left by the copy can make a
    // difference.
    const auto fds = OpenFdCount();

    CopyFileTo(source, PathOf("copy.bin"));

    const std::string copied = ReadRaw(PathOf("copy.bin"));
    ASSERT_EQ(copied.size(), data.size());
    // Compared as a bool so that a mismatch does not print up to 100000 binary bytes.
    EXPECT_TRUE(copied == data) << "contents differ";
    EXPECT_EQ(OpenFdCount(), fds);
}

// Around the chunk size: a file that fills whole chunks ends with an empty read.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyFileToSizeTest,
                         ::testing::Values(0, 1, ChunkSize - 1, ChunkSize, ChunkSize + 1, 2 * ChunkSize,
                                           100000));

// The target must be cut to the new length: without that, the 100 new bytes would be followed by
// 19900 old ones.
TEST_F(CopyFileToTest, ReplacesALongerFile) {
    const std::string source = PathOf("source.bin");
    const std::string data = RandomBytes(100, 1);
    WriteRaw(source, data);
    WriteRaw(PathOf("copy.bin"), std::string(20000, 'x'));

    CopyFileTo(source, PathOf("copy.bin"));

    EXPECT_EQ(ReadRaw(PathOf("copy.bin")), data);
}

// The target resolves to the source itself. Opening it for writing in the usual way would empty
// the file before it was read, so this case has to be recognised first.
TEST_F(CopyFileToTest, CopyIntoItsOwnFolderLeavesTheFileIntact) {
    const std::string source = PathOf("source.bin");
    const std::string data = RandomBytes(10000, 2);
    WriteRaw(source, data);

    CopyFileTo(source, Dir);

    EXPECT_EQ(ReadRaw(source), data);
}

// ---- Where the copy goes ----------------------------------------------------------------------------------

struct TargetCase {
    // One way of writing the destination and the place where the copy must then be. The name also
    // becomes part of the test's name, so it may hold only letters and digits.
    const char* Name;
    const char* Dest;     // relative to the test folder, which is the current folder
    bool Absolute;        // Dest is passed with the test folder in front
    const char* Expected; // where the copy must be, relative to the test folder
};

// The test framework finds this overload by the argument's type and prints the name instead of the
// raw bytes of the structure.
void PrintTo(const TargetCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CopyFileToTargetTest : public CopyFileToTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CopyFileToTargetTest, LandsWhereDestSays) {
    const auto& c = GetParam();
    // The source lies in a folder of its own, so that a source.bin directly in the test folder can
    // only be a misplaced copy, which the last check rules out.
    fs::create_directories(PathOf("in"));
    fs::create_directories(PathOf("sub"));
    fs::create_directory_symlink(PathOf("sub"), PathOf("link"));
    const std::string data = RandomBytes(3000, 3);
    WriteRaw(PathOf("in/source.bin"), data);
    // Makes relative destinations resolve against the test folder; the source is passed absolute
    // in all cases.
    ASSERT_EQ(::chdir(Dir.c_str()), 0);

    CopyFileTo(PathOf("in/source.bin"), c.Absolute ? PathOf(c.Dest) : std::string(c.Dest));

    // For the link the expected path is below "sub", which shows that the copy went through the
    // link and did not replace it.
    EXPECT_EQ(ReadRaw(PathOf(c.Expected)), data);
    EXPECT_FALSE(fs::exists(PathOf("source.bin")));
}

INSTANTIATE_TEST_SUITE_P(Targets, CopyFileToTargetTest,
                         ::testing::Values(TargetCase{"FileName", "copy.bin", true, "copy.bin"},
                                           TargetCase{"Folder", "sub", true, "sub/source.bin"},
                                           TargetCase{"FolderWithSlash", "sub/", true, "sub/source.bin"},
                                           TargetCase{"LinkToFolder", "link", true, "sub/source.bin"},
                                           TargetCase{"RelativeFileName", "copy.bin", false, "copy.bin"},
                                           TargetCase{"RelativeFolder", "sub", false, "sub/source.bin"},
                                           TargetCase{"RelativeWithDots", "./sub/../sub/copy.bin", false,
                                                      "sub/copy.bin"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- What the copy keeps ----------------------------------------------------------------------------------

TEST_F(CopyFileToTest, KeepsTheModificationTimeToTheNanosecond) {
    const std::string source = PathOf("source.bin");
    // A little more than one chunk, so the time has to survive several writes: each write renews
    // it, and setting it before the last one would be lost.
    WriteRaw(source, RandomBytes(ChunkSize + 5, 4));
    // The first entry is the access time, the second the modification time. They differ, so a copy
    // that took over the wrong one would be noticed.
    const struct timespec past[2] = {{1000000000, 987654321}, {1234567890, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), past, 0), 0);

    CopyFileTo(source, PathOf("copy.bin"));

    const auto st = StatOf(PathOf("copy.bin"));
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

// ExistingTarget 0600 with Source 0755 expects 0755, and 0777 with 0600 expects 0600: the source
// decides in both directions, whatever the old target allowed.
struct ModeCase {
    mode_t Source;
    mode_t ExistingTarget; // no target before the copy when 0
    mode_t Expected;
};

void PrintTo(const ModeCase& Case, std::ostream* Out) {
    *Out << std::oct << "source 0" << Case.Source << ", target 0" << Case.ExistingTarget;
}

class CopyFileToModeTest : public CopyFileToTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CopyFileToModeTest, KeepsThePermissionBits) {
    const auto& c = GetParam();
    const std::string source = PathOf("source.bin");
    WriteRaw(source, "#!/bin/sh\n");
    // Set by chmod, since a mode given at creation would be reduced by the umask. The file is
    // written first because some modes, such as 0555, take the owner's write right away.
    ASSERT_EQ(::chmod(source.c_str(), c.Source), 0);
    if (c.ExistingTarget != 0) {
        WriteRaw(PathOf("copy.bin"), "old");
        ASSERT_EQ(::chmod(PathOf("copy.bin").c_str(), c.ExistingTarget), 0);
    }

    CopyFileTo(source, PathOf("copy.bin"));

    // The mask includes the set-user, set-group and sticky bits. With 0777 the case 06755 would
    // pass even if the special rights had been copied.
    EXPECT_EQ(StatOf(PathOf("copy.bin")).st_mode & 07777, c.Expected);
}

// The copy has an owner of its own, so set-user and set-group rights stay behind.
INSTANTIATE_TEST_SUITE_P(Modes, CopyFileToModeTest,
                         ::testing::Values(ModeCase{0755, 0, 0755}, ModeCase{0640, 0, 0640},
                                           ModeCase{0555, 0, 0555}, ModeCase{0755, 0600, 0755},
                                           ModeCase{0600, 0777, 0600}, ModeCase{06755, 0, 0755}));

// ---- Failures ---------------------------------------------------------------------------------------------

struct OpenFailureCase {
    // IsFolder matters because Linux lets a folder be opened for reading, so a plain open does not
    // tell it from a file.
    const char* Name;
    const char* Source; // as passed, relative to the test folder
    bool IsFolder;      // Source is made an existing folder
};

void PrintTo(const OpenFailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CopyFileToOpenFailureTest : public CopyFileToTest,
                                  public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(CopyFileToOpenFailureTest, RaisesEFOpenErrorAndCreatesNothing) {
    const auto& c = GetParam();
    if (c.IsFolder) fs::create_directories(PathOf(c.Source));
    ASSERT_EQ(::chdir(Dir.c_str()), 0);
    const auto fds = OpenFdCount();

    try {
        // The source is passed relative, and the message must repeat it exactly as passed. For the
        // target, the creation failures below expect the full path instead.
        CopyFileTo(c.Source, PathOf("copy.bin"));
        // Reached only if the call returns normally; otherwise the test would pass without having
        // checked anything. An exception of another type leaves the try block and fails the test
        // as well.
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), std::string("Kann Datei ") + c.Source + " nicht öffnen");
    }
    // The source has to be opened before the target is created, or a failed copy would leave an
    // empty file behind.
    EXPECT_FALSE(fs::exists(PathOf("copy.bin")));
    EXPECT_EQ(OpenFdCount(), fds);
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyFileToOpenFailureTest,
                         ::testing::Values(OpenFailureCase{"Missing", "missing.bin", false},
                                           OpenFailureCase{"InMissingFolder", "nowhere/source.bin", false},
                                           OpenFailureCase{"Folder", "folder", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct CreateFailureCase {
    // Expected is the resolved target: "./missing/../missing/copy.bin" is reported as
    // missing/copy.bin below the test folder, without the dots. For the folder "sub" the message
    // names the file meant inside it.
    const char* Name;
    const char* Dest;     // relative to the test folder, which is the current folder
    bool Absolute;        // Dest is passed with the test folder in front
    const char* Expected; // the target named in the message, relative to the test folder
};

void PrintTo(const CreateFailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CopyFileToCreateFailureTest : public CopyFileToTest,
                                    public ::testing::WithParamInterface<CreateFailureCase> {};

// The tests run as root, so only paths that cannot exist stop the target from being created.
TEST_P(CopyFileToCreateFailureTest, RaisesEFCreateErrorNamingTheTarget) {
    const auto& c = GetParam();
    const std::string data = RandomBytes(500, 5);
    WriteRaw(PathOf("source.bin"), data);
    // Used as if it were a folder in one case; nothing can be created below a regular file.
    WriteRaw(PathOf("plain.txt"), "text");
    // A folder that already bears the source's name, so copying into "sub" meets something that
    // cannot be opened as a file, even by root.
    fs::create_directories(PathOf("sub/source.bin"));
    ASSERT_EQ(::chdir(Dir.c_str()), 0);
    const auto fds = OpenFdCount();

    try {
        CopyFileTo(PathOf("source.bin"), c.Absolute ? PathOf(c.Dest) : std::string(c.Dest));
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Kann Datei " + PathOf(c.Expected) + " nicht erstellen");
    }
    // A target that cannot be created must leave the source untouched.
    EXPECT_EQ(ReadRaw(PathOf("source.bin")), data);
    EXPECT_EQ(OpenFdCount(), fds);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CopyFileToCreateFailureTest,
    ::testing::Values(CreateFailureCase{"MissingFolder", "missing/copy.bin", true, "missing/copy.bin"},
                      CreateFailureCase{"RelativeInMissingFolder", "./missing/../missing/copy.bin", false,
                                        "missing/copy.bin"},
                      CreateFailureCase{"ParentIsAFile", "plain.txt/copy.bin", true, "plain.txt/copy.bin"},
                      CreateFailureCase{"FolderOfTheSourceName", "sub", true, "sub/source.bin"},
                      CreateFailureCase{"FolderWithSlashOfTheSourceName", "sub/", true, "sub/source.bin"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CopyFileToTest, ReadErrorRaisesEInOutErrorAndRemovesTheTarget) {
    // Reading the process's own memory from address 0 fails with EIO.
    const std::string source = "/proc/self/mem";
    if (::access(source.c_str(), R_OK) != 0) GTEST_SKIP() << source << " is not readable here";

    // The source opens without trouble and fails on reading, when the target already exists. The
    // half-made target must therefore be removed on the way out.
    EXPECT_THROW(CopyFileTo(source, PathOf("copy.bin")), EInOutError);
    EXPECT_FALSE(fs::exists(PathOf("copy.bin")));
}

// A file size limit stands in for a full disk: writes beyond it fail with EFBIG instead of a signal.
class CopyFileToFullDiskTest : public CopyFileToTest, public ::testing::WithParamInterface<rlim_t> {
protected:
    void SetUp() override {
        CopyFileToTest::SetUp();
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &OldLimit), 0);
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the copy can report.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit is lifted before the old handler returns, so no write can hit the limit while the
    // signal is deadly again. The temporary folder is left last.
    void TearDown() override {
        ::setrlimit(RLIMIT_FSIZE, &OldLimit);
        std::signal(SIGXFSZ, OldHandler);
        CopyFileToTest::TearDown();
    }
    void LimitFileSize(rlim_t Bytes) {
        struct rlimit limit = OldLimit;
        // Only the soft limit is lowered. The hard limit stays, so TearDown can raise the soft one
        // again without special rights.
        limit.rlim_cur = Bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    struct rlimit OldLimit {};
    void (*OldHandler)(int) = SIG_DFL;
};

TEST_P(CopyFileToFullDiskTest, ShortWriteRaisesDiskFullAndRemovesTheTarget) {
    const std::string source = PathOf("source.bin");
    // Written before the limit is set, as its 50000 bytes exceed each of the tested limits.
    WriteRaw(source, RandomBytes(50000, 6));
    LimitFileSize(GetParam());
    const auto fds = OpenFdCount();

    try {
        CopyFileTo(source, PathOf("copy.bin"));
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        // A write that crosses the limit stores what fits and reports a short count; one that
        // starts at the limit fails outright. With 10000 and 49500 the short count comes first,
        // with ChunkSize the failure. All must end in the same error code and message.
        EXPECT_EQ(e.ErrorCode, 101);
        EXPECT_EQ(e.Message(), "Kapazität der Diskette/Festplatte erschöpft");
    }
    EXPECT_FALSE(fs::exists(PathOf("copy.bin")));
    EXPECT_EQ(OpenFdCount(), fds);
}

// The disk fills up at a chunk's end, inside a chunk, and inside the last, short chunk.
INSTANTIATE_TEST_SUITE_P(Limits, CopyFileToFullDiskTest, ::testing::Values(ChunkSize, 10000, 49500));

// ---- HasFileAttr ------------------------------------------------------------------------------------------

struct AttrCase {
    // Attr may combine several bits, and Expected is true only if the entry has all of them:
    // "folder" is a folder but not hidden, so asking for both gives false.
    const char* Name;
    const char* Path; // relative to the test folder
    std::uint16_t Attr;
    bool Expected;
};

void PrintTo(const AttrCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HasFileAttrTest : public CopyFileToTest, public ::testing::WithParamInterface<AttrCase> {
protected:
    // Builds one entry of every kind before each case, so a case needs only a path. The last link
    // points to "gone", which is never created.
    void SetUp() override {
        CopyFileToTest::SetUp();
        fs::create_directories(PathOf("folder"));
        fs::create_directories(PathOf(".hidden-folder"));
        WriteRaw(PathOf("file.txt"), "text");
        WriteRaw(PathOf(".hidden"), "text");
        WriteRaw(PathOf("readonly.txt"), "text");
        // Root may write to the file in spite of 0444, so the read-only answer has to come from
        // the mode bits and not from a trial of access.
        ASSERT_EQ(::chmod(PathOf("readonly.txt").c_str(), 0444), 0);
        fs::create_directory_symlink(PathOf("folder"), PathOf("link-to-folder"));
        fs::create_symlink(PathOf("file.txt"), PathOf("link-to-file"));
        fs::create_symlink(PathOf("gone"), PathOf("dangling"));
    }
};

// With Attr 0 no bit is asked for, which an existing entry would satisfy; a missing path must
// still give false. Links are judged by what they point to, so a dangling one counts as no folder.
TEST_P(HasFileAttrTest, TellsWhetherEveryBitIsSet) {
    const auto& c = GetParam();
    EXPECT_EQ(HasFileAttr(PathOf(c.Path), c.Attr), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HasFileAttrTest,
    ::testing::Values(AttrCase{"MissingIsNoFolder", "missing", faDirectory, false},
                      AttrCase{"MissingHasNoAttributesAtAll", "missing", 0, false},
                      AttrCase{"FolderIsFolder", "folder", faDirectory, true},
                      AttrCase{"FolderWithSlashIsFolder", "folder/", faDirectory, true},
                      AttrCase{"FileIsNoFolder", "file.txt", faDirectory, false},
                      AttrCase{"LinkToFolderIsFolder", "link-to-folder", faDirectory, true},
                      AttrCase{"LinkToFileIsNoFolder", "link-to-file", faDirectory, false},
                      AttrCase{"DanglingLinkIsNoFolder", "dangling", faDirectory, false},
                      AttrCase{"FileIsArchive", "file.txt", faArchive, true},
                      AttrCase{"FolderIsNoArchive", "folder", faArchive, false},
                      AttrCase{"DotNameIsHidden", ".hidden", faHidden, true},
                      AttrCase{"PlainNameIsNotHidden", "file.txt", faHidden, false},
                      AttrCase{"NoOwnerWriteIsReadOnly", "readonly.txt", faReadOnly, true},
                      AttrCase{"OwnerWriteIsNotReadOnly", "file.txt", faReadOnly, false},
                      AttrCase{"HiddenFolderHasBoth", ".hidden-folder", faDirectory | faHidden, true},
                      AttrCase{"PlainFolderLacksOne", "folder", faDirectory | faHidden, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });
