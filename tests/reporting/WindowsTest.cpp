/*
 * Drives the reporting windows as a user would and checks what they show and hand on: the main
 * window, the run window, the preview and the record selection window. The script of the fixture
 * stands in for the user: answers to messages and handlers for dialogs are given before the action
 * that opens them, and a handler works its window from the inside. Control runs from the report
 * chosen in MainForm to RunReport, which fetches a selection from ReportSelect and then sends the
 * report to the preview or the printer. The windows read m_db and the report folder set up by
 * SampleReports, so tests change rows or settings before they load a window.
 */
#include "ReportFixture.h"

#include "print/Printer.h"
#include "reporting/MainForm.h"
#include "reporting/ReportSelect.h"
#include "reporting/RunReport.h"
#include "ui/PPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using orvane::reporting::MainForm;
using orvane::reporting::ReportSelect;
using orvane::reporting::RunReport;
using orvane::reporting::TableReport;

class ReportWindows : public reporttest::SampleReports<ui::testing::ScriptedTest> {
protected:
    void SetUp() override
    {
        SampleReports::SetUp();
        // The session is opened after the sample data is in. Its user is the one expected later in
        // the userid formula.
        openSession("admin");
    }

    // Reads the report names in the order the list shows them.
    QStringList listed(MainForm& main)
    {
        QStringList names;
        for (int i = 0; i < main.ReportList()->count(); ++i)
            names << main.ReportList()->item(i)->text();
        return names;
    }

    void addFilter(const QString& table, const QString& name, const QString& criteria)
    {
        // The table name is stored cut to ten characters, so Current_Requests becomes Current_Re.
        // A filter is found again only if the reader allows for the same cut.
        m_db->Execute("INSERT INTO Filters (FilterTable, FilterTitle, FilterCriteria, FilterFields, FilterOrder) "
                      "VALUES (?, ?, ?, '', 0)",
                      {table.left(10), name, criteria});
    }
};

// --- the main window ----------------------------------------------------------

TEST_F(ReportWindows, MainWindowOffersTheEightTablesAndListsTheirReports)
{
    MainForm main;
    main.LoadForm();
    EXPECT_EQ(main.windowTitle(), "Orvane 3.3 Reporting");
    EXPECT_EQ(main.CurrentDatabaseLocation()->text(), dbFile());
    // The position in this list is the index of the option and of the table behind it. The & marks
    // the access key and is part of the caption's text.
    const QStringList captions{"Current &Requests",     "C&ompleted Requests", "Inventory &Items",
                               "Inventory S&ub-Items",  "&Service Contracts",  "Purchase &Orders",
                               "Purchase &Requisitions", "Request &Activities"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(main.TableOption(i)->text(), captions[i]);
        EXPECT_EQ(main.TableOption(i)->objectName(), QString("TableOption(%1)").arg(i));
    }
    EXPECT_TRUE(main.TableOption(0)->isChecked());
    EXPECT_EQ(listed(main), QStringList({"Outstanding requests by priority", "Outstanding requests by user",
                                         "Outstanding requests by work group"}));

    // A real click is used here so that the option's own signal has to refill the list, not a
    // direct call to ChooseTable.
    QTest::mouseClick(main.TableOption(3), Qt::LeftButton);
    EXPECT_EQ(main.ChosenTable(), 3);
    EXPECT_EQ(listed(main), QStringList({"Sub-items by item"}));
    // Reports() holds the table and definition file behind the names in the list; its size is
    // asserted before the first entry is read.
    ASSERT_EQ(main.Reports().size(), 1u);
    EXPECT_EQ(main.Reports()[0].table, "Item_Configuration");
    EXPECT_EQ(main.Reports()[0].definition, "subitems.json");
}

