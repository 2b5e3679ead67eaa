// The request and template windows' toolbar tips as the mouse drives them:
// a move over a button reaches the toolbar panel behind it too.
#include "RequestsFixture.h"

#include "common/RecordToolTip.h"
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
    };
    const Case cases[] = {
        {"request window", [] { return static_cast<orvane::RecordWindow*>(orvane::ShowRequestWindow(nullptr)); }, 6,
         " Show audit trail"},
        {"template window", [] { return static_cast<orvane::RecordWindow*>(orvane::ShowTemplateWindow(nullptr)); }, 1,
         " Save current template"},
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
    }
}

} // namespace
