#pragma once

#include "support/WorkstationTest.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <memory>

// A logged-in desk program of its own for each test, its database shared
// with the data controls; message boxes and dialogs are answered by
// `script`, and one it was not told about fails the test.
class LookupsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        openSession("admin");
        ui::DataControl::ShareDatabase(m_db);
    }

    void rows(const QString& sql, const std::vector<QVariantList>& values)
    {
        for (const QVariantList& v : values)
            m_db->Execute(sql, v);
    }

    // The sixteen palette names, as the sample database has them.
    void addColours()
    {
        const char* names[] = {"Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Dark Yellow", "Light Grey",
                               "Grey", "Light Blue", "Light Green", "Light Cyan", "Light Red", "Light Magenta",
                               "Yellow", "White"};
        for (int i = 0; i < 16; ++i)
            m_db->Execute("INSERT INTO Colours (Colour, ColourName) VALUES (?, ?)", {i, QString::fromLatin1(names[i])});
    }
    void addPriorities()
    {
        rows("INSERT INTO Priority (Priority, Description, LeadTime, NewPriority, Escalation, Colour) VALUES (?, ?, ?, ?, ?, ?)",
             {{"1-URGENT", "Urgent", 2.0, "1-URGENT", "MGMT", 12},
              {"2-HIGH", "High", 4.0, "1-URGENT", "SUPPORT", 4},
              {"3-NORMAL", "Normal", 16.0, "2-HIGH", "SUPPORT", QVariant()}});
        rows("INSERT INTO Escalation (EscalationId) VALUES (?)", {{"MGMT"}, {"SUPPORT"}});
    }
};

// A grid over one table or statement, as the editors build it.
struct BoundGrid {
    BoundGrid(const std::shared_ptr<db::Database>& database, const QString& source)
    {
        window = std::make_unique<QWidget>();
        data = new ui::DataControl(window.get());
        data->setObjectName("Data1");
        grid = new ui::Grid(window.get());
        grid->setObjectName("TDBGrid1");
        grid->SetDataSource(data);
        grid->SetAllowUpdate(true);
        data->SetDatabase(database);
        data->SetRecordSource(source);
        data->Refresh();
    }
    std::unique_ptr<QWidget> window;
    ui::DataControl* data;
    ui::Grid* grid;
};
