/*
 * Seeds the statistics tables for a test. A case fills in the few request columns it needs, and
 * the fixture template binds them to an insert on m_db, the connection that Base opens.
 * Base::SetUp must therefore have run before a row or a lookup code is added.
 */
#pragma once

#include "support/WorkstationTest.h"

#include <QDateTime>

namespace statstest {

inline QDateTime At(const char* text)
{
    // A text in another format gives an invalid QDateTime and no error.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One request row, written with only the columns a case needs.
struct Req {
    int no = 0;
    const char* requested = nullptr;
    const char* type = "HW";
    const char* status = "OPEN";
    const char* scheduled = nullptr;
    const char* escalated = nullptr;
    const char* completed = nullptr;
    const char* priority = "P1";
    double hours = 0;
    const char* description = "";
};

template <class Base>
class StatisticsDb : public Base {
protected:
    void add(const char* table, const Req& r)
    {
        // A null text becomes an empty QVariant, so a date the case leaves out is not bound as a
        // date.
        auto date = [](const char* t) { return t ? QVariant(At(t)) : QVariant(); };
        // A table name cannot be a bound parameter, so it goes into the statement text; the values
        // are bound.
        this->m_db->Execute(QStringLiteral("INSERT INTO [%1] ([RequestNo], [Requested], [RequestType], [Status], "
                                           "[Scheduled], [LastEscalated], [Completed], [Priority], [HoursWorked], "
                                           "[Description]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(QString::fromLatin1(table)),
                            {r.no, date(r.requested), QString::fromUtf8(r.type), QString::fromUtf8(r.status),
                             date(r.scheduled), date(r.escalated), date(r.completed), QString::fromUtf8(r.priority),
                             r.hours, QString::fromUtf8(r.description)});
    }
    void current(const Req& r) { add("Current_Requests", r); }
    void completed(const Req& r) { add("Completed_Requests", r); }
    // A code of a lookup table (column 0, its key).
    void code(const char* table, const char* column, const char* value)
    {
        this->m_db->Execute(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (?)")
                                .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                            {QString::fromUtf8(value)});
    }
};

} // namespace statstest
