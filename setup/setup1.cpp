// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup1.h"

#include "Application.h"
#include "Dialogs.h"
#include "FileNames.h"
#include "Forms.h"
#include "InstallRules.h"
#include "SysUtils.h"
#include "WindowBus.h"
#include "setup2.h"
#include "setup3.h"
#include "uFileUtil.h"
#include "uPm.h"
#include "uSearch.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::vector<TDrive> DrivesFromEnvironment() {
    const QString listed = qEnvironmentVariable("MEMLETS_SETUP_DRIVES");
    if (listed.isEmpty()) return LogicalDrives();
    std::vector<TDrive> drives;
    for (const QString& root : listed.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        drives.push_back({root.toStdString(), "ext4", {}, DRIVE_FIXED});
    return drives;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption) {
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QLatin1String(Name));
    // Enter presses the focused button; Install takes it only while no other button has the focus.
    b->setAutoDefault(true);
    return b;
}
} // namespace

TSetupEnv TSetupEnv::Desktop() {
    TSetupEnv env;
    env.InstallerFileName = ExeFileName();
    env.Drives = DrivesFromEnvironment;
    env.MakeProgMan = [] { return std::make_unique<TProgMan>(); };
    env.CloseRunningNotes = [] {
        if (FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")))
            CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"));
    };
    env.StartProgram = [](const std::string& Program) {
        QProcess::startDetached(QString::fromStdString(Program), {},
                                QString::fromStdString(FolderPart(Program)));
    };
    env.MessageBox = [](QWidget* Parent, const QString& Text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Memlets"), Text, QMessageBox::Ok, Parent);
        // The notes of a running Memlets stay on top; a box behind them would look like a hung installer.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        ShowTitleWhole(box);
        box.exec();
    };
    env.SearchHooks = DesktopSearchHooks();
    return env;
}

TSearchHooks DesktopSearchHooks() {
    // Handling events costs a round through the event dispatcher, far more than one entry of the walk; a few
    // milliseconds between two rounds keep the window just as responsive. Each search starts with a round.
    constexpr auto interval = std::chrono::milliseconds(5);
    using Clock = std::chrono::steady_clock;
    auto last = std::make_shared<Clock::time_point>();
    TSearchHooks hooks;
    hooks.ProcessMessages = [last, interval] {
        if (Clock::now() - *last < interval) return;
        QCoreApplication::processEvents();
        *last = Clock::now();
    };
    hooks.SetBusyCursor = [last](bool Busy) {
        // Pushed and popped, so that whatever pointer was overridden before comes back.
        if (Busy) {
            *last = {};
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    };
    return hooks;
}

TForm1::TForm1(TSetupEnv Env) : QDialog(nullptr, DialogBorder), FEnv(std::move(Env)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("Memlets Setup"));
    SetDialogLook(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn1 = MakeButton(this, "BitBtn1", tr("Install"));
    BitBtn1->setDefault(true);
    BitBtn2 = MakeButton(this, "BitBtn2", tr("Uninstall"));
    BitBtn3 = MakeButton(this, "BitBtn3", tr("Change"));
    BitBtn4 = MakeButton(this, "BitBtn4", tr("Cancel"));
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    for (auto [button, click] :
         {std::pair{BitBtn1, &TForm1::BitBtn1Click}, std::pair{BitBtn2, &TForm1::BitBtn2Click},
          std::pair{BitBtn3, &TForm1::BitBtn3Click}, std::pair{BitBtn4, &TForm1::BitBtn4Click}})
        ConnectGuarded(button, &QPushButton::clicked, this, FEnv.Failures,
                       [this, click] { (this->*click)(); });

    FormCreate();
    Form2 = new TForm2(this);
    frmAuswahl = new TfrmAuswahl(this);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    Label1->setText(tr("Setup is searching for previous installed components, this will take a few minutes"));
    LayOutAroundLabel(this, QSize(297, 108), Label1, QRect(10, 10, 281, 31),
                      {{Edit1, QRect(10, 50, 216, 21)},
                       {BitBtn1, QRect(10, 80, 90, 21)},
                       {BitBtn2, QRect(105, 80, 90, 21)},
                       {BitBtn3, QRect(235, 50, 55, 21)},
                       {BitBtn4, QRect(200, 80, 90, 21)}});
    CenterOnScreen(this);
    // The window is on the screen at once, so that the searching text is seen while the search runs.
    show();
}

void TForm1::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (FShown) return;
    FShown = true;
    // Once the window is on the screen and the event loop runs.
    QTimer::singleShot(0, this, [this] { Guarded(FEnv.Failures, [this] { FormShow(); }); });
}

void TForm1::FormShow() { FindInstallFolder(); }

std::string TForm1::ProgramBesideInstaller() const {
    return JoinPath(FolderPart(FEnv.InstallerFileName), kProgram);
}

void TForm1::FindInstallFolder() {
    std::vector<std::string> list;
    {
        // The window answers while the search runs; only Cancel and the close box do anything then, and
        // they end the search as well.
        const bool uninstall = BitBtn2->isEnabled();
        for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
            b->setEnabled(false);
        TSearchHooks hooks = FEnv.SearchHooks;
        hooks.Stop = [this] { return FClosed; };
        SearchAllDrives(kProgram, list, FEnv.Drives(), hooks);
        if (FClosed) return;
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(uninstall);
        BitBtn3->setEnabled(true);
    }
    list = EarlierCopies(std::move(list), ProgramBesideInstaller());
    std::optional<std::size_t> picked;
    if (list.empty()) {
        BitBtn2->setEnabled(false);
    } else if (list.size() > 1) {
        frmAuswahl->SetPaths(list);
        const int result = FEnv.Dialogs.Modal(frmAuswahl);
        const int index = frmAuswahl->SelectedIndex();
        if (result == 1 && index >= 0) picked = static_cast<std::size_t>(index);
    }
    Edit1->setText(QString::fromStdString(ProposedFolder(list, picked)));
    Label1->setText(tr("Memlets will be installed in this directory:"));
    FEnv.CloseRunningNotes();
}

void TForm1::BitBtn3Click() {
    const std::string field = Edit1->text().toStdString();
    try {
        Form2->SetDirectory(ChangeStartFolder(field));
    } catch (const std::exception&) {
        // The chooser then opens where it stood.
    }
    if (FEnv.Dialogs.Modal(Form2) != 1) return;
    Edit1->setText(QString::fromStdString(ChangedFolder(field, Form2->Directory())));
}

void TForm1::BitBtn1Click() {
    // The folder goes into the autostart entry and starts the program: it has to be absolute.
    Edit1->setText(QString::fromStdString(AbsoluteFolder(Edit1->text().toStdString())));
    std::string folder = Edit1->text().toStdString();
    if (!HasFileAttr(folder, faDirectory)) {
        // On a fresh account the data folder may not exist yet. Any other folder is created one level only.
        if (IsDefaultInstallFolder(folder) && !XdgDataHome().empty()) ForceDataFolder(XdgDataHome());
        if (::mkdir(folder.c_str(), 0777) != 0) RaiseLastOSError(errno, folder);
    }
    CopyFileTo(ProgramBesideInstaller(), Edit1->text().toStdString());
    folder = Edit1->text().toStdString();
    {
        const std::unique_ptr<TProgMan> progMan = FEnv.MakeProgMan();
        progMan->CreateGroup(QStringLiteral("Startup"), false);
        progMan->AddItem(QString::fromStdString(JoinPath(folder, kProgram)), QStringLiteral("Memlets"));
    }
    FEnv.StartProgram(JoinPath(Edit1->text().toStdString(), kProgram));
    FEnv.MessageBox(this, tr("Installation complete"));
    // No window of the desktop is titled "autostart" or "startup" here: there is none to close.
    close();
}

void TForm1::BitBtn2Click() {
    Edit1->setText(QString::fromStdString(AbsoluteFolder(Edit1->text().toStdString())));
    // What cannot be deleted stays and the rest is done; the box then names what stayed, so that nobody
    // believes a program gone that still starts at login. The user's own files in the folder keep it
    // without a word.
    const TUninstallResult result = Uninstall(Edit1->text().toStdString(), GetWinDir(), FEnv.SearchHooks);

    FEnv.MessageBox(this, QString::fromStdString(UninstallMessage(result)));
    close();
}

void TForm1::BitBtn4Click() { close(); }

void TForm1::done(int Result) {
    FClosed = true;
    QDialog::done(Result);
    emit Closed();
}
