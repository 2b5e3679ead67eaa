#pragma once

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Forms.h"
#include "ui/Grid.h"
#include "ui/testing/ScriptExpect.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A logged-in desk program of its own for each test: a temporary folder
// with ORVANE3.INI (XDG_CONFIG_HOME) and a shared database holding every
// table, open as the session's AppDatabase and shared with the data
// controls. Message boxes and dialogs are answered by `script`; one it was
// not told about fails the test.
class DialogsTest : public ui::testing::ScriptedTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        orvane::session() = orvane::Session{};
        QDir(m_dir.path()).mkpath("data");
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(orvane::DatabaseFile(dataFolder()), options);
        orvane::schema::CreateMissingTables(*m_db, orvane::schema::SharedTables());
        orvane::session().DatabasePath = dataFolder();
        orvane::session().AppDatabase = m_db;
        orvane::session().LoginUserId = "admin";
        ui::DataControl::ShareDatabase(m_db);
    }

    void TearDown() override
    {
        for (ui::Form* form : ui::Forms::all())
            form->UnloadForm(ui::UnloadMode::AppEnding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orvane::session() = orvane::Session{};
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ui::testing::ScriptedTest::TearDown();
    }

    QString dataFolder() const { return m_dir.filePath("data"); }

    // A second connection, as another user's program would hold it.
    std::shared_ptr<db::Database> otherUser() { return db::Database::Open(orvane::DatabaseFile(dataFolder())); }

    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        auto rs = otherUser()->OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        return rs->AtEOF() ? QStringLiteral("<none>") : rs->Text(0);
    }
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return scalar(QStringLiteral("SELECT Count(*) FROM [%1]%2").arg(table, where.isEmpty() ? QString() : " WHERE " + where),
                      params)
            .toInt();
    }
    void addUser(const QString& id, const QString& name)
    {
        m_db->Execute("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {id, name});
    }
    void addRequest(const QString& table, int number, const QString& personnel, const QString& status = "Open")
    {
        m_db->Execute(QStringLiteral("INSERT INTO [%1] (RequestNo, Status, Personnel, Description) VALUES (?, ?, ?, ?)").arg(table),
                      {number, status, personnel, QStringLiteral("Request %1").arg(number)});
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    std::shared_ptr<db::Database> m_db;
};

// A listing window as the callers build it: a data control Data1 and a
// grid TDBGrid1 over it.
class ListingWindow : public ui::Form {
public:
    ListingWindow()
    {
        setObjectName("TableListing");
        data = new ui::DataControl(this);
        data->setObjectName("Data1");
        grid = new ui::Grid(this);
        grid->setObjectName("TDBGrid1");
        grid->SetDataSource(data);
    }
    void Open(const std::shared_ptr<db::Database>& database, const QString& source)
    {
        data->SetDatabase(database);
        data->SetRecordSource(source);
        data->Refresh();
    }
    ui::DataControl* data;
    ui::Grid* grid;
};
