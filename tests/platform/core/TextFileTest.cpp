// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"
#include "FifoUnblocker.h"
#include "SysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;
namespace fs = std::filesystem;

// ---- SplitLines -------------------------------------------------------------------------------------------

struct SplitCase {
    // Becomes the last part of the test's name through the lambda below, so it must be unique in
    // the table and hold only letters, digits or underscores.
    const char* Name;
    // A string_view built with the sv suffix keeps its full length past a NUL: "\0abc"sv has four
    // bytes, where a plain C string would look empty.
    std::string_view Text;
    std::vector<std::string> Lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, GivesTheLines) { EXPECT_EQ(SplitLines(GetParam().Text), GetParam().Lines); }

// A line end closes a line and does not open another, so "a\r\nb\r\n" gives two lines and a lone
// "\r\n" gives one empty line. CR LF counts once, but LF CR counts as two, which puts an empty
// line between "a" and "b". A NUL ends the text, and what was read of the line before it is kept.
INSTANTIATE_TEST_SUITE_P(LineEnds, SplitLinesTest,
                         ::testing::Values(SplitCase{"Empty", ""sv, {}},
                                           SplitCase{"CrLf", "a\r\nb\r\nc"sv, {"a", "b", "c"}},
                                           SplitCase{"LfOnly", "a\nb\nc"sv, {"a", "b", "c"}},
                                           SplitCase{"CrOnly", "a\rb\rc"sv, {"a", "b", "c"}},
                                           SplitCase{"Mixed", "a\r\nb\nc\rd"sv, {"a", "b", "c", "d"}},
                                           SplitCase{"LfCrIsTwoLineEnds", "a\n\rb"sv, {"a", "", "b"}},
                                           SplitCase{"EmptyLinesKept", "a\r\n\r\nb"sv, {"a", "", "b"}},
                                           SplitCase{"LastLineWithoutLineEnd", "a\r\nlast"sv, {"a", "last"}},
                                           SplitCase{"FinalCrLfAddsNoLine", "a\r\nb\r\n"sv, {"a", "b"}},
                                           SplitCase{"FinalCrAddsNoLine", "a\r"sv, {"a"}},
                                           SplitCase{"OnlyALineEnd", "\r\n"sv, {""}},
                                           SplitCase{"NulEndsTheText", "a\r\nb\0c\r\nd"sv, {"a", "b"}},
                                           SplitCase{"NulFirst", "\0abc"sv, {}},
                                           SplitCase{"OtherControlsKept", "a\tb\bc"sv, {"a\tb\bc"}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- UTF-8 and Windows-1252 -------------------------------------------------------------------------------

struct Utf8Case {
    const char* Name;
    // Raw bytes with their length, so that a NUL inside, as in the Ascii row, is judged as well
    // and does not cut the input short.
    std::string_view Bytes;
    bool Valid;
};

class IsValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsValidUtf8Test, Judges) { EXPECT_EQ(IsValidUtf8(GetParam().Bytes), GetParam().Valid); }

// The rows sit on both sides of each border. F4 8F BF BF is U+10FFFF, the last code point, and F4
// 90 80 80 is one beyond it. ED 9F BF is U+D7FF and EE 80 80 is U+E000; the surrogates between
// them are refused. An overlong form is refused although it could be computed: C0 AF would yield
// 2F, which has to be written as one byte.
INSTANTIATE_TEST_SUITE_P(
    Forms, IsValidUtf8Test,
    ::testing::Values(
        Utf8Case{"Empty", ""sv, true}, Utf8Case{"Ascii", "Hello\r\n\0x"sv, true},
        Utf8Case{"TwoByte", "\xC3\xA4"sv, true}, Utf8Case{"ThreeByte", "\xE2\x82\xAC"sv, true},
        Utf8Case{"FourByte", "\xF0\x9F\x98\x80"sv, true},
        Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF"sv, true},
        Utf8Case{"LastBeforeSurrogates", "\xED\x9F\xBF"sv, true},
        Utf8Case{"FirstAfterSurrogates", "\xEE\x80\x80"sv, true}, Utf8Case{"Cp1252Text", "\xE4\x80"sv, false},
        Utf8Case{"StrayContinuation", "a\x80"sv, false}, Utf8Case{"Truncated", "a\xC3"sv, false},
        Utf8Case{"TruncatedThreeByte", "\xE2\x82"sv, false}, Utf8Case{"BadContinuation", "\xC3\x41"sv, false},
        Utf8Case{"OverlongTwoByte", "\xC0\xAF"sv, false}, Utf8Case{"OverlongTwoByteC1", "\xC1\xBF"sv, false},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF"sv, false},
        Utf8Case{"OverlongFourByte", "\xF0\x80\x80\xAF"sv, false},
        Utf8Case{"SurrogateLow", "\xED\xA0\x80"sv, false}, Utf8Case{"SurrogateHigh", "\xED\xBF\xBF"sv, false},
        Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80"sv, false},
        Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80"sv, false}, Utf8Case{"ByteFF", "\xFF"sv, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The expected values mix readable literals with byte escapes; escapes are used where the
// character would be invisible, such as the C1 controls and the no-break space.
TEST(Cp1252ToUtf8Test, ConvertsEveryRange) {
    EXPECT_EQ(Cp1252ToUtf8("\xE4\x80"sv), "ä€");
    EXPECT_EQ(Cp1252ToUtf8("Abc\r\n\0"sv), "Abc\r\n\0"sv);
    // 0x80-0x9F: the Windows-1252 table, the undefined codes as C1 controls.
    EXPECT_EQ(Cp1252ToUtf8("\x8A\x91\x92\x99\x9F"sv), "Š‘’™Ÿ");
    // An undefined code keeps its number as code point: 81 becomes U+0081, which is C2 81 in
    // UTF-8.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"sv), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"sv);
    // 0xA0-0xFF: the same code point.
    EXPECT_EQ(Cp1252ToUtf8("\xA0\xC4\xD6\xDC\xDF\xFF"sv), "\xC2\xA0ÄÖÜßÿ");
}

TEST(Cp1252ToUtf8Test, EveryByteGivesValidUtf8) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. NUL is left out here; the test above covers it.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_TRUE(IsValidUtf8(Cp1252ToUtf8(all)));
}

TEST(DecodeTextTest, KeepsUtf8AndConvertsWindows1252) {
    EXPECT_EQ(DecodeText("ä€ Grüße"), "ä€ Grüße");
    EXPECT_EQ(DecodeText("\xE4\x80"sv), "ä€");
    // One bad byte makes its line Windows-1252, also the bytes that looked like UTF-8; the other lines and
    // the line ends stay as they are.
    EXPECT_EQ(DecodeText("\xC3\xA4\xFC"sv), "Ã¤ü");
    // Five lines with three kinds of line end. The second and the last hold a byte that is not
    // valid UTF-8 and are converted; "€ 5" between them stays, which shows that the decision is
    // made afresh for each line, also after a lone CR.
    EXPECT_EQ(DecodeText("Grüße\r\n\xC3\xA4\xFC\n\n€ 5\rna\xEFve"sv), "Grüße\r\nÃ¤ü\n\n€ 5\rnaïve");
    // An encoded surrogate is not valid UTF-8, so its three bytes are read one by one as
    // Windows-1252: ED is í, A0 the no-break space and 80 the euro sign.
    EXPECT_EQ(DecodeText("\xED\xA0\x80"sv), "í\xC2\xA0€");
    EXPECT_EQ(DecodeText(""sv), "");
}

struct PrefixCase {
    const char* Name;
    std::string_view Text;
    // Counted in bytes, not characters: "aä" needs 3.
    std::size_t MaxBytes;
    std::string_view Prefix;
};

class Utf8PrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// The result is compared with the expected prefix and also checked on its own for validity, so a
// row with a wrongly cut expectation would fail too.
TEST_P(Utf8PrefixTest, CutsAtACharacterBoundary) {
    const auto got = Utf8Prefix(GetParam().Text, GetParam().MaxBytes);
    EXPECT_EQ(got, GetParam().Prefix);
    EXPECT_TRUE(IsValidUtf8(got));
}

// In "a€b" the euro sign takes bytes 2 to 4. Limits of 2 and 3 fall inside it and go back to "a";
// a limit of 4 takes it whole. If the first character does not fit, the result is empty, as for
// "😀x" with 3.
INSTANTIATE_TEST_SUITE_P(
    Cuts, Utf8PrefixTest,
    ::testing::Values(PrefixCase{"ShortEnough", "abc", 3, "abc"}, PrefixCase{"Ascii", "abcdef", 4, "abcd"},
                      PrefixCase{"Zero", "abc", 0, ""}, PrefixCase{"EmptyText", "", 5, ""},
                      PrefixCase{"TwoByteFits", "aä", 3, "aä"}, PrefixCase{"TwoByteSplit", "aäb", 2, "a"},
                      PrefixCase{"TwoByteSplitAtStart", "ä", 1, ""},
                      PrefixCase{"ThreeByteAfterFirst", "a€b", 2, "a"},
                      PrefixCase{"ThreeByteAfterSecond", "a€b", 3, "a"},
                      PrefixCase{"ThreeByteWhole", "a€b", 4, "a€"}, PrefixCase{"FourByteSplit", "😀x", 3, ""},
                      PrefixCase{"FourByteWhole", "😀x", 4, "😀"},
                      PrefixCase{"BoundaryAfterMultibyte", "ääb", 4, "ää"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Files ------------------------------------------------------------------------------------------------

namespace {
// Reads without the code under test, so that a fault in ReadFileBytes can't hide one in
// WriteFileAtomic. A file that can't be opened gives an empty string, which is why the test for an
// empty file asks for its existence separately.
std::string ReadWithStream(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or cuts an existing one to nothing first, so cases in a loop can use the same
// path again.
void WriteWithStream(const std::string& Path, std::string_view Data) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
}
} // namespace

class TempDirTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& Name) const { return Dir + "/" + Name; }
    // Names only, without the contents of subfolders. They are sorted because directory_iterator
    // promises no order, and the tests compare whole lists.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Declared before Dir, which is initialised from it.
    TTempFolder Temp{"memlets-textfile"};
    const std::string Dir = Temp.Path();
};

using ReadFileBytesTest = TempDirTest;

TEST_F(ReadFileBytesTest, ReadsTheWholeFileByteForByte) {
    std::string data;
    // 7 and 256 have no common factor, so the pattern runs through all 256 byte values before it
    // repeats, NUL, CR and LF among them. A reader that changed line ends or stopped at a NUL
    // would be noticed.
    for (int i = 0; i < 200000; ++i)
        data += static_cast<char>(i * 7 % 256);
    WriteWithStream(PathOf("big.bin"), data);
    EXPECT_EQ(ReadFileBytes(PathOf("big.bin")), data);

    // An empty file is a valid result and not an error.
    WriteWithStream(PathOf("empty.txt"), "");
    EXPECT_EQ(ReadFileBytes(PathOf("empty.txt")), "");
}

TEST_F(ReadFileBytesTest, ReadsNoMoreThanItIsToldTo) {
    // The limit is inclusive: 100 bytes are read with a limit of 100, and 101 are refused. An
    // empty file passes even with a limit of 0.
    const struct {
        const char* Name;
        std::size_t Size, MaxBytes;
        bool Read;
    } cases[] = {
        {"as large as the most", 100, 100, true},
        {"a byte larger", 101, 100, false},
        {"far larger", 1 << 20, 100, false},
        {"empty", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string data(c.Size, 'n');
        WriteWithStream(PathOf("notes.dat"), data);
        try {
            EXPECT_EQ(ReadFileBytes(PathOf("notes.dat"), c.MaxBytes), data);
            // Reached only when the read did not throw, so a row that should have been refused
            // fails here; the catch block checks the opposite case.
            EXPECT_TRUE(c.Read);
        } catch (const ENotATextFile& e) {
            EXPECT_FALSE(c.Read);
            EXPECT_EQ(e.Message(),
                      PathOf("notes.dat") + " is larger than " + std::to_string(c.MaxBytes) + " bytes");
        }
    }
}

TEST_F(ReadFileBytesTest, MissingFileRaisesFOpenErrorNamingIt) {
    const std::string path = PathOf("missing.dat");
    try {
        ReadFileBytes(path);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Kann Datei " + path + " nicht öffnen");
    }
}

// Things that are no file, each made in Dir: Name, or a link Name to one in a folder of its own, which the
// reader or writer must neither wait on nor read, replace or write beside.
class NoFileTest : public TempDirTest {
protected:
    struct Case {
        const char* Name;
        // Makes the thing at Path and gives false if a system call failed. The tests then print
        // errno, so nothing may overwrite it in between.
        std::function<bool(const std::string& Path)> Make;
        // What the reader's message calls the thing. For a link this is the kind of its target, so
        // a link to a FIFO is reported as "a FIFO".
        const char* Kind;
    };
    static bool Fifo(const std::string& Path) { return ::mkfifo(Path.c_str(), 0600) == 0; }
    // A device of the test's own, as /dev/null: no device of the system is touched.
    static bool Device(const std::string& Path) {
        // Making a device node takes a privilege on Linux (CAP_MKNOD). Without it the result is
        // false, and the ASSERT_TRUE around Make ends the test with the reason.
        return ::mknod(Path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    // Gives a maker that puts the target into Other and then a link to it at Path; if the target
    // can't be made, no link is tried. The closure holds this, so it must not outlive the fixture.
    std::function<bool(const std::string&)> LinkTo(bool (*Make)(const std::string&), const char* Name) {
        return [this, Make, Name](const std::string& Path) {
            const std::string target = Other.Path() + "/" + Name;
            return Make(target) && ::symlink(target.c_str(), Path.c_str()) == 0;
        };
    }
    std::vector<Case> Cases() {
        return {{"a FIFO", Fifo, "a FIFO"},
                {"a link to a FIFO", LinkTo(Fifo, "fifo"), "a FIFO"},
                {"a device", Device, "a device"},
                {"a link to a device", LinkTo(Device, "null"), "a device"}};
    }
    // The counterpart of Entries for the folder of the link targets.
    std::vector<std::string> OtherEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Other.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Empties both folders but keeps them. Each case uses the path notes.dat again, and mkfifo,
    // mknod and symlink fail if the name is taken. remove_all takes away a link itself, not its
    // target.
    void Clear() {
        for (const std::string& dir : {Dir, Other.Path()})
            for (const auto& e : fs::directory_iterator(dir))
                fs::remove_all(e.path());
    }
    // Apart from Dir, so that a file written beside a link can be told from one written beside its
    // target.
    TTempFolder Other{"memlets-other"};
};

TEST_F(NoFileTest, ReadFileBytesRefusesItWithoutWaitingOnIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::string path = PathOf("notes.dat");
        ASSERT_TRUE(c.Make(path)) << std::strerror(errno);
        // Has to be there before the read starts: opening a FIFO for reading normally blocks until
        // a writer comes. The flag is looked at after the read.
        TFifoUnblocker unblocker(path);
        try {
            ReadFileBytes(path);
            // ADD_FAILURE goes on where FAIL would leave the test, so Clear still runs and the
            // remaining cases get their turn.
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), path + " is " + c.Kind + ", not a file");
        }
        EXPECT_FALSE(unblocker.Unblocked) << "the reader waited for a writer";
        Clear();
    }
}

// A refusal alone is not enough here: the state before and after is compared, since a write could
// fail and still have replaced the thing or left a temporary file.
TEST_F(NoFileTest, WriteFileAtomicNeitherReplacesItNorWritesBesideIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::string path = PathOf("notes.dat");
        ASSERT_TRUE(c.Make(path)) << std::strerror(errno);
        struct stat before {};
        // stat follows links, so for the link cases this describes the FIFO or device behind the
        // link. A regular file put in the link's place would show up as another mode and inode.
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Both folders are recorded, because a temporary file might be made beside the link or
        // beside its target.
        const std::vector<std::string> entries = Entries(), others = OtherEntries();
        try {
            WriteFileAtomic(path, "notes");
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, 5);
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // st_mode holds the file type as well as the permissions, so this also shows that the FIFO
        // or device is still one.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(Entries(), entries);
        EXPECT_EQ(OtherEntries(), others);

        // What lies beside what a link names is not the writer's to clear away.
        WriteWithStream(Other.Path() + "/fifo.0a1b2c3d.tmp", "not ours");
        // Both names have the form of a leftover of a link target, "fifo" or "null", and would go
        // if RemoveLeftoverWrites followed the link without looking at what it names.
        WriteWithStream(Other.Path() + "/null.0a1b2c3d.tmp", "not ours");
        RemoveLeftoverWrites(path);
        EXPECT_TRUE(fs::exists(Other.Path() + "/fifo.0a1b2c3d.tmp"));
        EXPECT_TRUE(fs::exists(Other.Path() + "/null.0a1b2c3d.tmp"));
        Clear();
    }
}

using WriteFileAtomicTest = TempDirTest;

TEST_F(WriteFileAtomicTest, WritesTheDataExactlyAndLeavesNoTemporaryFile) {
    // The s suffix keeps the bytes after the NUL; without it the literal would end there, and the
    // NUL, 01 and FF would never be tested.
    const std::string data = "Zeile 1\r\nä€\r\n\0\x01\xFF"s + std::string(100000, 'x');
    WriteFileAtomic(PathOf("notes.dat"), data);
    EXPECT_EQ(ReadWithStream(PathOf("notes.dat")), data);
    // The exact list proves two things at once: the file is there, and nothing else is.
    EXPECT_EQ(Entries(), std::vector<std::string>{"notes.dat"});
}

TEST_F(WriteFileAtomicTest, WritesAnEmptyFile) {
    WriteFileAtomic(PathOf("empty.dat"), "");
    ASSERT_TRUE(fs::exists(PathOf("empty.dat")));
    EXPECT_EQ(fs::file_size(PathOf("empty.dat")), 0u);
}

TEST_F(WriteFileAtomicTest, ReplacesAnExistingFileWithoutLeftovers) {
    // The old content is far longer than the new, so a write that did not replace it entirely
    // would leave a tail of "o" behind "short".
    WriteWithStream(PathOf("notes.dat"), std::string(5000, 'o'));
    WriteFileAtomic(PathOf("notes.dat"), "short");
    EXPECT_EQ(ReadWithStream(PathOf("notes.dat")), "short");
    EXPECT_EQ(Entries(), std::vector<std::string>{"notes.dat"});
}

TEST_F(WriteFileAtomicTest, ReplacedFileKeepsItsMode) {
    WriteWithStream(PathOf("notes.dat"), "old");
    // 0600 is narrower than the 0644 a new file commonly gets, so a replacement made with default
    // permissions would be noticed.
    ASSERT_EQ(::chmod(PathOf("notes.dat").c_str(), 0600), 0);
    WriteFileAtomic(PathOf("notes.dat"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(PathOf("notes.dat").c_str(), &st), 0);
    // The mask drops the file type from st_mode and leaves the permission bits with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(WriteFileAtomicTest, MissingFolderRaisesInvalidName) {
    try {
        WriteFileAtomic(PathOf("no-such-folder/notes.dat"), "data");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 3);
    }
    // The missing folder must not be created on the way to the error.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// What a killed write leaves lies beside the file a link names; only names the write itself makes go.
TEST_F(WriteFileAtomicTest, LeftoverWritesBesideTheLinkedFileAreRemoved) {
    fs::create_directory(PathOf("real"));
    WriteWithStream(PathOf("real/notes.dat"), "old");
    // The relative target is resolved from the folder that holds the link, so it names
    // real/notes.dat inside Dir.
    fs::create_symlink("real/notes.dat", PathOf("notes.dat"));
    // The form that is removed: the file's name, a dot, eight lowercase letters or digits, and
    // ".tmp".
    const std::vector<std::string> leftovers = {"notes.dat.0a1b2c3d.tmp", "notes.dat.zzzzzzzz.tmp"};
    // Near misses that must stay: capital letters, seven characters instead of eight, something
    // after ".tmp", something before the name, and a plain backup.
    const std::vector<std::string> others = {"notes.dat.0A1B2C3D.tmp", "notes.dat.0a1b2c3.tmp",
                                             "notes.dat.0a1b2c3d.tmp.bak", "xnotes.dat.0a1b2c3d.tmp",
                                             "notes.dat.bak"};
    for (const std::string& name : leftovers)
        WriteWithStream(PathOf("real/" + name), "half");
    for (const std::string& name : others)
        WriteWithStream(PathOf("real/" + name), "mine");
    // Fits the form exactly but lies in the link's folder. It stays, since only the folder of the
    // linked file is tidied.
    WriteWithStream(PathOf("notes.dat.0a1b2c3d.tmp"), "beside the link");

    RemoveLeftoverWrites(PathOf("notes.dat"));

    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(PathOf("real/" + name))) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(PathOf("real/" + name))) << name;
    EXPECT_EQ(ReadWithStream(PathOf("real/notes.dat")), "old");
    EXPECT_TRUE(fs::exists(PathOf("notes.dat.0a1b2c3d.tmp")));
}

// A file size limit makes write() fail with EFBIG once the limit is reached, as a full disk would.
class WriteFileAtomicLimitTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
        // write() return an error that the code under test can handle.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        // Limit and handler belong to the whole process and would otherwise reach into later
        // tests. The limit goes back first, so the signal is still ignored while it is in force.
        std::signal(SIGXFSZ, OldHandler);
        TempDirTest::TearDown();
    }
    void LimitFileSize(rlim_t Bytes) {
        rlimit lim = Saved;
        // Only the soft limit is lowered. The hard limit keeps its saved value, because a process
        // without privileges could not raise it again in TearDown.
        lim.rlim_cur = Bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    }
    rlimit Saved{};
    void (*OldHandler)(int) = SIG_DFL;
};

