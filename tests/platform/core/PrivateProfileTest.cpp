// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateProfile.h"
#include "TempFolder.h"

#include "RawFile.h"
#include "Utf16Le.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {
std::string Repeat(std::size_t Count, char C) { return std::string(Count, C); }
} // namespace

// Gives each test a folder of its own and the path of an ini file in it. The file itself is not
// created, so a test decides whether it is missing, empty, filled or something other than a file.
class ProfileDirTest : public ::testing::Test {
protected:
    void SetUp() override { Ini = Dir + "/memlets.ini"; }
    // Has to be declared before Dir, which is initialised from it; members are set up in the order
    // of their declaration.
    TTempFolder Temp{"memlets-profile"};
    const std::string Dir = Temp.Path();
    std::string Ini;
};

// ---- Reading ----------------------------------------------------------------------------------------------

struct ReadCase {
    const char* Name;
    // An empty optional and an empty string are different cases: no file at all against a file of
    // no bytes.
    std::optional<std::string> Contents; // no file when empty
    const char* Section;
    const char* Key;
    std::string Expected;
};

// Failures name the case, not the bytes of the struct.
void PrintTo(const ReadCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The parameter comes in through WithParamInterface, so the plain fixture stays usable for the
// tests without a table.
class ProfileReadTest : public ProfileDirTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReadsTheValue) {
    const auto& c = GetParam();
    if (c.Contents) WriteRaw(Ini, *c.Contents);
    // "dflt" is the value of no key in the table, so getting it back means that the key was not
    // found.
    EXPECT_EQ(GetPrivateProfileString(c.Section, c.Key, "dflt", Ini), c.Expected);
}

