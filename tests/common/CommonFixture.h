#pragma once

#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder with its own ORVANE3.INI and a new orvane3.mdb holding
// every shared table, open as the session's AppDatabase.
class CommonDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        orvane::session() = orvane::Session{};
        db::Database::Options options;
        options.create = true;
        m_db = db::Database::Open(dbFile(), options);
        orvane::schema::CreateMissingTables(*m_db, orvane::schema::SharedTables());
        orvane::session().DatabasePath = m_dir.path();
        orvane::session().AppDatabase = m_db;
    }
    void TearDown() override
    {
        orvane::session() = orvane::Session{};
        if (m_db)
            m_db->Close();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString dbFile() const { return orvane::DatabaseFile(m_dir.path()); }

    // One-column result of a statement, as text.
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        auto rs = m_db->OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        return rs->AtEOF() ? QStringLiteral("<none>") : rs->Text(0);
    }
    int count(const QString& table)
    {
        return scalar(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table)).toInt();
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    std::shared_ptr<db::Database> m_db;
};
