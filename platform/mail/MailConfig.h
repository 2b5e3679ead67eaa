#pragma once

#include "mail/MailTypes.h"

#include <QString>
#include <functional>

// Transport settings as a plain struct, so tests build one without any
// settings file. common/ fills it from its own INI section.
namespace mail {

enum class TransportKind {
    Maildir,  // folders on disk: <mailRoot>/<address>/{tmp,new,cur}
    Smtp,     // SMTP submission out, IMAP in, through libcurl
};

enum class Security {
    None,
    StartTls,  // plain connect, then STARTTLS (required, not opportunistic)
    Tls,       // TLS from the first byte (smtps, imaps)
};

struct TransportConfig {
    TransportKind kind = TransportKind::Maildir;

    // Sender and own mailbox.
    QString address;       // this workstation's mail address (From, own Maildir)
    QString displayName;   // From display name

    // Maildir transport.
    QString mailRoot;      // the one mail folder holding every mailbox

    // SMTP submission.
    QString smtpHost;
    int smtpPort = 0;      // 0: 25 / 587 / 465 by security
    Security smtpSecurity = Security::StartTls;
    QString smtpUser;      // empty: no login

    // IMAP reading.
    QString imapHost;      // empty: this workstation only sends
    int imapPort = 0;      // 0: 143 / 993 by security
    Security imapSecurity = Security::Tls;
    QString imapUser;      // empty: smtpUser
    QString imapMailbox = QStringLiteral("INBOX");

    // Password of smtpUser/imapUser: the first line of this file, which
    // only its owner may read. Never a setting of its own.
    QString passwordFile;

    bool verifyPeer = true;   // TLS certificate and host name checks
    QString caFile;           // extra CA bundle; empty: the system's
    int timeoutSeconds = 30;
};

// Settings keys read by configFromSettings (section "MailTransport"):
// Transport (maildir|smtp), Address, DisplayName, MailRoot, SmtpHost,
// SmtpPort, SmtpSecurity (none|starttls|tls), SmtpUser, ImapHost, ImapPort,
// ImapSecurity, ImapUser, ImapMailbox, PasswordFile, VerifyPeer (0|1),
// CaFile, Timeout. A missing key keeps the default of TransportConfig.
// `read` returns "" for a missing key.
TransportConfig configFromSettings(const std::function<QString(const QString& key)>& read);

// Checks the settings hang together for their transport (a mail root for
// Maildir, a host for SMTP, an address). Names the first fault.
Status validateConfig(const TransportConfig& config);

// Reads the password from `path` (first line, without its line end).
// Refused with err::LoginFailed when the file is missing or when group or
// others may read it; the text names the file, never its content.
Status readPasswordFile(const QString& path, QByteArray& password);

} // namespace mail
