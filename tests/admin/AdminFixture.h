#pragma once

#include "support/WorkstationTest.h"

#include <QDateTime>
#include <QScreen>
#include <QWidget>
#include <QStringList>

#include <string>
#include <vector>

// A workstation whose shared database is opened as the administrator's
// session. Boxes and dialogs are answered by `script`; one it was not told
// about fails the test.
class AdminTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        openSession("admin");
        orvane::session().TablesAccess = -1;
    }

    db::Database& appDb() { return *orvane::session().AppDatabase; }
    // A connection of the test's own, as another program would hold it.
    std::shared_ptr<db::Database> otherDb() { return openDb(); }

    void dropAdminRight() { orvane::session().TablesAccess = 0; }

    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const db::FieldDef& f : otherDb()->GetTableDef(table).fields)
            names << f.name;
        return names;
    }
    // Every row of a table in key order, every column as stored, written
    // out with its kind so that a difference reads plainly.
    std::vector<std::vector<std::string>> rows(const QString& table)
    {
        std::vector<std::vector<std::string>> all;
        auto database = otherDb();
        const QString key = database->GetTableDef(table).fields.front().name;
        auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]").arg(table, key),
                                          db::RecordsetType::Snapshot);
        while (!rs->AtEOF()) {
            std::vector<std::string> row;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QVariant v = rs->Value(i);
                row.push_back(v.isNull() ? std::string("Null")
                                         : std::string(v.typeName()) + ':' + v.toString().toStdString());
            }
            all.push_back(std::move(row));
            rs->MoveNext();
        }
        return all;
    }

    // A request with a value in every one of the 37 columns, logged at when.
    void addRequest(const QString& table, int number, const QDateTime& when)
    {
        auto rs = otherDb()->OpenRecordset(table, db::RecordsetType::Table);
        rs->AddNew();
        for (int p = 0; p < rs->FieldCount(); ++p) {
            switch (rs->FieldTypeAt(p)) {
            case db::FieldType::Boolean: rs->SetValue(p, p % 2 == 0); break;
            case db::FieldType::Date: rs->SetValue(p, when.addSecs(3600LL * p)); break;
            case db::FieldType::Text:
            case db::FieldType::Memo:
                rs->SetValue(p, QStringLiteral("%1-%2").arg(number).arg(p).left(rs->FieldSize(p) > 0 ? rs->FieldSize(p) : 255));
                break;
            case db::FieldType::Currency:
            case db::FieldType::Double:
            case db::FieldType::Single: rs->SetValue(p, number + p / 4.0); break;
            default: rs->SetValue(p, number * 100 + p); break;
            }
        }
        rs->SetValue(0, number);
        rs->SetValue(1, when);
        rs->Update();
    }
};

// The message boxes a script was asked, as "title|text".
inline QStringList AskedMessages(const ui::MessageScript& script)
{
    QStringList out;
    for (const auto& m : script.Messages())
        out << m.title + QLatin1Char('|') + m.text;
    return out;
}

// Where CentreForm puts a window of the size it shows with, frame included
// (a shown window is placed again once it has its frame and final size).
inline QPoint CentredAt(const QWidget* window)
{
    const QRect area = window->screen()->geometry();
    const QSize size = window->frameGeometry().size();
    return {area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3};
}
