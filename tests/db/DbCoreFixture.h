#pragma once

// A temporary folder with a fresh orvane3.mdb and a few tables shaped like
// the suite's own, for the database layer's tests.

#include "db/Database.h"
#include "db/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace dbtest {

inline db::FieldDef F(const QString& name, db::FieldType type, int size = 0, bool required = false, bool allowZero = true)
{
    db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    f.allowZeroLength = allowZero;
    return f;
}

inline db::IndexDef I(const QString& name, const QStringList& fields, bool primary = false, bool unique = false)
{
    db::IndexDef i;
    i.name = name;
    i.fields = fields;
    i.primary = primary;
    i.unique = unique;
    return i;
}

// The rows a table holds now (a dynaset's RecordCount counts only the
// rows visited until MoveLast).
inline int RowsIn(db::Database& db, const QString& table)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table));
    return rs->Value(0).toInt();
}

// The error number a call throws, 0 when it throws nothing.
inline int ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const db::Error& e) {
        return e.number();
    }
    return 0;
}

class DbCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db::Database::Options o;
        o.create = true;
        m_db = db::Database::Open(Path(), o);
    }

    QString Path() const { return m_dir.filePath(QStringLiteral("orvane3.mdb")); }

    std::shared_ptr<db::Database> Second(int busyTimeoutMs = 5000) const
    {
        db::Database::Options o;
        o.busyTimeoutMs = busyTimeoutMs;
        return db::Database::Open(Path(), o);
    }

    // Requests: RequestNo Long key, a date, text codes, a yes/no, a memo.
    void MakeRequests()
    {
        db::TableDef t;
        t.name = QStringLiteral("Current_Requests");
        t.fields = {F("RequestNo", db::FieldType::Long), F("Requested", db::FieldType::Date),
                    F("RequestType", db::FieldType::Text, 30), F("Status", db::FieldType::Text, 10),
                    F("DownFlag", db::FieldType::Boolean), F("RequestCost", db::FieldType::Currency),
                    F("Notes", db::FieldType::Memo)};
        t.indexes = {I("PrimaryKey", {"RequestNo"}, true), I("Status", {"Status"})};
        m_db->CreateTable(t);
    }

    void AddRequest(int no, const QString& type, const QString& status)
    {
        m_db->Execute("INSERT INTO Current_Requests (RequestNo, Requested, RequestType, Status) VALUES (?, ?, ?, ?)",
                      {no, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(3600LL * no), type, status});
    }

    // Activities: the composite key (RequestNo, ActNo).
    void MakeActivities()
    {
        db::TableDef t;
        t.name = QStringLiteral("Request_Activities");
        t.fields = {F("RequestNo", db::FieldType::Long), F("ActNo", db::FieldType::Integer),
                    F("Description", db::FieldType::Text, 255)};
        t.indexes = {I("PrimaryKey", {"RequestNo", "ActNo"}, true)};
        m_db->CreateTable(t);
    }

    // Users: a text key that compares without regard to case.
    void MakeUsers()
    {
        db::TableDef t;
        t.name = QStringLiteral("Users");
        t.fields = {F("UserId", db::FieldType::Text, 20, true, false), F("UserName", db::FieldType::Text, 50, true, false),
                    F("Department", db::FieldType::Text, 30)};
        t.indexes = {I("PrimaryKey", {"UserId"}, true), I("User Name", {"UserName"})};
        m_db->CreateTable(t);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<db::Database> m_db;
};

} // namespace dbtest
