/*
 * Checks the steps that come before any mail is sent: reading recipient text, finding an address
 * for it, turning settings into a transport configuration and reading the password file. The
 * address book and the settings are passed in as lookup functions, so small maps stand in for them
 * and no real configuration is touched. The password tests do use real files, because the
 * permissions on disk are what is judged.
 */
#include "mail/MailConfig.h"
#include "mail/MailNames.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = mail::RecipientForm::Kind;

// A bracketed suffix counts only when its type is known, whatever its case. With "[x400:c=gb]" the
// whole text, brackets included, stays the name. A bare address fills both name and address, while
// "two@at@signs" is no address and falls back to a name.
TEST(RecipientForms, ParseTable)
{
    struct Row {
        QString text;
        Kind kind;
        QString name;
        QString address;
    };
    const std::vector<Row> rows = {
        {QStringLiteral("U1 [smtp:u1@example.org]"), Kind::Smtp, QStringLiteral("U1"), QStringLiteral("u1@example.org")},
        {QStringLiteral("U1 [fax:+44 20 7946 0000]"), Kind::Fax, QStringLiteral("U1"), QStringLiteral("+44 20 7946 0000")},
        {QStringLiteral(" [smtp:a@b.org]"), Kind::Smtp, QString(), QStringLiteral("a@b.org")},
        {QStringLiteral("Ann Lee [SMTP:ann@b.org]"), Kind::Smtp, QStringLiteral("Ann Lee"), QStringLiteral("ann@b.org")},
        {QStringLiteral("a@b.org"), Kind::Address, QStringLiteral("a@b.org"), QStringLiteral("a@b.org")},
        {QStringLiteral("Helpdesk Team"), Kind::Name, QStringLiteral("Helpdesk Team"), QString()},
        {QStringLiteral("Odd [x400:c=gb]"), Kind::Name, QStringLiteral("Odd [x400:c=gb]"), QString()},
        {QStringLiteral("two@at@signs"), Kind::Name, QStringLiteral("two@at@signs"), QString()},
        {QString(), Kind::Name, QString(), QString()},
    };
    for (const Row& row : rows) {
        const mail::RecipientForm f = mail::parseRecipientForm(row.text);
        EXPECT_EQ(f.kind, row.kind) << row.text.toStdString();
        EXPECT_EQ(f.name, row.name) << row.text.toStdString();
        EXPECT_EQ(f.address, row.address) << row.text.toStdString();
    }
}

