#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace orvane {

// The mail system's own send dialog: shows the composed message for a last
// look and lets the user address it (a recipient left empty by the Send
// Message window is typed here). Shown through ui::Modal. GUI thread.
class MailSendDialog : public QDialog {
    Q_OBJECT
public:
    MailSendDialog(QWidget* parent, const QString& recipient, const QString& subject, const QString& text,
                   const QStringList& attachments);

    QString Recipient() const;
    QString Subject() const;
    QString Text() const;

private:
    void Accept();

    QLineEdit* m_to;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QLabel* m_attachments;
};

} // namespace orvane
