/*
 * Checks the rules for an edited request from the decision to the stored audit row.
 * DecideRequestChange turns an action and the window's state into three flags, ChooseAuditChange
 * picks an entry type from the changed boxes, AuditAction and AuditDetails turn that type into
 * texts, and WriteAuditRow stores them. The rule and text tests are tables of plain values; only
 * WriteAuditRowTest needs a database.
 */
#include "desk/requests/RequestRules.h"

#include "support/QStringPrint.h"
#include "support/WorkstationTest.h"

#include <gtest/gtest.h>

namespace {

using orvane::ChangedBoxes;
using orvane::RequestChangeDecision;
using orvane::RequestChangeInput;
using orvane::RequestScreen;

// One row of the rule table: the input, then the expected save, numberRequest and recordChange
// flags. No row expects both number and record, since a new request is numbered while a saved one
// has its change recorded.
struct RuleCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    RequestChangeInput in;
    bool save;
    bool number;
    bool record;
};

// Actions: 0 cancel, 1 first, 2 previous, 3 next, 4 last, 5 add, 6 update,
// 7 delete, 8 find, 9 bookmark, 10 close, 11 unload.
// Input fields: action, isNew, activated, save, noRecords.
const RuleCase kRules[] = {
    {"FindOnNewDrops", {8, true, true, true, false}, false, false, false},
    {"FindOnNewBeforeActivationDrops", {8, true, false, true, false}, false, false, false},
    {"FirstOnNewDrops", {1, true, true, true, false}, false, false, false},
    {"CloseOnNewDrops", {10, true, true, true, false}, false, false, false},
    {"UnloadOnNewDrops", {11, true, true, true, false}, false, false, false},
    {"PreviousOnNewNumbers", {2, true, true, true, false}, true, true, false},
    {"NextOnNewNumbers", {3, true, true, true, false}, true, true, false},
    {"LastOnNewNumbers", {4, true, true, true, false}, true, true, false},
    {"UpdateOnNewNumbers", {6, true, true, true, false}, true, true, false},
    {"DeleteOnNewNumbers", {7, true, true, true, false}, true, true, false},
    {"BookmarkOnNewNumbers", {9, true, true, true, false}, true, true, false},
    {"CancelOnNewNumbers", {0, true, true, true, false}, true, true, false},
    {"NextOnUntouchedNewDrawsNothing", {3, true, true, false, false}, false, false, false},
    {"AddOnNewDropsIt", {5, true, true, true, false}, false, false, false},
    {"AddOnEditedSavedDropsEdits", {5, false, true, true, false}, false, false, false},
    {"NextOnEditedSavedRecords", {3, false, true, true, false}, true, false, true},
    {"FirstOnEditedSavedRecords", {1, false, true, true, false}, true, false, true},
    {"FindOnEditedSavedRecords", {8, false, true, true, false}, true, false, true},
    {"CloseOnEditedSavedRecords", {10, false, true, true, false}, true, false, true},
    {"NextOnUntouchedSavedDoesNothing", {3, false, true, false, false}, false, false, false},
    {"EditedSavedBeforeActivationStoresUnrecorded", {3, false, false, true, false}, true, false, false},
    {"UnloadingEditedSavedStoresUnrecorded", {11, false, false, true, false}, true, false, false},
    {"NewBeforeActivationIsNeverStoredWithoutNumber", {3, true, false, true, false}, false, false, false},
    {"NewWhileUnloadingIsDropped", {11, true, false, true, false}, false, false, false},
    {"AddOnEmptyListStoresNothing", {5, false, false, false, true}, false, false, false},
};

class DecideRequestChangeTest : public ::testing::TestWithParam<RuleCase> {};

// For example, {3, true, true, true, false} is "next" on an edited new request: it is saved and
// numbered but not recorded. With isNew false the same action saves and records instead, and with
// activated false as well it saves without recording.
TEST_P(DecideRequestChangeTest, FollowsTheRuleTable)
{
    const RuleCase& c = GetParam();
    const RequestChangeDecision d = orvane::DecideRequestChange(c.in);
    EXPECT_EQ(d.save, c.save);
    EXPECT_EQ(d.numberRequest, c.number);
    EXPECT_EQ(d.recordChange, c.record);
}

