/*
 * Sends one message through the VIM call, shows a message box for a failed call or a non-zero
 * status, and returns true only when neither occurred.
 */
#include "common/SendVimMail.h"

#include "common/MailSend.h"
#include "mail/Vim.h"
#include "ui/Msg.h"

namespace orvane {

bool SendVimMail(QWidget* window, const QString& subject, const QString& text, const QString& address,
                 const QStringList& attachments)
{
    const mail::VimResult result =
        mail::vimSendMail(ReadMailTransportConfig(), address, subject, text, attachments);
    // Tested first: the status is looked at only when the call itself worked.
    if (!result.callError.ok()) {
        ui::Msg::Warn(window, VimCallFailureText(result.callError), QLatin1String(kSendVimTitle));
        return false;
    }
    if (result.status != 0) {
        ui::Msg::Show(window, VimStatusText(result.status));
        return false;
    }
    return true;
}

} // namespace orvane
