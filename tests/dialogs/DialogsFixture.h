#pragma once

#include "support/WorkstationTest.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

// A logged-in desk program of its own for each test: the workstation's
// shared database open as the session's AppDatabase and shared with the
// data controls. Message boxes and dialogs are answered by `script`; one it
// was not told about fails the test.
class DialogsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        openSession("admin");
        ui::DataControl::ShareDatabase(m_db);
    }

    // A second connection, as another user's program would hold it.
    std::shared_ptr<db::Database> otherUser() { return openDb(); }

    void addUser(const QString& id, const QString& name)
    {
        m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {id, name});
    }
    void addRequest(const QString& table, int number, const QString& personnel, const QString& status = "Open")
    {
        m_db->Execute(QStringLiteral("INSERT INTO [%1] (RequestNo, Status, Personnel, Description) VALUES (?, ?, ?, ?)").arg(table),
                      {number, status, personnel, QStringLiteral("Request %1").arg(number)});
    }
};

// A listing window as the callers build it: a data control Data1 and a
// grid TDBGrid1 over it.
class ListingWindow : public ui::Form {
public:
    ListingWindow()
    {
        setObjectName("TableListing");
        data = new ui::DataControl(this);
        data->setObjectName("Data1");
        grid = new ui::Grid(this);
        grid->setObjectName("TDBGrid1");
        grid->SetDataSource(data);
    }
    void Open(const std::shared_ptr<db::Database>& database, const QString& source)
    {
        data->SetDatabase(database);
        data->SetRecordSource(source);
        data->Refresh();
    }
    ui::DataControl* data;
    ui::Grid* grid;
};
