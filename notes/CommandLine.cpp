// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "TextFile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <memory>

namespace {
// The context of the command line's texts.
class TCommandLineText {
    // Gives the class a static tr() under the context CommandLine, so that free functions and
    // TOptions, which are no QObjects, can translate. The translations are looked up by this
    // context: renaming it loses them.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// The options of QGuiApplication and QApplication, which take them out of the arguments themselves. Qt
// accepts each with one dash or two; those with a value take the next argument.
struct TToolkitOption {
    const char* Name;
    // True when the option takes a value, either as the next argument or attached with "=".
    bool HasValue;
};
constexpr std::array<TToolkitOption, 19> ToolkitOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowtitle", true},
    {"qwindowicon", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"widgetcount", false},
}};

// The arguments without the toolkit's options: the session manager starts a program again with -session.
QStringList WithoutToolkitOptions(const QStringList& Arguments) {
    // The result goes to QCommandLineParser::parse(), which takes the first element for the
    // program's name, so element 0 is kept whatever it looks like.
    QStringList out;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& argument = Arguments[i];
        if (i == 0 || argument == QLatin1String("--") || !argument.startsWith(QLatin1Char('-'))) {
            out << argument;
            continue;
        }
        // Both "-style" and "--style" give "style". With "--style=fusion" the name is cut at the
        // "=" and the value counts as attached, so the argument after it is left alone. A lone "-"
        // gives an empty name, matches nothing and stays, as --new needs it for the standard
        // input.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool valueAttached = equals >= 0;
        if (valueAttached) name.truncate(equals);
        bool toolkit = false;
        for (const TToolkitOption& option : ToolkitOptions) {
            if (name != QLatin1String(option.Name)) continue;
            toolkit = true;
            // Steps over the value too: of "-session", "abc", "--show" only "--show" remains. When
            // the value is absent at the end of the list, the index just passes the end and the
            // loop stops.
            if (option.HasValue && !valueAttached) ++i;
            break;
        }
        // An option that is not the toolkit's is kept even if unknown, so that the parser can
        // report it.
        if (!toolkit) out << argument;
    }
    return out;
}

// The options, made afresh for each use: their texts are translated when they are made.
struct TOptions {
    QCommandLineOption Help{{QStringLiteral("h"), QStringLiteral("help")},
                            TCommandLineText::tr("Shows this help and ends.")};
    QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")},
                               TCommandLineText::tr("Shows the version and ends.")};
    // With no value name this is a plain switch to the parser. The words of the note therefore
    // arrive as positional arguments, while --new-from-file, which names a value, takes its own.
    QCommandLineOption New{
        QStringLiteral("new"),
        TCommandLineText::tr(
            "Makes a new note with TEXT (the words that follow, joined by spaces; - reads it "
            "from the standard input); without TEXT an empty one.")};
    QCommandLineOption NewFromFile{QStringLiteral("new-from-file"),
                                   TCommandLineText::tr("Makes a new note with the text of FILE."),
                                   TCommandLineText::tr("FILE")};
    QCommandLineOption Show{QStringLiteral("show"), TCommandLineText::tr("Shows all notes.")};
    QCommandLineOption Hide{QStringLiteral("hide"), TCommandLineText::tr("Hides all notes.")};
    QCommandLineOption Toggle{
        QStringLiteral("toggle"),
        TCommandLineText::tr("Hides all notes when any is visible, and shows them all otherwise.")};
    QCommandLineOption List{
        QStringLiteral("list"),
        TCommandLineText::tr("Lists the notes, one a line: number, visible or hidden, first line, separated "
                             "by tabs.")};
    QCommandLineOption Quit{QStringLiteral("quit"),
                            TCommandLineText::tr("Saves the notes and ends the running Memlets.")};
    QCommandLineOption Store{
        QStringLiteral("store"),
        TCommandLineText::tr("Keeps the notes in FOLDER/Memlets.dat, the settings beside."),
        TCommandLineText::tr("FOLDER")};
    QCommandLineOption BusName{
        QStringLiteral("bus-name"),
        TCommandLineText::tr("Prints the session bus name of the Memlets on the store.")};

    void AddTo(QCommandLineParser& Parser) const {
        Parser.setApplicationDescription(TCommandLineText::tr(
            "Sticky notes on the desktop, reached from the notification area. When Memlets runs on the "
            "store already, the command goes to it; otherwise Memlets starts and carries it out."));
        // Reads "-new" as "--new" instead of as the three short options n, e and w.
        Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // The order here is the order of the options in the help text. A new member has to be
        // added to this list too, or the parser refuses the option as unknown.
        for (const QCommandLineOption* option :
             {&Help, &Version, &New, &NewFromFile, &Show, &Hide, &Toggle, &List, &Quit, &Store, &BusName})
            Parser.addOption(*option);
        Parser.addPositionalArgument(QStringLiteral("TEXT"),
                                     TCommandLineText::tr("The new note's text, after --new."),
                                     QStringLiteral("[TEXT...]"));
    }
};
} // namespace

