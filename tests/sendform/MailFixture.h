#pragma once

#include "mail/MailConfig.h"
#include "mail/MailSession.h"
#include "support/WorkstationTest.h"

#include <QFile>

// A workstation whose ORVANE3.INI names a Maildir transport (kept beside
// the shared database), with the sender desk@example.org logged in over the
// shared database; messages answered by the fixture's script.
class MailWindowTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        orvane::deskSettings().MailType = QStringLiteral("MAPI");
        openSession(QStringLiteral("desk@example.org"));
        setTransport({{QStringLiteral("Transport"), QStringLiteral("maildir")}});
    }

    void setTransport(const QList<QPair<QString, QString>>& keys)
    {
        for (const auto& [key, value] : keys)
            orvane::WriteIniValue(QStringLiteral("MailTransport"), key, value);
    }
    // With no MailRoot set, mail is kept beside the shared database.
    QString mailRoot() const { return QDir(dataFolder()).filePath(QStringLiteral("Mail")); }

    // What arrived in one mailbox, read as the addressee would.
    QList<mail::IncomingMessage> inbox(const QString& address) const
    {
        mail::TransportConfig c;
        c.mailRoot = mailRoot();
        c.address = address;
        mail::Session s(c);
        QList<mail::IncomingMessage> out;
        if (s.signOn().ok())
            s.fetchUnread(out);
        return out;
    }
    int mailboxCount() const
    {
        return int(QDir(mailRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
    QString file(const QString& name, const QByteArray& data) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
};
