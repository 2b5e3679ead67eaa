// A support person's day on the real desk program, by keyboard alone: every
// step is keys sent to whatever has the keyboard focus (or to the open
// menu), and ends as the same step taken with the mouse does. Message boxes
// and modal dialogs are answered through the dialog seams, the dialogs
// themselves driven by keys too.
#include "support/WorkstationTest.h"

#include "common/LoginSession.h"
#include "desk/requests/RequestWindows.h"
#include "desk/requests/SRequest.h"
#include "desk/requests/Template.h"
#include "desk/shell/DeskProgram.h"
#include "desk/shell/MainForm.h"
#include "desk/listings/TableListing.h"
#include "common/SelList.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

using namespace orvane;

namespace {

// The sample organisation's database with the administrator admin / secret,
// and the desk program started as its main() starts it: the login window
// shown, the record windows registered.
class KeyboardDayTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        AddSampleData(*m_db);
        ASSERT_TRUE(addAdministrator());
        m_db->Close();
        m_db.reset();
        WriteIniValue("Orvane", "DBPath", dataFolder());
        WriteIniValue("Orvane", "NetUser", "admin");
        RegisterRequestWindows();
        RegisterTemplateWindows();
        StartDeskProgram(false);
        QCoreApplication::processEvents();
    }

    // What has the keyboard focus: the open menu, else the focus widget.
    static QWidget* focus()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static QString focusName()
    {
        QWidget* w = focus();
        return w ? w->objectName() : QStringLiteral("(nothing)");
    }
    // A key pressed, or a text typed, where the focus is.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = focus();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
        QTest::keyClick(target, k, mods);
        QCoreApplication::processEvents();
    }
    static void keys(Qt::Key k, int times, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        for (int i = 0; i < times; ++i)
            key(k, mods);
    }
    static void typeText(const QString& text)
    {
        QWidget* target = focus();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
        QTest::keyClicks(target, text);
        QCoreApplication::processEvents();
    }
    // Tab pressed until the focus is on the control named name (at most
    // `limit` presses): the person walks there.
    static void tabTo(const QString& name, int limit = 40, bool backwards = false)
    {
        for (int i = 0; i < limit && focusName() != name; ++i)
            backwards ? key(Qt::Key_Backtab, Qt::ShiftModifier) : key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), name);
    }

    // A button pressed by its accelerator goes down and clicks a moment
    // later, as on screen: wait for the click.
    static void waitForButtons()
    {
        EXPECT_TRUE(QTest::qWaitFor([] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown())
                    return false;
            return true;
        }));
    }
    static void accelerator(Qt::Key k)
    {
        key(k, Qt::AltModifier);
        waitForButtons();
    }
    // A modal dialog has closed. Under a window manager its owner window
    // is active again and Qt gives the focus back to the control that had
    // it; the offscreen platform activates nothing, so the test does what
    // the window manager does.
    void dialogClosed()
    {
        QCoreApplication::processEvents();
        if (!QApplication::activeWindow() && mainForm())
            mainForm()->activateWindow();
        QCoreApplication::processEvents();
    }
    // The request window's tab control: Tab (or Shift+Tab) to its tab bar,
    // then the arrows to the tab.
    static void showTab(SRequest* w, int index, bool backwards)
    {
        tabTo("qt_tabwidget_tabbar", 40, backwards);
        for (int i = 0; i < 7 && w->SSTab1()->currentIndex() != index; ++i)
            key(w->SSTab1()->currentIndex() < index ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(w->SSTab1()->currentIndex(), index);
    }

    MainForm* mainForm() const { return qobject_cast<MainForm*>(ui::Forms::FindByName("MainForm")); }

    // The days's first step: the password typed into the login box.
    void logIn()
    {
        ASSERT_EQ(focusName(), "password");
        typeText("secret");
        key(Qt::Key_Return);
        ASSERT_NE(mainForm(), nullptr);
    }
    // Functions > Help Desk > Manage Service Requests: Alt+U opens the
    // menu on its first item, the Help Desk submenu.
    SRequest* openRequestWindow()
    {
        key(Qt::Key_U, Qt::AltModifier);
        key(Qt::Key_Right);
        key(Qt::Key_M);
        return OpenRequestWindow();
    }
    // F9 starts the request at its first field; Tab walks the header.
    void newRequest(const QString& description)
    {
        key(Qt::Key_F9);
        ASSERT_EQ(focusName(), "Requested");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "Priority");
        typeText("2-HIGH");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "RequestType");
        typeText("FAULT");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "CurrentStatus");
        typeText("OPEN");
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "Description");
        typeText(description);
    }
    // The morning's request: logged in, the request window opened, a new
    // request typed and saved. Returns its number (0 when a step failed).
    int savedRequest(const QString& description)
    {
        logIn();
        if (HasFatalFailure())
            return 0;
        m_window = openRequestWindow();
        if (!m_window)
            return 0;
        const int number = nextRequestNo();
        newRequest(description);
        key(Qt::Key_S, Qt::ControlModifier);
        return m_window->RequestNo()->text() == QString::number(number) ? number : 0;
    }
    // The Allocate tab: the person chosen from the opened list, and saved.
    void allocate(const QString& typedName)
    {
        showTab(m_window, 1, false);
        tabTo("Personnel");
        key(Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list did not open";
        typeText(typedName);
        key(Qt::Key_Return);
        key(Qt::Key_S, Qt::ControlModifier);
    }
    // The Activity tab's Add button, the dialog filled and saved by keys.
    void addActivity(const QString& description, const QString& hours, const QString& rate)
    {
        if (focusName() != "ActivityButton(0)") {
            showTab(m_window, 2, true);
            tabTo("ActivityButton(0)");
        }
        script.Dialog("Activity", [=](QWidget* dialog) {
            EXPECT_EQ(focusName(), "Description") << "the dialog opens at the description";
            EXPECT_TRUE(dialog->isAncestorOf(focus()));
            typeText(description);
            key(Qt::Key_Tab);
            EXPECT_EQ(focusName(), "Duration");
            key(Qt::Key_A, Qt::ControlModifier);
            typeText(hours);
            key(Qt::Key_Tab);
            EXPECT_EQ(focusName(), "ChargeRate");
            key(Qt::Key_A, Qt::ControlModifier);
            typeText(rate);
            accelerator(Qt::Key_S);
            EXPECT_FALSE(static_cast<ui::Form*>(dialog)->IsLoaded()) << "Alt+S did not save and close";
        });
        key(Qt::Key_Space);
        dialogClosed();
    }
    // The Close tab: code and resolution typed, Alt+C.
    void closeRequest(const QString& code, const QString& resolution)
    {
        showTab(m_window, 4, true);
        tabTo("ResolutionCode");
        typeText(code);
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "Resolution");
        typeText(resolution);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), "HoursWorked") << "Tab leaves the resolution";
        accelerator(Qt::Key_C);
    }
    QStringList activities(int number)
    {
        QStringList out;
        auto rs = readDb()->OpenRecordset("SELECT ActNo, Description, Duration, ChargeRate FROM Request_Activities "
                                          "WHERE RequestNo = ? ORDER BY ActNo",
                                          db::RecordsetType::Snapshot, {number});
        for (; !rs->AtEOF(); rs->MoveNext())
            out << QStringList{rs->Text(0), rs->Text(1), rs->Text(2), rs->Text(3)}.join("|");
        return out;
    }

    SRequest* m_window = nullptr;

    // The next number the request counter gives.
    int nextRequestNo() { return scalar("SELECT LastNumber FROM Counters WHERE FileName = 'Current_Requests'").toInt() + 1; }
};

