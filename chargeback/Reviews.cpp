/*
 * Three review windows that show the requests or activities of a billing period in a grid. A
 * derived window fills m_base and m_params from the billing dialog; OpenRows and ShowRecordCount
 * then build their queries from that same pair, so the list and the count cover the same rows.
 * FirstActivate drives the order: load rows, add unbound columns, then count. The bound rows are a
 * read-only snapshot of the shared database, while typed amounts and hours pass through unbound
 * column handlers into the charge database and an in-memory hash that the cells are drawn from.
 */
#include "chargeback/Reviews.h"

#include "chargeback/Billing.h"
#include "chargeback/ChargeBackRun.h"
#include "chargeback/RateWindows.h"
#include "common/CentreForm.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RecordsetModel.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QPalette>
#include <QVBoxLayout>

namespace chargeback {

namespace {

// A number typed into an amount or hours cell; "$1,234.50" and "12.5" read.
std::optional<double> TypedNumber(const QVariant& value)
{
    // A value that is not text converts directly; an invalid variant fails that conversion and
    // gives nullopt.
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    QString text = value.toString().trimmed();
    text.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

ui::GridColumn AddedColumn(const char* caption, const char* format, bool locked)
{
    ui::GridColumn column;
    column.caption = QString::fromLatin1(caption);
    column.numberFormat = QString::fromLatin1(format);
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    column.locked = locked;
    return column;
}

// Locks the columns that come from the record set and leaves unbound ones with the flag they were
// created with. It needs the bound model, so it does nothing before rows are open.
void LockBoundColumns(ui::Grid& grid)
{
    ui::RecordsetModel* model = grid.BoundModel();
    if (!model)
        return;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (!model->IsUnbound(i))
            grid.Column(i).locked = true;
    // The flags were written straight into the column objects, so the grid is told once, after the
    // loop.
    grid.ColumnsChanged();
}

} // namespace

ReviewWindow::ReviewWindow(Billing* billing, const char* name, const char* caption)
    : ui::Form(billing), m_billing(billing)
{
    setObjectName(QString::fromLatin1(name));
    SetCaption(QString::fromUtf8(caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_toolbar = new GridToolbar(0, this);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->setFixedHeight(ui::Twips::ToPixelsY(315));
    // Edits never go through the data control; typed values reach the charge database through the
    // unbound column handlers.
    m_data->SetReadOnly(true);
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);
    resize(ui::Twips::ToPixelsX(11000), ui::Twips::ToPixelsY(6000));
}

ReviewWindow::~ReviewWindow()
{
    // The grid goes first, while the data control it is bound to still exists. Left to the QObject
    // base, both would be destroyed as children, and the data control was created earlier.
    delete m_grid;
}

void ReviewWindow::Load()
{
    orvane::CentreForm(*this);
    m_data->SetDatabase(run().sharedDb);
}

// Builds, for example, "SELECT * FROM [Completed_Requests] WHERE Requested >= ? AND Requested < ?
// ORDER BY RequestNo". m_params must hold one value for each ? in the same order. An empty m_base
// means no period was chosen, and nothing is opened.
void ReviewWindow::OpenRows(const QString& order)
{
    if (!run().sharedDb || m_base.isEmpty())
        return;
    m_statement = QStringLiteral("SELECT * ") + m_base + order;
    try {
        auto rows = run().sharedDb->OpenRecordset(m_statement, db::RecordsetType::Snapshot, m_params);
        m_data->SetRecordSource(m_statement);
        // The move hands the snapshot over to the data control; rows must not be used after it.
        m_data->SetRecordset(std::move(rows));
    } catch (const db::Error&) {
        // A query that fails leaves the grid empty.
    }
}

// Counts with a query of its own over m_base, so it does not depend on the grid or the sort order.
// With no period the label shows 0; a database error returns -1.
int ReviewWindow::ShowRecordCount()
{
    int count = 0;
    try {
        if (run().sharedDb && !m_base.isEmpty()) {
            const auto value = run().sharedDb->QueryValue(QStringLiteral("SELECT Count(*) ") + m_base, m_params);
            count = value ? value->toInt() : 0;
            run().sharedDb->Idle();
        }
    } catch (const db::Error&) {
        return -1;  // the label stays as it was
    }
    m_toolbar->SetRecordCount(count);
    return count;
}

// Looks the column up by field name, so the handlers do not depend on column positions. Without a
// model or such a field the result is an invalid QVariant, which toInt turns into 0; the edit
// handlers therefore test isNull first.
QVariant ReviewWindow::RowValue(int row, const QString& field) const
{
    ui::RecordsetModel* model = m_grid->BoundModel();
    const int column = m_grid->ColumnIndex(field);
    return model && column >= 0 ? model->RawValue(row, column) : QVariant();
}

RequestReview::RequestReview(Billing* billing, const char* name, const char* caption, const QString& table)
    : ReviewWindow(billing, name, caption), m_table(table)
{
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
}

// Sets the filter that later sorts and counts reuse. Both members are cleared first, so without a
// period no old filter survives.
void RequestReview::LoadPeriodRequests()
{
    m_base.clear();
    m_params.clear();
    const std::optional<Period> period = m_billing ? m_billing->ChosenPeriod() : std::nullopt;
    if (!period)
        return;
    // The table is one of the two request tables, chosen in code.
    const QString table = m_table == QLatin1String("Current_Requests") ? QStringLiteral("Current_Requests")
                                                                        : QStringLiteral("Completed_Requests");
    // The upper bound is exclusive: with bounds 1 March and 1 April, a request of 31 March 23:30
    // is listed and one of 1 April 00:00 is not. A table name cannot be a bound value, so it is
    // inserted as text.
    m_base = QStringLiteral("FROM [%1] WHERE Requested >= ? AND Requested < ?").arg(table);
    m_params = period->Bounds();
    const QString location = m_billing->LocationText();
    // An empty location means requests of every location; otherwise its value must follow the two
    // period bounds, as its ? does.
    if (!location.isEmpty()) {
        m_base += QStringLiteral(" AND Location = ?");
        m_params << location;
    }
    OpenRows(QStringLiteral(" ORDER BY RequestNo"));
}

bool RequestReview::SortByColumn(int column)
{
    db::Recordset* rows = m_data->Recordset();
    ui::RecordsetModel* model = m_grid->BoundModel();
    if (!rows || !model || column < 0 || column >= m_grid->ColumnCount() || model->IsUnbound(column))
        return false;
    // The column's own field name, as the record set knows it.
    const int field = rows->FieldIndex(m_grid->Column(column).dataField);
    // A column whose field the record set does not know is not sorted, and no question is asked.
    if (field < 0)
        return false;
    const QString name = rows->FieldName(field);
    const auto answer = ui::Msg::Show(
        this, QStringLiteral("Sorting current request list by: ") + m_grid->ColumnCaption(column)
                  + QStringLiteral("\n\nAre you sure?"),
        ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Sort Request List"));
    if (answer != ui::Msg::Answer::Yes)
        return false;
    QString quoted = name;
    // A closing bracket inside a bracketed name is doubled: a field named A]B is written [A]]B].
    quoted.replace(QLatin1Char(']'), QLatin1String("]]"));
    // RequestNo as second key gives rows with equal values a fixed order. The period and location
    // stay in force because OpenRows reuses m_base and m_params.
    OpenRows(QStringLiteral(" ORDER BY [") + quoted + QStringLiteral("], RequestNo"));
    return true;
}

ReviewR::ReviewR(Billing* billing, const QString& table)
    : RequestReview(billing, "ReviewR", "Review Requests", table)
{
}

void ReviewR::FirstActivate()
{
    // The rows must be opened first: the model and the columns to lock come from them. This window
    // adds no unbound column, so locking the bound ones locks the whole grid.
    LoadPeriodRequests();
    if (ui::RecordsetModel* model = m_grid->BoundModel())
        model->SetHoldFields(true);
    LockBoundColumns(*m_grid);
    ShowRecordCount();
}

// The table name starts empty because FirstActivate sets it from the user's answer before the
// first query.
ReviewC::ReviewC(Billing* billing) : RequestReview(billing, "ReviewC", "Review Charges", QString()) {}

void ReviewC::FirstActivate()
{
    const auto answer = ui::Msg::Show(
        this,
        QStringLiteral("This process displays calculated charges for Completed Requests.\n\n"
                       "Click Yes to see Completed Request charges or click No to see Current Request charges."),
        ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Review Charges"));
    m_table = answer == ui::Msg::Answer::Yes ? QStringLiteral("Completed_Requests")
                                             : QStringLiteral("Current_Requests");
    LoadPeriodRequests();
    AddChargeColumns();
    ShowRecordCount();
}

// Reads the charges into m_charges once and draws both added columns from it. If that read fails
// the columns are still added, with blank cells for requests not in the hash.
void ReviewC::AddChargeColumns()
{
    try {
        if (run().chargeDb)
            m_charges = LoadRequestCharges(*run().chargeDb);
    } catch (const db::Error&) {
    }
    ui::RecordsetModel* model = m_grid->BoundModel();
    if (!model)
        return;
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_grid->setPalette(palette);
    model->SetHoldFields(true);
    // The returned positions are kept because the handlers tell the two columns apart by number.
    m_calculatedColumn = model->AppendUnboundColumn(AddedColumn("Calculated Amount", "Currency", true));
    m_chargedColumn = model->AppendUnboundColumn(AddedColumn("Charged Amount", "Currency", false));
    model->SetUnboundHandlers(
        [this](int row, int column) -> QVariant {
            const auto found = m_charges.constFind(RowValue(row, QStringLiteral("RequestNo")).toInt());
            if (found == m_charges.constEnd())
                return {};
            // A charge without a calculated amount shows a blank cell, not zero.
            if (column == m_calculatedColumn)
                return found->calculated ? QVariant(FromMoney(*found->calculated)) : QVariant();
            return FromMoney(found->charged);
        },
        [this](int row, int column, const QVariant& value) {
            if (column != m_chargedColumn || !run().chargeDb)
                return false;
            const QVariant key = RowValue(row, QStringLiteral("RequestNo"));
            const std::optional<double> amount = TypedNumber(value);
            if (key.isNull() || !amount) {
                ui::Msg::Warn(this, QStringLiteral("The Charged Amount must be a number."),
                              QStringLiteral("Review Charges"));
                return false;
            }
            try {
                // The database is written before m_charges, so a failed write leaves the old
                // amount on screen.
                StoreChargedAmount(*run().chargeDb, key.toInt(), ToMoney(*amount));
            } catch (const db::Error& e) {
                ui::Msg::Warn(this, e.message(), QStringLiteral("Review Charges"));
                return false;
            }
            // The index operator inserts an entry when the request had no charge; its calculated
            // amount then becomes 0, and that cell changes from blank to zero.
            RequestCharge& charge = m_charges[key.toInt()];
            if (!charge.calculated)
                charge.calculated = 0;
            charge.charged = ToMoney(*amount);
            return true;
        });
    // This opens the whole grid to edits, so the bound columns must be locked as well. Calculated
    // Amount was created locked, which leaves Charged Amount as the one editable column.
    m_grid->SetAllowUpdate(true);
    LockBoundColumns(*m_grid);
}

ReviewA::ReviewA(Billing* billing) : ReviewWindow(billing, "ReviewA", "Review Activity Hours") {}

void ReviewA::FirstActivate()
{
    m_base.clear();
    m_params.clear();
    if (const std::optional<Period> period = m_billing ? m_billing->ChosenPeriod() : std::nullopt) {
        m_base = QStringLiteral("FROM Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ?");
        m_params = period->Bounds();
        OpenRows(QStringLiteral(" ORDER BY RequestNo, ActNo"));
    }
    // Runs even without a period; it returns early when the grid has no model.
    AddChargedHoursColumn();
    ShowRecordCount();
}

void ReviewA::AddChargedHoursColumn()
{
    try {
        if (run().chargeDb)
            m_hours = LoadChargedHours(*run().chargeDb);
    } catch (const db::Error&) {
    }
    ui::RecordsetModel* model = m_grid->BoundModel();
    if (!model)
        return;
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_grid->setPalette(palette);
    model->SetHoldFields(true);
    m_hoursColumn = model->AppendUnboundColumn(AddedColumn("Charged Hours", "0.00", false));
    model->SetUnboundHandlers(
        [this](int row, int) -> QVariant {
            // An activity is identified by request and activity number together, since the request
            // number alone can cover several activities.
            const ActivityKey key{RowValue(row, QStringLiteral("RequestNo")).toInt(),
                                  RowValue(row, QStringLiteral("ActNo")).toInt()};
            const auto found = m_hours.constFind(key);
            // Stored hours win over the worked Duration: an activity of 1.5 hours shows 1.50
            // until, say, 2 is typed, then 2.00.
            return found != m_hours.constEnd() ? QVariant(*found) : RowValue(row, QStringLiteral("Duration"));
        },
        [this](int row, int column, const QVariant& value) {
            if (column != m_hoursColumn || !run().chargeDb)
                return false;
            const QVariant requestNo = RowValue(row, QStringLiteral("RequestNo"));
            const QVariant actNo = RowValue(row, QStringLiteral("ActNo"));
            const std::optional<double> hours = TypedNumber(value);
            // Zero is accepted, so an activity can be billed at no hours; negative hours are
            // refused.
            if (requestNo.isNull() || actNo.isNull() || !hours || *hours < 0) {
                ui::Msg::Warn(this, QStringLiteral("The Charged Hours must be a number of hours."),
                              QStringLiteral("Review Activity Hours"));
                return false;
            }
            try {
                StoreChargedHours(*run().chargeDb, requestNo.toInt(), actNo.toInt(), *hours);
            } catch (const db::Error& e) {
                ui::Msg::Warn(this, e.message(), QStringLiteral("Review Activity Hours"));
                return false;
            }
            m_hours[{requestNo.toInt(), actNo.toInt()}] = *hours;
            // A set, so several edits within one request lead to a single entry for Unload.
            m_edited.insert(requestNo.toInt());
            return true;
        });
    const int rate = m_grid->ColumnIndex(QStringLiteral("ChargeRate"));
    if (rate >= 0)
        m_grid->SetColumnNumberFormat(rate, QStringLiteral("Currency"));
    const int request = m_grid->ColumnIndex(QStringLiteral("RequestNo"));
    if (request >= 0)
        m_grid->SetColumnWidth(request, 900);
    m_grid->SetAllowUpdate(true);
    LockBoundColumns(*m_grid);
}

// Passes the edited requests to SaveRequestHours once, at closing, instead of after each edit. The
// cancel flag is left alone, so closing is never held up here.
void ReviewA::Unload(bool&)
{
    if (m_edited.isEmpty() || !run().chargeDb)
        return;
    // A connection of its own, with the suite's bounded wait for a lock.
    try {
        auto shared = db::Database::Open(SharedFile(run().folder));
        SaveRequestHours(*shared, *run().chargeDb, m_edited);
        shared->Close();
    } catch (const db::Error&) {
    }
    // With the set emptied, a second Unload returns at once.
    m_edited.clear();
}

} // namespace chargeback
