#pragma once

#include "common/SampleData.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/Form.h"
#include "ui/Forms.h"
#include "ui/WindowRegistry.h"
#include "ui/testing/ScriptExpect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

// A workstation of its own for each test: settings under a temporary
// XDG_CONFIG_HOME, and a shared database holding every table, opened as
// the administrator's session. Boxes and dialogs are answered by `script`;
// one it was not told about fails the test.
class AdminTest : public ui::testing::ScriptedTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        ui::WindowRegistry::SetFolder(m_dir.filePath("windows"));
        orvane::session() = orvane::Session{};
        QDir(m_dir.path()).mkpath("data");
        db::Database::Options options;
        options.create = true;
        auto database = db::Database::Open(dbFile(), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        database->Close();
        orvane::Session& s = orvane::session();
        s.DatabasePath = m_dir.filePath("data");
        s.LoginUserId = "admin";
        s.TablesAccess = -1;
        s.AppDatabase = db::Database::Open(dbFile());
    }

    void TearDown() override
    {
        for (ui::Form* form : ui::Forms::all())
            form->UnloadForm(ui::UnloadMode::AppEnding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orvane::session() = orvane::Session{};
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ui::WindowRegistry::SetFolder(QString());
        ui::testing::ScriptedTest::TearDown();
    }

    QString dbFile() const { return orvane::DatabaseFile(m_dir.filePath("data")); }
    db::Database& appDb() { return *orvane::session().AppDatabase; }
    // A connection of the test's own, as another program would hold it.
    std::shared_ptr<db::Database> otherDb() { return db::Database::Open(dbFile()); }

    void dropAdminRight() { orvane::session().TablesAccess = 0; }

    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const db::FieldDef& f : otherDb()->GetTableDef(table).fields)
            names << f.name;
        return names;
    }
    int count(const QString& table)
    {
        auto rs = otherDb()->OpenRecordset(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table),
                                           db::RecordsetType::Snapshot);
        return rs->Value(0).toInt();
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

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
};

// The message boxes a script was asked, as "title|text".
inline QStringList AskedMessages(const ui::MessageScript& script)
{
    QStringList out;
    for (const auto& m : script.Messages())
        out << m.title + QLatin1Char('|') + m.text;
    return out;
}
