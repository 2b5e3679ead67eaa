/*
 * Checks that the contact and allocate tabs of the two request windows have room for their
 * controls inside a main window of 1000 by 700. Each WindowCase holds a function that opens one
 * window and goes to a prepared request, and the suite at the end runs every test for each case.
 * SetUp has to store the long names and the user id before a window opens, because the tests
 * measure the fields that show them. The sizes are read only after page() has brought the tab to
 * the front and settled its layout.
 */
#include "RequestsFixture.h"

#include "desk/listings/RecordWindows.h"
#include "desk/requests/CRequest.h"
#include "desk/shell/WindowOpeners.h"

#include "ui/MdiForm.h"

#include <QFontMetrics>
#include <QLayout>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

using orvane::SRequest;
using testsupport::RequestsTest;

// The request window and the completed-requests window open inside the main
// window at their own size; every control of a tab has to fit there: as tall
// as it asks, clear of its neighbours, and a name label as wide as the name
// it shows.
struct WindowCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<SRequest&(ui::MdiForm*)> open;
};

// Takes WithParamInterface and not TestWithParam, because RequestsTest already brings the test
// base class and a second one would clash.
class RequestTabsLayoutTest : public RequestsTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        execute("INSERT INTO Locations (Location, LocationName) VALUES ('HQ', 'Head office and main reception')");
        execute("INSERT INTO Departments (Department, DepartmentName, Location) "
                "VALUES ('IT', 'Information Technology Services', 'HQ')");
        execute("UPDATE Current_Requests SET UserId = 'mwilliamson', Department = 'IT', Location = 'HQ' WHERE RequestNo = 1");
        execute("INSERT INTO Completed_Requests (RequestNo, Requested, Priority, Status, Description, Personnel, "
                "UserId, Department, Location) VALUES (7, #3/1/2026 9:00:00#, '1', 'Open', 'Closed 7', 'Bob', "
                "'mwilliamson', 'IT', 'HQ')");
        // The right is set for the whole process and not for one window, so TearDown has to put
        // the empty function back.
        orvane::SetCompletedRequestsRight([] { return true; });
        m_main = std::make_unique<ui::MdiForm>();
        m_main->resize(1000, 700);
        // The main window must be shown: isVisible() of a control is true only when all its
        // parents are visible.
        m_main->show();
    }
    void TearDown() override
    {
        orvane::SetCompletedRequestsRight({});
        m_main.reset();
        RequestsTest::TearDown();
    }

    // The window as the main window shows it, with the given tab laid out.
    QWidget* page(SRequest& w, int tab)
    {
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        EXPECT_NE(tabs, nullptr);
        tabs->setCurrentIndex(tab);
        // Queued show and resize events run first; then the window's layout gives the tab its
        // size, and only after that can the page place its controls.
        QApplication::processEvents();
        w.layout()->activate();
        QWidget* p = tabs->widget(tab);
        p->layout()->activate();
        return p;
    }

    std::unique_ptr<ui::MdiForm> m_main;
};

TEST_P(RequestTabsLayoutTest, UserIdAndNamesOfTheContactTabAreShownWhole)
{
    SRequest& w = GetParam().open(m_main.get());
    QWidget* contact = page(w, 0);
    // The text is checked before the width, since an empty label would pass any measurement.
    ASSERT_EQ(w.DepartmentName()->text(), "Information Technology Services");
    auto* location = w.findChild<QLabel*>(QStringLiteral("LocationName"));
    ASSERT_EQ(location->text(), "Head office and main reception");
    for (QLabel* label : {w.DepartmentName(), location}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // contentsRect() leaves out frame and margins, so this is the room the text really has.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LE(label->geometry().right(), contact->contentsRect().right());
    }
    ASSERT_EQ(w.UserId()->text(), "mwilliamson");
    // The width takes in the field's frame and inner margins, so it has to exceed the bare text.
    EXPECT_GE(w.UserId()->width(), w.UserId()->fontMetrics().horizontalAdvance("mwilliamson") + 12);
}

TEST_P(RequestTabsLayoutTest, ControlsOfTheContactAndAllocateTabsGetTheirHeightAndDoNotOverlap)
{
    SRequest& w = GetParam().open(m_main.get());
    for (int tab : {0, 1}) {
        QWidget* p = page(w, tab);
        SCOPED_TRACE("tab " + std::to_string(tab));
        QList<QWidget*> controls;
        // Only direct children share the page's coordinates; a control nested deeper is placed
        // relative to its own parent. Hidden ones take no room and are left out.
        for (QWidget* c : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                controls << c;
        // With no controls found, the loops below would pass without checking anything.
        ASSERT_FALSE(controls.isEmpty());
        for (QWidget* c : controls) {
            SCOPED_TRACE(c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName().toStdString());
            EXPECT_GE(c->height(), c->sizeHint().height());
            EXPECT_TRUE(p->rect().contains(c->geometry()));
        }
        // Starting at i + 1 compares each pair once, 6 pairs for 4 controls. Controls that merely
        // touch do not count as overlapping.
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " overlaps " << controls[j]->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RequestTabsLayoutTest,
    ::testing::Values(WindowCase{"Outstanding",
                                 [](ui::MdiForm* main) -> SRequest& {
                                     SRequest* w = orvane::ShowRequestWindow(main);
                                     w->NotifyActivated();
                                     // Request 1 is the row SetUp gave the long names to; the
                                     // completed case uses its own row, 7.
                                     EXPECT_TRUE(orvane::GoToRequest(*w, 1));
                                     return *w;
                                 }},
                      WindowCase{"Completed",
                                 [](ui::MdiForm* main) -> SRequest& {
                                     SRequest* w = orvane::ShowCompletedRequestWindow(main, "7");
                                     w->NotifyActivated();
                                     EXPECT_TRUE(orvane::GoToRequest(*w, 7));
                                     return *w;
                                 }}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

} // namespace
