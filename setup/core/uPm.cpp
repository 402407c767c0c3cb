// SPDX-License-Identifier: GPL-3.0-or-later
#include "uPm.h"

#include "Translations.h"

namespace {
// The macros carry their arguments as they are: an argument must not hold what ends it or the macro.
bool Plain(const QString& Arg, QStringView Forbidden) {
    for (QChar c : Arg)
        if (Forbidden.contains(c)) return false;
    return true;
}

constexpr QStringView kBareForbidden = u"\",()[]";
constexpr QStringView kQuotedForbidden = u"\"[]";
} // namespace

TProgMan::TProgMan(QObject* Owner, std::unique_ptr<TDdeClientConv> Conv)
    : QObject(Owner), FConv(Conv ? std::move(Conv) : std::make_unique<TDdeClientConv>()) {
    Connect();
}

TProgMan::~TProgMan() {
    if (FConv) FConv->CloseLink();
}

void TProgMan::Connect() {
    if (!FConv->SetLink(QStringLiteral("PROGMAN"), QStringLiteral("PROGMAN"))) {
        FConv.reset();
        throw EProgManError(tr("Failed to establish DDE Link").toStdString());
    }
}

// Each macro waits for Program Manager's answer: a macro it refuses (a folder that is a link, a name it will
// not write) fails here, and the installer says so instead of reporting an installation that did not happen.
bool TProgMan::ExecMacro(const QString& Macro) {
    return FConv->ExecuteMacro(Macro.toUtf8(), true) && FConv->WaitForAnswer();
}

void TProgMan::CreateGroup(const QString& GroupName, bool ShowIt) {
    const std::string group = GroupName.toStdString();
    if (!Plain(GroupName, kBareForbidden) ||
        !ExecMacro(QLatin1String("[CreateGroup(") + GroupName + QLatin1String(")]")))
        throw EProgManError(FillIn(tr("Could not create group %1"), {group}));
    if (!ShowIt) return;
    if (!ExecMacro(QLatin1String("[ShowGroup(") + GroupName + QLatin1String(", 1)]")))
        throw EProgManError(FillIn(tr("Could not show group %1"), {group}));
}

void TProgMan::AddItem(const QString& CmdLine, const QString& ItemName) {
    if (!Plain(CmdLine, kBareForbidden) || !Plain(ItemName, kQuotedForbidden) ||
        !ExecMacro(QLatin1String("[AddItem(") + CmdLine + QLatin1String(", \"") + ItemName +
                   QLatin1String("\", ") + CmdLine + QLatin1String(")]")))
        throw EProgManError(FillIn(tr("Could not add item %1"), {ItemName.toStdString()}));
}
