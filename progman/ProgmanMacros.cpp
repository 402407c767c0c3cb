#include "ProgmanMacros.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class TMacroReader {
public:
    explicit TMacroReader(const QString& Text) : FText(Text) {}

    std::optional<QList<TProgmanMacro>> Read() {
        QList<TProgmanMacro> macros;
        SkipBlanks();
        while (!AtEnd()) {
            if (!Take(u'[')) return std::nullopt;
            TProgmanMacro macro;
            SkipBlanks();
            while (!AtEnd() && Peek().isLetterOrNumber())
                macro.Command += FText[FPos++];
            if (macro.Command.isEmpty()) return std::nullopt;
            SkipBlanks();
            if (Take(u'(')) {
                if (!ReadArgs(macro.Args)) return std::nullopt;
                SkipBlanks();
            }
            if (!Take(u']')) return std::nullopt;
            macros.push_back(std::move(macro));
            SkipBlanks();
        }
        return macros;
    }

private:
    // After the opening parenthesis, up to and including the closing one. "()" has no arguments.
    bool ReadArgs(QStringList& Args) {
        SkipBlanks();
        if (Take(u')')) return true;
        for (;;) {
            SkipBlanks();
            QString arg;
            if (Take(u'"')) {
                while (!AtEnd() && Peek() != u'"')
                    arg += FText[FPos++];
                if (!Take(u'"')) return false;
                SkipBlanks();
            } else {
                while (!AtEnd() && !QStringView(u",()[]\"").contains(Peek()))
                    arg += FText[FPos++];
                arg = arg.trimmed();
            }
            Args.push_back(arg);
            if (Take(u')')) return true;
            if (!Take(u',')) return false;
        }
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    QChar Peek() const { return FText[FPos]; }
    bool Take(char16_t C) {
        if (AtEnd() || Peek() != C) return false;
        ++FPos;
        return true;
    }
    void SkipBlanks() {
        while (!AtEnd() && Peek().isSpace())
            ++FPos;
    }

    const QString& FText;
    qsizetype FPos = 0;
};

bool HasControl(const QString& S) {
    for (QChar c : S)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// A name that becomes one file name inside its folder and nothing else.
bool SafeFileName(const QString& Name) {
    return !Name.isEmpty() && Name != QLatin1String(".") && !Name.contains(u'/') &&
           !Name.contains(QLatin1String("..")) && !HasControl(Name);
}

bool CreateGroup(const QStringList& Args, const TXdgFolders& Folders, TProgmanSession& Session) {
    // A second argument, the group's file, is accepted and not used: a group is a folder.
    if (Args.size() < 1 || Args.size() > 2) return false;
    const QString folder = GroupFolder(Args[0], Folders);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    Session = {folder, IsStartupGroup(Args[0])};
    return true;
}

bool ShowGroup(const QStringList& Args, const TXdgFolders& Folders, TProgmanSession& Session) {
    if (Args.size() != 2) return false;
    bool isNumber = false;
    Args[1].toInt(&isNumber);
    const QString folder = GroupFolder(Args[0], Folders);
    if (!isNumber || folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    Session = {folder, IsStartupGroup(Args[0])};
    return true;
}

bool AddItem(const QStringList& Args, TProgmanSession& Session) {
    // Command line, name, then icon, position, folder, hot key and minimise, which have no meaning here.
    if (Args.size() < 2 || Args.size() > 10) return false;
    const QString& cmdLine = Args[0];
    const QString& name = Args[1];
    if (Session.GroupFolder.isEmpty() || cmdLine.isEmpty() || HasControl(cmdLine) || !SafeFileName(name))
        return false;
    // Joined by hand: QDir::filePath takes a name that starts with ":" for a resource path and returns it
    // alone, which would put the entry into the folder progman runs in.
    const QString fileName = Session.GroupFolder + u'/' + name + QLatin1String(".desktop");
    // The entry is replaced, never a file some link leads to outside the group.
    if (QFileInfo(fileName).isSymLink() && !QFile::remove(fileName)) return false;
    try {
        WriteFileAtomic(QFile::encodeName(fileName).toStdString(),
                        DesktopEntryText(cmdLine, name, Session.Autostart).toStdString());
    } catch (const Exception&) {
        return false;
    }
    return true;
}
} // namespace

std::optional<QList<TProgmanMacro>> ParseProgmanMacros(const QString& Text) {
    return TMacroReader(Text).Read();
}

TXdgFolders XdgFolders(const QString& ConfigHomeValue, const QString& DataHomeValue, const QString& Home) {
    const auto folder = [&Home](const QString& Value, const char* BelowHome) {
        return QString::fromStdString(XdgBaseFolder(Value.toStdString(), Home.toStdString(), BelowHome));
    };
    return {folder(ConfigHomeValue, ".config"), folder(DataHomeValue, ".local/share")};
}

TXdgFolders XdgFoldersFromEnvironment() {
    return {QString::fromStdString(XdgConfigHome()), QString::fromStdString(XdgDataHome())};
}

bool IsStartupGroup(const QString& Group) {
    return Group.compare(QLatin1String("Startup"), Qt::CaseInsensitive) == 0;
}

QString GroupFolder(const QString& Group, const TXdgFolders& Folders) {
    if (IsStartupGroup(Group)) return Folders.ConfigHome + QLatin1String("/autostart");
    if (!SafeFileName(Group)) return {};
    return Folders.DataHome + QLatin1String("/applications/") + Group;
}

QString DesktopExecValue(const QString& CmdLine) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = CmdLine.isEmpty();
    for (QChar c : CmdLine)
        quote = quote || reserved.contains(c);
    QString arg;
    if (quote) {
        arg += u'"';
        for (QChar c : CmdLine) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') arg += u'\\';
            arg += c;
        }
        arg += u'"';
    } else {
        arg = CmdLine;
    }
    // A lone % would start a field code.
    arg.replace(u'%', QLatin1String("%%"));
    // The quoting above is read from the value after its string escapes are undone.
    arg.replace(u'\\', QLatin1String("\\\\"));
    return arg;
}

QByteArray DesktopEntryText(const QString& CmdLine, const QString& Name, bool Autostart) {
    QString name = Name;
    name.replace(u'\\', QLatin1String("\\\\"));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                       .arg(name, DesktopExecValue(CmdLine));
    if (Autostart) text += QLatin1String("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool ExecuteProgmanMacros(const QString& Text, const TXdgFolders& Folders, TProgmanSession& Session) {
    const auto macros = ParseProgmanMacros(Text);
    if (!macros) return false;
    for (const TProgmanMacro& m : *macros) {
        bool done = false;
        if (m.Command.compare(QLatin1String("CreateGroup"), Qt::CaseInsensitive) == 0)
            done = CreateGroup(m.Args, Folders, Session);
        else if (m.Command.compare(QLatin1String("ShowGroup"), Qt::CaseInsensitive) == 0)
            done = ShowGroup(m.Args, Folders, Session);
        else if (m.Command.compare(QLatin1String("AddItem"), Qt::CaseInsensitive) == 0)
            done = AddItem(m.Args, Session);
        if (!done) return false;
    }
    return true;
}
