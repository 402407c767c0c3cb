// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgmanMacros.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The first character of Name that a file manager, a menu or a terminal does not show as it is: a control
// character (C0, DEL, C1), a line or paragraph separator, or a format character. Among those are the
// bidirectional marks, embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069), which show the letters after them in another order ("report\u202Etxt.sh" shows as
// "reporths.txt"), and the zero-width space, soft hyphen, word joiner, byte order mark and tag characters,
// which make a name look like another. Only the zero-width non-joiner and joiner (U+200C, U+200D) pass: words
// of Persian and of the Indic scripts, and emoji, are spelled with them, and they move nothing.
std::optional<char32_t> HiddenCharacter(const QString& Name) {
    for (const char32_t c : Name.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return c;
        case QChar::Other_Format:
            if (c != 0x200c && c != 0x200d) return c;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

// A name that becomes one file name inside its folder and nothing else, and shows as what it is. Hidden says
// why a name with an invisible character is refused, with %1 for the character's code.
bool SafeFileName(const QString& Name, const QString& Hidden, QString* Refusal) {
    if (const auto c = HiddenCharacter(Name)) {
        if (Refusal)
            *Refusal =
                Hidden.arg(QString::number(static_cast<uint>(*c), 16).toUpper().rightJustified(4, u'0'));
        return false;
    }
    return !Name.isEmpty() && Name != QLatin1String(".") && !Name.contains(u'/') &&
           !Name.contains(QLatin1String(".."));
}

// Why a level below an XDG folder is refused: it is a symbolic link.
QString LinkRefusal(const QString& Path) {
    return QCoreApplication::translate("Progman", "%1 is a symbolic link; nothing is written through it")
        .arg(Path);
}

// A folder opened for the calls that work relative to it; closed when it goes.
class TFolder {
public:
    explicit TFolder(int Fd = -1) : FFd(Fd) {}
    ~TFolder() {
        if (FFd >= 0) ::close(FFd);
    }
    TFolder(TFolder&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
    TFolder& operator=(TFolder&& Other) noexcept {
        std::swap(FFd, Other.FFd);
        return *this;
    }
    int Fd() const { return FFd; }

private:
    int FFd;
};

// Opens the folder of a group, and with Make makes what of it is missing first. The XDG folder itself is
// taken as it is, symbolic links in its own path followed: where it lies is the user's choice. Below it no
// link is followed: every level is opened relative to the one above it and without following a link, so
// that what is opened (and made, and written in later) lies inside the XDG folder, even when a level is
// swapped for a link meanwhile. A level that is a link, wherever it leads, is refused.
TFolder OpenGroupFolder(const TGroupPlace& Place, bool Make, QString* Refusal) {
    if (Place.Home.isEmpty() || (Make && !QDir().mkpath(Place.Home))) return TFolder();
    TFolder folder(::open(QFile::encodeName(Place.Home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString path = Place.Home;
    for (const QString& level : Place.Below) {
        if (folder.Fd() < 0) break;
        const QByteArray name = QFile::encodeName(level);
        path += u'/' + level;
        // A link of that name is not made into a folder: mkdir follows no link at the end of its path.
        if (Make && ::mkdirat(folder.Fd(), name.constData(), 0777) != 0 && errno != EEXIST) return TFolder();
        TFolder next(
            ::openat(folder.Fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (next.Fd() < 0 && ::fstatat(folder.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode) && Refusal)
            *Refusal = LinkRefusal(path);
        folder = std::move(next);
    }
    return folder;
}

// Replaces the entry Name of Folder by Text, or writes it anew: the text goes to a new file beside it, is
// flushed to the disk and renamed over it, so that a failure leaves the old entry whole. An entry that is a
// link is refused (rename would replace the link itself, but the link is the user's); one that is no file,
// or that the user has made read-only, stays as it is.
bool WriteEntry(const TFolder& Folder, const QString& Path, const QString& Name, const QByteArray& Text,
                QString* Refusal) {
    const QByteArray name = QFile::encodeName(Name);
    mode_t mode = 0;
    struct stat st {};
    if (::fstatat(Folder.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (Refusal) *Refusal = LinkRefusal(Path);
            return false;
        }
        if (!S_ISREG(st.st_mode) || ::faccessat(Folder.Fd(), name.constData(), W_OK, 0) != 0) return false;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    try {
        ReplaceFileAt(Folder.Fd(), name.toStdString(), std::string_view(Text.constData(), Text.size()), mode,
                      QFile::encodeName(Path).toStdString());
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool CreateGroup(const QStringList& Args, const TXdgFolders& Folders, TProgmanSession& Session,
                 QString* Refusal) {
    // A second argument, the group's file, is accepted and not used: a group is a folder.
    if (Args.size() < 1 || Args.size() > 2) return false;
    // A group that could not be made is current no more: items would go where the caller did not ask.
    Session.Group.reset();
    const auto place = GroupPlace(Args[0], Folders, Refusal);
    if (!place || OpenGroupFolder(*place, true, Refusal).Fd() < 0) return false;
    Session.Group = place;
    return true;
}

bool ShowGroup(const QStringList& Args, const TXdgFolders& Folders, TProgmanSession& Session,
               QString* Refusal) {
    if (Args.size() != 2) return false;
    Session.Group.reset();
    bool isNumber = false;
    Args[1].toInt(&isNumber);
    if (!isNumber) return false;
    const auto place = GroupPlace(Args[0], Folders, Refusal);
    if (!place || OpenGroupFolder(*place, false, Refusal).Fd() < 0) return false;
    Session.Group = place;
    return true;
}

bool AddItem(const QStringList& Args, TProgmanSession& Session, QString* Refusal) {
    // Command line, name, then icon, position, folder, hot key and minimise, which have no meaning here.
    if (Args.size() < 2 || Args.size() > 10) return false;
    const QString& cmdLine = Args[0];
    const QString& name = Args[1];
    if (!Session.Group || cmdLine.isEmpty() || HasControl(cmdLine) ||
        !SafeFileName(
            name, QCoreApplication::translate("Progman", "the item name holds the invisible character U+%1"),
            Refusal))
        return false;
    // Opened again: the folder may have been swapped for a link since the group was made.
    const TFolder folder = OpenGroupFolder(*Session.Group, false, Refusal);
    if (folder.Fd() < 0) return false;
    const QString fileName = name + QLatin1String(".desktop");
    return WriteEntry(folder, Session.Group->Folder() + u'/' + fileName, fileName,
                      DesktopEntryText(cmdLine, name, Session.Group->Autostart), Refusal);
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

QString TGroupPlace::Folder() const { return Home + u'/' + Below.join(u'/'); }

std::optional<TGroupPlace> GroupPlace(const QString& Group, const TXdgFolders& Folders, QString* Refusal) {
    if (IsStartupGroup(Group)) return TGroupPlace{Folders.ConfigHome, {QStringLiteral("autostart")}, true};
    if (!SafeFileName(
            Group,
            QCoreApplication::translate("Progman", "the group name holds the invisible character U+%1"),
            Refusal))
        return std::nullopt;
    return TGroupPlace{Folders.DataHome, {QStringLiteral("applications"), Group}, false};
}

QString GroupFolder(const QString& Group, const TXdgFolders& Folders) {
    const auto place = GroupPlace(Group, Folders);
    return place ? place->Folder() : QString();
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

bool ExecuteProgmanMacros(const QString& Text, const TXdgFolders& Folders, TProgmanSession& Session,
                          QString* Refusal) {
    if (Refusal) Refusal->clear();
    const auto macros = ParseProgmanMacros(Text);
    if (!macros) return false;
    for (const TProgmanMacro& m : *macros) {
        bool done = false;
        if (m.Command.compare(QLatin1String("CreateGroup"), Qt::CaseInsensitive) == 0)
            done = CreateGroup(m.Args, Folders, Session, Refusal);
        else if (m.Command.compare(QLatin1String("ShowGroup"), Qt::CaseInsensitive) == 0)
            done = ShowGroup(m.Args, Folders, Session, Refusal);
        else if (m.Command.compare(QLatin1String("AddItem"), Qt::CaseInsensitive) == 0)
            done = AddItem(m.Args, Session, Refusal);
        if (!done) return false;
    }
    return true;
}
