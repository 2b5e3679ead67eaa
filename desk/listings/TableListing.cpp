#include "desk/listings/TableListing.h"

#include "common/Binding.h"
#include "common/GridLayout.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/ListDelete.h"
#include "desk/listings/ListFind.h"
#include "desk/listings/ListFrame.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/ListingModel.h"
#include "desk/listings/ListingTables.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QLabel>
#include <QItemSelectionModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr double kDataHeight = 315;

} // namespace

// The listing's cells: the current row stands out also while another window
// (the find's hit box) has the focus, and only the columns the table's
// format names wrap their text; dates and codes stay on one line.
class ListingDelegate : public QStyledItemDelegate {
public:
    explicit ListingDelegate(ui::Grid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QSet<int> wrapped;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (wrapped.contains(index.column()))
            option->features |= QStyleOptionViewItem::WrapText;
        if (index.row() == m_grid->CurrentRow() && !(option->state & QStyle::State_Selected)
            && !index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = m_grid->palette().color(QPalette::Highlight).lighter(185);
    }

private:
    ui::Grid* m_grid;
};


TableListing::TableListing(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("TableListing"));
    SetCaption(QStringLiteral("Table Listing"));
    SetKeyPreview(true);
    SetDeleteOnUnload(true);

    m_toolbar = new ListToolbar(ListToolbar::Use::Listing, this);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetReadOnly(true);
    m_data->SetBackColor(ListingNoFilterColour());
    m_data->setFixedHeight(ui::Twips::ToPixelsY(kDataHeight));

    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_model = new ListingModel(m_data, [this] { return CountListedRows(); });
    m_grid->SetDataSource(m_data, m_model);
    // A read-only grid needs none of the editors' delegate.
    m_delegate = new ListingDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    m_toolbar->HideTipOver(m_grid->viewport());
    HoldColumnLayout(*m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);

    connect(m_toolbar, &ListToolbar::Pressed, this, &TableListing::ButtonPressed);
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { m_toolbar->PressButton(1); });

    resize(sizeHint());
}

QSize TableListing::sizeHint() const
{
    return QSize(ui::Twips::ToPixelsX(6690), ui::Twips::ToPixelsY(4140));
}

TableListing::~TableListing()
{
    // The grid and its model go first: the data control's end must not
    // reach this window's slots once its members are gone.
    disconnect(m_model, nullptr, this, nullptr);
    delete m_grid;
}

void TableListing::Load()
{
    BindFormToTable(*this);
    SetTag(session().CurrentTableName);
}

void TableListing::SetLoginFilter(const QString& statement, const QVariantList& parameters)
{
    m_paramSource = statement;
    m_params = parameters;
    m_data->SetRecordSource(statement);
    Requery();
}

void TableListing::Requery()
{
    try {
        if (!m_params.isEmpty() && m_data->RecordSource() == m_paramSource) {
            auto database = m_data->Database() ? m_data->Database() : session().AppDatabase;
            if (!database)
                return;
            m_data->SetDatabase(database);
            m_data->SetRecordset(database->OpenRecordset(m_paramSource, db::RecordsetType::Dynaset, m_params));
        } else {
            m_data->Refresh();
        }
    } catch (const db::Error&) {
        // A source that no longer opens leaves the listing as it was.
    }
}

int TableListing::CountListedRows()
{
    const auto database = m_data->Database();
    if (!database)
        return -1;
    const QString source = m_data->RecordSource();
    const bool bound = !m_params.isEmpty() && source == m_paramSource;
    return CountRows(*database, source, bound ? m_params : QVariantList());
}

void TableListing::FirstActivate()
{
    // Dates in General Date need more room than the default width; a saved
    // layout replaces this.
    if (db::Recordset* rs = m_data->Recordset(); rs && rs->IsOpen())
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            const int field = rs->FieldIndex(m_grid->Column(i).dataField);
            if (field >= 0 && rs->FieldTypeAt(field) == db::FieldType::Date)
                m_grid->SetColumnWidth(i, 2400);
        }
    LoadGridLayout(*m_grid, Tag());
    SetListingFormat();
    ShowRecordCount();
    // The rows have the keyboard: arrows move through them at once.
    m_grid->setFocus();
}

void TableListing::Unload(bool& cancel)
{
    SaveGridLayout(*m_grid, Tag());
}

void TableListing::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (ShowListHelp(*this, key))
        consumed = true;
}

void TableListing::ButtonPressed(int index)
{
    switch (index) {
    case 0: AddNewRecord(); break;
    case 1: OpenCurrentRecord(); break;
    case 2: DeleteCurrentRecord(); break;
    case 3: SearchRecords(); break;
    case 4:
        FilterRecordList();
        ShowRecordCount();
        break;
    case 5: PrintListing(); break;
    case 6: RefreshListing(); break;
    default: break;
    }
}

void TableListing::SetListingFormat()
{
    const ListingFormat& format = ListingFormatOf(Tag());
    if (format.priorityColours)
        SetPriorityColours(*m_grid, QStringLiteral("Priority"));
    m_grid->setWordWrap(false);
    for (const QString& field : format.wrappedColumns) {
        const int column = m_grid->ColumnIndex(field);
        if (column >= 0) {
            m_grid->Column(column).wrapText = true;
            m_delegate->wrapped.insert(column);
        }
    }
    m_grid->ColumnsChanged();
    for (int index : format.hiddenButtons)
        m_toolbar->toolbutton(index)->hide();
}

bool TableListing::ShowRecordCount()
{
    // The count is the database's count(*) of the listing's statement, taken
    // when the record set was opened: nothing reads the rows to count them.
    m_toolbar->SetRecordCount(m_model->Count());
    return false;
}

void TableListing::RefreshListing()
{
    Requery();
    ShowRecordCount();
}

DeleteContext TableListing::DeleteTarget()
{
    DeleteContext context;
    context.window = this;
    context.data = m_data;
    context.grid = m_grid;
    context.table = Tag();
    context.withChildRows = true;
    context.refresh = [this] { RefreshListing(); };
    return context;
}

bool TableListing::DeleteCurrentRecord()
{
    // The listings whose Delete button is hidden never delete.
    if (ListingFormatOf(Tag()).hiddenButtons.count(2))
        return false;
    ui::WaitCursor wait;
    orvane::DeleteCurrentRecord(DeleteTarget());
    return false;
}

void TableListing::SearchRecords()
{
    orvane::SearchRecords(*this, *m_data, GridFindTarget(*m_grid));
}

bool TableListing::FilterRecordList()
{
    // A filter's statement carries the user-support restriction itself.
    const QString before = m_data->RecordSource();
    const QVariantList params = m_params;
    m_params.clear();
    orvane::FilterRecordList(*this, *m_data, m_grid, m_lastFilter, ListingNoFilterColour());
    if (m_data->RecordSource() == before && before == m_paramSource)
        m_params = params;   // closed without running: the login filter stays
    m_toolbar->toolbutton(4)->setProperty("Tag", m_lastFilter);
    return false;
}

bool TableListing::PrintListing()
{
    return orvane::PrintListing(*this, *m_data, m_grid, m_model->Count());
}

} // namespace orvane