// Blanks are trimmed first, then one matching pair of quotes is removed, so ' a ' keeps its inner
// blanks and ""a"" becomes "a". A value is cut to 1023 bytes, but not inside a UTF-8 character:
// after 1022 letters the two bytes of ä would end at 1024, so both go, while after 1021 they end
// at 1023 and stay. In Windows-1252 text the same cut falls after any byte, so \xFC stays as byte
// 1023 and \xA9 goes.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileReadTest,
    ::testing::Values(
        ReadCase{"NamesIgnoreCase", "[Options]\r\nFontName=Arial\r\n", "OPTIONS", "fontname", "Arial"},
        ReadCase{"BlanksAndTabsAroundNamesAndValues",
                 " \t[ \tOptions\t ] \r\n \t Font Name \t=\t Arial  Narrow \t\r\n", "Options", "Font Name",
                 "Arial  Narrow"},
        ReadCase{"DoubleQuotesRemoved", "[S]\r\nk=\"a b\"\r\n", "S", "k", "a b"},
        ReadCase{"SingleQuotesRemovedAfterTrimming", "[S]\r\nk= \t'a b' \r\n", "S", "k", "a b"},
        ReadCase{"QuotesRemovedOnlyOnce", "[S]\r\nk=\"\"a\"\"\r\n", "S", "k", "\"a\""},
        ReadCase{"BlanksInsideQuotesKept", "[S]\r\nk=' a '\r\n", "S", "k", " a "},
        ReadCase{"UnmatchedQuotesKept", "[S]\r\nk=\"abc'\r\n", "S", "k", "\"abc'"},
        ReadCase{"QuoteAtOneEndKept", "[S]\r\nk=abc\"\r\n", "S", "k", "abc\""},
        ReadCase{"LoneQuoteKept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        ReadCase{"CommentedKeysIgnored", "[S]\r\n;k=commented\r\n \t; k=indented\r\nk=real\r\n", "S", "k",
                 "real"},
        ReadCase{"CommentedHeaderOpensNoSection", ";[S]\r\nk=no\r\n[S]\r\nk=yes\r\n", "S", "k", "yes"},
        ReadCase{"KeyBeforeAnySectionIgnored", "k=no\r\n[S]\r\nx=1\r\n", "S", "k", "dflt"},
        ReadCase{"KeyOfTheNextSectionNotFound", "[S]\r\nx=1\r\n[T]\r\nk=no\r\n", "S", "k", "dflt"},
        ReadCase{"TextAfterTheHeaderIgnored", "[S] ; the options\r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"FirstDuplicateSectionWins", "[S]\r\nk=1\r\n[T]\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
        ReadCase{"LaterDuplicateSectionIgnoredEntirely", "[S]\r\nk=1\r\n[s]\r\nonly=2\r\n", "S", "only",
                 "dflt"},
        ReadCase{"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[S]\r\nk\r\n", "S", "k", "dflt"},
        ReadCase{"OnlyTheFirstEqualsSplits", "[S]\r\nk = a=b \r\n", "S", "k", "a=b"},
        ReadCase{"LfLineEnds", "[A]\na=1\n[S]\nk=v\n", "S", "k", "v"},
        ReadCase{"CrLineEnds", "[A]\ra=1\r[S]\rk=v\r", "S", "k", "v"},
        ReadCase{"LastLineWithoutLineEnd", "[S]\r\nk=v", "S", "k", "v"},
        ReadCase{"EmptyValueIsNoDefault", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"BlankValueIsEmpty", "[S]\r\nk= \t \r\n", "S", "k", ""},
        ReadCase{"MissingSection", "[S]\r\nk=v\r\n", "T", "k", "dflt"},
        ReadCase{"MissingKey", "[S]\r\nk=v\r\n", "S", "x", "dflt"},
        ReadCase{"EmptyFile", "", "S", "k", "dflt"}, ReadCase{"MissingFile", std::nullopt, "S", "k", "dflt"},
        ReadCase{"Windows1252BytesUnchanged", "[S]\r\nk=\xE4rger \x80\r\n", "S", "k", "\xE4rger \x80"},
        ReadCase{"LongValueCut", "[S]\r\nk=" + Repeat(1500, 'x') + "\r\n", "S", "k", Repeat(1023, 'x')},
        ReadCase{"Utf8CutBeforeASplitCharacter", "[S]\r\nk=" + Repeat(1022, 'a') + "äb\r\n", "S", "k",
                 Repeat(1022, 'a')},
        ReadCase{"Utf8CharacterEndingAtTheLimitKept", "[S]\r\nk=" + Repeat(1021, 'a') + "äb\r\n", "S", "k",
                 Repeat(1021, 'a') + "ä"},
        // 0xA9 looks like a UTF-8 continuation byte; in Windows-1252 text it is a character of its own.
        ReadCase{"Windows1252CutAtTheByte", "[S]\r\nk=" + Repeat(1022, 'a') + "\xFC\xA9\r\n", "S", "k",
                 Repeat(1022, 'a') + "\xFC"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

using ProfileReadFailureTest = ProfileDirTest;

TEST_F(ProfileReadFailureTest, MissingFileIsNotCreated) {
    EXPECT_EQ(GetPrivateProfileString("S", "k", "dflt", Ini), "dflt");
    // Asking for a value must leave no trace on disk.
    EXPECT_FALSE(fs::exists(Ini));
}

TEST_F(ProfileReadFailureTest, UnreadableFileGivesTheDefault) {
    // A folder under the file's name exists but cannot be read as a file, not even by root, so
    // this works whoever runs the tests.
    fs::create_directory(Ini);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "dflt", Ini), "dflt");
}

// ---- Writing ----------------------------------------------------------------------------------------------

struct WriteCase {
    const char* Name;
    // As in ReadCase, an empty optional leaves the file out, while an empty string makes an empty
    // one.
    std::optional<std::string> Before; // no file when empty
    const char* Section;
    const char* Key;
    const char* Value;
    // The whole file, byte for byte, so that a row also shows what the write must leave alone.
    std::string After;
};

// gtest finds this overload through the type of its argument, so it has to stay in the same
// namespace as WriteCase.
void PrintTo(const WriteCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProfileWriteTest : public ProfileDirTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteTest, WritesTheFile) {
    const auto& c = GetParam();
    if (c.Before) WriteRaw(Ini, *c.Before);
    // Stops the test on failure, as comparing the file would then tell nothing more.
    ASSERT_TRUE(WritePrivateProfileString(c.Section, c.Key, c.Value, Ini));
    EXPECT_EQ(ReadRaw(Ini), c.After);
}

// A new key goes below the last key of its section, ahead of the blank lines that follow. A
// comment is no key, so under "[A]" with only ";k=old" the new line comes right after the header.
// LF and CR ends turn into CR LF throughout the file, and a last line without an end gets one. In
// names and values each line break character becomes one blank, so "one\r\ntwo" gets two. The row
// with zero bytes needs the s suffix, since a plain literal would end at the first zero when
// turned into a string.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"MissingFileCreated", std::nullopt, "Options", "Font", "Arial",
                  "[Options]\r\nFont=Arial\r\n"},
        WriteCase{"EmptyFileFilled", "", "Options", "Font", "Arial", "[Options]\r\nFont=Arial\r\n"},
        WriteCase{"NewKeyAfterTheLastKeyOfItsSection", "[A]\r\na=1\r\n;note\r\nb=2\r\n\r\n[B]\r\nc=3\r\n",
                  "a", "New", "v", "[A]\r\na=1\r\n;note\r\nb=2\r\nNew=v\r\n\r\n[B]\r\nc=3\r\n"},
        WriteCase{"NewKeyRightAfterTheHeaderOfASectionWithoutKeys", "[A]\r\n;k=old\r\n\r\n[B]\r\nc=3\r\n",
                  "A", "k", "v", "[A]\r\nk=v\r\n;k=old\r\n\r\n[B]\r\nc=3\r\n"},
        WriteCase{
            "ValueReplacedInPlace",
            "; Memlets\r\n\r\n[Options]\r\n  Font =  Arial \r\nSize\t=\t10\r\n\r\n[Window]\r\n Left = 5 \r\n",
            "Options", "Size", "12",
            "; Memlets\r\n\r\n[Options]\r\n  Font =  Arial \r\nSize=12\r\n\r\n[Window]\r\n Left = 5 \r\n"},
        // The key keeps its spelling and indentation from the file; only the blanks around "=" go.
        WriteCase{"KeyOfOtherCaseReplaced", "[options]\r\n  DEFAULT = old\r\nx=1\r\n", "Options", "default",
                  "new", "[options]\r\n  DEFAULT=new\r\nx=1\r\n"},
        WriteCase{"OnlyTheFirstDuplicateKeyReplaced", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3",
                  "[A]\r\nk=3\r\nk=2\r\n"},
        WriteCase{"OnlyTheFirstDuplicateSectionReplaced", "[A]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "3",
                  "[A]\r\nk=3\r\n[A]\r\nk=2\r\n"},
        WriteCase{"NewKeyGoesToTheFirstDuplicateSection", "[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", "3",
                  "[A]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n"},
        WriteCase{"NewSectionAppended", "[A]\r\na=1\r\n", "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewSectionAfterAMissingLineEnd", "[A]\r\na=1", "B", "b", "2",
                  "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        WriteCase{"NewKeyAfterAMissingLineEnd", "[A]\r\na=1", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
        WriteCase{"OtherLineEndsBecomeCrLf", "[A]\na=1\r[B]\r\nb=2", "A", "a", "9",
                  "[A]\r\na=9\r\n[B]\r\nb=2\r\n"},
        WriteCase{"ZeroBytesKept", "[A]\r\na=1\r\nx\0y\r\n"s, "A", "a", "9", "[A]\r\na=9\r\nx\0y\r\n"s},
        WriteCase{"LineBreaksInTheValueBecomeBlanks", "[A]\r\n", "A", "k", "one\r\ntwo\nthree\rfour",
                  "[A]\r\nk=one  two three four\r\n"},
        WriteCase{"LineBreaksInTheNamesBecomeBlanks", std::nullopt, "A\r\nB", "k\nx", "v",
                  "[A  B]\r\nk x=v\r\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Written and Read are kept apart because a value need not come back as it went in: outer blanks
// are lost.
struct RoundTripCase {
    const char* Name;
    const char* Written;
    const char* Read;
};

void PrintTo(const RoundTripCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProfileRoundTripTest : public ProfileDirTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ProfileRoundTripTest, ReadsBackWhatWasWritten) {
    // Puts a value there first, so that the write under test replaces one instead of creating the
    // file. An empty value must then win over the old one.
    ASSERT_TRUE(WritePrivateProfileString("Options", "Key", "old value", Ini));
    ASSERT_TRUE(WritePrivateProfileString("Options", "Key", GetParam().Written, Ini));
    // Asks in lower case for names written with capitals, so the lookup has to ignore case here as
    // well.
    EXPECT_EQ(GetPrivateProfileString("options", "key", "dflt", Ini), GetParam().Read);
}

// The file has no byte order mark, so the bytes pass through unconverted: \xFC comes back as the
// same single byte and not as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileRoundTripTest,
    ::testing::Values(RoundTripCase{"Plain", "Arial", "Arial"}, RoundTripCase{"Empty", "", ""},
                      RoundTripCase{"WithEquals", "a=b", "a=b"}, RoundTripCase{"Utf8", "Grüße €", "Grüße €"},
                      RoundTripCase{"Windows1252", "gr\xFC\xDFt", "gr\xFC\xDFt"},
                      // Windows trims the value on read, so outer blanks do not survive.
                      RoundTripCase{"OuterBlanksTrimmed", "  two words \t", "two words"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Files with a byte order mark -------------------------------------------------------------------------

namespace {
// A std::string, so that + joins it to the literals in the table.
const std::string Utf8Mark = "\xEF\xBB\xBF";
} // namespace

// Before and After are the raw bytes of the file, in its own encoding; Read, Value and ReadBack
// are what the caller passes or gets. They are std::string because UTF-16 text has zero bytes in
// it, which would end a plain C string.
struct MarkedCase {
    const char* Name;
    std::string Before;
    std::string Read; // [Memlets] Default before the write, "dflt" when missing
    std::string Value;
    std::string After;
    // Differs from Value when the caller's bytes were converted on their way into the file.
    std::string ReadBack;
    // Shows that a neighbouring key survives the write and can still be read. Only the rows that
    // start from a bare mark have no such key and set "dflt".
    const char* Other = "1"; // [Memlets] NoCloseQuery after the write
};

void PrintTo(const MarkedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProfileMarkTest : public ProfileDirTest, public ::testing::WithParamInterface<MarkedCase> {};

// Reads before and after the write, so one row covers decoding the file as found, the bytes
// written, and decoding them again.
TEST_P(ProfileMarkTest, ReadAndWrittenInTheFilesOwnEncoding) {
    const auto& c = GetParam();
    WriteRaw(Ini, c.Before);
    EXPECT_EQ(GetPrivateProfileString("Memlets", "Default", "dflt", Ini), c.Read);
    ASSERT_TRUE(WritePrivateProfileString("Memlets", "Default", c.Value, Ini));
    // Checked on the raw bytes, as reading back alone would also succeed if the file had been
    // turned into another encoding.
    EXPECT_EQ(ReadRaw(Ini), c.After);
    EXPECT_EQ(GetPrivateProfileString("Memlets", "Default", "dflt", Ini), c.ReadBack);
    EXPECT_EQ(GetPrivateProfileString("Memlets", "NoCloseQuery", "dflt", Ini), c.Other);
}

// The mark decides the file's encoding, and a write keeps both. Callers get UTF-8 from a UTF-16
// file: U+20AC is read as E2 82 AC. A value that is not valid UTF-8 is taken as Windows-1252, so
// "gr\xFC\xDF" is stored as U+00FC and U+00DF and read back as C3 BC C3 9F. An odd byte at the end
// is half a unit and no text; it stays the last byte, even when the line before it gains a line
// end.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileMarkTest,
    ::testing::Values(
        MarkedCase{"NoMark", "[Memlets]\r\nDefault=old\r\nNoCloseQuery=1\r\n", "old", "neu \xC3\xA4",
                   "[Memlets]\r\nDefault=neu \xC3\xA4\r\nNoCloseQuery=1\r\n", "neu \xC3\xA4"},
        MarkedCase{"Utf8Mark", Utf8Mark + "[Memlets]\r\nDefault=old\r\nNoCloseQuery=1\r\n", "old",
                   "neu \xC3\xA4", Utf8Mark + "[Memlets]\r\nDefault=neu \xC3\xA4\r\nNoCloseQuery=1\r\n",
                   "neu \xC3\xA4"},
        MarkedCase{"Utf8MarkAlone", Utf8Mark, "dflt", "v", Utf8Mark + "[Memlets]\r\nDefault=v\r\n", "v",
                   "dflt"},
        MarkedCase{"Utf16", Utf16Le(u"[Memlets]\r\nDefault=\u00C4rger\r\nNoCloseQuery=1\r\n"), "\xC3\x84rger",
                   "neu \xC3\xA4 \xE2\x82\xAC",
                   Utf16Le(u"[Memlets]\r\nDefault=neu \u00E4 \u20AC\r\nNoCloseQuery=1\r\n"),
                   "neu \xC3\xA4 \xE2\x82\xAC"},
        MarkedCase{"Utf16MarkAlone", Utf16Le(u""), "dflt", "v", Utf16Le(u"[Memlets]\r\nDefault=v\r\n"), "v",
                   "dflt"},
        MarkedCase{"Utf16NewKeyAndOtherLineEnds", Utf16Le(u"; \U0001F600\n[Memlets]\rNoCloseQuery=1"), "dflt",
                   "v", Utf16Le(u"; \U0001F600\r\n[Memlets]\r\nNoCloseQuery=1\r\nDefault=v\r\n"), "v"},
        MarkedCase{"Utf16ValueInWindows1252", Utf16Le(u"[Memlets]\r\nDefault=old\r\nNoCloseQuery=1\r\n"),
                   "old", "gr\xFC\xDF", Utf16Le(u"[Memlets]\r\nDefault=gr\u00FC\u00DF\r\nNoCloseQuery=1\r\n"),
                   "gr\xC3\xBC\xC3\x9F"},
        MarkedCase{"Utf16OddByteKept", Utf16Le(u"[Memlets]\r\nNoCloseQuery=1\r\nDefault=old") + "\x41", "old",
                   "v", Utf16Le(u"[Memlets]\r\nNoCloseQuery=1\r\nDefault=v\r\n") + "\x41", "v"},
        // A lone surrogate reads as U+FFFD and is written back as the unit it was.
        MarkedCase{"Utf16LoneSurrogatesKept",
                   Utf16Le(u"[Memlets]\r\nDefault=\xDC00x\xD800\r\nNoCloseQuery=1\r\nOther=\xDC00\xD83D"),
                   "\xEF\xBF\xBDx\xEF\xBF\xBD", "v",
                   Utf16Le(u"[Memlets]\r\nDefault=v\r\nNoCloseQuery=1\r\nOther=\xDC00\xD83D\r\n"), "v"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

using ProfileWriteFailureTest = ProfileDirTest;

TEST_F(ProfileWriteFailureTest, MissingFolderFails) {
    // The write may create the file but not the folder it lies in.
    const std::string ini = Dir + "/no-such-folder/memlets.ini";
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", ini));
    // Also false if the folder had been made without the file; what counts is that no file is left
    // behind after a failure.
    EXPECT_FALSE(fs::exists(ini));
}

// A file we cannot read may hold settings we would lose, even where we could replace it.
TEST_F(ProfileWriteFailureTest, WriteOnlyFileIsNotOverwritten) {
    // Permission bits do not hold root back, so the file would be readable and the write would
    // succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
    const std::string old = "[S]\r\nother=1\r\n";
    WriteRaw(Ini, old);
    // Leaves the owner only the right to write, so opening the file for writing would work while
    // reading it fails.
    ASSERT_EQ(::chmod(Ini.c_str(), 0200), 0);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", Ini));
    // The right to read has to be given back first, or the check below could not see the contents.
    ASSERT_EQ(::chmod(Ini.c_str(), 0600), 0);
    EXPECT_EQ(ReadRaw(Ini), old);
}

// The same rule where root runs the tests: a link to itself is there but cannot be opened.
TEST_F(ProfileWriteFailureTest, LinkLoopIsNotReplaced) {
    // The target is relative and so names the link itself. Following it never arrives at a file,
    // and opening it fails for every user.
    fs::create_symlink("memlets.ini", Ini);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", Ini));
    // is_symlink looks at the link without following it, which a check for existence would do and
    // then fail on the loop.
    EXPECT_TRUE(fs::is_symlink(Ini));
}
