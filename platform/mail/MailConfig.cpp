/*
 * Turns text settings into a TransportConfig, checks that it can be used, and reads the mail
 * password from its own file. The three steps are separate calls: configFromSettings reports no
 * errors and keeps defaults for values it cannot use, so faults show only in validateConfig. The
 * password never enters the config, which holds just the file's path.
 */
#include "mail/MailConfig.h"

#include <QFile>
#include <QFileInfo>

namespace mail {

namespace {

// Letter case and outer blanks do not matter. A missing or unknown word gives the fallback, so a
// misspelt value leaves the default security in force.
Security securityFrom(const QString& text, Security fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("none") || t == QLatin1String("plain"))
        return Security::None;
    if (t == QLatin1String("starttls"))
        return Security::StartTls;
    if (t == QLatin1String("tls") || t == QLatin1String("ssl"))
        return Security::Tls;
    return fallback;
}

} // namespace

TransportConfig configFromSettings(const std::function<QString(const QString& key)>& read)
{
    TransportConfig c;
    // A blank value counts as missing, so a setting cannot empty a field that has a default, such
    // as the INBOX mailbox.
    auto text = [&](const char* key, QString& into) {
        const QString v = read(QLatin1String(key)).trimmed();
        if (!v.isEmpty())
            into = v;
    };
    // Text that is no integer keeps the default: "abc" for Timeout leaves 30. Range is not looked
    // at here.
    auto number = [&](const char* key, int& into) {
        bool ok = false;
        const int v = read(QLatin1String(key)).trimmed().toInt(&ok);
        if (ok)
            into = v;
    };
    // "imap" selects the same transport as "smtp"; any other word leaves the Maildir default.
    const QString kind = read(QStringLiteral("Transport")).trimmed().toLower();
    if (kind == QLatin1String("smtp") || kind == QLatin1String("imap"))
        c.kind = TransportKind::Smtp;
    text("Address", c.address);
    text("DisplayName", c.displayName);
    text("MailRoot", c.mailRoot);
    text("SmtpHost", c.smtpHost);
    number("SmtpPort", c.smtpPort);
    c.smtpSecurity = securityFrom(read(QStringLiteral("SmtpSecurity")), c.smtpSecurity);
    text("SmtpUser", c.smtpUser);
    text("ImapHost", c.imapHost);
    number("ImapPort", c.imapPort);
    c.imapSecurity = securityFrom(read(QStringLiteral("ImapSecurity")), c.imapSecurity);
    text("ImapUser", c.imapUser);
    text("ImapMailbox", c.imapMailbox);
    text("PasswordFile", c.passwordFile);
    // Only "0" turns the checks off; any other text, even "false", turns them on.
    const QString verify = read(QStringLiteral("VerifyPeer")).trimmed();
    if (!verify.isEmpty())
        c.verifyPeer = verify != QLatin1String("0");
    text("CaFile", c.caFile);
    number("Timeout", c.timeoutSeconds);
    return c;
}

// Looks only at what the chosen kind needs, so a bad port does not matter for Maildir. An empty
// IMAP host passes, since such a station only sends.
Status validateConfig(const TransportConfig& c)
{
    if (c.kind == TransportKind::Maildir) {
        if (c.mailRoot.trimmed().isEmpty())
            return Status::failure(err::NotConfigured, QStringLiteral("No mail folder is set for the mail system."));
        return Status::success();
    }
    if (c.smtpHost.trimmed().isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No SMTP server is set for the mail system."));
    // Port 0 is valid and means the usual port for the chosen security.
    if (c.smtpPort < 0 || c.smtpPort > 65535 || c.imapPort < 0 || c.imapPort > 65535)
        return Status::failure(err::NotConfigured, QStringLiteral("The mail server port is not valid."));
    return Status::success();
}

Status readPasswordFile(const QString& path, QByteArray& password)
{
    // Cleared first, so a failed call never leaves an earlier password in the caller's variable.
    password.clear();
    if (path.trimmed().isEmpty())
        return Status::failure(err::LoginFailed,
                               QStringLiteral("A mail login is set but no password file is named."));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return Status::failure(err::LoginFailed,
                               QStringLiteral("The mail password file %1 does not exist.").arg(path));
    // One group or other bit for reading or writing is enough to refuse: mode 600 passes, 640 and
    // 620 do not.
    const QFile::Permissions p = info.permissions();
    if (p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        return Status::failure(err::LoginFailed,
                               QStringLiteral("The mail password file %1 may be read by other users; "
                                              "allow only its owner to read it (chmod 600).").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(err::LoginFailed,
                               QStringLiteral("The mail password file %1 cannot be read.").arg(path));
    // Reads at most 4096 bytes. Just the line end is cut, so blanks around the password count as
    // part of it; an empty file gives an empty password and success.
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = line;
    return Status::success();
}

} // namespace mail
