/*
 * Lets the user check and address a composed message before it is mailed. The constructor fills
 * the fields from the caller's values; Send runs Accept, which closes the dialog only when a
 * recipient is present, while Cancel goes straight to reject. Nothing is mailed here: after an
 * accepted result the caller reads the edited values back through Recipient, Subject and Text. The
 * attachments are for display only and have no accessor, so the caller keeps its own list of
 * paths.
 */
#include "common/MailSendDialog.h"

#include "ui/Msg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QStyle>

#include <algorithm>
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
    m_to = new QLineEdit(recipient.trimmed(), this);
    m_to->setObjectName(QStringLiteral("To"));
    m_subject = new QLineEdit(subject, this);
    m_subject->setObjectName(QStringLiteral("Subject"));
    m_text = new QPlainTextEdit(text, this);
    m_text->setObjectName(QStringLiteral("NoteText"));
    // Folders are dropped from the display: "C:/a/x.txt" and "D:/b.log" read as "x.txt; b.log".
    QStringList names;
    for (const QString& a : attachments)
        names.append(QFileInfo(a).fileName());
    m_attachments = new QLabel(names.join(QStringLiteral("; ")), this);
    m_attachments->setObjectName(QStringLiteral("Attachments"));
    m_attachments->setWordWrap(true);
    m_attachments->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The buddy makes the label's Alt letter move the focus to its field. The letters must differ
    // within the window, so Subject uses "u" because Send has "S".
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("Sendf"));
    send->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancelf"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MailSendDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Addressing at the top, the message text under its own label across the
    // whole width, the attachments below it, as in the Send Message window.
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("&To:"), m_to), 0, 0);
    grid->addWidget(m_to, 0, 1);
    grid->addWidget(label(QStringLiteral("S&ubject:"), m_subject), 1, 0);
    grid->addWidget(m_subject, 1, 1);
    grid->addWidget(label(QStringLiteral("&Message Text:"), m_text), 2, 0, 1, 2);
    grid->addWidget(m_text, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Attachments:"), this), 4, 0, Qt::AlignTop);
    grid->addWidget(m_attachments, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // A subject of the Send Message window's full 64 characters shows whole
    // (some room over the average width, and at least this subject's own).
    const QFontMetrics metrics = m_subject->fontMetrics();
    // The minimum width applies to the whole box, so both frame edges and 12 more pixels are added
    // to the text's width. With a frame of 1, an average character of 6 and a subject 500 pixels
    // wide, the result is max(432, 500) + 14 = 514.
    const int frame = m_subject->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 12;
    m_subject->setMinimumWidth(std::max(metrics.averageCharWidth() * 72, metrics.horizontalAdvance(subject)) + frame);
    m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 10);

    if (recipient.trimmed().isEmpty())
        m_to->setFocus();
}

void MailSendDialog::Accept()
{
    // Blanks alone count as no recipient. The dialog then stays open with the cursor in the field;
    // the form of the address is not checked.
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
