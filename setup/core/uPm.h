// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's link to Program Manager: creates program groups and adds items to them through DDE macros.
#pragma once

#include "DdeClient.h"
#include "SysUtils.h"

#include <QObject>
#include <QString>

#include <memory>

class EProgManError : public Exception {
public:
    using Exception::Exception;
};

// TProgMan: the Program Manager client; here Program Manager is the progman program on the session bus.
class TProgMan : public QObject {
    Q_OBJECT
public:
    // Opens the conversation with Program Manager; Conv is a conversation to use in place of a real one.
    // Raises EProgManError when no link can be established.
    explicit TProgMan(QObject* Owner = nullptr, std::unique_ptr<TDdeClientConv> Conv = nullptr);
    ~TProgMan() override;

    // Each raises EProgManError when an argument cannot be carried, or a macro is not handed over or is
    // answered as not carried out.
    void CreateGroup(const QString& GroupName, bool ShowIt);
    void AddItem(const QString& CmdLine, const QString& ItemName);

private:
    void Connect();
    bool ExecMacro(const QString& Macro);

    // The DDE conversation with Program Manager; none once the link failed.
    std::unique_ptr<TDdeClientConv> FConv;
};
