// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup3.h"

#include "Forms.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// Shows a list of paths and reports which row the user picked. The constructor builds the
// controls, sets the text and then fits the layout to it; the caller fills the list with SetPaths,
// runs the dialog and reads SelectedIndex. The designed bounds are kept as constants because
// FitLabel lays the dialog out from them.
constexpr int ClientWidth = 385, ClientHeight = 192;
constexpr QRect LabelBounds(10, 10, 366, 31);
constexpr QRect ListBounds(10, 50, 366, 101);
constexpr QRect OkBounds(110, 160, 75, 25);
constexpr QRect CancelBounds(200, 160, 75, 25);
constexpr int ResultOk = 1, ResultCancel = 2;

const char* const ProgramName = "Memlets";

} // namespace

TfrmAuswahl::TfrmAuswahl(QWidget* Parent) : QDialog(Parent, DialogBorder) {
    setObjectName(QStringLiteral("frmAuswahl"));
    setWindowTitle(tr("Setup"));
    SetDialogLook(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    // Created in tab order: the first in the chain has the focus when the dialog opens.
    BitBtn1 = AddResultButton(this, "BitBtn1", tr("Ok"), OkBounds, ResultOk);
    BitBtn1->setDefault(true);
    BitBtn2 = AddResultButton(this, "BitBtn2", tr("Cancel"), CancelBounds, ResultCancel);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, ListBox1);

    FormCreate();
    // The text must be set before this, as it decides the label's height, and centring comes last
    // because the dialog may have grown.
    FitLabel();
    CenterOnScreen(this);
}

void TfrmAuswahl::FormCreate() {
    Label1->setText(tr("Found more than one copy of \"%1\". Please select the correct folder")
                        .arg(QLatin1String(ProgramName)));
}

void TfrmAuswahl::FitLabel() {
    LayOutAroundLabel(this, QSize(ClientWidth, ClientHeight), Label1, LabelBounds,
                      {{ListBox1, ListBounds}, {BitBtn1, OkBounds}, {BitBtn2, CancelBounds}});
}

void TfrmAuswahl::SetPaths(const std::vector<std::string>& Paths) {
    ListBox1->clear();
    // Rows are added in the order of Paths, so a row number is also an index into that vector.
    for (const std::string& p : Paths)
        ListBox1->addItem(QFile::decodeName(QByteArray::fromStdString(p)));
    // Nothing is proposed: the user has to choose.
    ListBox1->setCurrentRow(-1);
}

// Ok is not tied to a selection, so -1 can come with result 1 too and the caller has to check for
// it.
int TfrmAuswahl::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

// Escape and the close box arrive here and end with the Cancel button's 2 instead of QDialog's 0.
void TfrmAuswahl::reject() { done(ResultCancel); }
