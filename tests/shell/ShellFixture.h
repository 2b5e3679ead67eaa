#pragma once

#include "common/DeskSettings.h"
#include "common/IniManager.h"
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
#include <QEvent>
#include <QTemporaryDir>

// A workstation of its own for each test: a temporary folder with
// ORVANE3.INI (XDG_CONFIG_HOME), the window registry, and a shared database
// "data/orvane3.mdb" holding every table and the administrator account
// admin / secret. Message boxes and dialogs are answered by `script`; one
// it was not told about fails the test.
class ShellTest : public ui::testing::ScriptedTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        ui::WindowRegistry::SetFolder(m_dir.filePath("windows"));
        orvane::session() = orvane::Session{};
        orvane::deskSettings() = orvane::DeskSettings{};
        QDir(m_dir.path()).mkpath("data");
        db::Database::Options options;
        options.create = true;
        auto database = db::Database::Open(dbFile(), options);
        orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
        ASSERT_TRUE(orvane::AddAdministrator(*database, "admin", "secret"));
        database->Close();
        orvane::WriteIniValue("Orvane", "DBPath", dataFolder());
        orvane::WriteIniValue("Orvane", "NetUser", "admin");
    }

    void TearDown() override
    {
        // Every window of the test goes, as at the end of a program.
        for (ui::Form* form : ui::Forms::all())
            form->UnloadForm(ui::UnloadMode::AppEnding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orvane::session() = orvane::Session{};
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ui::WindowRegistry::SetFolder(QString());
        ui::testing::ScriptedTest::TearDown();
    }

    QString dataFolder() const { return m_dir.filePath("data"); }
    QString dbFile() const { return orvane::DatabaseFile(dataFolder()); }

    // A connection of the test's own, as another program would hold it.
    std::shared_ptr<db::Database> openDb() { return db::Database::Open(dbFile()); }

    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        auto rs = openDb()->OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        return rs->AtEOF() ? QStringLiteral("<none>") : rs->Text(0);
    }
    int count(const QString& table)
    {
        return scalar(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table)).toInt();
    }
    void execute(const QString& sql, const QVariantList& params = {})
    {
        openDb()->Execute(sql, params);
    }

    // Another window of the suite on this workstation (the alarms monitor,
    // a second desk program), as the registry sees it.
    int openOtherSuiteWindow(const QString& title = QStringLiteral("Orvane 3.3 Alarms Monitor"))
    {
        return ui::WindowRegistry::Register(0, title);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
};
