#include "MdiForm.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

// The child's own focus widget when it has one, else the first widget of its
// focus chain that takes the focus, else the sub-window itself.
void FocusInto(QMdiSubWindow& sub)
{
    QWidget* child = sub.widget();
    QWidget* target = child ? child->focusWidget() : nullptr;
    if (!target && child) {
        for (QWidget* w = child->nextInFocusChain(); w && w != child; w = w->nextInFocusChain())
            if (child->isAncestorOf(w) && w->isVisibleTo(child) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
    }
    (target ? target : static_cast<QWidget*>(&sub))->setFocus(Qt::OtherFocusReason);
}

} // namespace

MdiForm::MdiForm(QWidget* parent) : Form(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_topLayout = new QVBoxLayout;
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(0);
    layout->addLayout(m_topLayout);
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A window brought forward keeps its own state: over a maximised one a
    // window of fixed size would otherwise be "maximised" at its own size,
    // with the other one restored out of sight behind it.
    m_mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    layout->addWidget(m_mdiArea, 1);

    // Ctrl+F4 closes the active child as its close button does.
    auto* closeChild = new QAction(this);
    closeChild->setObjectName(QStringLiteral("CloseChild"));
    closeChild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeChild->setShortcutContext(Qt::WindowShortcut);
    connect(closeChild, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* active = m_mdiArea->activeSubWindow())
            active->close();
    });
    addAction(closeChild);

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (!sub)
            return;
        if (auto* child = qobject_cast<Form*>(sub->widget()))
            child->NotifyActivated();
    });
}

QMdiSubWindow* MdiForm::ShowChild(Form* child)
{
    child->LoadForm();
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    // A window that set its own size opens at that size, not its layout's
    // smallest, but never below what its layout needs: a child of the area
    // is not held to its layout's minimum, so a smaller size squeezes its rows.
    const QSize designed =
        child->testAttribute(Qt::WA_Resized) ? child->size().expandedTo(child->minimumSizeHint()) : QSize();
    bool added = false;
    if (!sub || sub->mdiArea() != m_mdiArea) {
        sub = m_mdiArea->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Each sub-window's own menu binds Ctrl+F4 for the whole frame: with
        // two windows open the key is ambiguous and closes none. The
        // frame's own action closes the active one.
        if (QMenu* menu = sub->systemMenu())
            for (QAction* action : menu->actions()) {
                QList<QKeySequence> keys = action->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0)
                    action->setShortcuts(keys);
            }
        child->SetDeleteOnUnload(true);
        added = true;
    }
    child->show();
    sub->show();
    if (added && designed.isValid()) {
        sub->resize(sub->size() - child->size() + designed);
        // The area placed the window at its layout's smallest size: grown
        // to its own size it may reach past the area's right or bottom edge.
        const QRect area = m_mdiArea->viewport()->rect();
        const QRect placed = sub->geometry();
        const int left = std::max(0, std::min(placed.left(), area.width() - placed.width()));
        const int top = std::max(0, std::min(placed.top(), area.height() - placed.height()));
        if (left != placed.left() || top != placed.top())
            sub->move(left, top);
    }
    if (m_mdiArea->activeSubWindow() == sub)
        child->NotifyActivated();   // already active: no activation signal comes
    else
        m_mdiArea->setActiveSubWindow(sub);
    // The focus goes into the window now, also while a message box still
    // holds the activation: when the frame is active again it gives the
    // focus back to this window, not to the one that asked the question.
    if (!sub->isAncestorOf(focusWidget()))
        FocusInto(*sub);
    return sub;
}

QList<Form*> MdiForm::Children() const
{
    QList<Form*> children;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<Form*>(sub->widget()); child && child->IsLoaded())
            children << child;
    return children;
}

void MdiForm::BringForward(Form* child)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    if (!sub) {
        child->ShowModeless();
        return;
    }
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    child->show();
    m_mdiArea->setActiveSubWindow(sub);
    sub->raise();
}

namespace {

// Lays the shown, not minimised children side by side (vertical) or one
// above the other, each taking an equal share of the area.
void Tile(QMdiArea& area, bool sideBySide)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : area.subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            shown << sub;
    if (shown.isEmpty())
        return;
    const QRect rect = area.viewport()->rect();
    const int count = static_cast<int>(shown.size());
    const int step = (sideBySide ? rect.width() : rect.height()) / count;
    int at = 0;
    for (QMdiSubWindow* sub : shown) {
        sub->showNormal();
        if (sideBySide)
            sub->setGeometry(at, 0, step, rect.height());
        else
            sub->setGeometry(0, at, rect.width(), step);
        at += step;
    }
}

} // namespace

void MdiForm::TileVertically() { Tile(*m_mdiArea, true); }

void MdiForm::TileHorizontally() { Tile(*m_mdiArea, false); }

void MdiForm::Cascade() { m_mdiArea->cascadeSubWindows(); }

void MdiForm::QueryUnload(bool& cancel, UnloadMode mode)
{
    if (!UnloadChildren())
        cancel = true;
}

bool MdiForm::UnloadChildren()
{
    for (Form* child : Children())
        if (!child->UnloadForm(UnloadMode::MdiParent))
            return false;
    return true;
}

} // namespace ui
