/*
 * Gives the server tests a Responder that needs neither a real mail system nor the real clock.
 * Deliver puts a message into the fake mailbox, the server fetches it from there, and a test reads
 * the outcome back through Scalar and Count or from the mailbox's own lists. SetUp creates the
 * tables and adds the people before Open hands the same database to the server. What the server
 * reports through its hooks collects in statusLines and logLines.
 */
#pragma once

// A temporary orvane3.mdb with every table, a few users and support staff,
// a mailbox that tests fill directly, and a server over them.
#include "mailserver/Responder.h"

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

namespace mstest {

class FakeMailbox : public orvane::ServerMailbox {
public:
    QList<mail::IncomingMessage> inbox;  // unread until marked
    QList<mail::OutgoingMessage> sent;
    QStringList marked;
    QString own = QStringLiteral("helpdesk@example.org");

    mail::Status SignOn() override
    {
        signedOn = true;
        return mail::Status::success();
    }
    void SignOff() override { signedOn = false; }
    bool IsSignedOn() const override { return signedOn; }
    mail::Status FetchUnread(QList<mail::IncomingMessage>& out) override
    {
        out.clear();
        // Marked messages stay in inbox and are filtered out by id, so two messages sharing an id
        // would both vanish when one is marked; Mail numbers its messages to keep ids apart.
        for (const auto& m : inbox)
            if (!marked.contains(m.id))
                out.append(m);
        return mail::Status::success();
    }
    mail::Status MarkProcessed(const mail::IncomingMessage& m) override
    {
        marked << m.id;
        return mail::Status::success();
    }
    mail::Status Send(const mail::OutgoingMessage& m) override
    {
        sent.append(m);
        return mail::Status::success();
    }
    QString OwnAddress() const override { return own; }

    bool signedOn = false;
};

// Expects bare \n line ends: "a\r\n" would become "a\r\r\n", since each \n is replaced whatever
// stands before it.
inline QString Crlf(QString text)
{
    return text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

class ServerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::Database::Options options;
        options.create = true;
        database = db::Database::Open(orvane::DatabaseFile(dir.path()), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        AddPeople();
        params.Header = {QStringLiteral("New Request"), QStringLiteral("Status Enquiry"),
                         QStringLiteral("Request Update"), QStringLiteral("New Activity")};
        params.User = mailbox.own;
        Open();
    }

    // May be called again to get a new server over the same database, mailbox and params; the
    // assignment destroys the old server before the new one opens its tables.
    void Open()
    {
        orvane::Responder::Hooks hooks;
        // The fixed time differs from the received time that Mail stamps (the afternoon before),
        // so a check can tell which of the two was stored.
        hooks.now = [] { return QDateTime(QDate(2024, 5, 3), QTime(9, 15, 0)); };
        hooks.status = [this](const QString& s) { statusLines << s; };
        hooks.log = [this](const QString& s) { logLines << s; };
        server = std::make_unique<orvane::Responder>(mailbox, params, hooks);
        server->SetLockFile(dir.filePath(QStringLiteral("OVESVR.LCK")));
        QString cause;
        ASSERT_TRUE(server->OpenServerTables(database, cause)) << cause.toStdString();
    }

    void AddPeople()
    {
        const auto user = [this](const char* id, const char* name, const char* mail, const QVariant& priority) {
            // The placeholders are UserId, UserName, Priority and MailAddress, so priority is
            // bound before the address although the lambda takes it last.
            database->Execute(QStringLiteral("INSERT INTO Users (UserId, UserName, Department, [Sub-Department], "
                                             "Location, Telephone, AutoNotify, Priority, MailAddress) "
                                             "VALUES (?, ?, 'IT', 'Support', 'HQ', '555-0100', True, ?, ?)"),
                              {QString::fromLatin1(id), QString::fromLatin1(name), priority, QString::fromLatin1(mail)});
        };
        user("ann", "Ann Archer", "ann@example.org", QStringLiteral("2"));
        user("bob", "Bob Baker", "bob@example.org", QVariant());
        user("tess", "Tess Tech", "tess@example.org", QVariant());
        database->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES ('Tess T', 'Hardware', 'tess')"));
    }

    mail::IncomingMessage Mail(const QString& from, const QString& subject, const QString& body,
                               const QString& name = QString())
    {
        mail::IncomingMessage m;
        m.id = QStringLiteral("m%1").arg(++nextId);
        m.messageId = QStringLiteral("%1@client.example.org").arg(m.id);
        m.originatorAddress = from;
        m.originatorName = name.isEmpty() ? from.section(QLatin1Char('@'), 0, 0) : name;
        m.subject = subject;
        m.noteText = body;
        m.dateReceived = QDateTime(QDate(2024, 5, 2), QTime(16, 45, 30));
        return m;
    }

    void Deliver(const mail::IncomingMessage& m) { mailbox.inbox.append(m); }

    // One column of one row, by a statement with bound values.
    QVariant Scalar(const QString& sql, const QVariantList& values = {})
    {
        auto rs = database->OpenRecordset(sql, db::RecordsetType::Snapshot, values);
        // No row gives an invalid QVariant, which reads as 0 or an empty text, so a check against
        // those cannot tell a missing row.
        return rs->AtEOF() ? QVariant() : rs->Value(0);
    }
    int Count(const QString& table)
    {
        return Scalar(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table)).toInt();
    }
    void AddRequest(int number, const QString& userId, const QString& description)
    {
        database->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, UserId, Description) "
                                         "VALUES (?, ?, ?, ?)"),
                          {number, QDateTime(QDate(2024, 4, 1), QTime(8, 0)), userId, description});
    }

    // Members are destroyed in reverse order: the server goes before the mailbox and the database,
    // and the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<db::Database> database;
    FakeMailbox mailbox;
    orvane::ResponderParams params;
    std::unique_ptr<orvane::Responder> server;
    QStringList statusLines;
    QStringList logLines;
    int nextId = 0;
};

} // namespace mstest
