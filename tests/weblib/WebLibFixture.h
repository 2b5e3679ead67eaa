/*
 * Gives each test its own database and INI file on disk, so that rows and settings of one test
 * can't reach another. SetUp builds the tables, the accounts and the DBPath entry; a test may then
 * add requests or change settings before it calls run or login, which make a new session from that
 * INI file. m_db stays open beside the session, and scalar and logins read through it what a
 * command has written.
 */
#pragma once

#include "common/PasswordHash.h"
#include "common/Schema.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "support/QStringPrint.h"
#include "weblib/OVWLBSession.h"
#include "weblib/WebSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts streamed into failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

// A temporary folder with a new orvane3.mdb holding every shared table and
// an OVWLB.INI whose DBPath names it. Two technicians: jsmith ("Jo Smith",
// password "Secret-1") and pdavis ("Pat Davis", "Other-2"); the account
// nostaff has no Personnel row.
class WebLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so no test
        // runs with a null m_db.
        ASSERT_TRUE(m_dir.isValid());
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(dbFile(), options);
        orvane::schema::CreateMissingTables(*m_db, orvane::schema::SharedTables());
        addAccount("jsmith", "Secret-1", "Jo Smith");
        addAccount("pdavis", "Other-2", "Pat Davis");
        addAccount("nostaff", "Third-3", QString());
        setSetting("DBPath", dbFile());
    }

    QString dbFile() const { return m_dir.filePath(QStringLiteral("orvane3.mdb")); }
    QString iniFile() const { return m_dir.filePath(QStringLiteral("OVWLB.INI")); }
    ovwlb::WebSettings settings() const { return ovwlb::WebSettings(iniFile()); }
    void setSetting(const QString& key, const QString& value)
    {
        settings().WriteIniValue(QStringLiteral("Settings"), key, value);
    }

    void addAccount(const QString& userId, const QString& password, const QString& person)
    {
        // Only the hash is stored; a test that logs in has to pass the plain password given here.
        m_db->Execute(QStringLiteral("INSERT INTO System_Users (UserId, UserPassword, UserName, TablesAccess) VALUES (?, ?, ?, 0)"),
                      {userId, orvane::HashPassword(password), userId});
        if (!person.isEmpty())
            m_db->Execute(QStringLiteral("INSERT INTO Personnel (Name, WorkGroup, UserId) VALUES (?, 'DESKTOP', ?)"),
                          {person, userId});
    }

    void addRequest(int number, const QString& person, const QString& priority, const QString& description)
    {
        // The remainder keeps the day within 1 to 28: request 5 is dated 6 March, request 28 the
        // 1st and request 30 the 3rd.
        m_db->Execute(QStringLiteral("INSERT INTO Current_Requests (RequestNo, Requested, Priority, Status, Description, "
                                     "UserId, Personnel) VALUES (?, ?, ?, 'OPEN', ?, 'auser', ?)"),
                      {number, QDateTime(QDate(2026, 3, number % 28 + 1), QTime(9, 30)), priority, description,
                       person.isEmpty() ? QVariant() : QVariant(person)});
    }

    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        auto v = m_db->QueryValue(sql, params);
        return !v ? QStringLiteral("<none>") : v->toString();
    }
    int logins(const QString& where = QStringLiteral("1=1"), const QVariantList& params = {})
    {
        // The condition is pasted into the statement, so values belong in params; the default 1=1
        // counts every row.
        return scalar(QStringLiteral("SELECT Count(*) FROM Logins WHERE ") + where, params).toInt();
    }

    // A request object as a page posts it.
    static ovwlb::RequestObject form(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        ovwlb::RequestObject f;
        for (const auto& [name, value] : fields)
            f.Add(QString::fromUtf8(name), QString::fromUtf8(value));
        return f;
    }

    // Runs a command on a new object, as the host does for every page.
    struct Run {
        bool ok = false;
        QString word;
        QString p1;
        std::unique_ptr<ovwlb::OVWLBSession> session;
        const ovwlb::OVWLBSession* operator->() const { return session.get(); }
    };
    Run run(const QString& word, ovwlb::CommandParam p1 = {}, ovwlb::CommandParam p2 = {})
    {
        Run r;
        r.session = std::make_unique<ovwlb::OVWLBSession>(settings());
        r.word = word;
        r.ok = r.session->RunCommand(r.word, p1, p2);
        // Read after the command has run, not before it.
        r.p1 = p1.Text();
        return r;
    }
    Run login(const char* user, const char* password)
    {
        // The parameter is made from the address of f, so f must live until run has returned.
        const ovwlb::RequestObject f = form({{"txtUserID", user}, {"txtPassword", password}, {"OVWLBCommand", "Login"}});
        return run(QStringLiteral("Login"), ovwlb::CommandParam(&f));
    }

    // Declared before m_db, so it is destroyed after it: the fixture lets go of the database
    // before the folder is removed.
    QTemporaryDir m_dir;
    std::shared_ptr<db::Database> m_db;
};