TEST_F(ReportWindows, RunWithoutASelectedReportSaysSo)
{
    // Taking away the reports of Contracts leaves table 4 with an empty list, the second way to
    // have nothing selected.
    m_db->Execute("DELETE FROM Table_Reports WHERE TableName = 'Contracts'");
    MainForm main;
    main.LoadForm();
    // One answer for each of the two messages expected below.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    main.RunClicked(); // requests listed, none selected
    main.ChooseTable(4); // a table without rows
    EXPECT_EQ(main.ReportList()->count(), 0);
    main.RunClicked();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& message : asked) {
        EXPECT_EQ(message.text, "Unable to run report.\nNo report currently selected.");
        EXPECT_EQ(message.title, "Run Report");
    }
}

TEST_F(ReportWindows, RunOpensTheRunWindowOfTheSelectedReport)
{
    MainForm main;
    main.LoadForm();
    // Rows count from 0, so this is the second report, the one by user.
    main.ReportList()->setCurrentRow(1);
    // The values are copied out inside the handler, because the run window may be gone once
    // RunClicked returns.
    QString name, definition, criteria;
    bool screen = false;
    script.Dialog("RunReport", [&](QWidget* w) {
        // The cast rests on the dialog's name alone, so the name given to the script must match
        // the type.
        auto& run = *static_cast<RunReport*>(w);
        name = run.ReportName()->text();
        definition = run.ReportDefinition()->text();
        criteria = run.Criteria()->text();
        screen = run.OutputOption(0)->isChecked();
        // Cancelling ends the dialog without a run, so no preview has to be scripted.
        QTest::mouseClick(run.Cancelf(), Qt::LeftButton);
    });
    main.RunClicked();
    EXPECT_EQ(name, "Outstanding requests by user");
    EXPECT_EQ(definition, "requser.json");
    EXPECT_EQ(criteria, "");
    EXPECT_TRUE(screen);
}

// --- the run window -----------------------------------------------------------

TEST_F(ReportWindows, AReportRunWithoutSelectionGoesToThePreviewWithItsTitle)
{
    // The three parts are the table, the name shown in the list and the definition file.
    RunReport run(TableReport{"Current_Requests", "Outstanding requests by priority", "reqprio.json"});
    run.LoadForm();
    QString title;
    int pages = 0;
    QStringList firstPage, lastPage;
    script.Dialog("PPreview", [&](QWidget* w) {
        auto& preview = *static_cast<ui::PPreview*>(w);
        title = preview.windowTitle();
        pages = preview.PageCount();
        firstPage = preview.ShownPage().bodyTexts();
        // The summary with the total stands at the end of the report, so the test goes to the last
        // page before it reads the texts there. For a report of one page this is the page already
        // shown.
        QTest::mouseClick(preview.LastPage(), Qt::LeftButton);
        lastPage = preview.ShownPage().bodyTexts();
    });
    QTest::mouseClick(run.Runf(), Qt::LeftButton);
    // The window title uses the report's name from the list; the heading on the page comes from
    // the definition and is spelled with other capitals.
    EXPECT_EQ(title, "Orvane 3.3 Report: Outstanding requests by priority");
    EXPECT_GE(pages, 1);
    EXPECT_EQ(firstPage.value(1), "Record Selection: all records");
    EXPECT_TRUE(lastPage.contains(QString("Outstanding requests: %1").arg(count("Current_Requests"))));
}

// The formulas as the run hands them over: the title, the version, the
// selection as typed (quotes and all) and the user.
TEST_F(ReportWindows, TheFourFormulasPassAsData)
{
    RunReport run(TableReport{"Current_Requests", "Outstanding requests by user", "requser.json"});
    // Both quoting styles and a doubled quote are mixed, so any rewriting of the text on its way
    // would show in the comparisons below.
    const QString selection = "{Current_Requests.Contact} = 'O''Brien' Or {Current_Requests.Status} = \"it's\"";
    run.SetSelection(selection);
    orvane::reporting::ReportRun prepared;
    QString error;
    // PrepareRun builds the run without opening a preview, so the formulas can be looked at
    // directly.
    ASSERT_TRUE(run.PrepareRun(prepared, &error)) << error.toStdString();
    // The title comes from the definition file, not from the name in the TableReport, which has
    // small letters.
    EXPECT_EQ(prepared.formulas.title, "Outstanding Requests by User");
    EXPECT_EQ(prepared.formulas.productversion, "3.3.10");
    EXPECT_EQ(prepared.formulas.sqlstring, selection);
    EXPECT_EQ(prepared.formulas.userid, "admin");
    // The same text serves as the filter and as the printed formula.
    EXPECT_EQ(prepared.selection, selection);
    EXPECT_EQ(run.Criteria()->text(), selection);
}

