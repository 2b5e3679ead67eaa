/*
 * Reads and writes one yes/no row of the table Options, found by the option's name. The setter
 * creates the table when it cannot be opened, while the getter takes the same case as no. Both
 * swallow failures and finish with Idle, whose own failure is swallowed too.
 */
#include "common/SurveyOption.h"

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

namespace orvane {

namespace {

const QString kOption = QStringLiteral("UserSurveyRequired");

void idle(db::Database& database)
{
    try {
        database.Idle();
    } catch (...) {
    }
}

std::unique_ptr<db::Recordset> openOptions(db::Database& database, db::RecordsetType type)
{
    auto rs = database.OpenRecordset(QStringLiteral("Options"), type);
    // Seek searches the current index, so it is set here before either caller seeks.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    return rs;
}

} // namespace

int GetSurveyRequired(db::Database& database)
{
    int result = 0;
    try {
        auto rs = openOptions(database, db::RecordsetType::Table);
        rs->Seek(QStringLiteral("="), kOption);
        if (!rs->NoMatch()) {
            const QVariant v = rs->Value(QStringLiteral("Setting"));
            // Stored 1 and -1 both come back as -1; 0 and Null come back as 0.
            result = (!v.isNull() && v.toLongLong() != 0) ? -1 : 0;
        }
        rs->Close();
    } catch (...) {
        result = 0;
    }
    idle(database);
    return result;
}

void SetSurveyRequired(db::Database& database, int value)
{
    try {
        std::unique_ptr<db::Recordset> rs;
        try {
            rs = openOptions(database, db::RecordsetType::Table);
        } catch (const db::Error&) {
            // CreateOptionsTable reports nothing, so the second open shows whether it worked. If
            // that throws, the outer catch ends the call with nothing stored.
            CreateOptionsTable(database);
            rs = openOptions(database, db::RecordsetType::Table);
        }
        rs->Seek(QStringLiteral("="), kOption);
        if (rs->NoMatch()) {
            rs->AddNew();
            // Only a new row needs its key written.
            rs->SetValue(QStringLiteral("Option"), kOption);
        } else {
            rs->Edit();
        }
        rs->SetValue(QStringLiteral("Setting"), value != 0 ? qint64(-1) : qint64(0));
        rs->Update();
        rs->Close();
    } catch (...) {
    }
    idle(database);
}

void CreateOptionsTable(db::Database& database)
{
    try {
        if (auto def = schema::SharedTable(QStringLiteral("Options")))
            database.CreateTable(*def);
    } catch (...) {
    }
    idle(database);
}

int GetSurveyRequired()
{
    auto db = session().AppDatabase;
    return db ? GetSurveyRequired(*db) : 0;
}

void SetSurveyRequired(int value)
{
    if (auto db = session().AppDatabase)
        SetSurveyRequired(*db, value);
}

} // namespace orvane
