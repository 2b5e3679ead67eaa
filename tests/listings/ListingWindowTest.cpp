/*
 * Drives listing windows through the main menu, the toolbar, the filter and print dialogs, the
 * tooltip and the help key. Tests that need the main window call openMain and pick up each new
 * listing with newestListing; the others open one directly with openListing. Dialog steps are
 * queued in `script` before the toolbar press that opens the dialog. Results are read from the
 * count label, the data control's caption and colour, and the grid. On the toolbar, button 4
 * filters, 5 prints and 6 refreshes.
 */
#include "ListingsFixture.h"

#include "common/FilterForm.h"
#include "common/PrintGrid.h"
#include "ui/Help.h"
#include "common/SampleData.h"
#include "desk/shell/ListingWindows.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QMouseEvent>
#include <QTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvane;

namespace {

struct OpenerCase {
    const char* item;
    const char* table;
    const char* caption;
    int helpId;
    // Toolbar positions from 0 to 6. A button not named here must be showing, so an empty set
    // means that the listing has the full toolbar.
    std::set<int> hiddenButtons;
};

// The ten list items of the main window, each with the caption, help
// context and hidden buttons its listing must have.
const OpenerCase kOpeners[] = {
    {"List &Outstanding Requests...", "Current_Requests", "Outstanding Service Requests", 24016, {2}},
    {"List &Completed Requests...", "Completed_Requests", "Completed Service Requests", 24017, {0, 2}},
    {"List Known &Solutions...", "Solutions", "Solutions", 24018, {0, 1, 2}},
    {"List Acti&vities for All Requests", "Request_Activities", "Request Activities Listing", 0, {0, 1, 2}},
    {"List Items...", "Items", "Inventory Items", 24026, {2}},
    {"List Service Contracts...", "Contracts", "Service Contracts", 24027, {}},
    {"List Software Licenses...", "Software_Licenses", "Software Licenses", 24028, {}},
    {"List Requisitions...", "Requisitions", "Purchase Requisitions", 24046, {}},
    {"List Orders...", "Orders", "Purchase Orders", 24047, {}},
    {"List Tem&plates...", "Templates", "Service Request Templates", 24054, {}},
};

class ListingWindowTest : public ListingsTest {
protected:
    void TearDown() override
    {
        // Takes back the registration made through openMain, so that it does not reach the next
        // test. It also runs after tests that never called openMain.
        UnregisterWindowOpener("TableListing");
        ListingsTest::TearDown();
    }
    MainForm* openMain()
    {
        // Registration comes before the form is shown, because the first activation can already
        // open a listing when AutoLoadRequestList is set.
        RegisterListingWindows();
        auto* main = new MainForm;
        main->ShowModeless();
        // Showing the form may or may not have delivered its activation already. The check keeps
        // the work of the first activation from being started a second time.
        if (!main->FirstActivationDone())
            main->NotifyActivated();
        main->UpdateMenuStates();
        return main;
    }
    void otherUserAdds()
    {
        auto other = openDb();
        other->Execute("INSERT INTO Current_Requests (RequestNo, Requested, Personnel) VALUES (20, #1/6/2026#, 'Cy')");
        other->Execute("INSERT INTO Current_Requests (RequestNo, Requested, Personnel) VALUES (21, #1/6/2026#, 'Cy')");
    }
    // Relies on the main form adding new children at the end of its list. Gives null when there is
    // no child or the last one is not a TableListing, so callers that go through many items assert
    // on it before use.
    TableListing* newestListing(MainForm* main)
    {
        const QList<ui::Form*> children = main->Children();
        auto* listing = children.isEmpty() ? nullptr : qobject_cast<TableListing*>(children.last());
        if (listing && !listing->FirstActivationDone())
            listing->NotifyActivated();
        return listing;
    }
    // Runs the filter dialog as the user would: criteria typed, the named
    // fields left unselected, Run pressed.
    void filterWith(TableListing* listing, const QString& criteria, const QStringList& hidden = {})
    {
        // Queued here and run by the button press below. The arguments are copied into the lambda,
        // and each field is set explicitly, selected or not, so the outcome does not depend on
        // what the dialog had selected when it opened.
        script.Dialog("FilterForm", [=](QWidget* shown) {
            auto* dialog = static_cast<FilterForm*>(shown);
            dialog->txtCriteria()->setPlainText(criteria);
            QListWidget* fields = dialog->lstShowFields();
            for (int i = 0; i < fields->count(); ++i)
                fields->item(i)->setSelected(!hidden.contains(fields->item(i)->text()));
            dialog->cmdRunQuery()->click();
        });
        listing->Toolbar()->PressButton(4);
    }
};

TEST_F(ListingWindowTest, EveryListItemOpensItsListingWithCaptionHelpAndCount)
{
    // Loaded before the main window opens, so that the counts compared below come from filled
    // tables.
    AddSampleData(*m_db);
    MainForm* main = openMain();
    for (const OpenerCase& c : kOpeners) {
        SCOPED_TRACE(c.item);
        QAction* item = main->MenuItem(c.item);
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        // The listings stay open through the loop, so the newest child is the one this item just
        // opened, and ten children remain at the end.
        TableListing* listing = newestListing(main);
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(listing->Caption(), c.caption);
        EXPECT_EQ(listing->Tag(), c.table);
        EXPECT_EQ(listing->HelpContextId(), c.helpId);
        EXPECT_EQ(countShown(listing), QString::number(count(c.table)));
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(listing->Toolbar()->toolbutton(b)->isHidden(), c.hiddenButtons.count(b) == 1) << "button " << b;
    }
    EXPECT_EQ(main->Children().size(), 10);
    // The sample organisation has rows where a support person looks first.
    EXPECT_GT(count("Current_Requests"), 0);
    EXPECT_GT(count("Completed_Requests"), 0);
}

TEST_F(ListingWindowTest, AutoLoadOpensTheOutstandingRequestsOnceAtStart)
{
    addRequest("Current_Requests", 7, "Ann", "Printer jam");
    // Has to be set before openMain, whose first activation acts on it.
    deskSettings().AutoLoadRequestList = 1;
    MainForm* main = openMain();
    // A second activation must not open a second listing, which is why one child is expected
    // below.
    main->NotifyActivated();
    ASSERT_EQ(main->Children().size(), 1);
    TableListing* listing = newestListing(main);
    EXPECT_EQ(listing->Caption(), "Outstanding Service Requests");
    EXPECT_EQ(countShown(listing), "1");
}

TEST_F(ListingWindowTest, TwoListingsOfOneTableKeepTheirOwnFilterAndCount)
{
    // Request 1 is Ann's and requests 2 to 4 are Bob's: filtering one listing for Ann must show 1
    // there and leave 4 in the other.
    for (int n = 1; n <= 4; ++n)
        addRequest("Current_Requests", n, n <= 1 ? "Ann" : "Bob", QStringLiteral("Request %1").arg(n));
    MainForm* main = openMain();
    main->MenuItem("List &Outstanding Requests...")->trigger();
    TableListing* first = newestListing(main);
    main->MenuItem("List &Outstanding Requests...")->trigger();
    TableListing* second = newestListing(main);
    ASSERT_NE(first, second);

    filterWith(second, "[Personnel] = 'Ann'");
    EXPECT_EQ(countShown(second), "1");
    EXPECT_EQ(countShown(first), "4");
    // An empty caption and this colour mark a listing without a filter; a filtered one shows its
    // statement on yellow.
    EXPECT_TRUE(first->Data1()->Caption().isEmpty());
    EXPECT_EQ(first->Data1()->BackColor(), QColor(0, 128, 128));
}

TEST_F(ListingWindowTest, FilterColoursTheStatusLineAndAnEmptyRunRestoresIt)
{
    for (int n = 1; n <= 3; ++n)
        addRequest("Current_Requests", n, n == 2 ? "Ann" : "Bob", QStringLiteral("Request %1").arg(n));
    TableListing* listing = openListing("Current_Requests");
    EXPECT_EQ(listing->Data1()->BackColor(), QColor(0, 128, 128));

    // Requests 1 and 3 are Bob's, hence a count of 2. Leaving Description unselected hides its
    // column but does not change the statement, which still selects *.
    filterWith(listing, "[Personnel] = 'Bob'", {"Description"});
    EXPECT_EQ(listing->Data1()->Caption(),
              "Select * From [Current_Requests] Where ([Personnel] = 'Bob' ) Order By [RequestNo]");
    EXPECT_EQ(listing->Data1()->BackColor(), QColor(255, 255, 0));
    EXPECT_EQ(countShown(listing), "2");
    ui::Grid* grid = listing->TDBGrid1();
    const int description = grid->ColumnIndex("Description");
    EXPECT_FALSE(grid->ColumnVisible(description));

    // Refresh keeps the filter, its colour and the hidden column.
    listing->Toolbar()->PressButton(6);
    EXPECT_EQ(countShown(listing), "2");
    EXPECT_FALSE(grid->ColumnVisible(description));
    EXPECT_EQ(listing->Data1()->BackColor(), QColor(255, 255, 0));

    // With no criteria and no field left out, this run undoes both parts of the earlier one: the
    // rows come back to 3 and Description is visible again.
    filterWith(listing, "");
    EXPECT_TRUE(listing->Data1()->Caption().isEmpty());
    EXPECT_EQ(listing->Data1()->BackColor(), QColor(0, 128, 128));
    EXPECT_EQ(countShown(listing), "3");
    EXPECT_TRUE(grid->ColumnVisible(description));
}

TEST_F(ListingWindowTest, ClosingTheFilterDialogChangesNothing)
{
    addRequest("Current_Requests", 1, "Ann", "One");
    TableListing* listing = openListing("Current_Requests");
    filterWith(listing, "[Personnel] = 'Ann'");
    // Read after the filter has run, so the checks below compare against a filtered state. An
    // unfiltered listing would have an empty caption and could not show that the filter survived.
    const QString statement = listing->Data1()->Caption();
    script.Dialog("FilterForm", [](QWidget* shown) { static_cast<FilterForm*>(shown)->cmdClose()->click(); });
    listing->Toolbar()->PressButton(4);
    EXPECT_EQ(listing->Data1()->Caption(), statement);
    EXPECT_EQ(listing->Data1()->RecordSource(), statement);
    EXPECT_EQ(listing->Data1()->BackColor(), QColor(255, 255, 0));
}

TEST_F(ListingWindowTest, TheLoginFilterIsABoundValue)
{
    // The apostrophe in O'Brien would end a quoted literal if the name were pasted into the
    // statement. As a bound value it is compared whole, so request 1 matches, while request 3,
    // whose name merely begins the same way, does not.
    addRequest("Current_Requests", 1, "O'Brien", "Theirs");
    addRequest("Current_Requests", 2, "Ann", "Not theirs");
    addRequest("Current_Requests", 3, "O'Brien' Or 'x'='x", "Not theirs either");
    TableListing* listing = openListing("Current_Requests", "Outstanding Service Requests",
                                        "SELECT * FROM [Current_Requests] WHERE [Personnel] = ? ORDER BY [RequestNo]",
                                        {QStringLiteral("O'Brien")});
    EXPECT_EQ(countShown(listing), "1");
    EXPECT_EQ(currentKey(listing), "1");
    // Refresh keeps the value.
    listing->Toolbar()->PressButton(6);
    EXPECT_EQ(countShown(listing), "1");
    EXPECT_EQ(listing->TDBGrid1()->model()->rowCount(), 1);
}

TEST_F(ListingWindowTest, AFilterUnderTheUserSupportLoginKeepsItsRestriction)
{
    addRequest("Current_Requests", 1, "Ann", "Mine");
    addRequest("Current_Requests", 2, "Bob", "Not mine");
    addRequest("Current_Requests", 3, "Ann", "Mine too");
    // The login's field and value are set before the listing opens, and TablesAccess replaces the
    // -1 given by the fixture.
    session().LoginFilterField = "Personnel";
    session().LoginFilterValue = "Ann";
    session().TablesAccess = 0;
    TableListing* listing = openListing("Current_Requests", "Outstanding Service Requests",
                                        "SELECT * FROM [Current_Requests] WHERE [Personnel] = ? ORDER BY [RequestNo]",
                                        {QStringLiteral("Ann")});
    EXPECT_EQ(countShown(listing), "2");
    // Criteria that would widen the rows stay inside the restriction.
    filterWith(listing, "[RequestNo] > 0 Or [Personnel] = 'Bob'");
    EXPECT_EQ(countShown(listing), "2");
    EXPECT_TRUE(listing->Data1()->Caption().endsWith("And ([Personnel] = 'Ann') Order By [RequestNo]"))
        << listing->Data1()->Caption().toStdString();
    // An empty run lists the login's rows again, not every row.
    filterWith(listing, "");
    EXPECT_EQ(countShown(listing), "2");
}

TEST_F(ListingWindowTest, TheCountComesBackAfterARefreshThatSeesOtherUsersRows)
{
    addRequest("Current_Requests", 1, "Ann", "One");
    TableListing* listing = openListing("Current_Requests");
    EXPECT_EQ(countShown(listing), "1");
    // The two rows go in through another database object, so the count stays at 1 until button 6
    // reads the table again and finds 3.
    otherUserAdds();
    EXPECT_EQ(countShown(listing), "1");
    listing->Toolbar()->PressButton(6);
    EXPECT_EQ(countShown(listing), "3");
}

TEST_F(ListingWindowTest, AnEmptyTableShowsNoRecordsAndStillGetsItsFormat)
{
    TableListing* listing = openListing("Solutions");
    EXPECT_EQ(countShown(listing), "0");
    EXPECT_TRUE(listing->Toolbar()->toolbutton(1)->isHidden());
    // Open by double click in a listing without an Open button runs only
    // the deleted-row check: on an empty listing nothing at all.
    listing->Toolbar()->PressButton(1);
}

TEST_F(ListingWindowTest, TheTipShowsAtTheFirstTickAndGoesAtTheThird)
{
    TableListing* listing = openListing("Orders");
    ListToolbar* bar = listing->Toolbar();
    // With the timer stopped, time passes just through the TimerTick calls below, and the result
    // does not depend on the speed of the machine.
    bar->Timer1()->stop();
    bar->MouseOverButton(4, QPoint(100, 100));
    EXPECT_FALSE(bar->mytooltip()->isVisible());
    // Counted from the moment the mouse enters the button: tick 1 shows the tip, tick 2 leaves it,
    // tick 3 hides it and tick 4 does not bring it back.
    bar->TimerTick();
    EXPECT_TRUE(bar->mytooltip()->isVisible());
    EXPECT_EQ(bar->mytooltip()->text(), " Filter record list");
    bar->TimerTick();
    EXPECT_TRUE(bar->mytooltip()->isVisible());
    bar->TimerTick();
    EXPECT_FALSE(bar->mytooltip()->isVisible());
    bar->TimerTick();
    EXPECT_FALSE(bar->mytooltip()->isVisible());

    // Moving onto the grid hides it at once, and it stays away.
    bar->MouseOverButton(0, QPoint(50, 50));
    bar->TimerTick();
    EXPECT_EQ(bar->mytooltip()->text(), " Add new record");
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget of a Qt scroll area that receives the mouse.
    // sendEvent delivers before it returns, so the tip can be checked at once, and the event may
    // live on the stack.
    QCoreApplication::sendEvent(listing->TDBGrid1()->viewport(), &move);
    EXPECT_FALSE(bar->mytooltip()->isVisible());
    bar->TimerTick();
    EXPECT_FALSE(bar->mytooltip()->isVisible());
}

TEST_F(ListingWindowTest, TheLayoutOfTheLastListingClosedIsTheNextOnesLayout)
{
    TableListing* first = openListing("Orders");
    TableListing* second = openListing("Orders");
    first->TDBGrid1()->SetColumnWidth(1, 2400);
    second->TDBGrid1()->SetColumnWidth(1, 900);
    // The order of closing decides the outcome: the second listing is closed last, so its 900 must
    // replace the 2400 of the first. Neither pointer is used after its UnloadForm.
    first->UnloadForm();
    second->UnloadForm();
    TableListing* third = openListing("Orders");
    // The tolerance of 15 allows a small difference in the width read back, yet is far too narrow
    // for 2400 to pass.
    EXPECT_NEAR(third->TDBGrid1()->ColumnWidth(1), 900, 15);
}

} // namespace