TEST_F(WriteFileAtomicLimitTest, FailedWriteKeepsTheOldFileWhole) {
    const std::string old = "00230017019801150115011MS Sans Serif\r\nalter Text\r\n";
    WriteWithStream(PathOf("notes.dat"), old);
    // Set after the old file is written, so that only the write under test meets the limit: it
    // wants 1000 bytes and may write 100.
    LimitFileSize(100);

    try {
        WriteFileAtomic(PathOf("notes.dat"), std::string(1000, 'n'));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // The limit is reported with the same code and text as a full disk.
        EXPECT_EQ(e.ErrorCode, 101);
        EXPECT_EQ(e.Message(), "Kapazität der Diskette/Festplatte erschöpft");
    }
    // The old content must be whole and the half-written temporary file gone; either check alone
    // would miss the other failure.
    EXPECT_EQ(ReadWithStream(PathOf("notes.dat")), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"notes.dat"});
}

TEST_F(WriteFileAtomicLimitTest, FailedFirstWriteLeavesNoFile) {
    LimitFileSize(100);
    EXPECT_THROW(WriteFileAtomic(PathOf("notes.dat"), std::string(1000, 'n')), EInOutError);
    // With no old file to keep, the folder must be empty afterwards: neither a cut-off notes.dat
    // nor a temporary file may remain.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}
