/*
 * Shows a message box and reports the button chosen, in the program's own enums rather than Qt's.
 * Show completes the request, then hands it to the installed handler or builds a QMessageBox from
 * it. The ToQt functions translate on the way in and FromQt on the way out. DefaultAnswer names
 * the cautious reply for each button set; it also decides which button Escape presses.
 */
#include "Msg.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ui {

namespace {
Msg::Handler& CurrentHandler()
{
    static Msg::Handler handler;
    return handler;
}

QMessageBox::StandardButtons ToQt(Msg::Buttons buttons)
{
    switch (buttons) {
    case Msg::Buttons::Ok: return QMessageBox::Ok;
    case Msg::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Msg::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Msg::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Msg::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Msg::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only by a value outside the enum; the box then still has a button to close it.
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(Msg::Icon icon)
{
    switch (icon) {
    case Msg::Icon::None: return QMessageBox::NoIcon;
    case Msg::Icon::Exclamation: return QMessageBox::Warning;
    case Msg::Icon::Stop: return QMessageBox::Critical;
    case Msg::Icon::Question: return QMessageBox::Question;
    case Msg::Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Cancel is also the answer for any code not listed, so an unknown result never reads as consent.
Msg::Answer FromQt(int button)
{
    switch (button) {
    case QMessageBox::Ok: return Msg::Answer::Ok;
    case QMessageBox::Yes: return Msg::Answer::Yes;
    case QMessageBox::No: return Msg::Answer::No;
    case QMessageBox::Retry: return Msg::Answer::Retry;
    case QMessageBox::Abort: return Msg::Answer::Abort;
    case QMessageBox::Ignore: return Msg::Answer::Ignore;
    default: return Msg::Answer::Cancel;
    }
}
} // namespace

Msg::Answer Msg::Show(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                      const QString& title)
{
    Request request{parent, text, buttons, icon, title};
    // Filled in before the handler is asked, so a handler sees the same title the user would.
    if (request.title.isEmpty())
        request.title = QCoreApplication::applicationName();
    if (CurrentHandler())
        return CurrentHandler()(request);

    QMessageBox box(ToQt(icon), request.title, text, ToQt(buttons), parent);
    // Escape answers Cancel or No where the box offers one.
    const Answer fallback = DefaultAnswer(buttons);
    // For YesNo the fallback is No, so Escape returns No. Ok and AbortRetryIgnore fall back to Ok
    // and Abort, match neither branch, and leave the choice of an escape button to Qt.
    if (fallback == Answer::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (fallback == Answer::No)
        box.setEscapeButton(QMessageBox::No);
    return FromQt(box.exec());
}

void Msg::Warn(QWidget* parent, const QString& text, const QString& title)
{
    Show(parent, text, Buttons::Ok, Icon::Exclamation, title);
}

Msg::Handler Msg::SetHandler(Handler handler)
{
    // The previous handler, empty if there was none, goes to the caller, who can restore it by
    // passing it back here.
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

// Picks the reply that commits to least: Cancel where offered, else No or Abort. Ok is returned
// only when it is the sole button, or for a value outside the enum.
Msg::Answer Msg::DefaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}

} // namespace ui