namespace {

TEST_F(ListingWindowTest, PrintHandsTheDialogTheCaptionCountAndHeading)
{
    addOrder(1, 1);
    addOrder(2, 1);
    TableListing* listing = openListing("Orders", "Purchase Orders");
    QString table, records, heading;
    // Captures by reference work here because the dialog runs during the button press below, while
    // these strings still exist. The texts are copied out before Cancel closes the dialog.
    script.Dialog("PrintGrid", [&](QWidget* shown) {
        auto* dialog = static_cast<PrintGrid*>(shown);
        table = dialog->TableName()->text();
        records = dialog->NumRecords()->text();
        heading = dialog->ReportHeading()->text();
        dialog->Cancelf()->click();
    });
    listing->Toolbar()->PressButton(5);
    EXPECT_EQ(table, "Purchase Orders");
    EXPECT_EQ(records, "2");
    // The heading offered is the listing's caption followed by "Listing".
    EXPECT_EQ(heading, "Purchase Orders Listing");
}

TEST_F(ListingWindowTest, F1OpensTheDeskProgramsHelpFromTheGrid)
{
    QTemporaryDir help;
    ui::Help::SetFolder(help.path());
    // The subfolder has to exist first, since opening a QFile for writing does not create folders.
    QDir(help.path()).mkpath("orvane32");
    for (const auto& [name, text] :
         {std::pair{"orvane32.html", "<html><head><title>Contents</title></head><body></body></html>"},
          std::pair{"orvane32/24047.html", "<html><head><title>Purchase orders</title></head><body></body></html>"}}) {
        // Declared inside the loop, so each file is flushed and closed at the end of its turn,
        // before F1 reads it.
        QFile file(help.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    TableListing* listing = openListing("Orders", "Purchase Orders");
    // openListing sets no help context, so the test gives one. The number names the page: 24047
    // leads to orvane32/24047.html, and the differing titles tell that page from the contents
    // page.
    listing->SetHelpContextId(24047);
    QTest::keyClick(listing->TDBGrid1(), Qt::Key_F1);
    ASSERT_NE(ui::Help::Viewer(), nullptr);
    EXPECT_TRUE(ui::Help::Viewer()->isVisible());
    EXPECT_EQ(ui::Help::Viewer()->windowTitle(), "Purchase orders");
    ui::Help::Viewer()->close();
    // The help folder is shared by the whole program and this one goes away with the test, so it
    // is reset.
    ui::Help::SetFolder(QString());
}

} // namespace
