/*
 * Checks how the settings in the ini file reach the two shared objects behind deskSettings() and
 * session(). A test writes its values with WriteIniValue, calls LoadSettings or ReadDatabasePath,
 * and then compares the objects with what it wrote. The fixture points XDG_CONFIG_HOME at a
 * temporary directory and resets both objects first, so nothing carries over from an earlier test
 * or from the user's own configuration.
 */
#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/Session.h"
#include "db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

class DeskSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before it is replaced, so that TearDown can put the value back for tests that run
        // later in the same process.
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        session() = Session{};
        deskSettings() = DeskSettings{};
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_old);
        session() = Session{};
    }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace

TEST_F(DeskSettingsTest, ReadsEveryKeyIntoItsValue)
{
    struct Key { const char* section; const char* key; const char* value; };
    // Section names vary in case on purpose: MAIL, mail and Mail have to end up as one section for
    // LoadSettings to find the keys.
    const Key keys[] = {
        {"Orvane", "DBPath", "/srv/orvane"},   {"Orvane", "NetUser", "jsmith"},
        {"MAIL", "MailType", "VIM"},           {"mail", "ShortMessage", "1"},
        {"mail", "IncludeActivity", "1"},      {"Mail", "ApplicationPreview", "1"},
        {"mail", "MailPreview", "0"},          {"mail", "AutoRespondMsg", "1"},
        {"orvane", "HideToolBar", "1"},        {"Orvane", "LookupForms", "1"},
        {"Orvane", "ShowDividers", "1"},       {"Help Desk", "DefaultTemplate", "Printer"},
        {"Help Desk", "ShowActivities", "1"},  {"Help Desk", "AutoLoadRequestList", "1"},
        {"Help Desk", "AutoSelectContactTab", "1"}, {"Help Desk", "ClearActivityDates", "1"},
        {"Inventory", "ShowConnections", "1"}, {"Inventory", "ShowSubItems", "0"},
        {"Inventory", "ShowHistory", "1"},     {"Inventory", "ShowCurrent", "99999"},
        {"Purchasing", "ShowRequisBudgets", "0"}, {"Purchasing", "ShowOrderBudgets", "1x"},
    };
    for (const Key& k : keys)
        ASSERT_NE(WriteIniValue(k.section, k.key, k.value), 0);

    ReadDatabasePath();
    LoadSettings();
    const DeskSettings& s = deskSettings();
    EXPECT_EQ(session().DatabasePath, "/srv/orvane");
    EXPECT_EQ(session().LoginUserId, "jsmith");
    EXPECT_EQ(s.MailType, "VIM");
    EXPECT_EQ(s.ShortMessage, 1);
    EXPECT_EQ(s.IncludeActivity, 1);
    EXPECT_EQ(s.ApplicationPreview, 1);
    EXPECT_EQ(s.MailPreview, 0);
    EXPECT_EQ(s.AutoRespondMsg, 1);
    EXPECT_EQ(s.HideToolBar, 1);
    EXPECT_EQ(s.LookupForms, 1);
    EXPECT_EQ(s.ShowDividers, 1);
    EXPECT_EQ(s.DefaultTemplate, "Printer");
    EXPECT_EQ(s.HelpDeskPrintOptions[1], 1);
    EXPECT_EQ(s.AutoLoadRequestList, 1);
    EXPECT_EQ(s.AutoSelectContactTab, 1);
    EXPECT_EQ(s.ClearActivityDates, 1);
    EXPECT_EQ(s.InventoryPrintOptions[1], 1);
    EXPECT_EQ(s.InventoryPrintOptions[2], 0);
    EXPECT_EQ(s.InventoryPrintOptions[3], 1);
    // 99999 does not fit in 16 bits and is clamped to 32767.
    EXPECT_EQ(s.InventoryPrintOptions[4], 32767);
    EXPECT_EQ(s.PurchasingPrintOptions[1], 0);
    // Only the leading digits of "1x" count, so it loads as 1.
    EXPECT_EQ(s.PurchasingPrintOptions[2], 1);
}

TEST_F(DeskSettingsTest, UserIdFallsBackToCompany)
{
    struct Row { const char* netUser; const char* company; const char* expected; };
    // NetUser wins when it holds a name. The word "empty" reads back as nothing, so that row falls
    // through to the company just as a blank NetUser does.
    const Row rows[] = {
        {"jsmith", "Acme", "jsmith"},
        {"", "Acme", "Acme"},
        {"empty", "Acme", "Acme"},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        WriteIniValue("Orvane", "NetUser", r.netUser);
        WriteIniValue("Orvane", "company", r.company);
        // With both keys blank the expected id is "", so a load that merely left the old id alone
        // would show up as "stale".
        session().LoginUserId = "stale";
        LoadSettings();
        EXPECT_EQ(session().LoginUserId, r.expected) << r.netUser << "/" << r.company;
    }
}

TEST_F(DeskSettingsTest, MissingFileGivesEmptyAndZero)
{
    // Start from values other than the defaults, so the zero and the empty text below can only
    // come from LoadSettings.
    deskSettings().HideToolBar = 5;
    deskSettings().MailType = "MAPI";
    LoadSettings();
    EXPECT_EQ(deskSettings().HideToolBar, 0);
    EXPECT_EQ(deskSettings().MailType, "");
    ReadDatabasePath();
    EXPECT_EQ(session().DatabasePath, "");
}

TEST_F(DeskSettingsTest, AfterLoginTheSessionUserIdStays)
{
    db::Database::Options options;
    options.create = true;
    // An open database in the session is what sets this case apart from the fallback test, where
    // LoadSettings replaces the user id.
    session().AppDatabase = db::Database::Open(m_dir.filePath("orvane3.mdb"), options);
    session().LoginUserId = "admin";
    WriteIniValue("Orvane", "NetUser", "jsmith");
    WriteIniValue("Orvane", "HideToolBar", "1");
    LoadSettings();
    EXPECT_EQ(session().LoginUserId, "admin");
    // The file's NetUser still reaches the settings; only the session's id is held back.
    EXPECT_EQ(deskSettings().NetUser, "jsmith");
    EXPECT_EQ(deskSettings().HideToolBar, 1);
    session().AppDatabase->Close();
}
