// The request, completed-request and template windows' tips as the mouse
// drives them: a move over a button reaches the toolbar panel behind it too.
#include "RequestsFixture.h"

#include "common/RecordToolTip.h"
#include "desk/requests/CRequest.h"
#include "desk/requests/Template.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

using testsupport::RequestsTest;

// A mouse move over the button as the window system delivers it: the
// button has no use for it and Qt passes it on to the toolbar behind.
void MoveOver(QWidget* button, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), button->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

class ToolbarTipTest : public RequestsTest {};

TEST_F(ToolbarTipTest, AMoveOverAToolbarButtonShowsItsTipAtTheNextTick)
{
    struct Case {
        const char* window;
        std::function<orvane::RecordWindow*()> open;
        int button;
        const char* tip;
        const char* activityTip;
    };
    const Case cases[] = {
        {"request window", [] { return static_cast<orvane::RecordWindow*>(orvane::ShowRequestWindow(nullptr)); }, 6,
         " Show audit trail", " Add activity for current request"},
        {"template window", [] { return static_cast<orvane::RecordWindow*>(orvane::ShowTemplateWindow(nullptr)); }, 1,
         " Save current template", " Add activity for current template"},
        {"completed-request window",
         [] { return static_cast<orvane::RecordWindow*>(orvane::ShowCompletedRequestWindow(nullptr)); }, 6,
         " Show audit trail", " Add activity for current request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        orvane::RecordWindow* w = c.open();
        w->NotifyActivated();
        auto* tips = w->findChild<orvane::RecordToolTip*>();
        ASSERT_NE(tips, nullptr);
        QToolButton* button = w->toolbutton(c.button);
        MoveOver(button, QPoint(4, 4));
        EXPECT_EQ(tips->Kind(), c.button + 1);
        tips->Tick();
        EXPECT_TRUE(tips->Panel()->isVisibleTo(w));
        EXPECT_EQ(tips->Panel()->text(), c.tip);
        // A move over the bare toolbar panel still hides it.
        QMouseEvent bare(QEvent::MouseMove, QPointF(w->Toolbar()->width() - 2, 2),
                         w->Toolbar()->mapToGlobal(QPointF(w->Toolbar()->width() - 2, 2)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w->Toolbar(), &bare);
        EXPECT_FALSE(tips->Panel()->isVisibleTo(w));
        EXPECT_EQ(tips->Kind(), 0);

        // An activity button's tip ends at the pointer; a move over the
        // activities grid hides it.
        auto* activity = w->findChild<QWidget*>("ActivityButton(0)");
        auto* grid = w->findChild<QWidget*>("TDBGrid1");
        ASSERT_TRUE(activity && grid);
        MoveOver(activity, QPoint(20, 4));
        tips->Tick();
        EXPECT_TRUE(tips->Panel()->isVisibleTo(w));
        EXPECT_EQ(tips->Panel()->text(), c.activityTip);
        EXPECT_EQ(tips->Panel()->geometry().right() + 1, activity->mapTo(w, QPoint(20, 0)).x());
        MoveOver(grid, QPoint(grid->width() - 2, grid->height() - 2));
        EXPECT_FALSE(tips->Panel()->isVisibleTo(w));
        EXPECT_EQ(tips->Kind(), 0);
    }
}

} // namespace
