// The two field-line grammars and the "RequestNo:" number rule, as golden
// tables of mail bodies and what they must write.
#include "mailserver/FieldLines.h"

#include <gtest/gtest.h>

#include <QSet>

using orvane::FieldWrite;
using Kind = orvane::FieldWrite::Kind;

namespace {

// The column names of an outstanding request, as the parser checks them.
bool IsRequestColumn(const QString& name)
{
    // Filled on the first call and then reused. Both the stored names and the looked-up name are
    // put in lower case, so PRIORITY matches, but nothing is trimmed: "Priority " with a trailing
    // blank is not a column.
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const char* c : {"RequestNo", "Requested", "RequestType", "System", "Product", "Priority", "Status",
                              "Description", "UserId", "Department", "Sub-Department", "Location", "ItemId",
                              "NetworkId", "Contact", "Telephone", "NotifyUser", "DownFlag", "Allocated",
                              "WorkGroup", "Personnel", "RefNo", "AllocateNotes", "Scheduled", "ScheduleNotes",
                              "EscalationId", "Completed", "ResolutionCode", "Resolution", "LeadTime", "DownTime",
                              "ResponseTime", "HoursWorked", "RequestCost", "LastEscalated", "LinkId", "Notes"})
            set.insert(QString::fromLatin1(c).toLower());
        return set;
    }();
    return columns.contains(name.toLower());
}

// A write that gives the column its value. The column is kept in the spelling used in the mail, so
// "priority" and "Priority" are different expectations even though both name the same column.
FieldWrite Set(const char* column, const char* value)
{
    return {Kind::Set, QString::fromLatin1(column), QString::fromLatin1(value)};
}
// A write that adds to a column already set by an earlier line, used for continuation text.
FieldWrite Append(const char* column, const char* value)
{
    return {Kind::Append, QString::fromLatin1(column), QString::fromLatin1(value)};
}

// Prints the writes on one line for a failure message, with line ends made visible as \r and \n.
// Many cases differ in nothing but a kept or lost line end, which would otherwise be hard to spot.
std::string Show(const std::vector<FieldWrite>& writes)
{
    std::string out;
    for (const FieldWrite& w : writes) {
        QString v = w.value;
        v.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
        out += (w.kind == Kind::Set ? "Set(" : "Append(") + w.column.toStdString() + ", \"" + v.toStdString()
            + "\") ";
    }
    return out;
}

// The name becomes part of the test's name, so it must be unique within its table and hold letters
// and digits, without blanks.
struct RequestCase {
    const char* name;
    const char* body;
    std::vector<FieldWrite> expected;
};

class RequestFieldLines : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestFieldLines, WritesWhatTheBodyAsks)
{
    const RequestCase& c = GetParam();
    // The request parser is given the column check as a function; the activity parser further down
    // takes none. The comparison covers the order of the writes as well as their content.
    const auto writes = orvane::ParseRequestFields(QString::fromLatin1(c.body), IsRequestColumn);
    EXPECT_EQ(writes, c.expected) << "got: " << Show(writes);
}

