#include "common/MailSendDialog.h"

#include "ui/Msg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

MailSendDialog::MailSendDialog(QWidget* parent, const QString& recipient, const QString& subject,
                               const QString& text, const QStringList& attachments)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MailSendDialog"));
    setWindowTitle(QStringLiteral("Send Mail"));
    auto* form = new QFormLayout;
    m_to = new QLineEdit(recipient.trimmed(), this);
    m_to->setObjectName(QStringLiteral("To"));
    m_subject = new QLineEdit(subject, this);
    m_subject->setObjectName(QStringLiteral("Subject"));
    m_text = new QPlainTextEdit(text, this);
    m_text->setObjectName(QStringLiteral("NoteText"));
    QStringList names;
    for (const QString& a : attachments)
        names.append(QFileInfo(a).fileName());
    m_attachments = new QLabel(names.join(QStringLiteral("; ")), this);
    m_attachments->setObjectName(QStringLiteral("Attachments"));
    form->addRow(QStringLiteral("&To:"), m_to);
    form->addRow(QStringLiteral("S&ubject:"), m_subject);
    form->addRow(QStringLiteral("Attachments:"), m_attachments);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("Sendf"));
    send->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancelf"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MailSendDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    if (recipient.trimmed().isEmpty())
        m_to->setFocus();
}

void MailSendDialog::Accept()
{
    if (m_to->text().trimmed().isEmpty()) {
        ui::Msg::Warn(this, QStringLiteral("You must specify a recipient for this message."), windowTitle());
        m_to->setFocus();
        return;
    }
    accept();
}

QString MailSendDialog::Recipient() const
{
    return m_to->text().trimmed();
}

QString MailSendDialog::Subject() const
{
    return m_subject->text();
}

QString MailSendDialog::Text() const
{
    return m_text->toPlainText();
}

} // namespace orvane