TEST_F(KeyboardDayTest, TheLoginTakesThePasswordAndEnter)
{
    logIn();
    MainForm* main = mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), main);
    EXPECT_TRUE(main->isAncestorOf(focus()));
    EXPECT_EQ(session().LoginUserId, "admin");
    EXPECT_EQ(session().TablesAccess, -1);
    EXPECT_EQ(count("Logins", "UserName = 'admin'"), 1);
}

TEST_F(KeyboardDayTest, AltUOpensTheRequestWindowFromTheMenu)
{
    logIn();
    SRequest* w = openRequestWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(mainForm()->MdiArea()->activeSubWindow()->widget(), w);
    EXPECT_TRUE(w->isAncestorOf(focus())) << focusName().toStdString();
    // It shows the last request, as after the menu clicked.
    EXPECT_EQ(w->RequestNo()->text(), scalar("SELECT Max(RequestNo) FROM Current_Requests"));
}

// F9, the header's fields, Ctrl+S: the request is stored under the next
// number with its one "Logged" row and the window says so.
TEST_F(KeyboardDayTest, ANewRequestIsTypedAndSavedWithCtrlS)
{
    logIn();
    SRequest* w = openRequestWindow();
    ASSERT_NE(w, nullptr);
    const int number = nextRequestNo();
    newRequest("Printer on the second floor jams");
    key(Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(w->RequestNo()->text(), QString::number(number));
    EXPECT_EQ(w->Data1()->Caption(), QStringLiteral("Request %1 saved.").arg(number));
    EXPECT_EQ(scalar("SELECT Priority & '|' & RequestType & '|' & Status & '|' & Description FROM Current_Requests "
                     "WHERE RequestNo = ?",
                     {number}),
              "2-HIGH|FAULT|OPEN|Printer on the second floor jams");
    EXPECT_EQ(audit(number), QStringList{"Logged|Priority: 2-HIGH; "});
    EXPECT_FALSE(w->IsAdding());
    EXPECT_FALSE(w->toolbutton(1)->isChecked());
    // The focus stays where the person was typing.
    EXPECT_EQ(focusName(), "Description");
}

// Tab walks the toolbar in the order of its buttons on screen (Undo stands
// beside Save), then the record arrows, then the first field.
TEST_F(KeyboardDayTest, TabWalksTheToolbarAsItStandsOnScreen)
{
    logIn();
    SRequest* w = openRequestWindow();
    ASSERT_NE(w, nullptr);
    key(Qt::Key_F9);
    tabTo("toolbutton(0)");
    QStringList walked;
    for (int i = 0; i < 17; ++i) {
        key(Qt::Key_Tab);
        walked << focusName();
    }
    EXPECT_EQ(walked, (QStringList{"toolbutton(1)", "toolbutton(9)", "toolbutton(2)", "toolbutton(3)",
                                   "toolbutton(4)", "toolbutton(5)", "toolbutton(6)", "toolbutton(7)",
                                   "toolbutton(8)", "toolbutton(10)", "toolbutton(11)", "First", "Previous",
                                   "Next", "Last", "Requested", "Priority"}));
}

// The person chosen from the opened list is allocated as with the mouse:
// the time stamped, the person's group, the "Allocated" row and the notice.
TEST_F(KeyboardDayTest, ThePersonChosenFromTheOpenedListIsAllocated)
{
    const int number = savedRequest("Switch port on desk 14 is dead");
    ASSERT_NE(number, 0);
    allocate("Lena");
    EXPECT_EQ(m_window->Personnel()->currentText(), "Lena Fischer");
    EXPECT_EQ(m_window->WorkGroup()->currentText(), "NETWORK");
    EXPECT_EQ(m_window->Data1()->Caption(), QStringLiteral("Request %1 saved.").arg(number));
    EXPECT_EQ(scalar("SELECT WorkGroup & '|' & Personnel FROM Current_Requests WHERE RequestNo = ?", {number}),
              "NETWORK|Lena Fischer");
    EXPECT_FALSE(scalar("SELECT Allocated FROM Current_Requests WHERE RequestNo = ?", {number}).isEmpty());
    const QStringList rows = audit(number);
    ASSERT_EQ(rows.size(), 3) << rows.join(" / ").toStdString();
    EXPECT_TRUE(rows[1].startsWith("Allocated|Allocated to: NETWORK,Lena Fischer at ")) << rows[1].toStdString();
    EXPECT_EQ(rows[2], "Message|Notification message sent to support person: Lena Fischer (NETWORK)");
}

// Two activities through the Activity tab's Add button: each dialog opens
// at its description, Alt+S stores it, the request's hours and cost follow,
// and the focus is back on the Add button for the next one.
TEST_F(KeyboardDayTest, TwoActivitiesAreAddedFromTheActivityTab)
{
    const int number = savedRequest("Switch port on desk 14 is dead");
    ASSERT_NE(number, 0);
    addActivity("Checked the port", "0.5", "40");
    EXPECT_EQ(focusName(), "ActivityButton(0)");
    addActivity("Replaced the patch cable", "1.25", "40");
    EXPECT_EQ(focusName(), "ActivityButton(0)");
    EXPECT_EQ(activities(number), (QStringList{"1|Checked the port|0.5|40", "2|Replaced the patch cable|1.25|40"}));
    EXPECT_EQ(m_window->TDBGrid1()->model()->rowCount(), 2);
    EXPECT_EQ(m_window->HoursWorked()->text(), "1.75");
    EXPECT_EQ(m_window->TotalCost()->text(), "$70.00");
    // Shift+Tab leaves the activity grid at once for the tab bar.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "TDBGrid1");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "qt_tabwidget_tabbar");
}

// The Close tab with Alt+C moves the request, its resolution as typed,
// into the completed requests and shows the request before it.
TEST_F(KeyboardDayTest, AltCClosesTheRequestFromTheCloseTab)
{
    const int number = savedRequest("Switch port on desk 14 is dead");
    ASSERT_NE(number, 0);
    allocate("Lena");
    addActivity("Checked the port", "0.5", "40");
    addActivity("Replaced the patch cable", "1.25", "40");
    closeRequest("FIXED", "Cable replaced");

    EXPECT_EQ(m_window->Data1()->Caption(), QStringLiteral("Request %1 has been successfully closed.").arg(number));
    EXPECT_EQ(count("Current_Requests", "RequestNo = ?", {number}), 0);
    EXPECT_EQ(scalar("SELECT Status & '|' & ResolutionCode & '|' & Resolution & '|' & Personnel & '|' & HoursWorked "
                     "FROM Completed_Requests WHERE RequestNo = ?",
                     {number}),
              "Closed|FIXED|Cable replaced|Lena Fischer|1.75");
    const QStringList rows = audit(number);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.last().startsWith("Closed|Code: FIXED; Desc: Cable replaced Date/Time: ")) << rows.last().toStdString();
    EXPECT_EQ(rows.filter(QRegularExpression("^Closed\\|")).size(), 1);
    EXPECT_EQ(m_window->RequestNo()->text(), scalar("SELECT Max(RequestNo) FROM Current_Requests"));
    EXPECT_TRUE(m_window->isAncestorOf(focus())) << focusName().toStdString();
}

