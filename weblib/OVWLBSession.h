#pragma once

#include "weblib/Export.h"
#include "weblib/RequestObject.h"
#include "weblib/WebSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace db {
class Database;
class Recordset;
struct TableDef;
}

namespace ovwlb {

// The technician web library's session object. The host makes one for each
// page request, calls RunCommand once with the pressed button's command word
// and the parameters the command needs, and writes HTMLString inside a form
// of its own that posts back to it.
//
// The object keeps nothing a later page request needs: who is logged in
// travels with the host (its server-side session) and in the user's Logins
// row. Every routine reports a failure in ErrorDescription and returns
// false; nothing is thrown to the caller. Each database step opens its own
// connection to the file named by DBPath in OVWLB.INI.
//
// One thread uses an object at a time; objects share nothing but the
// database file and the settings file, so a host may run one per thread.
//
// A page routine is a private member defined in the file of its page
// (WebLogin.cpp, RequestList.cpp, ...); the command table in
// OVWLBSession.cpp maps each command word to it.
class OVWLB_EXPORT OVWLBSession {
public:
    OVWLBSession();                                   // OVWLB.INI at its default place
    explicit OVWLBSession(const WebSettings& settings);
    ~OVWLBSession();
    OVWLBSession(const OVWLBSession&) = delete;
    OVWLBSession& operator=(const OVWLBSession&) = delete;

    // The library's version, as the type library of the Windows build gave it.
    static QString Version() { return QStringLiteral("1.0"); }

    // Read-only members, in the order of the interface.
    QString UserId() const { return m_userId; }
    QString HTMLString() const { return m_html; }
    std::int32_t RequestNo() const { return m_requestNo; }
    QString PersonnelName() const { return m_personnelName; }
    QString ErrorDescription() const { return m_errorDescription; }

    // Upper-cases commandString (and leaves it so), runs the command of the
    // first word of the command table that it equals, then its follow-up
    // when the command succeeded; returns the flag of the last routine run.
    // A word not in the table runs nothing and returns the previous flag.
    // param3 is accepted and never used.
    bool RunCommand(QString& commandString, CommandParam& param1, CommandParam& param2, CommandParam& param3);
    bool RunCommand(QString& commandString, CommandParam& param1, CommandParam& param2);
    bool RunCommand(QString& commandString, CommandParam& param1);
    bool RunCommand(QString& commandString);

    const WebSettings& Settings() const { return m_settings; }

    // The trace of the last save (the statement and the posted fields), for
    // the host's log; never part of a page.
    QString Trace() const { return m_trace; }

    // Whether Logins holds a row for the user id (letter case ignored, as
    // the table's key compares it). Every write of the library asks first.
    bool HasLoginEntry(const QString& userId);

    // Business hours between two date-times in the working day that
    // OVWLB.INI sets (StartOfDay, EndofDay, IncludeWeekends), read afresh.
    double ElapsedBusinessHours(const QDateTime& start, const QDateTime& end) const;

private:
    struct CommandRow;
    static const CommandRow kCommands[];

