#pragma once

#include "FileDialog.h"
#include "InputBox.h"
#include "Modal.h"
#include "Msg.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

// A test script for the dialog seams. While one lives it answers, in
// order, every message box, input box, file name request and modal dialog,
// and records what was asked. Anything asked with its queue empty is an
// "unexpected" item: it is recorded, given a harmless default (Msg's
// DefaultAnswer, Cancel for input and file boxes, the dialog closed) and
// the test should fail on it (see ui/testing/ScriptExpect.h).
//
// Destroying the script puts back the handlers it replaced, so scripts
// nest. GUI thread only.
class MessageScript {
public:
    struct Asked {
        enum class Kind { Message, Input, File, Dialog };
        Kind kind = Kind::Message;
        QString text;        // message text, input prompt, dialog's object name
        QString title;       // title or window title
        Msg::Buttons buttons = Msg::Buttons::Ok;
        Msg::Icon icon = Msg::Icon::None;
        bool unexpected = false;
    };
    using DialogAction = std::function<void(QWidget* dialog)>;

    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    // Queue answers, used in the order given.
    MessageScript& Answer(Msg::Answer answer);
    MessageScript& Input(const QString& text);        // OK with this text
    MessageScript& CancelInput();
    MessageScript& File(const QString& fileName);     // "" cancels
    // The next modal dialog (whatever its name) gets this action.
    MessageScript& Dialog(DialogAction action);
    // The next modal dialog must have this object name; a different one is
    // recorded as unexpected and closed.
    MessageScript& Dialog(const QString& objectName, DialogAction action);

    const std::vector<Asked>& AskedItems() const { return m_asked; }
    std::vector<Asked> Messages() const;    // message boxes only, in order
    std::vector<Asked> Unexpected() const;
    // Queued answers that nothing asked for.
    int PendingAnswers() const;
    // One line per unexpected item, for a test's failure text.
    QString Report() const;
    void Clear();

private:
    struct DialogStep {
        QString objectName;
        DialogAction action;
    };
    Msg::Answer OnMessage(const Msg::Request& request);
    std::optional<QString> OnInput(const InputBox::Request& request);
    QString OnFile(const FileDialog::Request& request);
    void OnDialog(QWidget* dialog);

    std::deque<Msg::Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
    std::deque<DialogStep> m_dialogs;
    std::vector<Asked> m_asked;

    Msg::Handler m_prevMsg;
    InputBox::Handler m_prevInput;
    FileDialog::Handler m_prevFile;
    Modal::Handler m_prevModal;
};

} // namespace ui
