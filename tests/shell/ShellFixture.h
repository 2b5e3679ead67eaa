#pragma once

#include "support/WorkstationTest.h"

// A workstation whose ORVANE3.INI points at the shared database, holding
// the administrator account admin / secret, with nobody logged in yet.
// Message boxes and dialogs are answered by `script`; one it was not told
// about fails the test.
class ShellTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(addAdministrator());
        m_db->Close();
        m_db.reset();
        orvane::WriteIniValue("Orvane", "DBPath", dataFolder());
        orvane::WriteIniValue("Orvane", "NetUser", "admin");
    }

    // Another window of the suite on this workstation (the alarms monitor,
    // a second desk program), as the registry sees it.
    int openOtherSuiteWindow(const QString& title = QStringLiteral("Orvane 3.3 Alarms Monitor"))
    {
        return ui::WindowRegistry::Register(0, title);
    }
};
