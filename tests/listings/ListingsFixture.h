#pragma once

#include "common/Session.h"
#include "desk/listings/ListDelete.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/ListingModel.h"
#include "desk/listings/RecordWindows.h"
#include "desk/listings/TableListing.h"
#include "support/WorkstationTest.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QLabel>
#include <QToolButton>

// A logged-in administrator's desk program over the test's own database,
// shared with the data controls. Message boxes and dialogs are answered by
// `script`; one it was not told about fails the test.
class ListingsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        openSession("admin");
        orvane::session().TablesAccess = -1;
        ui::DataControl::ShareDatabase(m_db);
    }
    void TearDown() override
    {
        for (const char* window : {"SRequest", "CRequest", "Iitems", "Contracts", "Software", "Requis", "Order",
                                   "Template"})
            orvane::UnregisterRecordWindow(window);
        orvane::SetDeleteUnitHook({});
        orvane::SetCompletedRequestsRight({});
        testsupport::WorkstationTest::TearDown();
    }

    // A listing as the main window's opener makes it, activated once.
    orvane::TableListing* openListing(const QString& table, const QString& caption = QStringLiteral("Listing"),
                                      const QString& statement = QString(), const QVariantList& params = {})
    {
        orvane::session().CurrentTableName = table;
        auto* listing = new orvane::TableListing;
        listing->LoadForm();
        listing->SetCaption(caption);
        if (!statement.isEmpty())
            listing->SetLoginFilter(statement, params);
        listing->ShowModeless();
        if (!listing->FirstActivationDone())
            listing->NotifyActivated();
        return listing;
    }
    static QString countShown(orvane::TableListing* listing) { return listing->Toolbar()->RecordCnt()->text(); }
    // The listing's current row, put there as a click on the grid does.
    static void selectRow(orvane::TableListing* listing, int row)
    {
        ui::Grid* grid = listing->TDBGrid1();
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    static QString currentKey(orvane::TableListing* listing)
    {
        return listing->Data1()->Recordset()->Text(0);
    }

    void addRequest(const QString& table, int number, const QString& personnel, const QString& description)
    {
        m_db->Execute(QStringLiteral("INSERT INTO [%1] (RequestNo, Requested, Status, Personnel, Priority, Description) "
                                     "VALUES (?, #1/5/2026 9:30#, 'Open', ?, 'HIGH', ?)")
                          .arg(table),
                      {number, personnel, description});
    }
    void addOrder(int number, int lines)
    {
        m_db->Execute("INSERT INTO Orders (OrderNo, Supplier) VALUES (?, 'ACME')", {number});
        for (int line = 1; line <= lines; ++line) {
            m_db->Execute("INSERT INTO Order_Items (OrderNo, ItemNo) VALUES (?, ?)", {number, line});
            m_db->Execute("INSERT INTO Order_Budgetting (OrderNo, ItemNo) VALUES (?, ?)", {number, line});
        }
        m_db->Execute("INSERT INTO Object_Links (TableName, RecordKey) VALUES ('Orders', ?)", {QString::number(number)});
    }
};

// A record window as the listing sees one: a form with Data1 over its table
// and the tag of its record-number control. Records what the listing asked.
class FakeRecordWindow : public ui::Form {
public:
    FakeRecordWindow(const QString& name, const QString& table)
    {
        setObjectName(name);
        data = new ui::DataControl(this);
        data->setObjectName("Data1");
        data->SetRecordSource(table);
        m_table = table;
    }
    void Open(const QString& source)
    {
        data->SetDatabase(orvane::session().AppDatabase);
        data->SetRecordSource(source);
        data->Refresh();
    }
    // Registers it under its name; showAll lists the whole table again.
    void Register()
    {
        orvane::RecordWindowLink link;
        link.load = [this]() -> ui::Form* {
            ++loads;
            if (!data->Recordset())
                Open(m_table);
            return this;
        };
        link.show = [this](ui::Form&) { ++shows; };
        link.setRecordNoTag = [this](ui::Form&, const QString& key) { recordNoTag = key; };
        link.showAll = [this](ui::Form&) {
            ++showAlls;
            Open(m_table);
        };
        link.addNew = [this](ui::Form&) { ++addNews; };
        orvane::RegisterRecordWindow(objectName(), link);
    }
    QString current() const
    {
        auto* rs = data->Recordset();
        return rs && !rs->AtBOF() && !rs->AtEOF() ? rs->Text(0) : QString();
    }
    ui::DataControl* data;
    QString m_table;
    QString recordNoTag;
    int loads = 0, shows = 0, showAlls = 0, addNews = 0;
};
