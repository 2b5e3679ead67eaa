/*
 * Stands in for the user by installing itself as the handler of four dialog seams and answering
 * from queues filled beforehand. Each kind of request has its own queue, so order counts within a
 * kind but not between kinds. Every request is added to one shared record, in the order asked, and
 * marked unexpected when no queued entry fits it. Messages, Unexpected and Report are views of
 * that record, while PendingAnswers looks at what the queues still hold.
 */
#include "MessageScript.h"

#include <QDialog>
#include <QWidget>

namespace ui {

namespace {
QString ButtonsName(Msg::Buttons buttons)
{
    switch (buttons) {
    case Msg::Buttons::Ok: return QStringLiteral("OK");
    case Msg::Buttons::OkCancel: return QStringLiteral("OK/Cancel");
    case Msg::Buttons::YesNo: return QStringLiteral("Yes/No");
    case Msg::Buttons::YesNoCancel: return QStringLiteral("Yes/No/Cancel");
    case Msg::Buttons::RetryCancel: return QStringLiteral("Retry/Cancel");
    case Msg::Buttons::AbortRetryIgnore: return QStringLiteral("Abort/Retry/Ignore");
    }
    return {};
}

QString KindName(MessageScript::Asked::Kind kind)
{
    switch (kind) {
    case MessageScript::Asked::Kind::Message: return QStringLiteral("message box");
    case MessageScript::Asked::Kind::Input: return QStringLiteral("input box");
    case MessageScript::Asked::Kind::File: return QStringLiteral("file dialog");
    case MessageScript::Asked::Kind::Dialog: return QStringLiteral("modal dialog");
    }
    return {};
}
} // namespace

MessageScript::MessageScript()
{
    // The handlers capture this, so they are valid only while the script lives at this address.
    // The replaced ones are kept for the destructor.
    m_prevMsg = Msg::SetHandler([this](const Msg::Request& r) { return OnMessage(r); });
    m_prevInput = InputBox::SetHandler([this](const InputBox::Request& r) { return OnInput(r); });
    m_prevFile = FileDialog::SetHandler([this](const FileDialog::Request& r) { return OnFile(r); });
    m_prevModal = Modal::SetHandler([this](QWidget* dialog) { OnDialog(dialog); });
}

MessageScript::~MessageScript()
{
    // Nested scripts must end in reverse order of creation. If an outer one ended first, the inner
    // one would later put back handlers that point to a destroyed object.
    Msg::SetHandler(std::move(m_prevMsg));
    InputBox::SetHandler(std::move(m_prevInput));
    FileDialog::SetHandler(std::move(m_prevFile));
    Modal::SetHandler(std::move(m_prevModal));
}

MessageScript& MessageScript::Answer(Msg::Answer answer)
{
    m_answers.push_back(answer);
    return *this;
}

MessageScript& MessageScript::Input(const QString& text)
{
    m_inputs.emplace_back(text);
    return *this;
}

MessageScript& MessageScript::CancelInput()
{
    // An entry without a value means Cancel, which keeps it apart from Input(""), an OK with empty
    // text.
    m_inputs.emplace_back(std::nullopt);
    return *this;
}

MessageScript& MessageScript::File(const QString& fileName)
{
    m_files.push_back(fileName);
    return *this;
}

MessageScript& MessageScript::Dialog(DialogAction action)
{
    // The empty object name makes the step match whichever dialog comes next.
    m_dialogs.push_back(DialogStep{QString(), std::move(action)});
    return *this;
}

MessageScript& MessageScript::Dialog(const QString& objectName, DialogAction action)
{
    m_dialogs.push_back(DialogStep{objectName, std::move(action)});
    return *this;
}

std::vector<MessageScript::Asked> MessageScript::Messages() const
{
    std::vector<Asked> result;
    for (const Asked& a : m_asked)
        if (a.kind == Asked::Kind::Message)
            result.push_back(a);
    return result;
}

std::vector<MessageScript::Asked> MessageScript::Unexpected() const
{
    std::vector<Asked> result;
    for (const Asked& a : m_asked)
        if (a.unexpected)
            result.push_back(a);
    return result;
}

int MessageScript::PendingAnswers() const
{
    // Sums all four queues: one message answer and two file names left over give 3. A test can
    // check for 0 to see that everything it queued was used.
    return static_cast<int>(m_answers.size() + m_inputs.size() + m_files.size() + m_dialogs.size());
}

QString MessageScript::Report() const
{
    QStringList lines;
    for (const Asked& a : Unexpected()) {
        // The three-argument arg fills all places in one pass, so a "%1" inside a title or text is
        // left as it is. A message box also gets its buttons, as in: unexpected message box
        // "Save": "Keep changes?" [Yes/No].
        QString line = QStringLiteral("unexpected %1 \"%2\": \"%3\"").arg(KindName(a.kind), a.title, a.text);
        if (a.kind == Asked::Kind::Message)
            line += QStringLiteral(" [%1]").arg(ButtonsName(a.buttons));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void MessageScript::Clear()
{
    // Drops the record as well as the queues, but leaves the handlers installed, so the script can
    // be filled again.
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_dialogs.clear();
    m_asked.clear();
}

Msg::Answer MessageScript::OnMessage(const Msg::Request& request)
{
    Asked asked;
    asked.kind = Asked::Kind::Message;
    asked.text = request.text;
    asked.title = request.title;
    asked.buttons = request.buttons;
    asked.icon = request.icon;
    if (m_answers.empty()) {
        asked.unexpected = true;
        m_asked.push_back(asked);
        return Msg::DefaultAnswer(request.buttons);
    }
    m_asked.push_back(asked);
    // The answer goes back as queued, without a check that the box offers such a button.
    const Msg::Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> MessageScript::OnInput(const InputBox::Request& request)
{
    Asked asked;
    asked.kind = Asked::Kind::Input;
    asked.text = request.prompt;
    asked.title = request.title;
    asked.unexpected = m_inputs.empty();
    m_asked.push_back(asked);
    if (m_inputs.empty())
        return std::nullopt;
    // The front entry is read before it is popped, as popping destroys it. Its two levels are "is
    // there an entry" and "does it hold a text"; only the first decides whether the request was
    // unexpected.
    const bool ok = m_inputs.front().has_value();
    const QString text = m_inputs.front().value_or(QString());
    m_inputs.pop_front();
    if (!ok)
        return std::nullopt;
    return text;
}

QString MessageScript::OnFile(const FileDialog::Request& request)
{
    Asked asked;
    asked.kind = Asked::Kind::File;
    asked.text = request.fileName;
    asked.title = request.title;
    // An empty queue and a queued "" both return an empty name, but only the empty queue marks the
    // request as unexpected.
    asked.unexpected = m_files.empty();
    m_asked.push_back(asked);
    if (m_files.empty())
        return QString();
    QString answer = m_files.front();
    m_files.pop_front();
    return answer;
}

void MessageScript::OnDialog(QWidget* dialog)
{
    Asked asked;
    asked.kind = Asked::Kind::Dialog;
    asked.text = dialog->objectName();
    asked.title = dialog->windowTitle();
    // Only the front step is compared. If it names "A" and dialog "B" opens, B is unexpected and
    // A's step stays queued for a later dialog.
    const bool matches = !m_dialogs.empty()
        && (m_dialogs.front().objectName.isEmpty() || m_dialogs.front().objectName == dialog->objectName());
    asked.unexpected = !matches;
    m_asked.push_back(asked);
    if (!matches)
        return;   // Modal closes it
    // The step leaves the queue before its action runs, because the action may open another
    // dialog. That nested call must find the next step at the front, not this one again.
    DialogAction action = std::move(m_dialogs.front().action);
    m_dialogs.pop_front();
    if (action)
        action(dialog);
}

} // namespace ui