// A value starts right after the colon, so " High" keeps its blank. The line end stays for
// Description, Notes, AllocateNotes and ScheduleNotes in that exact spelling; "description" loses
// it. Further colons vanish: "Scheduled:10:30" gives "1030". A line that names no column is
// appended to the column written last: after Notes, "second: line" adds "second line\r\n". With
// nothing written yet, such a line is dropped. When a line holds two column names, as in
// "Priority:Status:Open", the second one wins.
const RequestCase kRequestCases[] = {
    {"ValueKeepsItsLeadingBlankAndLosesLineEnd", "Priority: High\r\n", {Set("Priority", " High")}},
    {"LowerCaseName", "priority:High\r\n", {Set("priority", "High")}},
    {"UpperCaseNameOnLastLineWithoutLineFeed", "PRIORITY:High", {Set("PRIORITY", "High")}},
    {"DescriptionSpelledExactlyKeepsLineEnd", "Description:Printer jammed\r\n",
     {Set("Description", "Printer jammed\r\n")}},
    {"DescriptionInOtherCaseLosesLineEnd", "description:Printer jammed\r\n",
     {Set("description", "Printer jammed")}},
    {"NotesAllocateNotesScheduleNotesKeepLineEnd", "AllocateNotes:a\r\nScheduleNotes:b\r\n",
     {Set("AllocateNotes", "a\r\n"), Set("ScheduleNotes", "b\r\n")}},
    {"ColonInValueIsDroppedAndSidesRunTogether", "Scheduled:10:30\r\n", {Set("Scheduled", "1030")}},
    {"LineNamingNoColumnContinuesNotes", "Notes:first\r\nsecond: line\r\n",
     {Set("Notes", "first\r\n"), Append("Notes", "second line\r\n")}},
    {"TextBeforeFirstFieldLineIsIgnored", "Hello there\r\nPlease help\r\nPriority:High\r\n",
     {Set("Priority", "High")}},
    {"ColonRightAfterNameColonMakesContinuation", "Priority:High\r\nNotes::abc\r\n",
     {Set("Priority", "High"), Append("Priority", "abc\r\n")}},
    {"FoundFlagCarriesIntoNextLine", "Priority:High\r\n:tail\r\n",
     {Set("Priority", "High"), Append("Priority", "tail\r\n")}},
    {"ContinuationWithNothingWrittenYetIsDropped", "Bogus:x\r\n:tail", {}},
    {"NameWithTrailingBlankIsNoColumn", "Priority :High\r\n", {}},
    {"EmptyValueAfterNameIsWrittenEmpty", "Priority:\r\nStatus:Open\r\n",
     {Set("Priority", ""), Set("Status", "Open")}},
    {"KeyColumnIsStillParsed", "RequestNo:5\r\nPriority:Low\r\n",
     {Set("RequestNo", "5"), Set("Priority", "Low")}},
    {"SecondColumnNameOnALineTakesOver", "Priority:Status:Open\r\n", {Set("Status", "Open")}},
    {"LineFeedOnlyLineEnds", "Priority:High\nStatus:Open", {Set("Priority", "High"), Set("Status", "Open")}},
    {"EmptyBody", "", {}},
};

// The case name ends the full test name, as in
// Golden/RequestFieldLines.WritesWhatTheBodyAsks/LowerCaseName, so a single row can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P(Golden, RequestFieldLines, testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ActivityCase {
    const char* name;
    const char* body;
    std::vector<FieldWrite> expected;
    // True when the body ends in text that has neither a colon nor a line feed after it. The same
    // text followed by a line feed is dropped and leaves this false.
    bool trailingText;
};

class ActivityFieldLines : public testing::TestWithParam<ActivityCase> {};

TEST_P(ActivityFieldLines, WritesWhatTheBodyAsks)
{
    const ActivityCase& c = GetParam();
    const auto parsed = orvane::ParseActivityFields(QString::fromLatin1(c.body));
    EXPECT_EQ(parsed.writes, c.expected) << "got: " << Show(parsed.writes);
    // Checked apart from the writes because both can occur together: "Duration:1\nleft over" sets
    // Duration and also reports trailing text.
    EXPECT_EQ(parsed.trailingText, c.trailingText);
}

// This grammar differs from the request one in several ways. Names are not checked, so
// "Nonsense:1" is written. Carriage returns vanish even inside a word: "Work\rGroup" becomes
// WorkGroup. A second colon starts a new name, so "a:b:c" sets b to c and a is lost. A name
// without a value writes nothing, where a request line would write an empty value.
const ActivityCase kActivityCases[] = {
    {"DurationInHours", "Duration:2.5\r\n", {Set("Duration", "2.5")}, false},
    {"TwoLinesLastWithoutLineFeed", "Personnel:Jane Smith\r\nDescription:Fixed it",
     {Set("Personnel", "Jane Smith"), Set("Description", "Fixed it")}, false},
    {"SecondColonStartsNewName", "a:b:c\n", {Set("b", "c")}, false},
    {"LineWithoutColonIsDropped", "no colon here\nDuration:1\n", {Set("Duration", "1")}, false},
    {"LastLineWithoutColonIsTrailingText", "Duration:1\nleft over", {Set("Duration", "1")}, true},
    {"ColonWithNothingBeforeIsIgnored", ":x\n", {}, false},
    {"CarriageReturnsDroppedEverywhere", "Work\rGroup:Net\rworks\r\n", {Set("WorkGroup", "Networks")}, false},
    {"NameNotCheckedAgainstColumns", "Nonsense:1\n", {Set("Nonsense", "1")}, false},
    {"NameWithoutValue", "Duration:\n", {}, false},
    {"PlainTextOnly", "Replaced the toner", {}, true},
};