    // The rows of the command table (OVWLBSession.cpp).
    bool runStartup(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runLogin(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runLogout(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runSortList(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runRequestPage(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runSaveRequest(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runNewRequest(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runNotBuilt(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runActivities(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runItemPages(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runCloseNow(const QString& word, CommandParam& p1, CommandParam& p2);
    bool runSearch(const QString& word, CommandParam& p1, CommandParam& p2);

    // Login, logout and the login page (WebLogin.cpp).
    bool ShowLoginPage(const QString& userId);
    bool ProcessLogin(const CommandParam& request);
    bool CheckUserPassword(const QString& dbPath, const QString& userId, const QString& password);
    bool LoginUser(const QString& dbPath, const QString& userId);
    bool DeleteLoginEntry(const QString& userId);

    // The request list (RequestList.cpp).
    bool ShowRequestList(const QString& person, const QString& sortColumn);

    // The record form and its drop-downs (RecordForm.cpp). FormValues are
    // values a page shows in place of the row's (a pre-filled time, the
    // values of a new row), by column name.
    using FormValues = std::map<QString, QVariant>;
    QString BuildRecordForm(QString& page, const FormValues& preset = {});
    QString BuildDropDown(const QString& name, const QString& table, const QString& value);
    static QString DropDownTable(const QString& column);   // empty: no drop-down

    // The request, allocate, schedule and close pages (RequestPages.cpp).
    enum class RequestPage { Request = 0, Allocate = 1, Schedule = 2, Close = 3 };
    bool ShowRequestPage(RequestPage kind, const QString& requestNo, const QString& person);
    // A digest of every column of the request's row ("" when there is none):
    // the page carries it, and a save is refused when the row no longer has it.
    static QString RowStamp(db::Database& database, std::int32_t requestNo);
    // The same of a record set of every column, positioned on the row.
    static QString RowStamp(db::Recordset& row);

    // The new request form (NewRequest.cpp).
    bool ShowNewRequestForm(const CommandParam& request);
    QString LookupFieldValue(const QString& table, const QString& key, int position);

    // Saving a request and its audit entry (SaveRequest.cpp).
    bool SaveRequestForm(const CommandParam& request, const QString& word);
    static QStringList ListedColumns(const QString& list, const db::TableDef& table);
    bool SetAuditTrail(db::Database& database, int changeType, std::int32_t requestNo, const QString& user,
                       const QString& changeText);

    // The activity list, the activity pages and their saves (Activities.cpp).
    bool ShowActivityList(const QString& requestNo);
    bool ShowActivity(const CommandParam& request, const QString& actNo);
    bool AddActivity(const QString& requestNo, const QString& person);
    bool SaveActivityForm(const CommandParam& request);

    // The item and configuration pages (ItemPages.cpp).
    bool ShowItem(const QString& itemId);
    bool ShowConfiguration(const CommandParam& request);

    // Closing a request and the survey rule (CloseRequest.cpp).
    bool CloseRequestNow(const CommandParam& request);
    bool GetSurveyRequired(db::Database& database);
    bool IsSurveyCompleted(db::Database& database, std::int32_t requestNo);
    // Sets HoursWorked, RequestCost, LeadTime and DownTime of the row being
    // added to rs from its copied columns and the request's activities,
    // read on database (RequestTimes.cpp). Leaves a trace in [Debug].
    bool CalculateRequestTimes(db::Database& database, db::Recordset& rs);
    bool SetRequestTimes(db::Recordset& rs);

    // The solution and inventory search (Search.cpp).
    bool ShowSearchForm(const QString& word);
    bool ShowSearchResults(const CommandParam& request, bool inventory);

    // Shared steps (OVWLBSession.cpp).
    // DBPath, or empty after setting the message of a missing setting.
    QString RequiredDbPath();
    // What every save of a posted record form starts from: the form, DBPath,
    // the posted request number (0 when it is none), the current user and
    // person. Empty after setting the message when the form, DBPath or the
    // user's login row is missing ("Unable to update current <record>. ...").
    struct PostedForm {
        const RequestObject* form = nullptr;
        QString dbPath;
        std::int32_t requestNo = 0;
        QString user;
        QString person;
    };
    std::optional<PostedForm> ReadPostedForm(const CommandParam& request, const QString& record);
    // The page head around a title whose values the caller has escaped.
    static QString PageHead(const QString& title);

    WebSettings m_settings;
    bool m_success = false;
    QString m_errorDescription;
    QString m_personnelName;
    QString m_userId;
    QString m_html;
    std::int32_t m_requestNo = 0;
    std::unique_ptr<db::Recordset> m_currentRS;
    // The account's user id as System_Users spells it, found by the password
    // check; the login row and UserId take this spelling.
    QString m_accountUserId;
    QString m_trace;
};

// A request number as posted or passed: a whole 32-bit number, blanks
// around it allowed. False for anything else.
bool ParseRequestNumber(const QString& text, std::int32_t& number);

// One criterion of a search form: the operator a typed value asks for and
// the text compared (bound, never placed into the statement).
struct SearchCriterion {
    QString op;      // ">=", "<=", "<>", "=" or "Like"
    QString value;
};
OVWLB_EXPORT SearchCriterion ParseSearchCriterion(const QString& typed);
// The criteria field names of a search list, as written between commas.
OVWLB_EXPORT QStringList SearchFieldNames(const QString& list);

} // namespace ovwlb
