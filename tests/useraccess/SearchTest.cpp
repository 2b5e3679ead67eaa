/*
 * Opens the solution search from the main window's third button and checks its presets, its
 * results and the printed listing. The windows are nested: the handler for the search runs inside
 * the button's click and scripts the results window before pressing find, and the results handler
 * scripts the print dialog in the same way. Each opening click returns only when its window is
 * finished, so handlers close what they were given and pass findings out through locals.
 */
#include "UserAccessFixture.h"

#include "desk/requests/kb1.h"
#include "common/PrintGrid.h"
#include "desk/requests/kb2.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "ui/Grid.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using orvane::kb1;
using orvane::kb2;
using testsupport::UserAccessTest;

class SearchTest : public UserAccessTest {
protected:
    // Adds two completed requests that both contain "Mail", of which only the first has a
    // resolution. The base class has to go first, because it prepares the database that these rows
    // go into.
    void SetUp() override
    {
        UserAccessTest::SetUp();
        // Inserted against key order, so that the expected REPLACED, RESET shows the list to be
        // sorted.
        for (const char* code : {"RESET", "REPLACED"})
            execute("INSERT INTO Resolution_Codes (ResolutionCode) VALUES (?)", {code});
        execute("INSERT INTO Completed_Requests (RequestNo, Department, Location, RequestType, Description, "
                "ResolutionCode, Resolution) VALUES (1, 'OPS', 'WH1', 'SOFTWARE', 'Mail stuck', 'RESET', 'Restarted')");
        execute("INSERT INTO Completed_Requests (RequestNo, Department, Location, RequestType, Description) "
                "VALUES (2, 'FIN', 'HQ', 'SOFTWARE', 'Mail slow')");
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

TEST_F(SearchTest, TheSearchOpensPresetFromTheHighlightedRequest)
{
    auto& w = start();
    w.Data1()->MoveLast(); // request 7: no product, no resolution code
    QHash<QString, QString> preset;
    QHash<QString, QStringList> lists;
    script.Dialog("kb1", [&](QWidget* shown) {
        auto* search = static_cast<kb1*>(shown);
        // Makes sure the first activation has run before the fields are read.
        activate(search);
        EXPECT_TRUE(search->IsModal());
        preset = {{"requesttypes", search->requesttypes()->currentText()},
                  {"systemcodes", search->systemcodes()->currentText()},
                  {"productcodes", search->productcodes()->currentText()},
                  {"departments", search->departments()->currentText()},
                  {"SubDept", search->SubDept()->currentText()},
                  {"locations", search->locations()->currentText()},
                  {"userid", search->userid()->text()},
                  {"ItemId", search->ItemId()->text()},
                  {"rescodes", search->rescodes()->currentText()}};
        lists = {{"departments", entries(search->departments())},
                 {"rescodes", entries(search->rescodes())},
                 {"systemcodes", entries(search->systemcodes())},
                 {"productcodes", entries(search->productcodes())}};
        search->cancelf()->click();
    });
    w.CmdButton(2)->click();
    // These are the values of request 7. Its product is Null and its sub-department was never
    // filled, and both must appear as empty fields.
    const QHash<QString, QString> expected = {
        {"requesttypes", "SOFTWARE"}, {"systemcodes", ""}, {"productcodes", ""}, {"departments", "OPS"},
        {"SubDept", ""}, {"locations", "WH1"}, {"userid", "rpatel"}, {"ItemId", ""}, {"rescodes", ""}};
    EXPECT_EQ(preset, expected);
    // Lists in key order from the lookup tables; an empty one gives no message.
    EXPECT_EQ(lists["departments"], QStringList({"FIN", "OPS"}));
    EXPECT_EQ(lists["rescodes"], QStringList({"REPLACED", "RESET"}));
    EXPECT_EQ(lists["productcodes"], QStringList({"LAPTOP"}));
    EXPECT_TRUE(lists["systemcodes"].isEmpty());
    // Once cancelled, the search must also be gone from the list of open forms.
    EXPECT_FALSE(ui::Forms::FindByName("kb1"));
}

TEST_F(SearchTest, SelectClosesOnlyTheResultsAndChangesNoRequest)
{
    auto& w = start();
    w.Data1()->MoveFirst(); // request 5
    QStringList found;
    bool searchOpenAfterSelect = false;
    bool resultsClosed = false;
    QString footerUser;
    script.Dialog("kb1", [&](QWidget* shown) {
        auto* search = static_cast<kb1*>(shown);
        activate(search);
        // Removes the presets taken from request 5. Its type is HARDWARE while both completed
        // requests are SOFTWARE, so a preset kept as a criterion would leave them out.
        search->ClearAll()->click();
        search->keywords()->setPlainText("Mail");
        // Has to be scripted before find is pressed, since the results window opens within that
        // click.
        script.Dialog("kb2", [&](QWidget* results) {
            auto* r = static_cast<kb2*>(results);
            activate(r);
            for (int row = 0; row < r->TDBGrid1()->model()->rowCount(); ++row)
                found << r->TDBGrid1()->CellText(row, 0);
            r->mnuSelect()->trigger();
            resultsClosed = !r->IsLoaded();
        });
        search->findf()->click();
        // Checked after the results have closed and before cancel, the only moment that shows the
        // search outliving a selection.
        searchOpenAfterSelect = search->IsLoaded() && search->isVisible();
        search->cancelf()->click();
    });
    w.CmdButton(2)->click();
    EXPECT_EQ(found, QStringList({"1", "2"}));
    EXPECT_TRUE(resultsClosed);
    EXPECT_TRUE(searchOpenAfterSelect);
    // No fixture row fills these columns in an open request, so any count above 0 would come from
    // Select writing to the highlighted one.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Current_Requests WHERE ResolutionCode Is Not Null Or Resolution Is Not Null"),
              "0");
    // The listing's footer shows the program's user.
    EXPECT_EQ(orvane::session().LoginUserId, "rpatel");
}

TEST_F(SearchTest, TheResultsPrintWithTheProgramsUserInTheFooter)
{
    std::vector<print::Document> printed;
    // Receives each document in place of a printer and reports success by returning true. It
    // refers to the local vector, so it is taken out again below, before that vector goes out of
    // scope.
    print::setPrintSink([&](const print::Document& document, QString*) {
        printed.push_back(document);
        return true;
    });
    auto& w = start();
    script.Dialog("kb1", [&](QWidget* shown) {
        auto* search = static_cast<kb1*>(shown);
        activate(search);
        search->ClearAll()->click();
        script.Dialog("kb2", [&](QWidget* results) {
            auto* r = static_cast<kb2*>(results);
            activate(r);
            // Scripted before the print action, which opens this dialog and waits for it.
            script.Dialog("PrintGrid", [&](QWidget* dialog) { static_cast<orvane::PrintGrid*>(dialog)->Printf()->click(); });
            r->selectprint()->trigger();
            // Closes the results so that the find click returns and the search can be cancelled.
            r->selectexit()->trigger();
        });
        search->findf()->click();
        search->cancelf()->click();
    });
    w.CmdButton(2)->click();
    print::setPrintSink({});
    // Stops the test if nothing was printed, because front() on an empty vector is undefined.
    ASSERT_EQ(printed.size(), 1u);
    const print::Page& page = printed.front().pages().first();
    EXPECT_EQ(page.header[1], "Proposed Solutions Listing");
    EXPECT_EQ(page.footer[2], "rpatel");
}

} // namespace
