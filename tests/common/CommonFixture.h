#pragma once

#include "support/WorkstationTest.h"

// The workstation's new orvane3.mdb holding every shared table, open as the
// session's AppDatabase; results are read back through that same
// connection.
class CommonDbTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        testsupport::DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        orvane::session().DatabasePath = dataFolder();
        orvane::session().AppDatabase = m_db;
    }

    std::shared_ptr<db::Database> readDb() override { return m_db; }
};