TEST_F(ReportWindows, ASelectionThatDoesNotParseIsNamedAndNothingRuns)
{
    RunReport run(TableReport{"Current_Requests", "Outstanding requests by priority", "reqprio.json"});
    run.LoadForm();
    // SetSelection takes the text without complaint; the field is checked when the report is run.
    run.SetSelection("{Current_Requests.Colour} = 'red'");
    script.Answer(ui::Msg::Answer::Ok); // no preview follows
    run.RunClicked();
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Run Report");
    // The first line says what failed. The second is the parser's message, closed with a full
    // stop.
    EXPECT_EQ(asked[0].text, "Unable to run report.\nUnable to read the record selection: Colour is not a field of "
                             "the table Current_Requests.");
}

// A definition file naming a column its table lacks is refused when the
// run loads it, and a definition that would lead out of the folder is no
// file name at all.
TEST_F(ReportWindows, ABadDefinitionIsRefusedAtLoad)
{
    QTemporaryDir folder;
    // Points the windows at a folder that holds only the file written below. SetUp sets the
    // shipped folder again for the next test.
    orvane::WriteIniValue("Orvane", "ReportPath", folder.path());
    QFile bad(folder.filePath("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first column is accepted, so the message has to name the second one.
    bad.write(R"({"title": "Bad", "table": "Contracts", "columns": [{"field": "ContractId"}, {"field": "Colour"}]})");
    // Closing writes out what is still buffered, which must happen before the run window reads the
    // file.
    bad.close();
    // The three cases fail at different steps: the columns, the form of the name, and opening the
    // file. The name with ../ is turned down for its form, or it would give the same message as
    // the missing file.
    const struct {
        QString definition;
        QString says;
    } cases[] = {
        {"bad.json", "Unable to run report.\nThe report definition bad.json names the column Colour, which the table "
                     "Contracts does not have."},
        {"../bad.json", "Unable to run report.\nThe report definition \"../bad.json\" is no file name."},
        {"missing.json", "Unable to run report.\nUnable to open the report definition " + folder.filePath("missing.json")
                             + "."},
    };
    for (const auto& c : cases) {
        RunReport run(TableReport{"Contracts", "Bad", c.definition});
        run.LoadForm();
        // Starts the record of messages afresh, so the count below covers this case alone.
        script.Clear();
        script.Answer(ui::Msg::Answer::Ok);
        run.RunClicked();
        const auto asked = script.Messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, c.says);
    }
}

TEST_F(ReportWindows, OutputToPrinterSendsTheReportToThePrinter)
{
    RunReport run(TableReport{"Contracts", "Service contracts by expiry date", "contexp.json"});
    run.LoadForm();
    QStringList printed;
    // The sink receives the finished document in place of a printer, and its true result reports
    // that printing went well.
    print::setPrintSink([&](const print::Document& doc, QString*) {
        for (const print::Page& page : doc.pages())
            printed << page.bodyTexts();
        return true;
    });
    // Option 1 is the printer; option 0, the screen, is checked when the window opens.
    QTest::mouseClick(run.OutputOption(1), Qt::LeftButton);
    QTest::mouseClick(run.Runf(), Qt::LeftButton);
    // The sink outlives the test unless it is taken away, and it holds a reference to the local
    // list of texts.
    print::setPrintSink({});
    EXPECT_TRUE(printed.contains("CD-2024"));
    EXPECT_TRUE(printed.contains("Contracts: 2"));
}

// --- the record selection window --------------------------------------------

TEST_F(ReportWindows, SelectionWindowBuildsConditionsAndHandsThemBack)
{
    RunReport run(TableReport{"Current_Requests", "Outstanding requests by priority", "reqprio.json"});
    run.LoadForm();
    QString valueAtStart;
    QStringList operators;
    script.Dialog("ReportSelect", [&](QWidget* w) {
        auto& select = *static_cast<ReportSelect*>(w);
        EXPECT_EQ(select.windowTitle(), "Report Selection Criteria");
        // Read before the steps below change the box, so it shows what the window starts with.
        valueAtStart = select.cboValue()->currentText();
        for (int i = 0; i < select.cboOperator()->count(); ++i)
            operators << select.cboOperator()->itemText(i);
        // Field, operator and value are set anew for each condition, and the click on And or Or
        // then adds it to the text.
        select.cboField()->setCurrentText("Requested");
        select.cboOperator()->setCurrentText(">=");
        select.cboValue()->setEditText("12/3/1999");
        // The joiner belongs to the condition being added. For the first one there is nothing
        // before it, so And does not appear in the result.
        QTest::mouseClick(select.cmdAnd(), Qt::LeftButton);
        select.cboField()->setCurrentText("Requested");
        select.cboOperator()->setCurrentText("<");
        select.cboValue()->setEditText("12/3/1999 14:30");
        QTest::mouseClick(select.cmdOr(), Qt::LeftButton);
        select.cboField()->setCurrentText("Contact");
        select.cboOperator()->setCurrentText("=");
        // The quote is typed once; the window doubles it when it writes the condition.
        select.cboValue()->setEditText("O'Brien");
        QTest::mouseClick(select.cmdAnd(), Qt::LeftButton);
        // This button hands the text back to the run window, unlike Close, which drops it.
        QTest::mouseClick(select.cmdRunQuery(), Qt::LeftButton);
    });
    QTest::mouseClick(run.Selectf(), Qt::LeftButton);
    EXPECT_EQ(valueAtStart, "");
    EXPECT_EQ(operators, QStringList({"=", "<>", ">", ">=", "<", "<=", "Like"}));
    // The clicks were And, Or, And, and the first leaves no trace. The date typed without a time
    // is written without one.
    EXPECT_EQ(run.Selection(), "{Current_Requests.Requested} >= 1999/12/03\n"
                               " Or {Current_Requests.Requested} < 1999/12/03 14:30:00\n"
                               "And {Current_Requests.Contact} = 'O''Brien'");
    EXPECT_EQ(run.Criteria()->text(), run.Selection());
}

TEST_F(ReportWindows, CloseKeepsTheSelectionAndClearEmptiesIt)
{
    RunReport run(TableReport{"Current_Requests", "Outstanding requests by priority", "reqprio.json"});
    run.LoadForm();
    run.SetSelection("{Current_Requests.Status} = 'OPEN'");
    script.Dialog("ReportSelect", [&](QWidget* w) {
        auto& select = *static_cast<ReportSelect*>(w);
        EXPECT_EQ(select.txtCriteria()->toPlainText(), "{Current_Requests.Status} = 'OPEN'");
        QTest::mouseClick(select.cmdClear(), Qt::LeftButton);
        // The text was cleared, but closing does not hand that back, so the run window keeps its
        // old selection.
        QTest::mouseClick(select.cmdClose(), Qt::LeftButton);
    });
    run.SelectClicked();
    EXPECT_EQ(run.Selection(), "{Current_Requests.Status} = 'OPEN'");
    script.Dialog("ReportSelect", [&](QWidget* w) {
        auto& select = *static_cast<ReportSelect*>(w);
        QTest::mouseClick(select.cmdClear(), Qt::LeftButton);
        // The same cleared text, this time handed back: an empty result is a real answer and
        // replaces the selection.
        QTest::mouseClick(select.cmdRunQuery(), Qt::LeftButton);
    });
    run.SelectClicked();
    EXPECT_EQ(run.Selection(), "");
}

// List Possible Values reads the distinct values of the chosen column.
TEST_F(ReportWindows, ListPossibleValuesReadsTheColumnsValues)
{
    ReportSelect select("Current_Requests", QString());
    select.LoadForm();
    select.cboField()->setCurrentText("Status");
    select.GetValuesClicked();
    QStringList values;
    for (int i = 0; i < select.cboValue()->count(); ++i)
        values << select.cboValue()->itemText(i);
    QStringList expected;
    // The expected values are read from the table by the test itself, so it does not depend on
    // what the sample data holds.
    auto rs = m_db->OpenRecordset("SELECT DISTINCT Status FROM Current_Requests WHERE Status IS NOT NULL",
                                  db::RecordsetType::Snapshot);
    for (; !rs->AtEOF(); rs->MoveNext())
        expected << rs->Text(0);
    // The query asks for no order, so the list is sorted here and the window has to show its
    // values sorted in the same way.
    expected.sort();
    EXPECT_EQ(values, expected);
    // Without this, two empty lists would pass as equal.
    EXPECT_FALSE(values.isEmpty());
    EXPECT_EQ(select.cboValue()->currentText(), values.value(0));

    // A field that is not the table's lists nothing and reads nothing.
    select.cboField()->setEditable(true);
    // Put into the brackets of a query, this text would close them and add SQL of its own. The
    // name must be looked up among the table's fields first.
    select.cboField()->setEditText("Status] FROM Users --");
    select.GetValuesClicked();
    // The values listed for Status before are gone too, so the box does not offer them under
    // another field.
    EXPECT_EQ(select.cboValue()->count(), 0);
}

// A saved filter's [field] becomes {table.field}; brackets inside quoted
// values stay as they are.
TEST_F(ReportWindows, ASavedFilterComesInTheReportsNotation)
{
    addFilter("Current_Requests", "Open printers", "[Status] = 'OPEN'\r\nAnd [Description] Like '*[Status]*'");
    // A filter of another table, which the window below must leave out.
    addFilter("Items", "Not mine", "[Location] = 'HQ'");
    ReportSelect select("Current_Requests", QString());
    select.LoadForm();
    ASSERT_EQ(select.FilterName()->count(), 1);
    EXPECT_EQ(select.FilterName()->itemText(0), "Open printers");
    select.FilterName()->setCurrentIndex(0);
    // Choosing the row in code is followed by a direct call to the handler that a user's choice
    // would run.
    select.FilterChosen();
    // The filter was stored with a Windows line break; the text box gives back a plain one.
    EXPECT_EQ(select.txtCriteria()->toPlainText(),
              "{Current_Requests.Status} = 'OPEN'\nAnd {Current_Requests.Description} Like '*[Status]*'");

    ReportSelect none("Contracts", QString());
    none.LoadForm();
    EXPECT_EQ(none.FilterName()->count(), 0);
}

// Select checks the selection; one that does not read is named and the
// window stays open with the text as typed.
TEST_F(ReportWindows, SelectRefusesASelectionThatDoesNotRead)
{
    ReportSelect select("Current_Requests", QString());
    select.LoadForm();
    // The window is shown so that the visibility check below can tell a refusal, which leaves it
    // open, from an accepted selection.
    select.show();
    // The closing quote is missing, so the text can neither be converted nor parsed.
    select.txtCriteria()->setPlainText("[Status] = 'OPEN");
    script.Answer(ui::Msg::Answer::Ok);
    select.SelectClicked();
    // No result is different from an empty one, which would mean all records.
    EXPECT_FALSE(select.Result().has_value());
    EXPECT_TRUE(select.isVisible());
    EXPECT_EQ(select.txtCriteria()->toPlainText(), "[Status] = 'OPEN");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("Unable to read the record selection: "));

    // Typed in the desk's notation, the selection comes back in the report's.
    select.txtCriteria()->setPlainText("[Status] = 'OPEN'");
    // No further answer is scripted, because an accepted selection brings up no message.
    select.SelectClicked();
    EXPECT_EQ(select.Result().value_or("<none>"), "{Current_Requests.Status} = 'OPEN'");
}

} // namespace
