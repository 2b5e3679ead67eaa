/*
 * Sends one message to one address within a session of its own: sign on, send, sign off. A failed
 * sign-on comes back in callError, and the outcome of the sending itself in status and statusText.
 * The single-attachment form only wraps its path in a list.
 */
#include "mail/Vim.h"

#include "mail/MailSession.h"

namespace mail {

VimResult vimSendMail(const TransportConfig& config, const QString& address, const QString& subject,
                      const QString& noteText, const QString& attachment)
{
    return vimSendMail(config, address, subject, noteText, QStringList{attachment});
}

VimResult vimSendMail(const TransportConfig& config, const QString& address, const QString& subject,
                      const QString& noteText, const QStringList& attachments)
{
    VimResult result;
    Session session(config);
    if (Status st = session.signOn(); !st.ok()) {
        result.callError = st;
        return result;
    }
    OutgoingMessage message;
    message.recipients.append(Recipient{RecipientKind::To, address, {}});
    message.subject = subject;
    message.noteText = noteText;
    // Blank paths are dropped, so an empty attachment means none.
    for (const QString& attachment : attachments)
        if (!attachment.trimmed().isEmpty())
            message.attachments.append(attachment);
    const Status st = session.send(std::move(message));
    result.status = st.number;
    result.statusText = st.text;
    session.signOff();
    return result;
}

} // namespace mail
