// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysUtils.h"
#include "FileNames.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

// One row of the table below: the code handed to InOutErrorMessage and the German text expected
// back.
struct MessageCase {
    int Code;
    const char* Message;
};

class InOutErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(InOutErrorMessageTest, GivesTheMessageForTheCode) {
    EXPECT_EQ(InOutErrorMessage(GetParam().Code), GetParam().Message);
    // The exception made from the code carries the same message and the code.
    const EInOutError e(GetParam().Code);
    EXPECT_EQ(e.Message(), GetParam().Message);
    EXPECT_EQ(e.ErrorCode, GetParam().Code);
}

// Code 32 stands for a code without a text of its own: it gets the general wording with the number
// appended, "I/O-Fehler 32". The other rows each have a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Codes, InOutErrorMessageTest,
    ::testing::Values(MessageCase{2, "Datei nicht gefunden"}, MessageCase{3, "Ungültiger Dateiname"},
                      MessageCase{4, "Zu viele Dateien geöffnet"}, MessageCase{5, "Dateizugriff verweigert"},
                      MessageCase{100, "Lesen nach Dateiende (EOF)"},
                      MessageCase{101, "Kapazität der Diskette/Festplatte erschöpft"},
                      MessageCase{106, "Ungültige numerische Eingabe"}, MessageCase{32, "I/O-Fehler 32"}));

// A real folder, so that "parent exists" and "parent missing" mean what they say.
class ErrnoToErrorCodeTest : public ::testing::Test {
protected:
    // Temp has to stay above Dir: members are initialised in the order they are declared, and Dir
    // takes its value from Temp.Path().
    TTempFolder Temp{"memlets-sysutils"};
    const std::string Dir = Temp.Path();
};

// The same ENOENT gives two codes, depending on the parent folder. Dir exists, so only the file is
// missing and the code is 2; Dir/missing does not exist, so the name itself counts as invalid and
// the code is 3.
TEST_F(ErrnoToErrorCodeTest, MissingEntryIsNotFoundOrInvalidNameByItsFolder) {
    EXPECT_EQ(ErrnoToErrorCode(ENOENT, Dir + "/Memlets.dat"), 2);
    EXPECT_EQ(ErrnoToErrorCode(ENOENT, Dir + "/missing/Memlets.dat"), 3);
    // Without a path there is no folder to look at, and the code is 2.
    EXPECT_EQ(ErrnoToErrorCode(ENOENT), 2);
}

TEST_F(ErrnoToErrorCodeTest, MapsErrnoToTheWindowsCode) {
    const std::string path = Dir + "/Memlets.dat";
    // Three different errno values share code 5, so the way back from code to errno is not unique.
    const struct {
        int Errno;
        int Code;
    } cases[] = {{EACCES, 5}, {EROFS, 5}, {EPERM, 5}, {ENOSPC, 101}, {EMFILE, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrnoToErrorCode(c.Errno, path), c.Code) << "errno " << c.Errno;
}

TEST_F(ErrnoToErrorCodeTest, RaiseLastOSErrorThrowsTheMappedCode) {
    try {
        RaiseLastOSError(ENOENT, Dir + "/missing/Memlets.dat");
        // Reached only if nothing was thrown. The missing folder makes the expected code 3, which
        // shows that the path takes part in the mapping here too.
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Message(), "Ungültiger Dateiname");
    }
}

struct ExtCase {
    const char* FileName;
    const char* Ext;
    const char* Result;
};

class ChangeFileExtTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ChangeFileExtTest, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(ChangeFileExt(GetParam().FileName, GetParam().Ext), GetParam().Result);
}

// Only a dot in the last path component starts an extension: "/a.b/Memlets" gets ".dat" appended,
// and "/a/x.y.z" loses just ".z". Ext brings its own dot.
INSTANTIATE_TEST_SUITE_P(Names, ChangeFileExtTest,
                         ::testing::Values(ExtCase{"/a/Memlets", ".dat", "/a/Memlets.dat"},
                                           ExtCase{"/a/Memlets.exe", ".dat", "/a/Memlets.dat"},
                                           ExtCase{"/a.b/Memlets", ".dat", "/a.b/Memlets.dat"},
                                           ExtCase{"/a/x.y.z", ".dat", "/a/x.y.dat"},
                                           ExtCase{"Memlets.exe", ".dat", "Memlets.dat"},
                                           ExtCase{"Memlets", ".ini", "Memlets.ini"}));

// "Memlets.*" also takes the bare "Memlets", yet not "Memlets2". Case is ignored for ASCII
// letters, while "Ä" and "ä" stay different.
TEST(MatchesMaskTest, WindowsWildcardRules) {
    const struct {
        const char* Name;
        const char* Mask;
        bool Matches;
    } cases[] = {
        {"Memlets", "Memlets.*", true},     {"Memlets.dat", "Memlets.*", true},
        {"memlets.INI", "Memlets.*", true}, {"Memlets.dat.bak1", "Memlets.*", true},
        {"Memlets2", "Memlets.*", false},   {"MyMemlets.dat", "Memlets.*", false},
        {"Memlets.", "Memlets.*", true},    {"notes.txt", "*.txt", true},
        {"notes.txt", "n?tes.*", true},     {"notes", "n?tes.txt", false},
        {"Ärger.txt", "ärger.txt", false},  {"a.b.c", "*.c", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " ~ " << c.Mask;
}