// The closed request found in the completed listing: the listing opens
// with its rows under the keyboard, Ctrl+F asks, Enter finds, Esc closes
// the hit box, and the grid stands on the request's row and field.
TEST_F(KeyboardDayTest, TheClosedRequestIsFoundInTheCompletedListing)
{
    const int number = savedRequest("Switch port on desk 14 is dead");
    ASSERT_NE(number, 0);
    closeRequest("FIXED", "Cable replaced");
    ASSERT_EQ(count("Completed_Requests", "RequestNo = ?", {number}), 1);

    // Functions > Help Desk > List Completed Requests.
    key(Qt::Key_U, Qt::AltModifier);
    key(Qt::Key_Right);
    key(Qt::Key_C);
    auto* listing = qobject_cast<TableListing*>(mainForm()->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->Caption(), "Completed Service Requests");
    ASSERT_EQ(focus(), listing->TDBGrid1()) << focusName().toStdString();
    ASSERT_NE(listing->Data1()->Recordset()->Text(0), QString::number(number)) << "the find has something to do";

    script.Dialog("FindRecord", [&](QWidget*) {
        EXPECT_EQ(focusName(), "findstring");
        typeText("desk 14");
        script.Dialog("FindRecord2", [&](QWidget*) {
            EXPECT_EQ(focusName(), "nextf");
            key(Qt::Key_Escape);
        });
        key(Qt::Key_Return);
    });
    key(Qt::Key_F, Qt::ControlModifier);
    dialogClosed();

    ui::Grid* grid = listing->TDBGrid1();
    EXPECT_EQ(listing->Data1()->Recordset()->Text(0), QString::number(number));
    EXPECT_EQ(grid->Column(grid->CurrentColumn()).dataField, "Description");
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(grid->CurrentRow(), QModelIndex()));
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(focus(), grid);
}