QString HelpText() {
    QCommandLineParser parser;
    TOptions options;
    options.AddTo(parser);
    QString text = parser.helpText();
    // The usage names the program as it was called; the program's name says it better than a path.
    const QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) {
        const QString called = arguments.first();
        // Only a match in the first line, the usage, is replaced: "/usr/bin/memlets" becomes
        // "memlets" there, while the same text further down is left as it is.
        const qsizetype at = text.indexOf(called);
        if (at >= 0 && at < text.indexOf(QLatin1Char('\n')))
            text.replace(at, called.size(), QFileInfo(called).fileName());
    }
    return text;
}

QString UsageText() {
    // Keeps the usage line of the help together with its line break, then adds the hint.
    const QString help = HelpText();
    return help.left(help.indexOf(QLatin1Char('\n')) + 1) +
           TCommandLineText::tr("Try \"%1 --help\" for more.").arg(QStringLiteral("Memlets")) +
           QLatin1Char('\n');
}

QString VersionText() { return QStringLiteral("Memlets %1\n").arg(QStringLiteral(MEMLETS_VERSION)); }

// The checks run in order and the first that applies decides: a parse error, help, version, the
// store, the commands, then the note's text. Help thus wins over two commands given together.
// Fields set before an error stay set, so Action has to be looked at first.
TCommandLine ParseCommandLine(const QStringList& Arguments) {
    QCommandLineParser parser;
    TOptions options;
    options.AddTo(parser);
    TCommandLine line;
    auto bad = [&line](const QString& Error) {
        line.Action = TCommandLine::Bad;
        line.Error = Error;
        return line;
    };
    if (!parser.parse(WithoutToolkitOptions(Arguments))) return bad(parser.errorText());
    if (parser.isSet(options.Help)) {
        line.Action = TCommandLine::Help;
        return line;
    }
    if (parser.isSet(options.Version)) {
        line.Action = TCommandLine::Version;
        return line;
    }
    line.StoreFolder = parser.value(options.Store);
    // value() gives the last of several values, so a repeated --store would otherwise drop the
    // earlier folder silently.
    if (parser.values(options.Store).size() > 1)
        return bad(TCommandLineText::tr("--store is given more than once."));

    // Holds references into the local options, so it must not outlive them. --bus-name is not in
    // it because it sets an Action, not a command kind.
    const struct {
        const QCommandLineOption& Option;
        TCommand::TKind Kind;
    } commands[] = {
        {options.New, TCommand::New},   {options.NewFromFile, TCommand::New}, {options.Show, TCommand::Show},
        {options.Hide, TCommand::Hide}, {options.Toggle, TCommand::Toggle},   {options.List, TCommand::List},
        {options.Quit, TCommand::Quit},
    };
    int given = parser.isSet(options.BusName) ? 1 : 0;
    for (const auto& command : commands) {
        if (!parser.isSet(command.Option)) continue;
        ++given;
        line.Command.Kind = command.Kind;
    }
    // The count is of different options: "--show --hide" gives 2 and is refused, "--show --show"
    // gives 1 and passes. A repeated --new-from-file also counts as 1, but names two files, hence
    // the second test.
    if (given > 1 || parser.values(options.NewFromFile).size() > 1)
        return bad(TCommandLineText::tr(
            "Only one of --new, --new-from-file, --show, --hide, --toggle, --list, --quit and "
            "--bus-name at a time."));
    if (parser.isSet(options.BusName)) line.Action = TCommandLine::BusName;

    const QStringList words = parser.positionalArguments();
    if (parser.isSet(options.New)) {
        // Only a single "-" means the standard input: "--new - milk" makes a note with the text "-
        // milk". Without words the text is empty.
        if (words == QStringList{QStringLiteral("-")})
            line.TextFrom = TCommandLine::StandardInput;
        else
            line.Command.Text = words.join(QLatin1Char(' '));
    } else if (!words.isEmpty()) {
        return bad(TCommandLineText::tr("Unexpected argument \"%1\": a note's text follows --new.")
                       .arg(words.first()));
    } else if (parser.isSet(options.NewFromFile)) {
        // The file is only named here, not opened. An empty name, as from "--new-from-file=", is
        // refused.
        line.TextFrom = TCommandLine::File;
        line.FileName = parser.value(options.NewFromFile);
        if (line.FileName.isEmpty())
            return bad(TCommandLineText::tr("--new-from-file needs the name of a file."));
    }
    return line;
}

