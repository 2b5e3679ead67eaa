#pragma once

#include "mail/MailConfig.h"
#include "mail/MailTypes.h"

#include <QString>
#include <QStringList>

// The one-recipient road: one address, any number of attachments, status 0
// for sent. Signs on, sends and signs off in one call.
namespace mail {

struct VimResult {
    // The road could not be used at all (transport not configured, the
    // password file refused): callError holds why, status is meaningless.
    Status callError;
    // Otherwise: 0 sent, else the number of what failed (err::...).
    int status = 0;
    QString statusText;   // what failed, for logs; empty when sent
};

VimResult vimSendMail(const TransportConfig& config, const QString& address,
                      const QString& subject, const QString& noteText,
                      const QString& attachment);
VimResult vimSendMail(const TransportConfig& config, const QString& address,
                      const QString& subject, const QString& noteText,
                      const QStringList& attachments);

} // namespace mail
