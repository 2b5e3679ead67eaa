/*
 * Supplies the settings, rows and counters that the tests start from, runs the main window and
 * reads back what it lists. SetUp() fills the database before any window exists; a test may then
 * change settings or rows, and start() loads the window and keeps it in m_main. TearDown() ends
 * that window before the base class clears the workstation away.
 */
#pragma once

#include "common/Counters.h"
#include "common/IniManager.h"
#include "support/WorkstationTest.h"
#include "ui/DataControl.h"
#include "useraccess/MainForm.h"

#include <QComboBox>
#include <QTest>
#include <memory>

namespace testsupport {

// A workstation of an end user: ORVANE3.INI names the database folder and
// the user "rpatel" (Ravi Patel, with a Users row); a few lookup rows, two
// open requests of Ravi's and one of somebody else's, one requisition each.
class UserAccessTest : public WorkstationTest {
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        setting("DBPath", dataFolder());
        setting("NetUser", "rpatel");
        for (const char* t : {"HARDWARE", "SOFTWARE"})
            execute("INSERT INTO Request_Types (RequestType) VALUES (?)", {t});
        for (const char* p : {"2-HIGH", "3-NORMAL"})
            execute("INSERT INTO Priority (Priority) VALUES (?)", {p});
        for (const char* d : {"OPS", "FIN"})
            execute("INSERT INTO Departments (Department) VALUES (?)", {d});
        execute("INSERT INTO [Sub-Departments] ([Sub-Department]) VALUES ('OPS-WH')");
        execute("INSERT INTO Locations (Location) VALUES ('WH1')");
        execute("INSERT INTO Products (ProductCode) VALUES ('LAPTOP')");
        execute("INSERT INTO Users (UserId, UserName, Department, [Sub-Department], Location, Telephone, AutoNotify) "
                "VALUES ('rpatel', 'Ravi Patel', 'OPS', 'OPS-WH', 'WH1', 'x3310', True)");
        request(5, "rpatel", "Scanner offline", "HARDWARE", "LAPTOP");
        request(7, "rpatel", "Mail bounces", "SOFTWARE", QString());
        request(6, "jbrown", "Printer jams", "HARDWARE", "LAPTOP");
        execute("INSERT INTO Requisitions (RequisitionNo, UserId, Comments) VALUES (3, 'rpatel', 'Access point')");
        execute("INSERT INTO Requisitions (RequisitionNo, UserId, Comments) VALUES (4, 'jbrown', 'Chairs')");
        // Each counter equals the highest number in its table, so the next numbers drawn are 8 and
        // 5.
        counterAt("Current_Requests", 7);
        counterAt("Requisitions", 4);
    }

    static void setting(const char* key, const QString& value)
    {
        orvane::WriteIniValue(QStringLiteral("Orvane"), QString::fromLatin1(key), value);
    }
    // Inserts an open request with a fixed department, location and status. An empty product is
    // stored as Null.
    void request(int number, const QString& user, const QString& description, const QString& type,
                 const QString& product)
    {
        execute("INSERT INTO Current_Requests (RequestNo, Requested, UserId, Description, RequestType, Product, "
                "Department, Location, Status) VALUES (?, #3/2/2026 10:00:00#, ?, ?, ?, ?, 'OPS', 'WH1', 'Open')",
                {number, user, description, type, product.isEmpty() ? QVariant() : QVariant(product)});
    }
    void counterAt(const QString& counter, int last)
    {
        // Deleting first leaves one row per counter, however often a test sets it.
        execute("DELETE FROM Counters WHERE FileName = ?", {counter});
        execute("INSERT INTO Counters (FileName, LastNumber) VALUES (?, ?)", {counter, last});
    }
    QString counter(const QString& name)
    {
        return scalar("SELECT LastNumber FROM Counters WHERE FileName = ?", {name});
    }

    // The program's main window after its load and first activation.
    orvane::useraccess::MainForm& start()
    {
        // Replaces any earlier window, so a reference from a previous start() must not be used
        // afterwards.
        m_main = std::make_unique<orvane::useraccess::MainForm>();
        m_main->LoadForm();
        // A load that ended the program is left unshown; the caller finds out through Started().
        if (m_main->Started()) {
            m_main->ShowModeless();
            // Activation may not arrive by itself on every platform. The check keeps the
            // first-activation step from running twice.
            if (!m_main->FirstActivationDone())
                m_main->NotifyActivated();
        }
        return *m_main;
    }
    // Column 0 of the rows the main window lists, in order.
    QStringList listed()
    {
        QStringList keys;
        db::Recordset* rs = m_main->Data1()->Recordset();
        if (!rs)
            return keys;
        // The clone has its own position, so walking it leaves the window's highlighted row alone.
        auto walk = rs->Clone();
        // Both ends at once means that there are no rows and nothing to move to.
        if (walk->AtBOF() && walk->AtEOF())
            return keys;
        for (walk->MoveFirst(); !walk->AtEOF(); walk->MoveNext())
            keys << walk->Text(0);
        return keys;
    }
    // Sends real key events, so the field reacts as it does to a user's typing.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    static void activate(ui::Form* form)
    {
        if (!form->FirstActivationDone())
            form->NotifyActivated();
    }

    void TearDown() override
    {
        // Null if the test never started a window.
        if (m_main)
            m_main->UnloadForm(ui::UnloadMode::AppEnding);
        m_main.reset();
        // The limit outlives the test that lowers it, so it is put back for the next one.
        orvane::SetCounterWaitLimit(15000);
        WorkstationTest::TearDown();
    }

    // Null until start() is called, which is how other helpers can tell whether a window exists.
    std::unique_ptr<orvane::useraccess::MainForm> m_main;
};

} // namespace testsupport