INSTANTIATE_TEST_SUITE_P(Rules, DecideRequestChangeTest, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The rules are tried in the order work group, priority, scheduled, closed. Type 5 needs both the
// completion time and the resolution to have changed; either one alone, or no change, falls
// through to type 4.
TEST(ChooseAuditChangeTest, TheFirstRuleThatHoldsPicksTheEntry)
{
    struct Case {
        const char* name;
        ChangedBoxes changed;
        int type;
    };
    const Case cases[] = {
        {"nothing", {}, 4},
        {"workGroupAndPriority", {true, true, false, false, false}, 1},
        {"priorityAndScheduled", {false, true, true, false, false}, 2},
        {"scheduledAlone", {false, false, true, false, false}, 3},
        {"completedWithResolution", {false, false, false, true, true}, 5},
        {"completedWithoutResolution", {false, false, false, true, false}, 4},
        {"resolutionWithoutCompleted", {false, false, false, false, true}, 4},
        {"scheduledBeatsClosed", {false, false, true, true, true}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvane::ChooseAuditChange(c.changed), c.type) << c.name;
}

// Fills each box with a different value, so an expected text shows which boxes it was built from.
// It is returned by value, and a test can change its own copy.
RequestScreen Screen()
{
    RequestScreen s;
    s.Priority = "2";
    s.WorkGroup = "NET";
    s.Personnel = "Ann Lee";
    s.Allocated = "3/4/2026 9:15:00 AM";
    s.Scheduled = "3/5/2026 5:00:00 PM";
    s.EscalationId = "ESC1";
    s.ResolutionCode = "FIX";
    s.Resolution = "Cable replaced";
    s.Completed = "3/5/2026 4:00:00 PM";
    s.UserId = "jsmith";
    s.ChangedValues = "Notes: call back; ";
    return s;
}

// Types 7 and 8 share one word and differ only in their details. A type outside 0 to 8 gives two
// empty texts, and WriteAuditRow refuses an empty details text.
TEST(AuditTextTest, EveryChangeTypeHasItsWordAndDetails)
{
    struct Case {
        int type;
        const char* action;
        const char* details;
    };
    const Case cases[] = {
        {0, "Logged", "Priority: 2; Allocated to: NET,Ann Lee at 3/4/2026 9:15:00 AM"},
        {1, "Allocated", "Allocated to: NET,Ann Lee at 3/4/2026 9:15:00 AM"},
        {2, "Prioritized", "Priority: 2; "},
        {3, "Scheduled", "Scheduled: 3/5/2026 5:00:00 PM; EscalationId: ESC1"},
        {4, "Updated", "Notes: call back; "},
        {5, "Closed", "Code: FIX; Desc: Cable replaced Date/Time: 3/5/2026 4:00:00 PM"},
        {6, "Escalated", "New Priority: 2;"},
        {7, "Message", "Notification message sent to support person: Ann Lee (NET)"},
        {8, "Message", "Message sent to end user: jsmith"},
        {9, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvane::AuditAction(c.type), c.action) << c.type;
        EXPECT_EQ(orvane::AuditDetails(c.type, Screen()), c.details) << c.type;
    }
}

// The person and the allocation time are still filled in, yet they are left out as well: the work
// group alone decides whether the allocation part appears.
TEST(AuditTextTest, LoggedWithoutWorkGroupNamesOnlyThePriority)
{
    RequestScreen s = Screen();
    s.WorkGroup.clear();
    EXPECT_EQ(orvane::AuditDetails(0, s), "Priority: 2; ");
}

TEST(AuditTextTest, LongTextsAreCutAtTheColumnsLength)
{
    RequestScreen s = Screen();
    s.ChangedValues = "Notes: " + QString(300, 'x') + "; ";
    // "Notes: " takes 7 characters, so 248 of the 300 x's fit into 255 and the closing separator
    // is lost.
    EXPECT_EQ(orvane::AuditDetails(4, s), "Notes: " + QString(248, 'x'));
    s.Resolution = QString(300, 'r');
    EXPECT_EQ(orvane::AuditDetails(5, s).size(), 255);
}

class WriteAuditRowTest : public testsupport::DatabaseTest {};

TEST_F(WriteAuditRowTest, StoresARowAndRefusesAnEmptyText)
{
    EXPECT_TRUE(orvane::WriteAuditRow(*m_db, 7, "ann", "Updated", "Notes: x; "));
    // The refusal shows in the result, and the count of 1 below confirms that no second row was
    // written.
    EXPECT_FALSE(orvane::WriteAuditRow(*m_db, 7, "ann", "Updated", ""));
    EXPECT_EQ(count("Request_AuditTrail"), 1);
    // Joins the three columns with a bar, so one comparison shows that each text went into its own
    // column.
    EXPECT_EQ(scalar("SELECT AuditUser & '|' & AuditAction & '|' & AuditDetails FROM Request_AuditTrail"),
              "ann|Updated|Notes: x; ");
}

// The failure comes back as false. An exception leaving the call would fail this test, so callers
// can go on without an audit table.
TEST_F(WriteAuditRowTest, AMissingTableStoresNothingAndSaysNothing)
{
    m_db->DeleteTable("Request_AuditTrail");
    EXPECT_FALSE(orvane::WriteAuditRow(*m_db, 7, "ann", "Logged", "Priority: 1; "));
}

} // namespace