TEST(RecipientForms, Resolution)
{
    const QMap<QString, QString> book = {{QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org")}};
    // An empty optional says that the book does not know the name, which differs from an entry
    // with empty text. The function refers to the book above, so the book has to outlive it.
    const mail::AddressBook lookup = [&](const QString& name) -> std::optional<QString> {
        if (book.contains(name))
            return book.value(name);
        return std::nullopt;
    };
    // The failures have different numbers: a blank name is no recipient at all, a fax form is
    // understood but not supported, and a bad address after "smtp:" counts as unknown even though
    // the form itself parses. In the last row the preset address is kept although the book has no
    // "Anything".
    struct Row {
        QString name;
        QString presetAddress;
        int expected;
        QString address;
    };
    const std::vector<Row> rows = {
        {QStringLiteral("Ann Lee"), {}, mail::err::None, QStringLiteral("ann@example.org")},
        {QStringLiteral("X [smtp:x@example.org]"), {}, mail::err::None, QStringLiteral("x@example.org")},
        {QStringLiteral("x@example.org"), {}, mail::err::None, QStringLiteral("x@example.org")},
        {QStringLiteral("Bob Nobody"), {}, mail::err::UnknownRecipient, {}},
        {QStringLiteral("X [smtp:not an address]"), {}, mail::err::UnknownRecipient, {}},
        {QStringLiteral("X [fax:0123]"), {}, mail::err::NotSupported, {}},
        {QStringLiteral(" "), {}, mail::err::NoRecipients, {}},
        {QStringLiteral("Anything"), QStringLiteral("set@example.org"), mail::err::None, QStringLiteral("set@example.org")},
    };
    for (const Row& row : rows) {
        // The recipient is filled in place, so the address is checked after failures too and must
        // still be empty then.
        mail::Recipient r{mail::RecipientKind::To, row.name, row.presetAddress};
        const mail::Status st = mail::resolveRecipient(r, lookup);
        EXPECT_EQ(st.number, row.expected) << row.name.toStdString();
        EXPECT_EQ(r.address, row.address) << row.name.toStdString();
    }
}

TEST(TransportSettings, ReadFromKeysWithDefaults)
{
    const QMap<QString, QString> ini = {{QStringLiteral("Transport"), QStringLiteral("SMTP")},
                                        {QStringLiteral("SmtpHost"), QStringLiteral("mail.example.org")},
                                        {QStringLiteral("SmtpSecurity"), QStringLiteral("tls")},
                                        {QStringLiteral("SmtpPort"), QStringLiteral("not a number")},
                                        {QStringLiteral("VerifyPeer"), QStringLiteral("0")},
                                        {QStringLiteral("ImapHost"), QStringLiteral("imap.example.org")}};
    // A key that is missing from the map gives an empty string, which the reader must take as "use
    // the default".
    const mail::TransportConfig c = mail::configFromSettings([&](const QString& k) { return ini.value(k); });
    EXPECT_EQ(c.kind, mail::TransportKind::Smtp);
    EXPECT_EQ(c.smtpHost, QStringLiteral("mail.example.org"));
    EXPECT_EQ(c.smtpSecurity, mail::Security::Tls);
    // Text that is not a number becomes port 0, and the configuration still passes validation
    // below.
    EXPECT_EQ(c.smtpPort, 0);
    EXPECT_FALSE(c.verifyPeer);
    EXPECT_EQ(c.imapMailbox, QStringLiteral("INBOX"));
    EXPECT_TRUE(mail::validateConfig(c).ok());

    // With no settings at all the kind falls back to Maildir, but that default alone does not make
    // a usable configuration.
    const mail::TransportConfig empty = mail::configFromSettings([](const QString&) { return QString(); });
    EXPECT_EQ(empty.kind, mail::TransportKind::Maildir);
    EXPECT_EQ(mail::validateConfig(empty).number, mail::err::NotConfigured);
}

TEST(PasswordFile, OnlyTheOwnerMayReadIt)
{
    QTemporaryDir dir;
    struct Row {
        const char* name;
        QFile::Permissions permissions;
        bool ok;
    };
    // The rejected rows add one extra right each to this base, so a refusal can be traced to that
    // right alone.
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const std::vector<Row> rows = {
        {"owner only", owner, true},
        {"owner read only", QFile::ReadOwner, true},
        {"group may read", owner | QFile::ReadGroup, false},
        {"others may read", owner | QFile::ReadOther, false},
        {"group may write", owner | QFile::WriteGroup, false},
    };
    for (const Row& row : rows) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(row.name));
        {
            // The inner block closes the file before it is read. The permissions are set only
            // after the writing, as a file that is already read-only might not open for writing.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Just the first line is the password: its CR LF is dropped and the space inside it is
            // kept, which gives "s3cret pass".
            f.write("s3cret pass\r\nsecond line\n");
        }
        ASSERT_TRUE(QFile::setPermissions(path, row.permissions));
        QByteArray password;
        const mail::Status st = mail::readPasswordFile(path, password);
        EXPECT_EQ(st.ok(), row.ok) << row.name;
        // Status texts may be shown or logged, so the secret must not be in them; a refusal names
        // the path instead, so that the user can find the file.
        EXPECT_FALSE(st.text.contains(QStringLiteral("s3cret"))) << row.name;
        if (row.ok) {
            EXPECT_EQ(password, QByteArray("s3cret pass")) << row.name;
        } else {
            EXPECT_EQ(st.number, mail::err::LoginFailed) << row.name;
            EXPECT_TRUE(st.text.contains(path)) << row.name;
            EXPECT_TRUE(password.isEmpty()) << row.name;
        }
    }
    QByteArray password;
    // A missing file and an empty path give the same number as a file with loose permissions, so
    // callers can treat them as one kind of login failure.
    EXPECT_EQ(mail::readPasswordFile(QDir(dir.path()).filePath(QStringLiteral("none")), password).number,
              mail::err::LoginFailed);
    EXPECT_EQ(mail::readPasswordFile(QString(), password).number, mail::err::LoginFailed);
}

} // namespace
