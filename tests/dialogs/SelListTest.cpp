/*
 * Drives the modal pick list and the read-only list as their callers do. Pick names the table in
 * the session, loads the list, scripts what the user does, shows it and returns the tag, which
 * carries the picked value back. The scripted action has to be registered before ShowModal, since
 * that call returns only once the list is closed. Each action therefore ends by closing its list.
 */
#include "DialogsFixture.h"

#include "common/SelList.h"
#include "common/ShowList.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using orvane::SelList;
using orvane::session;

namespace {

class SelListTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        addRequest("Current_Requests", 7, "Ann");
        addRequest("Current_Requests", 12, "Bob");
    }

    // The caller's side: the table, another source when given, caption and
    // layout section, a modal show and the tag read back.
    QString Pick(const QString& source, const std::function<void(SelList&)>& action, bool expectShown = true)
    {
        // Has to be set before LoadForm: with an empty source, Pick names no other record source
        // and the rows come from this table.
        session().CurrentTableName = "Current_Requests";
        SelList list;
        list.LoadForm();
        if (!source.isEmpty()) {
            list.Data1()->SetRecordSource(source);
            list.Data1()->Refresh();
        }
        list.SetCaption("Select Request");
        // The tag goes in as the table name and comes out as the result, so an empty result proves
        // that the list cleared it.
        list.SetTag("Current_Requests");
        if (expectShown)
            script.Dialog("SelList", [&](QWidget* shown) {
                auto* form = static_cast<SelList*>(shown);
                // The first activation must have run before the action, but not twice, whether or
                // not the window system has already delivered it.
                if (!form->FirstActivationDone())
                    form->NotifyActivated();
                action(*form);
            });
        else
            list.NotifyActivated();
        // With expectShown false the action never runs and nothing is shown modally; activation
        // alone must raise the message.
        if (expectShown)
            list.ShowModal();
        const QString result = list.Tag();
        list.UnloadForm();
        return result;
    }
};

// The rows are 7 and 12, so one MoveNext picks 12. In the last case the first column is Personnel
// and the descending order puts Bob first, which shows that the result follows the source's
// columns and not RequestNo.
TEST_F(SelListTest, SelectGivesTheFirstColumnAndCancelGivesNothing)
{
    EXPECT_EQ(Pick("", [](SelList& s) {
                  EXPECT_EQ(s.TDBGrid1()->model()->rowCount(), 2);
                  s.Data1()->MoveNext();
                  s.Selectf()->click();
              }),
              "12");
    EXPECT_EQ(Pick("", [](SelList& s) { s.Cancelf()->click(); }), "");
    EXPECT_EQ(Pick("SELECT Personnel, RequestNo FROM Current_Requests ORDER BY Personnel DESC",
                   [](SelList& s) { s.Selectf()->click(); }),
              "Bob");
}

// Opened, the list has the focus on its first row: Down and Enter pick the
// second row, Enter alone the first.
TEST_F(SelListTest, TheKeyboardPicksFromTheFirstRowOn)
{
    const auto byKeys = [](std::vector<Qt::Key> keys) {
        // The keys are captured by copy because the returned action runs after byKeys has ended.
        return [keys](SelList& s) {
            // Without an active window the grid might not hold the focus, and the keys would miss
            // it.
            QApplication::setActiveWindow(&s);
            ui::Grid* grid = s.TDBGrid1();
            EXPECT_EQ(s.nextInFocusChain(), grid);
            EXPECT_EQ(grid->currentIndex().row(), 0);
            for (Qt::Key key : keys)
                QTest::keyClick(s.focusWidget() ? s.focusWidget() : &s, key);
            // If the keys failed to close the list, Cancel ends the modal show, so the test fails
            // on the result and does not hang.
            if (s.isVisible())
                s.Cancelf()->click();
        };
    };
    EXPECT_EQ(Pick("", byKeys({Qt::Key_Return})), "7");
    EXPECT_EQ(Pick("", byKeys({Qt::Key_Down, Qt::Key_Return})), "12");
}

TEST_F(SelListTest, ASourceWithoutRowsSaysSoAndGivesNothing)
{
    // Queued beforehand, as the message box opens during the activation inside Pick.
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_EQ(Pick("SELECT * FROM Current_Requests WHERE RequestNo = 0", [](SelList&) {}, false), "");
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, "Unable to find any records to display.");
    EXPECT_EQ(script.Messages()[0].title, "Show List");
}

TEST_F(SelListTest, WideningKeepsTheButtonsAtTheRightEdge)
{
    Pick("", [](SelList& s) {
        s.resize(ui::Twips::ToPixels(9000, 5000));
        // Settles the layout first, so that the distances are measured from a finished state.
        s.LayOut();   // what the timer does within half a second
        const int width = s.width();
        const int fromRightSelect = width - s.Selectf()->x();
        const int fromRightCancel = width - s.Cancelf()->x();
        s.resize(width + 200, s.height());
        EXPECT_TRUE(s.Timer1()->isActive());
        EXPECT_EQ(s.Timer1()->interval(), 500);
        s.LayOut();
        // The distance runs from the button's left edge to the window's right edge. With a width
        // of 600 and x at 500 it is 100, so at 800 the button must be at 700.
        EXPECT_EQ(s.width() - s.Selectf()->x(), fromRightSelect);
        EXPECT_EQ(s.width() - s.Cancelf()->x(), fromRightCancel);
        EXPECT_LE(s.TDBGrid1()->geometry().bottom(), s.Selectf()->y());
        s.Cancelf()->click();
    });
}

TEST_F(SelListTest, ShowListIsReadOnlyAndEscapeUnloadsIt)
{
    session().CurrentTableName = "Current_Requests";
    orvane::ShowList view;
    view.LoadForm();
    view.SetCaption("Audit Trail");
    view.Data1()->SetRecordSource("SELECT RequestNo, Personnel FROM Current_Requests");
    view.Data1()->Refresh();
    script.Dialog("ShowList", [&](QWidget* shown) {
        auto* form = static_cast<orvane::ShowList*>(shown);
        EXPECT_EQ(form->TDBGrid1()->model()->rowCount(), 2);
        // QRect::bottom() is the last pixel row inside the grid, so adding 1 gives the first row
        // below it: the data control must start there, without gap or overlap.
        EXPECT_EQ(form->TDBGrid1()->geometry().bottom() + 1, form->Data1()->y());
        // Deleting must fail at the data control itself, and the count at the end confirms that
        // both rows remain.
        EXPECT_THROW(form->Data1()->Delete(), db::Error);
        QTest::keyClick(form->TDBGrid1(), Qt::Key_Escape);
    });
    view.ShowModal();
    // Escape has to unload the form, not merely hide it.
    EXPECT_FALSE(view.IsLoaded());
    EXPECT_EQ(count("Current_Requests"), 2);
}

} // namespace
