#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

// The message box seam. Every message the suite shows goes through
// Msg::Show: normally a QMessageBox, in tests the handler that a
// MessageScript installs answers it and records what was asked.
// GUI thread only.
class Msg {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum class Icon { None, Exclamation, Stop, Question, Information };
    enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

    struct Request {
        QWidget* parent = nullptr;
        QString text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString title;   // empty: the application's name
    };
    using Handler = std::function<Answer(const Request&)>;

    static Answer Show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                       Icon icon = Icon::None, const QString& title = QString());
    // Shorthand for the many "exclamation, OK" reports.
    static void Warn(QWidget* parent, const QString& text, const QString& title);

    // Installs a handler in place of the real box; returns the one it
    // replaces (an empty handler means the real box).
    static Handler SetHandler(Handler handler);

    // The answer an unanswered box gets: Cancel or No where offered, else
    // the first button.
    static Answer DefaultAnswer(Buttons buttons);
};

} // namespace ui
