#include "Form.h"

#include "DataControl.h"
#include "Forms.h"
#include "Modal.h"
#include "WindowRegistry.h"
#include "db/DbError.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>

namespace ui {

namespace {
// The top-level form that was last told it became active. A window comes
// back to the front when a message box or another program lets go of it;
// that is no activation of one of the program's own windows, so it must
// not run Activate again.
QPointer<Form> s_lastActiveWindow;
}

Form::Form(QWidget* parent) : QWidget(parent) {}

Form::~Form()
{
    if (m_keyPreview && qApp)
        qApp->removeEventFilter(this);
    Forms::Remove(this);
    if (m_registryId)
        WindowRegistry::Unregister(m_registryId);
}

void Form::LoadForm()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_firstActivated = false;
    Forms::Add(this);
    Load();
    emit Loaded();
}

void Form::ShowModeless()
{
    LoadForm();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->show();
        show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    show();
    raise();
    activateWindow();
}

void Form::ShowModal()
{
    LoadForm();
    m_modal = true;
    QPointer<Form> guard(this);
    Modal::Run(this);
    if (guard)
        m_modal = false;
}

bool Form::UnloadForm(UnloadMode mode)
{
    if (!m_loaded)
        return true;
    return RunUnload(mode);
}

namespace {

// A box of several lines claims plain Enter for a new line; on a form with a
// default button Enter presses the button, as it does from a one-line box
// (Ctrl+Enter still makes a new line).
class EnterToDefault : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
                return true;   // not claimed: the form's shortcut takes it
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Form::SetDefaultButton(QAbstractButton* button, QAbstractButton* keepFocused)
{
    m_defaultButton = button;
    auto* filter = new EnterToDefault(this);
    for (QWidget* box : findChildren<QPlainTextEdit*>())
        box->installEventFilter(filter);
    for (QWidget* box : findChildren<QTextEdit*>())
        box->installEventFilter(filter);
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setDefault(true);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, button,
                [this, button, keep = QPointer<QAbstractButton>(keepFocused)] {
                    QWidget* focus = QApplication::focusWidget();
                    if (focus && isAncestorOf(focus) && focus->property(kKeepsEnter).toBool()) {
                        // A list acts on its current line, as Enter does in it.
                        if (auto* view = qobject_cast<QAbstractItemView*>(focus); view && view->currentIndex().isValid())
                            emit view->activated(view->currentIndex());
                        // A text box acts as Return in it does.
                        else if (auto* line = qobject_cast<QLineEdit*>(focus))
                            emit line->returnPressed();
                        return;
                    }
                    // A focused command button is the one Enter presses.
                    auto* focused = qobject_cast<QPushButton*>(focus);
                    if (focused && focused->isEnabled() && isAncestorOf(focused))
                        focused->click();
                    else
                        (keep && keep->hasFocus() ? keep.data() : button)->click();
                });
    }
}

void Form::SetCancelButton(QAbstractButton* button)
{
    m_cancelButton = button;
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, button, &QAbstractButton::click);
}

void Form::SetKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Form::RunUnload(UnloadMode mode)
{
    if (m_unloading)
        return false;
    m_unloading = true;
    bool cancel = false;
    QueryUnload(cancel, mode);
    if (!cancel) {
        // The record windows' validate step runs while the window unloads.
        for (DataControl* data : DataControls()) {
            try {
                data->CloseForUnload();
            } catch (const db::Error&) {
                // The window is going; its data control reported through its events.
            }
        }
        Unload(cancel);
    }
    m_unloading = false;
    if (cancel)
        return false;

    m_loaded = false;
    m_firstActivated = false;
    if (s_lastActiveWindow == this)
        s_lastActiveWindow = nullptr;
    Forms::Remove(this);
    if (m_registryId) {
        WindowRegistry::Unregister(m_registryId);
        m_registryId = 0;
    }
    QPointer<Form> guard(this);
    emit Unloaded();
    if (!guard)
        return true;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    hide();
    if (sub)
        sub->close();
    if (m_deleteOnUnload)
        (sub ? static_cast<QObject*>(sub) : this)->deleteLater();
    return true;
}

void Form::NotifyActivated()
{
    if (!m_loaded)
        return;
    QPointer<Form> guard(this);
    Activate();
    if (!guard || !m_loaded)
        return;
    if (!m_firstActivated) {
        m_firstActivated = true;
        FirstActivate();
        if (!guard)
            return;
    }
    emit Activated();
}

QList<DataControl*> Form::DataControls() const { return findChildren<DataControl*>(); }

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isWindow() && m_loaded && !m_unloading
        && s_lastActiveWindow != this) {
        s_lastActiveWindow = this;
        NotifyActivated();
    }
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!m_loaded) {
        event->accept();
        return;
    }
    if (RunUnload(UnloadMode::ControlMenu))
        event->accept();
    else
        event->ignore();
}

void Form::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && m_registryId)
        RegisterWindow();
    QWidget::changeEvent(event);
}

void Form::showEvent(QShowEvent* event)
{
    if (isWindow() && (windowFlags() & Qt::MSWindowsFixedSizeDialogHint))
        FixBorder();
    if (isWindow() && m_loaded && !m_registryId)
        RegisterWindow();
    QWidget::showEvent(event);
}

void Form::FixBorder()
{
    // Room the window manager takes in the title bar beside the title: the
    // window's icon and its buttons.
    constexpr int kTitleBarRoom = 150;
    QFont titleFont = font();
    titleFont.setBold(true);
    QSize fixed = size();
    if (const QSize least = minimumSizeHint(); least.isValid())
        fixed = fixed.expandedTo(least);
    fixed.setWidth(std::max(fixed.width(), QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarRoom));
    setFixedSize(fixed);
}

void Form::RegisterWindow() { m_registryId = WindowRegistry::Register(m_registryId, windowTitle()); }

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (m_keyPreview && event->type() == QEvent::KeyPress && m_loaded) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool target = widget && (widget == focus || (!focus && widget == this));
        if (target && (widget == this || isAncestorOf(widget))) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool consumed = false;
            KeyDown(key->key(), key->modifiers(), consumed);
            if (consumed)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
