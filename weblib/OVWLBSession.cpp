/*
 * Turns a command word from the web page into a call of the member that carries it out. RunCommand
 * looks the word up in kCommands; the run members unpack the parameters, call the method that does
 * the work and often finish with the request list. They share m_success for the outcome and
 * m_errorDescription for the reason of a failure. RequiredDbPath, ReadPostedForm and PageHead are
 * helpers for the methods that handle forms and build pages.
 */
#include "weblib/OVWLBSession.h"

#include "db/Recordset.h"

namespace ovwlb {

// One row of the command table: the word, as RunCommand compares it after
// upper-casing, and the member that runs the command and its follow-up.
struct OVWLBSession::CommandRow {
    // Must be written in capitals: the command is upper-cased before the comparison, so a row with
    // a small letter would not match.
    const char* word;
    // The word is passed along so that one member can serve several rows, as runRequestPage does
    // for four.
    bool (OVWLBSession::*run)(const QString& word, CommandParam& p1, CommandParam& p2);
};

// Tested in this order; the first word that equals the command runs.
const OVWLBSession::CommandRow OVWLBSession::kCommands[] = {
    {"STARTUP", &OVWLBSession::runStartup},
    {"LOGIN", &OVWLBSession::runLogin},
    {"LOGOUT", &OVWLBSession::runLogout},
    {"SHOW REQUEST", &OVWLBSession::runRequestPage},
    {"SORT LIST NOW", &OVWLBSession::runSortList},
    {"SHOW LIST", &OVWLBSession::runSortList},
    {"SAVE REQUEST", &OVWLBSession::runSaveRequest},
    {"SAVE ALLOCATION", &OVWLBSession::runSaveRequest},
    {"SAVE SCHEDULE", &OVWLBSession::runSaveRequest},
    {"SAVE CLOSE DETAILS", &OVWLBSession::runSaveRequest},
    {"ALLOCATE", &OVWLBSession::runRequestPage},
    {"SCHEDULE", &OVWLBSession::runRequestPage},
    {"CLOSE", &OVWLBSession::runRequestPage},
    {"CLOSE NOW", &OVWLBSession::runCloseNow},
    {"ACTIVITIES", &OVWLBSession::runActivities},
    {"SHOW ACTIVITY", &OVWLBSession::runActivities},
    {"ADD ACTIVITY", &OVWLBSession::runActivities},
    {"SAVE ACTIVITY", &OVWLBSession::runActivities},
    {"SEARCH SOLUTIONS", &OVWLBSession::runSearch},
    {"SEARCH INVENTORY", &OVWLBSession::runSearch},
    {"SEARCH INVENTORY NOW", &OVWLBSession::runSearch},
    {"SEARCH SOLUTIONS NOW", &OVWLBSession::runSearch},
    {"REGISTER NEW REQUEST", &OVWLBSession::runNewRequest},
    {"SHOW ITEM", &OVWLBSession::runItemPages},
    {"SHOW CONFIGURATION", &OVWLBSession::runItemPages},
};

OVWLBSession::OVWLBSession() = default;

OVWLBSession::OVWLBSession(const WebSettings& settings) : m_settings(settings) {}

OVWLBSession::~OVWLBSession() = default;

// Upper-cases the caller's own string, so "Show List" comes back as "SHOW LIST". The parameters
// are references as well, and a command may change them.
bool OVWLBSession::RunCommand(QString& commandString, CommandParam& param1, CommandParam& param2,
                              CommandParam& /*param3*/)
{
    commandString = commandString.toUpper();
    for (const CommandRow& row : kCommands) {
        if (commandString == QLatin1String(row.word)) {
            // Assigned after the member returns, so its return value replaces whatever it put in
            // m_success while running.
            m_success = (this->*row.run)(commandString, param1, param2);
            break;
        }
    }
    return m_success;
}

bool OVWLBSession::RunCommand(QString& commandString, CommandParam& param1, CommandParam& param2)
{
    CommandParam unused;
    return RunCommand(commandString, param1, param2, unused);
}

bool OVWLBSession::RunCommand(QString& commandString, CommandParam& param1)
{
    CommandParam p2;
    return RunCommand(commandString, param1, p2);
}

// The shorter forms each add one empty parameter and call the next longer one, so the lookup
// exists only once. A command that needs a missing parameter receives an empty one.
bool OVWLBSession::RunCommand(QString& commandString)
{
    CommandParam p1;
    return RunCommand(commandString, p1);
}

bool OVWLBSession::runStartup(const QString&, CommandParam& p1, CommandParam&)
{
    return ShowLoginPage(p1.Text());
}

// On success p1 is overwritten with the personnel name, so the caller's parameter no longer holds
// what was posted and can serve as the name in later commands.
bool OVWLBSession::runLogin(const QString&, CommandParam& p1, CommandParam&)
{
    if (!ProcessLogin(p1))
        return false;
    p1.SetText(m_personnelName);
    m_success = true;
    return ShowRequestList(m_personnelName, QString());
}

// The login page is shown even if the entry could not be deleted, and the result returned is that
// of the page.
bool OVWLBSession::runLogout(const QString&, CommandParam& p1, CommandParam&)
{
    m_success = DeleteLoginEntry(p1.Text());
    return ShowLoginPage(p1.Text());
}

bool OVWLBSession::runSortList(const QString&, CommandParam& p1, CommandParam& p2)
{
    return ShowRequestList(p1.Text(), p2.Text());
}

// SHOW REQUEST has no test of its own: it is the default kind that remains when no other word
// matches.
bool OVWLBSession::runRequestPage(const QString& word, CommandParam& p1, CommandParam& p2)
{
    RequestPage kind = RequestPage::Request;
    if (word == QLatin1String("ALLOCATE"))
        kind = RequestPage::Allocate;
    else if (word == QLatin1String("SCHEDULE"))
        kind = RequestPage::Schedule;
    else if (word == QLatin1String("CLOSE"))
        kind = RequestPage::Close;
    return ShowRequestPage(kind, p1.Text(), p2.Text());
}

// SaveRequestForm gets the word because four save commands arrive here; CloseRequestNow calls it
// with an empty one. The list is shown only after a successful save.
bool OVWLBSession::runSaveRequest(const QString& word, CommandParam& p1, CommandParam& p2)
{
    if (!SaveRequestForm(p1, word))
        return false;
    m_success = true;
    return ShowRequestList(p2.Text(), QString());
}

bool OVWLBSession::runNewRequest(const QString&, CommandParam& p1, CommandParam&)
{
    return ShowNewRequestForm(p1);
}

bool OVWLBSession::runNotBuilt(const QString& word, CommandParam&, CommandParam&)
{
    m_errorDescription = QStringLiteral("The function ") + word + QStringLiteral(" is not available in this version.");
    return false;
}

// An empty result means that the error text is already set, so a caller only has to test for it
// and return false.
QString OVWLBSession::RequiredDbPath()
{
    const QString path = m_settings.ReadSetting(QStringLiteral("DBPath"));
    if (path.isEmpty())
        m_errorDescription = QStringLiteral("Unable to retrieve the DBPath parameter from the settings file OVWLB.INI.");
    return path;
}

// Gathers what a save needs from the posted form, or returns nullopt with m_errorDescription set.
// The record argument is the noun for the message: "request" gives "Unable to update current
// request." The form is held as the pointer that request hands out, so the result should not
// outlive request.
std::optional<OVWLBSession::PostedForm> OVWLBSession::ReadPostedForm(const CommandParam& request, const QString& record)
{
    PostedForm posted;
    posted.form = request.Request();
    if (!posted.form) {
        m_errorDescription = QStringLiteral("Unable to process request object submitted by ASP form.");
        return std::nullopt;
    }
    posted.dbPath = RequiredDbPath();
    if (posted.dbPath.isEmpty())
        return std::nullopt;
    m_errorDescription.clear();

    // A number that cannot be parsed is not an error here; the caller receives 0 and has to decide
    // what that means.
    if (!ParseRequestNumber(posted.form->Form(QStringLiteral("RequestNo")), posted.requestNo))
        posted.requestNo = 0;
    posted.user = posted.form->Form(QStringLiteral("OVWLBCurrentUser"));
    posted.person = posted.form->Form(QStringLiteral("OVWLBCurrentPerson"));
    // Checked on each post, since the user name comes from the form and the login entry may have
    // been deleted since the page was shown.
    if (!HasLoginEntry(posted.user)) {
        m_errorDescription = QStringLiteral("Unable to update current ") + record
            + QStringLiteral(".  There is no login entry for the current user."
                             "<br><br>Re-enter your login details and retry the transaction.");
        return std::nullopt;
    }
    return posted;
}

// The title goes in as markup, so a caller must pass any value in it through HtmlText first, as
// ShowItem does with the item id.
QString OVWLBSession::PageHead(const QString& title)
{
    return QStringLiteral("<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>") + title
        + QStringLiteral("</strong></font></p>");
}

} // namespace ovwlb
