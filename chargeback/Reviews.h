#pragma once

#include "chargeback/ChargeStore.h"
#include "ui/Form.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

namespace ui {
class DataControl;
class Grid;
}

namespace chargeback {

class Billing;
class GridToolbar;

// What the three reviews share: the record count, the grid TDBGrid1 over
// Data1 on the shared database, and the period (and location) of the
// billing dialog that opened them, read at the first activation. The
// request and activity columns are read-only; only the added columns take
// edits. GUI thread only.
class ReviewWindow : public ui::Form {
    Q_OBJECT
public:
    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    GridToolbar* Toolbar() const { return m_toolbar; }
    // The statement the grid shows and its bound values.
    QString Statement() const { return m_statement; }
    int ShowRecordCount();

protected:
    ReviewWindow(Billing* billing, const char* name, const char* caption);
    ~ReviewWindow() override;
    void Load() override;
    // Opens base + order on the shared database with the bound values.
    void OpenRows(const QString& order);
    QVariant RowValue(int row, const QString& field) const;
    Billing* m_billing = nullptr;
    GridToolbar* m_toolbar = nullptr;
    ui::Grid* m_grid = nullptr;
    ui::DataControl* m_data = nullptr;
    QString m_base;          // the period's query without its order
    QString m_statement;
    QVariantList m_params;
};

// The request reviews' header sort: a click on a column of the request
// table asks "Sorting current request list by: ..." and, on Yes, orders the
// list by that column; the column is found among the record set's own
// fields, never taken from the caption as SQL, and the added columns sort
// nothing.
class RequestReview : public ReviewWindow {
    Q_OBJECT
public:
    // The sort question and order; false when nothing changed.
    bool SortByColumn(int column);

protected:
    RequestReview(Billing* billing, const char* name, const char* caption, const QString& table);
    void LoadPeriodRequests();
    QString m_table;
};

// "Review Requests": the current or completed requests of the period.
class ReviewR : public RequestReview {
    Q_OBJECT
public:
    ReviewR(Billing* billing, const QString& table);

protected:
    void FirstActivate() override;
};

// "Review Charges": the requests of the period with their Calculated Amount
// and Charged Amount; a Charged Amount typed in is stored at once (a
// request without a charge row gets one).
class ReviewC : public RequestReview {
    Q_OBJECT
public:
    explicit ReviewC(Billing* billing);
    void AddChargeColumns();
    int CalculatedColumn() const { return m_calculatedColumn; }
    int ChargedColumn() const { return m_chargedColumn; }

protected:
    void FirstActivate() override;

private:
    QHash<int, RequestCharge> m_charges;
    int m_calculatedColumn = -1;
    int m_chargedColumn = -1;
};

// "Review Activity Hours": the activities worked in the period with the
// hours to bill; hours typed in are stored in Activity Charges at once, and
// when the window closes the requests whose hours were edited get their
// HoursWorked written (SaveRequestHours).
class ReviewA : public ReviewWindow {
    Q_OBJECT
public:
    explicit ReviewA(Billing* billing);
    void AddChargedHoursColumn();
    int ChargedHoursColumn() const { return m_hoursColumn; }
    const QSet<int>& EditedRequests() const { return m_edited; }

protected:
    void FirstActivate() override;
    void Unload(bool& cancel) override;

private:
    QHash<ActivityKey, double> m_hours;
    QSet<int> m_edited;
    int m_hoursColumn = -1;
};

} // namespace chargeback
