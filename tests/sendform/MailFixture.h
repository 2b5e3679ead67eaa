#pragma once

#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "mail/MailConfig.h"
#include "mail/MailSession.h"
#include "ui/testing/ScriptExpect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary folder with its own ORVANE3.INI (a Maildir transport under
// the folder, sender desk@example.org) and a new orvane3.mdb as the
// session's database; messages answered by the fixture's script.
class MailWindowTest : public ui::testing::ScriptedTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        orvane::session() = orvane::Session{};
        orvane::deskSettings() = orvane::DeskSettings{};
        orvane::deskSettings().MailType = QStringLiteral("MAPI");
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(orvane::DatabaseFile(m_dir.path()), options);
        orvane::schema::CreateMissingTables(*m_db, orvane::schema::SharedTables());
        orvane::session().DatabasePath = m_dir.path();
        orvane::session().AppDatabase = m_db;
        orvane::session().LoginUserId = QStringLiteral("desk@example.org");
        setTransport({{QStringLiteral("Transport"), QStringLiteral("maildir")}});
    }
    void TearDown() override
    {
        ui::testing::ScriptedTest::TearDown();
        orvane::session() = orvane::Session{};
        if (m_db)
            m_db->Close();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    void setTransport(const QList<QPair<QString, QString>>& keys)
    {
        for (const auto& [key, value] : keys)
            orvane::WriteIniValue(QStringLiteral("MailTransport"), key, value);
    }
    QString mailRoot() const { return m_dir.filePath(QStringLiteral("Mail")); }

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

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    std::shared_ptr<db::Database> m_db;
};