// Templates from a saved request: the toolbar's template button reached
// with Shift+Tab, Yes to a new request, the third template of the pick list
// (Down, Down, Enter); the save copies its activity and counts it.
TEST_F(KeyboardDayTest, TheThirdTemplateOfThePickListIsAppliedAndSaved)
{
    const int number = savedRequest("Switch port on desk 14 is dead");
    ASSERT_NE(number, 0);
    tabTo("toolbutton(10)", 20, true);
    script.Answer(ui::Msg::Answer::Yes);
    script.Dialog("SelList", [&](QWidget* shown) {
        auto* list = static_cast<SelList*>(shown);
        EXPECT_EQ(list->windowTitle(), "Select Template for Request Registration");
        EXPECT_EQ(focus(), list->TDBGrid1());
        EXPECT_EQ(list->TDBGrid1()->currentIndex().row(), 0);
        keys(Qt::Key_Down, 2);
        EXPECT_EQ(list->Data1()->Recordset()->Text(0), "Printer fault");
        key(Qt::Key_Return);
    });
    key(Qt::Key_Space);
    dialogClosed();

    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Show Templates");
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::YesNoCancel);
    EXPECT_TRUE(m_window->IsNewRecord());
    EXPECT_EQ(m_window->Description()->toPlainText(), "Printer fault");
    EXPECT_EQ(m_window->RequestType()->currentText(), "FAULT");
    EXPECT_EQ(m_window->SystemCode()->currentText(), "PRINT");
    EXPECT_EQ(m_window->Product()->currentText(), "LJ4250");
    EXPECT_EQ(focusName(), "toolbutton(10)");

    key(Qt::Key_S, Qt::ControlModifier);
    const int next = number + 1;
    EXPECT_EQ(m_window->Data1()->Caption(), QStringLiteral("Request %1 saved.").arg(next));
    EXPECT_EQ(scalar("SELECT Description & '|' & RequestType & '|' & WorkGroup FROM Current_Requests "
                     "WHERE RequestNo = ?",
                     {next}),
              "Printer fault|FAULT|DESKTOP");
    EXPECT_EQ(activities(next), QStringList{"1|Inspect the printer on site|0.5|35"});
    EXPECT_EQ(m_window->HoursWorked()->text(), "0.50");
    EXPECT_EQ(m_window->TotalCost()->text(), "$17.50");
    // The request it started from is as it was.
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = ?", {number}),
              "Switch port on desk 14 is dead");
}

