#pragma once

#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/SampleData.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "support/QStringPrint.h"
#include "ui/Form.h"
#include "ui/Forms.h"
#include "ui/WindowRegistry.h"
#include "ui/testing/ScriptExpect.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A workstation of its own for each test: a temporary folder with
// ORVANE3.INI (XDG_CONFIG_HOME) and the window registry, fresh session and
// desk settings, and a shared database "data/orvane3.mdb" holding every
// table, open as m_db. Every window still loaded is unloaded at the end, as
// at the end of a program.
//
// Base is ui::testing::ScriptedTest for tests whose message boxes and
// dialogs are answered by `script`, or ::testing::Test.
template <class Base>
class Workstation : public Base {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        ui::WindowRegistry::SetFolder(m_dir.filePath(QStringLiteral("windows")));
        orvane::session() = orvane::Session{};
        orvane::deskSettings() = orvane::DeskSettings{};
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(dbFile(), options);
        orvane::schema::CreateMissingTables(*m_db, orvane::schema::SharedTables());
    }

    void TearDown() override
    {
        for (ui::Form* form : ui::Forms::all())
            form->UnloadForm(ui::UnloadMode::AppEnding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orvane::session() = orvane::Session{};
        if (m_db)
            m_db->Close();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ui::WindowRegistry::SetFolder(QString());
        Base::TearDown();
    }

    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString dbFile() const { return orvane::DatabaseFile(dataFolder()); }

    // The session as a logged-in desk program holds it, over m_db.
    void openSession(const QString& user)
    {
        orvane::session().DatabasePath = dataFolder();
        orvane::session().AppDatabase = m_db;
        orvane::session().LoginUserId = user;
    }

    // The administrator account admin / secret.
    bool addAdministrator() { return orvane::AddAdministrator(*m_db, "admin", "secret"); }

    // A connection of the test's own, as another program would hold it.
    std::shared_ptr<db::Database> openDb() { return db::Database::Open(dbFile()); }

    // The connection the read-back helpers below go through.
    virtual std::shared_ptr<db::Database> readDb() { return openDb(); }

    // One-column result of a statement, as text.
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        auto rs = readDb()->OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        return rs->AtEOF() ? QStringLiteral("<none>") : rs->Text(0);
    }
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return scalar(QStringLiteral("SELECT Count(*) FROM [%1]%2")
                          .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                      params)
            .toInt();
    }
    void execute(const QString& sql, const QVariantList& params = {}) { openDb()->Execute(sql, params); }
    // The audit rows of a request: "Action|Details" in the order written.
    QStringList audit(int number)
    {
        QStringList rows;
        auto rs = readDb()->OpenRecordset(
            QStringLiteral("SELECT AuditAction, AuditDetails FROM Request_AuditTrail WHERE RequestNo = ?"),
            db::RecordsetType::Snapshot, {number});
        for (; !rs->AtEOF(); rs->MoveNext())
            rows << rs->Text(0) + QLatin1Char('|') + rs->Text(1);
        return rows;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    std::shared_ptr<db::Database> m_db;
};

using WorkstationTest = Workstation<ui::testing::ScriptedTest>;
using DatabaseTest = Workstation<::testing::Test>;

} // namespace testsupport
