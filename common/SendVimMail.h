#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace orvane {

// Sends one message to one address with its attachments through the
// one-recipient road of the mail layer, on this workstation's transport
// settings. Reports its own failures (title "Send VIM Mail" when the road
// cannot be used; "Fail to send mail.  Status = n" when the send failed).
// True when sent. The alarms monitor calls it as well. GUI thread.
bool SendVimMail(QWidget* window, const QString& subject, const QString& text, const QString& address,
                 const QStringList& attachments);

} // namespace orvane
