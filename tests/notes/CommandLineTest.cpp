// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's reading and the requests a later start hands to the running program: what the end-to-end
// test cannot reach without starting programs.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {
QStringList Args(std::initializer_list<const char*> Words) {
    QStringList args{QStringLiteral("/usr/bin/Memlets")};
    for (const char* word : Words)
        args << QString::fromUtf8(word);
    return args;
}

// The toolkit's own options (the session manager restarts a program with -session) are no error and no
// text, in either spelling, with their value attached or following.
TEST(CommandLine, LeavesTheToolkitsOptionsAlone) {
    const struct {
        QStringList Args;
        TCommand::TKind Kind;
        QString Text;
    } cases[] = {
        {Args({"-session", "1a2b3c", "--new", "x"}), TCommand::New, "x"},
        {Args({"--platform=xcb", "-reverse", "--hide"}), TCommand::Hide, ""},
        {Args({"-display", ":3", "-name", "n", "--new", "a", "-style", "fusion", "b"}), TCommand::New, "a b"},
        {Args({"-session=abc"}), TCommand::Start, ""},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, TCommandLine::Run)
            << c.Args.join(' ').toStdString() << ": " << line.Error.toStdString();
        EXPECT_EQ(line.Command.Kind, c.Kind) << c.Args.join(' ').toStdString();
        EXPECT_EQ(line.Command.Text, c.Text) << c.Args.join(' ').toStdString();
    }
}

TEST(CommandLine, WhereTheNewTextComesFrom) {
    EXPECT_EQ(ParseCommandLine(Args({"--new", "-"})).TextFrom, TCommandLine::StandardInput);
    // A dash among other words is text.
    const TCommandLine words = ParseCommandLine(Args({"--new", "-", "x"}));
    EXPECT_EQ(words.TextFrom, TCommandLine::NewText);
    EXPECT_EQ(words.Command.Text, "- x");
    const TCommandLine file = ParseCommandLine(Args({"--new-from-file", "a b.txt", "--store", "/s"}));
    EXPECT_EQ(file.TextFrom, TCommandLine::File);
    EXPECT_EQ(file.FileName, "a b.txt");
    EXPECT_EQ(file.StoreFolder, "/s");
    EXPECT_EQ(ParseCommandLine(Args({"--new-from-file", ""})).Action, TCommandLine::Bad);
    EXPECT_EQ(ParseCommandLine(Args({"--store", "/a", "--store", "/b"})).Action, TCommandLine::Bad);
}

// A request carries the text whole, whatever it holds; what is no request of ours is refused.
TEST(CommandLine, RequestsAndAnswersCarryTheirTextWhole) {
    for (const QString& text :
         {QString(), QStringLiteral("one"), QStringLiteral("two\nlines\n"),
          QStringLiteral("Grüße \u20ac \U0001F600 OK\tERR"), QString(70000, QChar('x'))}) {
        const QByteArray request = EncodeRequest({TCommand::New, text});
        EXPECT_FALSE(request.contains('\n'));
        const auto back = DecodeRequest(request);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Kind, TCommand::New);
        EXPECT_EQ(back->Text, text);
        for (const bool ok : {true, false}) {
            const QByteArray answer = EncodeAnswer({ok, text});
            EXPECT_FALSE(answer.contains('\n'));
            EXPECT_EQ(DecodeAnswer(answer), (TAnswer{ok, text}));
        }
    }
    for (const TCommand::TKind kind :
         {TCommand::Start, TCommand::Show, TCommand::Hide, TCommand::Toggle, TCommand::List, TCommand::Quit})
        EXPECT_EQ(DecodeRequest(EncodeRequest({kind, {}})), (TCommand{kind, {}}));
    // The plain start's request is the one every version of the program sends.
    EXPECT_EQ(EncodeRequest({TCommand::Start, {}}), "New");
    for (const char* junk : {"", "new", "NEW !!notbase64", "SHOW extra", "QUITX"})
        EXPECT_FALSE(DecodeRequest(junk)) << junk;
    // The plain "OK" of an older program answers a start.
    EXPECT_EQ(DecodeAnswer("OK"), (TAnswer{true, {}}));
}

TEST(CommandLine, ListLines) {
    EXPECT_EQ(FirstLineOf(QStringLiteral("first\tcolumn\r\nsecond\n")), "first column");
    EXPECT_EQ(FirstLineOf(QStringLiteral("no break")), "no break");
    EXPECT_EQ(FirstLineOf(QString()), "");
    EXPECT_EQ(FormatNoteLines({{1, true, "a"}, {12, false, ""}}), "1\tvisible\ta\n12\thidden\t\n");
}
} // namespace