INSTANTIATE_TEST_SUITE_P(Golden, ActivityFieldLines, testing::ValuesIn(kActivityCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    const char* body;
    // For results other than Ok, the number and fieldText of a row are fillers that the test does
    // not compare.
    orvane::RequestNumberLine::Result result;
    int number;
    const char* fieldText;
};

class RequestNumberRule : public testing::TestWithParam<NumberCase> {};

TEST_P(RequestNumberRule, ReadsNumberAndFieldText)
{
    const NumberCase& c = GetParam();
    const auto line = orvane::ReadRequestNumber(QString::fromLatin1(c.body));
    // Compared as integers so that a mismatch prints as two plain numbers.
    EXPECT_EQ(int(line.result), int(c.result));
    if (c.result == orvane::RequestNumberLine::Result::Ok) {
        EXPECT_EQ(line.number, c.number);
        EXPECT_EQ(line.fieldText, QString::fromLatin1(c.fieldText));
    }
}

using R = orvane::RequestNumberLine::Result;
// The field text begins two characters after the end of the number's line, room for CR LF; with a
// bare line feed the next letter is lost too, so "Priority:High" becomes "riority:High". The
// number is read leniently: "12abc" gives 12, "1 2" gives 12 and 12.6 rounds to 13. Zero counts as
// no number although -5 is accepted, and 99999999999 is refused because it exceeds 2147483647.
const NumberCase kNumberCases[] = {
    {"Plain", "RequestNo:42\r\nPriority:High\r\n", R::Ok, 42, "Priority:High\r\n"},
    {"LowerCaseWithBlank", "requestno: 42\r\nStatus:Open", R::Ok, 42, "Status:Open"},
    {"AnywhereInBody", "Hello\r\nthis is about REQUESTNO:7\r\nx", R::Ok, 7, "x"},
    {"LastLineWithoutLineEnd", "RequestNo:7", R::Ok, 7, ""},
    {"OnlyFirstOccurrenceCounts", "RequestNo:3\r\nRequestNo:4\r\n", R::Ok, 3, "RequestNo:4\r\n"},
    {"LineFeedOnlySkipsOneCharacterTooMany", "RequestNo:5\nPriority:High", R::Ok, 5, "riority:High"},
    {"TrailingTextAfterNumber", "RequestNo:12abc\r\n", R::Ok, 12, ""},
    {"BlanksInsideNumberSkipped", "RequestNo:1 2\r\n", R::Ok, 12, ""},
    {"FractionRoundsToNearest", "RequestNo:12.6\r\n", R::Ok, 13, ""},
    {"NegativeIsANumber", "RequestNo:-5\r\n", R::Ok, -5, ""},
    {"LetterFirstIsNoNumber", "RequestNo:abc\r\n", R::NoNumber, 0, ""},
    {"ZeroIsNoNumber", "RequestNo:0\r\n", R::NoNumber, 0, ""},
    {"NothingAfterKeyword", "RequestNo:\r\nStatus:Open", R::NoNumber, 0, ""},
    {"OutsideThirtyTwoBits", "RequestNo:99999999999\r\n", R::NoNumber, 0, ""},
    {"NoKeyword", "Request 42 please", R::NoKeyword, 0, ""},
    {"KeywordWithoutColon", "RequestNo 42", R::NoKeyword, 0, ""},
    {"EmptyBody", "", R::EmptyBody, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Golden, RequestNumberRule, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeadingWholeNumber, ReadsLikeBasicVal)
{
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. An exponent counts when digits
    // follow it, so "1e3" is 1000 while "12e" stops at 12. Leading blanks and a plus sign are
    // accepted, and text after the number is ignored. Without any digit, as in "-" or "e5", the
    // result is 0.
    const std::pair<const char*, int> cases[] = {
        {"2.5", 2}, {"3.5", 4}, {"1e3", 1000}, {"  +17x", 17}, {".7", 1}, {"-", 0}, {"e5", 0}, {"12e", 12},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(orvane::LeadingWholeNumber(QString::fromLatin1(text)), expected) << text;
}

} // namespace
