/*
 * Shows a window modally and returns when it is done, either by waiting for the user or by letting
 * an installed handler act on it. The handler's presence, checked at the start of each call, picks
 * the path. Event processing and handlers can delete the window, so QPointer guards are tested
 * before it is touched again.
 */
#include "Modal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {
Modal::Handler& CurrentHandler()
{
    static Modal::Handler handler;
    return handler;
}

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        // The event is only observed; false lets it go on to the window.
        return false;
    }

private:
    QEventLoop* m_loop;
};

void RunScripted(QWidget* window)
{
    QPointer<QWidget> guard(window);
    window->show();
    window->activateWindow();
    // Delivers the pending show and activation events, so the handler meets a window that is
    // already laid out. These events may also destroy it, hence the guard.
    QCoreApplication::processEvents();
    if (guard)
        CurrentHandler()(guard);
    QCoreApplication::processEvents();
}
} // namespace

int Modal::Exec(QDialog* dialog)
{
    if (!CurrentHandler())
        return dialog->exec();
    QPointer<QDialog> guard(dialog);
    // Clears a result left from an earlier run, so a dialog that is merely hidden counts as
    // rejected.
    dialog->setResult(QDialog::Rejected);
    dialog->setModal(true);
    RunScripted(dialog);
    if (!guard)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->reject();
    return dialog->result();
}

void Modal::Run(QWidget* window)
{
    if (CurrentHandler()) {
        QPointer<QWidget> guard(window);
        window->setWindowModality(Qt::ApplicationModal);
        RunScripted(window);
        if (guard && guard->isVisible())
            guard->close();
        return;
    }
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // Showing may already have hidden or destroyed the window. A quit sent before exec has no
    // effect, so the loop would then wait for an event that has passed.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}

Modal::Handler Modal::SetHandler(Handler handler)
{
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

bool Modal::Scripted() { return static_cast<bool>(CurrentHandler()); }

} // namespace ui