QString FirstLineOf(const QString& Text) {
    // Without a line break indexOf gives -1, for which left() returns the whole text.
    QString first = Text.left(Text.indexOf(QLatin1Char('\n')));
    if (first.endsWith(QLatin1Char('\r'))) first.chop(1);
    // A tab would read as a column separator in the lines FormatNoteLines writes.
    first.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return first;
}

QString FormatNoteLines(const std::vector<TNoteLine>& Lines) {
    QString out;
    // The two texts go into one arg() call, so a "%1" or "%3" inside a note's first line is not
    // taken for a place marker.
    for (const TNoteLine& line : Lines)
        out += QStringLiteral("%1\t%2\t%3\n")
                   .arg(line.Number)
                   .arg(line.Visible ? QLatin1String("visible") : QLatin1String("hidden"), line.FirstLine);
    return out;
}

namespace {
struct TRequestWord {
    TCommand::TKind Kind;
    // Compared with case: "New" and "NEW" are different requests.
    const char* Word;
};
// "New" is the plain start's request, which every version of the program sends.
constexpr std::array<TRequestWord, 7> RequestWords{{
    {TCommand::Start, "New"},
    {TCommand::New, "NEW"},
    {TCommand::Show, "SHOW"},
    {TCommand::Hide, "HIDE"},
    {TCommand::Toggle, "TOGGLE"},
    {TCommand::List, "LIST"},
    {TCommand::Quit, "QUIT"},
}};
} // namespace

// Base64 keeps line breaks and spaces of the text out of the request, which stays one line: a new
// note "hi" becomes "NEW aGk=". A kind not in the table gives an empty array.
QByteArray EncodeRequest(const TCommand& Command) {
    for (const TRequestWord& word : RequestWords) {
        if (word.Kind != Command.Kind) continue;
        QByteArray line(word.Word);
        if (Command.Kind == TCommand::New) line += ' ' + Command.Text.toUtf8().toBase64();
        return line;
    }
    return {};
}

// Strict counterpart of EncodeRequest: an unknown word, broken Base64, or anything after a word
// other than NEW, even a lone space, gives nullopt. "NEW" alone is an empty note.
std::optional<TCommand> DecodeRequest(const QByteArray& Line) {
    const qsizetype space = Line.indexOf(' ');
    const QByteArray word = space < 0 ? Line : Line.left(space);
    for (const TRequestWord& known : RequestWords) {
        if (word != known.Word) continue;
        TCommand command;
        command.Kind = known.Kind;
        if (known.Kind == TCommand::New && space >= 0) {
            const auto text =
                QByteArray::fromBase64Encoding(Line.mid(space + 1), QByteArray::AbortOnBase64DecodingErrors);
            if (!text) return std::nullopt;
            command.Text = QString::fromUtf8(*text);
        } else if (space >= 0) {
            return std::nullopt;
        }
        return command;
    }
    return std::nullopt;
}

// An empty text adds no space, so the answer is then the bare word.
QByteArray EncodeAnswer(const TAnswer& Answer) {
    QByteArray line(Answer.Ok ? "OK" : "ERR");
    if (!Answer.Text.isEmpty()) line += ' ' + Answer.Text.toUtf8().toBase64();
    return line;
}

// Anything but the word OK counts as failure. A single unknown word becomes the error text itself,
// so that it can still be shown.
TAnswer DecodeAnswer(const QByteArray& Line) {
    TAnswer answer;
    const qsizetype space = Line.indexOf(' ');
    const QByteArray word = space < 0 ? Line : Line.left(space);
    answer.Ok = word == "OK";
    if (space >= 0)
        answer.Text = QString::fromUtf8(QByteArray::fromBase64(Line.mid(space + 1)));
    else if (!answer.Ok && word != "ERR")
        answer.Text = QString::fromUtf8(Line);
    return answer;
}

QString NoteTextOfBytes(const std::string& Bytes) {
    QString text = QString::fromStdString(DecodeText(Bytes));
    // Pairs go first: were each CR replaced before them, "a\r\nb" would get two line breaks
    // instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar(0));
    return text;
}
