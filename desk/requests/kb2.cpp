/*
 * Shows the rows found by a solution search in a read-only grid and passes the chosen one back
 * through slots 1 to 3 of the session's DialogValues. Loading binds the data control to a default
 * source, which the caller can then replace with its own recordset; the columns are styled on
 * first activation, once that recordset is in place. Selecting a row fills the slots, exiting
 * clears the first, and either unloads the window.
 */
#include "desk/requests/kb2.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/PrintGrid.h"
#include "common/Session.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/RecordsetModel.h"
#include "ui/Twips.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

namespace orvane {

kb2::kb2(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("kb2"));
    SetCaption(QStringLiteral("Proposed Solutions"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    m_menu = new QMenuBar(this);
    m_select = m_menu->addAction(QStringLiteral("&Select"));
    m_select->setObjectName(QStringLiteral("mnuSelect"));
    m_print = m_menu->addAction(QStringLiteral("&Print"));
    m_print->setObjectName(QStringLiteral("selectprint"));
    m_exit = m_menu->addAction(QStringLiteral("E&xit"));
    m_exit->setObjectName(QStringLiteral("selectexit"));

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetReadOnly(true);
    m_data->SetRecordsetType(db::RecordsetType::Snapshot);
    m_data->SetRecordSource(QStringLiteral("Completed_Requests"));
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);

    connect(m_select, &QAction::triggered, this, &kb2::SelectSolution);
    connect(m_print, &QAction::triggered, this, &kb2::PrintListing);
    connect(m_exit, &QAction::triggered, this, &kb2::ExitSearch);
    // The row number is not needed: SelectSolution reads the data control's current record.
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { SelectSolution(); });
    resize(ui::Twips::ToPixels(9600, 6000));
}

kb2::~kb2()
{
    // The grid goes before the data control it reads from; left to the parent, m_data, created
    // first, would normally be deleted first.
    delete m_grid;
}

void kb2::Load()
{
    CentreForm(*this);
    if (m_binder) {
        m_binder(*this);
    } else {
        session().CurrentTableName = QStringLiteral("Completed_Requests");
        BindFormToTable(*this);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void kb2::FirstActivate()
{
    SetSolutionColumns();
}

void kb2::SetSolutionColumns()
{
    struct Styled {
        const char* column;
        int colour;
        int position;
    };
    for (const Styled s : {Styled{"Description", 1, 1}, Styled{"Resolution", 4, 2}}) {
        const int index = m_grid->ColumnIndex(QString::fromLatin1(s.column));
        if (index < 0)
            continue;
        // Cleared first so that a second call does not stack another style on the column. The
        // pattern ^ matches any text, even empty, so the colour covers the whole column.
        m_grid->ClearCellStyles(index);
        m_grid->AddRegexCellStyle(index, QStringLiteral("^"), PaletteColour(s.colour));
        m_grid->SetColumnOrder(index, s.position);
        m_grid->SetColumnWidth(index, 4000);
        m_grid->Column(index).wrapText = true;
    }
    m_grid->ColumnsChanged();
    // Heights come last because they depend on the widths and wrapping set above.
    m_grid->resizeRowsToContents();
}

void kb2::SelectSolution()
{
    Session& s = session();
    try {
        db::Recordset* row = m_data->Recordset();
        // With no rows there is no current record, and the window stays open.
        if (!row || row->AtBOF() || row->AtEOF())
            return;
        s.DialogValues[1] = row->Text(0);
        // A result without this column gives an empty code instead of an error.
        s.DialogValues[2] = row->FieldIndex(QStringLiteral("ResolutionCode")) >= 0
            ? row->Text(QStringLiteral("ResolutionCode")) : QString();
        s.DialogValues[3] = row->FieldIndex(QStringLiteral("Resolution")) >= 0
            ? row->Text(QStringLiteral("Resolution")) : QString();
    } catch (const db::Error&) {
        return;
    }
    UnloadForm();
}

void kb2::ExitSearch()
{
    session().DialogValues[1].clear();
    UnloadForm();
}

bool kb2::PrintListing()
{
    PrintGrid dialog(this);
    dialog.LoadForm();
    dialog.TableName()->setText(Caption());
    int rows = 0;
    try {
        if (db::Recordset* r = m_data->Recordset(); r && !(r->AtBOF() && r->AtEOF())) {
            // Counting moves to the last row, so it walks a clone and leaves the grid's current
            // row alone. Positions start at 0: a last position of 11 gives 12 rows. A read error
            // leaves the count at 0.
            auto walk = r->Clone();
            walk->MoveLast();
            rows = walk->AbsolutePosition() + 1;
        }
    } catch (const db::Error&) {
    }
    dialog.NumRecords()->setText(QString::number(rows));
    dialog.ReportHeading()->setText(Caption() + QStringLiteral(" Listing"));
    dialog.SetControls(m_grid, m_data);
    dialog.ShowModal();
    return false;
}

} // namespace orvane