// The skills search: its button on the Allocate tab, the dialog at its
// search box, Enter searches, Yes allocates the person found.
TEST_F(KeyboardDayTest, EnterSearchesTheSkillsAndYesAllocatesThePersonFound)
{
    const int number = savedRequest("Wireless drops in the meeting room");
    ASSERT_NE(number, 0);
    showTab(m_window, 1, false);
    tabTo("Skillsf");
    script.Answer(ui::Msg::Answer::Yes);
    script.Dialog("Skills", [&](QWidget* shown) {
        EXPECT_TRUE(shown->isAncestorOf(focus()));
        EXPECT_EQ(focusName(), "searchstring");
        typeText("wireless");
        key(Qt::Key_Return);
        EXPECT_FALSE(shown->isVisible()) << "Yes chose the person";
    });
    key(Qt::Key_Space);
    dialogClosed();

    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Allocate Request");
    EXPECT_EQ(asked[0].text, "Found personnel: Lena Fischer\n\nSkills: Switches, wireless, firewalls\n\n"
                             "Allocate request to this person?");
    EXPECT_EQ(m_window->Personnel()->currentText(), "Lena Fischer");
    EXPECT_EQ(focusName(), "Skillsf");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(scalar("SELECT Personnel FROM Current_Requests WHERE RequestNo = ?", {number}), "Lena Fischer");
}

// Alt and a letter goes to one control: on every tab, no two controls in
// sight of the request window share an accelerator (Alt+R went to the
// product and the person in turn, Alt+L to the logged time and the
// telephone).
TEST_F(KeyboardDayTest, EveryAcceleratorOfTheRequestWindowNamesOneControl)
{
    logIn();
    SRequest* w = openRequestWindow();
    ASSERT_NE(w, nullptr);
    for (int tab = 0; tab < w->SSTab1()->count(); ++tab) {
        w->SSTab1()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QMap<QString, QStringList> owners;
        for (QWidget* control : w->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                text = button->text();
            const QKeySequence accelerator = QKeySequence::mnemonic(text);
            if (!accelerator.isEmpty())
                owners[accelerator.toString()] << text;
        }
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << "tab " << w->SSTab1()->tabText(tab).toStdString() << ": "
                                            << it.key().toStdString() << " " << it.value().join(", ").toStdString();
        EXPECT_GE(owners.size(), 7) << "the header's own accelerators are in sight";
    }
}

} // namespace
