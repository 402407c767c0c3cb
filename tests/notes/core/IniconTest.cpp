// SPDX-License-Identifier: GPL-3.0-or-later
// One settings value: reading with its default, yes/no words, writing, and what a failed write says.
#include "Inicon.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "Utf16Le.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>

class IniconTest : public ::testing::Test {
protected:
    std::string Path(const char* Name = "Memlets.INI") const { return Dir.filePath(Name).toStdString(); }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on the disk before the next read.
    void Write(const std::string& Text) const { std::ofstream(Path(), std::ios::binary) << Text; }
    // Builds a new object at each call, so a value read through it comes from the file or the
    // default, not from an earlier object.
    TIniCon Entry(const std::string& Key, const std::string& Default = {}) const {
        TIniCon e("entry");
        e.IniFileName = Path();
        e.IniSection = "Memlets";
        e.IniEntry = Key;
        e.IniDefaultValue = Default;
        return e;
    }
    QTemporaryDir Dir;
};

TEST_F(IniconTest, MissingFileGivesTheDefaultAndStaysMissing) {
    EXPECT_EQ(Entry("Default", "00230017").ReadValue(), "00230017");
    EXPECT_FALSE(Entry("NoCloseQuery", "0").ReadBoolValue());
    // The default goes through the same yes/no words as a stored value, whatever its case.
    EXPECT_TRUE(Entry("NoCloseQuery", "TRUE").ReadBoolValue());
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(IniconTest, YesNoWords) {
    const struct {
        const char* Stored;
        bool Expected;
    } cases[] = {
        {"1", true},           {"true", true},   {"TRUE", true},       {"y", true},  {"Yes", true},
        {"wahr", true},        {"Wahr", true},   {"j", true},          {"ja", true}, {"jA", true},
        {"2", false},          {"no", false},    {"on", false},        {"0", false}, {"", false},
        {"yes please", false}, {"\"ja\"", true}, {"J\xC3\xA4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        Write(std::string("[Memlets]\r\nNoCloseQuery=") + c.Stored + "\r\n");
        // The default is "1", so each false row shows that the stored value decided. Even an empty
        // value counts as stored and does not fall back to the default. Quotes around a word are
        // dropped, and the whole word must match: "yes please" is false.
        EXPECT_EQ(Entry("NoCloseQuery", "1").ReadBoolValue(), c.Expected);
    }
}

TEST_F(IniconTest, EmptySectionSwitchesTheEntryOff) {
    Write("[Memlets]\r\nDefault=stored\r\n");
    TIniCon e = Entry("Default", "1");
    e.IniSection.clear();
    // Not even the default "1" is returned without a section, and the write below does nothing and
    // raises nothing.
    EXPECT_EQ(e.ReadValue(), "");
    EXPECT_FALSE(e.ReadBoolValue());
    e.WriteValue("changed");
    std::ifstream in(Path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Memlets]\r\nDefault=stored\r\n");
}

TEST_F(IniconTest, KeyAndFileFallBacks) {
    Write("[Memlets]\r\nIniCon=by name\r\n");
    // IniEntry is left unset here, so the name given to the constructor serves as the key.
    TIniCon e("IniCon");
    e.IniFileName = Path();
    e.IniSection = "Memlets";
    EXPECT_EQ(e.ReadValue(), "by name");

    // Without a file name, the settings file beside the program, by the program's own name.
    e.IniFileName.clear();
    EXPECT_EQ(e.ResolvedFileName(), ChangeFileExt(ExeFileName(), ".INI"));
}

TEST_F(IniconTest, LongValueIsCut) {
    Write("[Memlets]\r\nDefault=" + std::string(1500, 'v') + "\r\n");
    // The end is dropped without an error: of 1500 characters the last 477 are lost.
    EXPECT_EQ(Entry("Default").ReadValue(), std::string(1023, 'v'));
}

TEST_F(IniconTest, WriteThenReadAndChangesMadeByHandAreSeen) {
    TIniCon e = Entry("Default", "none");
    e.WriteValue("first");
    EXPECT_EQ(e.ReadValue(), "first");
    Write("[memlets]\r\ndefault=edited by hand\r\n");
    // The same object sees the new text, so it must not cache what it wrote. Section and key are
    // also found in lower case.
    EXPECT_EQ(e.ReadValue(), "edited by hand");
    EXPECT_EQ(Entry("NoCloseQuery", "0").ReadValue(), "0");
}

// "Define default" into a settings file saved by a Windows editor, with a byte order mark.
TEST_F(IniconTest, WriteIntoAMarkedFileReadsBack) {
    // The spaces stand inside the value and must all survive. The last letter before them takes
    // two bytes in UTF-8 but one unit in UTF-16, so the second file only reads back equal if the
    // value is converted both ways.
    const std::string record =
        "00230017019801150115011Gr\xC3\xBC" + std::string(28, ' ') + "08000000000000000016777215";
    const struct {
        const char* Name;
        std::string File;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF[Memlets]\r\nDefault=old\r\nNoCloseQuery=ja\r\n"},
        {"UTF-16LE", Utf16Le(u"[Memlets]\r\nDefault=old\r\nNoCloseQuery=ja\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.File);
        Entry("Default").WriteValue(record);
        EXPECT_EQ(Entry("Default", "none").ReadValue(), record);
        // The neighbouring key must outlive the write; with the default "0", true can only come
        // from the stored "ja".
        EXPECT_TRUE(Entry("NoCloseQuery", "0").ReadBoolValue());
        std::ifstream in(Path(), std::ios::binary);
        // In the UTF-8 case these three bytes are the whole mark. Losing it would change how the
        // file is read next time.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 3), c.File.substr(0, 3));
    }
}

TEST_F(IniconTest, FailedWriteNamesTheFile) {
    TIniCon e = Entry("Default");
    // The folder "missing" does not exist, so the file cannot be created there.
    e.IniFileName = Path("missing/Memlets.INI");
    try {
        e.WriteValue("x");
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // WriteValue throws.
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Kann nicht nach " + Path("missing/Memlets.INI") + " schreiben");
    }
}
