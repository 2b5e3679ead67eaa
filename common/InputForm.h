#pragma once

#include "ui/Form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

// "Input Box": a message and a text to correct (a failing SQL statement).
// OK hides the dialog keeping the text; Cancel empties it. Loaded for one
// call of ShowInputBox and deleted after it.
class InputForm : public ui::Form {
    Q_OBJECT
public:
    explicit InputForm(QWidget* parent = nullptr);

    void SetMessage(const QString& message);
    void SetText(const QString& text);
    QString Text() const;
    bool Accepted() const { return m_accepted; }   // OK was clicked

    void OkClicked();
    void CancelClicked();

protected:
    void Load() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    QLabel* m_label;
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_accepted = false;
};

// Shows InputForm modally with the message, caption and starting text;
// returns the edited text after OK, "" after Cancel or any other close.
QString ShowInputBox(const QString& message, const QString& caption, const QString& text,
                     QWidget* parent = nullptr);

} // namespace orvane
