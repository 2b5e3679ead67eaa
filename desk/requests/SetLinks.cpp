/*
 * Shows the outstanding requests in a read-only grid and links the selected ones or clears their
 * links. Load binds the grid, then FirstActivate selects the current request and those that share
 * its link key. From then on the buttons work on the grid's selection alone: SelectedRequests
 * turns it into request numbers, and the functions of RequestLinks change the database that the
 * data control has open. The number and key from SetCurrentRequest are read only in FirstActivate,
 * so a call after it changes nothing on show.
 */
#include "desk/requests/SetLinks.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/GridLayout.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestLinks.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/GridModel.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// Names both the table the form is bound to and the grid layout that FirstActivate loads.
const QString kTable = QStringLiteral("Current_Requests");
const QString kTitle = QStringLiteral("Set Links");

} // namespace

SetLinks::SetLinks(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("SetLinks"));
    SetCaption(QStringLiteral("Manage Request Links"));
    // No control box: the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    // Links are written by the RequestLinks functions, not through the grid, so the control stays
    // read-only and hidden.
    m_data->SetReadOnly(true);
    m_data->hide();
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(false);

    m_panel = new QLabel(QStringLiteral("Select requests to be linked to the current request by holding down the Ctrl "
                                        "key and clicking the record selector column at the left edge of the "
                                        "displayed list of requests."),
                         this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setWordWrap(true);
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setMargin(4);

    m_set = new QPushButton(QStringLiteral("&Set Links"), this);
    m_set->setObjectName(QStringLiteral("setf"));
    m_set->setDefault(true);
    m_clear = new QPushButton(QStringLiteral("C&lear Links"), this);
    m_clear->setObjectName(QStringLiteral("clearf"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_set);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_panel);

    SetDefaultButton(m_set);
    SetCancelButton(m_cancel);
    connect(m_set, &QPushButton::clicked, this, &SetLinks::LinkSelectedRequests);
    connect(m_clear, &QPushButton::clicked, this, &SetLinks::ClearSelectedLinks);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
    resize(ui::Twips::ToPixels(9600, 6900));
}

// The grid is deleted while the data control it is bound to still exists. Left to the base class,
// the children would go in the order they were made, the data control first. A deleted child
// leaves its parent's list, so the grid is not deleted twice.
SetLinks::~SetLinks()
{
    delete m_grid;
}

void SetLinks::SetCurrentRequest(qint32 requestNo, const QString& linkId)
{
    m_requestNo = requestNo;
    m_linkId = linkId;
}

void SetLinks::Load()
{
    CentreForm(*this);
    session().CurrentTableName = kTable;
    BindFormToTable(*this);
}

void SetLinks::FirstActivate()
{
    LoadGridLayout(*m_grid, kTable);
    SetPriorityColours(*m_grid, QStringLiteral("Priority"));

    // The current request and every request that shares its key.
    m_grid->ClearSelectedBookmarks();
    ui::GridModel* model = m_grid->Model();
    const int numberColumn = m_grid->ColumnIndex(QStringLiteral("RequestNo"));
    const int linkColumn = m_grid->ColumnIndex(QStringLiteral("LinkId"));
    if (model && numberColumn >= 0) {
        // rowCount covers only the rows fetched so far. Without fetching the rest, a linked
        // request further down would stay unselected and be left out when the links are set.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QItemSelection selection;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant number = model->RawValue(row, numberColumn);
            // Without a LinkId column the key reads as empty, and only the current request can
            // match.
            const QString link = linkColumn >= 0 ? model->RawValue(row, linkColumn).toString() : QString();
            // An empty key must not match, or every unlinked request would be selected with the
            // current one. For request 120 with key "K7", row 120 is taken by its number and other
            // rows by a LinkId of "K7"; with key "" only row 120 is taken.
            if ((!number.isNull() && number.toLongLong() == m_requestNo) || (!m_linkId.isEmpty() && link == m_linkId))
                selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        }
        // Whole rows are selected, because selectedRows in SelectedRequests reports a row only
        // when all its columns are selected.
        m_grid->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Moves the current record to the request as well. A failed search is ignored: the selection
    // is already made, and the buttons use that.
    try {
        if (m_data->Recordset())
            m_data->FindFirst(QStringLiteral("RequestNo = ") + QString::number(m_requestNo));
    } catch (const db::Error&) {
    }
}

std::vector<qint32> SetLinks::SelectedRequests() const
{
    std::vector<qint32> numbers;
    ui::GridModel* model = m_grid->Model();
    const int numberColumn = m_grid->ColumnIndex(QStringLiteral("RequestNo"));
    if (!model || numberColumn < 0 || !m_grid->selectionModel())
        return numbers;
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // The selection model gives rows in no promised order, so they are sorted to follow the grid.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        const QVariant number = model->RawValue(index.row(), numberColumn);
        // Rows without a request number are left out, so the result can be shorter than the
        // selection.
        if (!number.isNull())
            numbers.push_back(qint32(number.toLongLong()));
    }
    return numbers;
}

void SetLinks::LinkSelectedRequests()
{
    const std::vector<qint32> numbers = SelectedRequests();
    if (numbers.empty()) {
        ui::Msg::Show(this,
                      QStringLiteral("Unable to set links. There are no requests currently selected. Select requests "
                                     "by clicking on the left edge of the table."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, kTitle);
        return;
    }
    const std::shared_ptr<db::Database> database = m_data->Database();
    if (!database)
        return;
    // Every path that fails returns before UnloadForm, so the dialog closes only after the links
    // are set.
    const requests::LinkOutcome outcome = requests::LinkRequests(*database, numbers);
    if (!outcome.error.isEmpty()) {
        // Nothing was linked; the selection stays for another try.
        ui::Msg::Show(this, QStringLiteral("Unable to set links.\n\n") + outcome.error, ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, kTitle);
        return;
    }
    UnloadForm();
}

// Unlike setting links, this needs no selection: an empty list is passed on as it is, and the
// dialog closes in every case.
void SetLinks::ClearSelectedLinks()
{
    if (const std::shared_ptr<db::Database> database = m_data->Database())
        requests::ClearRequestLinks(*database, SelectedRequests());
    m_grid->ClearSelectedBookmarks();
    UnloadForm();
}

} // namespace orvane
