/*
 * Serves the activity pages of a service request: the list, one activity's details, the form for a
 * new one and the save. runActivities picks the method from the command word, and a successful
 * save leads back to the list. The pages pass the request and activity numbers on in hidden
 * fields, which the save reads back as the row's key. The methods share the session's m_html for
 * the finished page, m_currentRS for the open rows and m_errorDescription for messages, which also
 * carries trace text after some successes, so the return value is what tells success from failure.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QLocale>
#include <optional>

namespace ovwlb {

namespace {

// The buttons share a name that begins with OVWLB, the prefix SaveActivityForm skips when it
// matches posted names to columns.
const char* const kPageButtons = "<input name=OVWLBCommand value='Save Activity' type=submit>"
                                 "<input name=OVWLBCommand value='Show Request' type=submit>"
                                 "<input name=OVWLBCommand value='Show List' type=submit>"
                                 "<input name=OVWLBCommand value='Logout' type=submit><br>";

// The new-activity form carries this hidden field: its save adds a row and
// never rewrites an activity that took the offered number meanwhile.
const char* const kNewActivityField = "OVWLBNewActivity";

// Accepts a whole number in the 16-bit range, with blanks around it allowed: " 12 " gives 12,
// while "40000" and "abc" are refused. On refusal the caller's number is left unchanged.
bool parseActNo(const QString& text, std::int32_t& number)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return false;
    number = value;
    return true;
}

// Tells SaveActivityForm which columns need their posted text converted to a number. Dates and
// yes/no columns are dealt with before this test, and what remains is stored as text.
bool isNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

// Whatever word is not one of the three tested here is treated as a save, so the caller must pass
// on activity commands only. For a save, p1 carries the posted form and p2 the request number
// whose list is shown afterwards.
bool OVWLBSession::runActivities(const QString& word, CommandParam& p1, CommandParam& p2)
{
    if (word == QLatin1String("ACTIVITIES"))
        return ShowActivityList(p1.Text());
    if (word == QLatin1String("SHOW ACTIVITY"))
        return ShowActivity(p1, p2.Text());
    if (word == QLatin1String("ADD ACTIVITY"))
        return AddActivity(p1.Text(), p2.Text());
    if (!SaveActivityForm(p1))
        return false;
    // Set before the list is built, because the save stands even if the listing then fails.
    m_success = true;
    return ShowActivityList(p2.Text());
}

// The page is built in a local string and handed to m_html only at the end. As m_html is cleared
// first, a failure halfway leaves it empty and not holding part of a list.
bool OVWLBSession::ShowActivityList(const QString& requestNoText)
{
    m_html.clear();
    m_errorDescription.clear();
    m_currentRS.reset();
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("ActivityList"));
    const QString shownNo = HtmlText(requestNoText);

    QString page;
    int count = 0;
    try {
        std::int32_t requestNo = 0;
        // A bad number is thrown as a database error so that the one handler below words this
        // failure and those of the query alike.
        if (!ParseRequestNumber(requestNoText, requestNo))
            throw db::Error(db::err::Other, QStringLiteral("the request number is not a number"));
        auto database = OpenStep(dbPath);
        // The column list comes from the settings and has to be part of the statement text, while
        // the request number is passed as a parameter. ActNo settles the order of activities with
        // the same time.
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Request_Activities WHERE RequestNo = ? ORDER BY [Date/Time], ActNo"),
                                              db::RecordsetType::Snapshot, {requestNo});
        db::Recordset& rs = *m_currentRS;
        const int fieldCount = rs.FieldCount();
        // The configured field list decides which columns are present. A position of -1 means the
        // column is absent, and its special treatment below then never applies.
        int descriptionAt = -1;
        int actNoAt = -1;
        for (int i = 0; i < fieldCount; ++i) {
            if (rs.FieldName(i) == QLatin1String("Description"))
                descriptionAt = i;
            else if (rs.FieldName(i) == QLatin1String("ActNo"))
                actNoAt = i;
        }
        page += PageHead(QStringLiteral("Activity Log for Service Request: ") + shownNo);
        page += QStringLiteral("<blockquote><blockquote><font face=arial><input type=submit name=OVWLBCommand value='Add Activity'>"
                               "<input type=submit name=OVWLBCommand value='Show Request'>"
                               "<input type=submit name=OVWLBCommand value='Show List'>"
                               "<input type=submit name=OVWLBCommand value='Logout'><br>");
        page += QStringLiteral("<br>");
        page += QStringLiteral("<input type=hidden name='RequestNo' value='") + HtmlAttribute(requestNoText) + QStringLiteral("'>");
        page += QStringLiteral("<table cellpadding=2 valign=top><tr>");
        // Description has no heading because its text goes on a separate row under each activity.
        for (int i = 0; i < fieldCount; ++i)
            if (i != descriptionAt)
                page += QStringLiteral("<td bgcolor='#00c0ff'><font size=2><b>") + HtmlText(rs.FieldName(i)) + QStringLiteral("</b></td>");
        page += QStringLiteral("</tr>");
        for (; !rs.AtEOF(); rs.MoveNext()) {
            ++count;
            page += QStringLiteral("<tr>");
            for (int i = 0; i < fieldCount; ++i) {
                if (i == actNoAt) {
                    // The number becomes a button, so pressing the one for activity 3 posts the
                    // command "#3". A null number leaves just "#".
                    const QVariant v = rs.Value(i);
                    page += QStringLiteral("<td><input name=OVWLBCommand value='#")
                        + (v.isNull() ? QString() : QString::number(v.toLongLong())) + QStringLiteral("' type=submit></td>");
                } else if (i != descriptionAt) {
                    page += QStringLiteral("<td><font size=2>") + HtmlText(rs.Text(i)) + QStringLiteral("</td>");
                }
            }
            page += QStringLiteral("</tr>");
            // The long text gets a second table row, indented by one empty cell.
            if (descriptionAt >= 0)
                page += QStringLiteral("<tr><td></td><td colspan=") + QString::number(fieldCount - 1)
                    + QStringLiteral("><font size=2>") + HtmlText(rs.Text(descriptionAt)) + QStringLiteral("</td>");
        }
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve activities from Request_Activities table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<font size=1 face=arial></b><i><p>") + QString::number(count)
        + QStringLiteral(" activities in current list.") + QStringLiteral("</i>");
    m_currentRS.reset();
    m_html = page;
    return true;
}

// Shows one stored activity as a form. A missing or unreadable request number becomes 0 and the
// query still runs, whereas an unreadable activity number is reported as an error. On failure
// m_html keeps what it held before.
bool OVWLBSession::ShowActivity(const CommandParam& request, const QString& actNoText)
{
    m_errorDescription.clear();
    m_currentRS.reset();
    std::int32_t requestNo = 0;
    if (const RequestObject* form = request.Request(); !form || !ParseRequestNumber(form->Form(QStringLiteral("RequestNo")), requestNo))
        requestNo = 0;
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("DisplayActivity"));
    std::int32_t actNo = 0;
    try {
        if (!parseActNo(actNoText, actNo))
            throw db::Error(db::err::Other, QStringLiteral("the activity number is not a number"));
        auto database = OpenStep(dbPath);
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Request_Activities WHERE RequestNo = ? AND ActNo = ?"),
                                              db::RecordsetType::Snapshot, {requestNo, actNo});
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve an activity from the Request_Activities table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    const QString number = QString::number(requestNo);
    QString page = PageHead(QStringLiteral("Activity Details for Service Request ") + number);
    // These hidden fields carry the key that SaveActivityForm reads when the page is posted. The
    // values are plain integers, so they need neither quotes nor escaping.
    page += QStringLiteral("<input name=requestno value=") + number + QStringLiteral(" type=hidden><input name=actno value=")
        + QString::number(actNo) + QStringLiteral(" type=hidden>");
    page += QStringLiteral("<blockquote><blockquote>");
    page += QString::fromLatin1(kPageButtons) + QStringLiteral("<br>");
    m_html = BuildRecordForm(page);
    // BuildRecordForm is given no recordset as an argument, so the shared one is released only
    // after it has returned.
    m_currentRS.reset();
    return true;
}

// Prepares the form for a new activity without adding a row. It does change stored data, though:
// the request's existing activities are renumbered 1 to n in time order, and the form offers n +
// 1.
bool OVWLBSession::AddActivity(const QString& requestNoText, const QString& person)
{
    m_errorDescription.clear();
    m_currentRS.reset();
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("DisplayActivity"));
    std::int32_t requestNo = 0;
    int n = 0;
    FormValues preset;
    // Read once, so the form and the trace text give the same moment.
    const QDateTime now = db::jet::Now();
    try {
        if (!ParseRequestNumber(requestNoText, requestNo))
            throw db::Error(db::err::Other, QStringLiteral("the request number is not a number"));
        auto database = OpenStep(dbPath);
        {
            // The whole renumbering is one transaction, in two passes so that
            // no number is held by two rows at any step: first out of the way
            // (negative), then 1..n in the order of the activities' times.
            db::Transaction tx(*database);
            auto rows = database->OpenRecordset(
                QStringLiteral("SELECT ActNo FROM Request_Activities WHERE RequestNo = ? ORDER BY [Date/Time], ActNo"),
                db::RecordsetType::Snapshot, {requestNo});
            // Suppose the numbers in time order are 3, 1, 2. Changing 3 straight to 1 would meet
            // the row that still holds 1. The first pass makes them -1, -2, -3, the second 1, 2,
            // 3, and the new activity is offered 4.
            std::vector<qint64> numbers;
            for (; !rows->AtEOF(); rows->MoveNext())
                numbers.push_back(rows->Value(0).toLongLong());
            // The rows are let go before the updates change the table they were read from.
            rows.reset();
            n = static_cast<int>(numbers.size());
            for (int i = 0; i < n; ++i)
                database->Execute(QStringLiteral("UPDATE Request_Activities SET ActNo = ? WHERE RequestNo = ? AND ActNo = ?"),
                                  {qint64(-1 - i), requestNo, numbers[i]});
            for (int i = 0; i < n; ++i)
                database->Execute(QStringLiteral("UPDATE Request_Activities SET ActNo = ? WHERE RequestNo = ? AND ActNo = ?"),
                                  {qint64(i + 1), requestNo, qint64(-1 - i)});
            // An error before this point skips the commit, and the handler below reports it
            // without building a form.
            tx.Commit();
        }
        // The condition 1 = 0 matches no row, so this yields the columns without a record; the
        // values to show come from preset.
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM [Request_Activities] WHERE RequestNo = ? AND 1 = 0"),
                                              db::RecordsetType::Snapshot, {requestNo});
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve an activity from the Request_Activities table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    const QString workGroup = LookupFieldValue(QStringLiteral("Personnel"), person, 1);
    preset[QStringLiteral("RequestNo")] = requestNo;
    // The number is an offer, not a reservation. If another activity takes it before the form is
    // posted, SaveActivityForm picks a later one.
    preset[QStringLiteral("ActNo")] = n + 1;
    preset[QStringLiteral("Date/Time")] = now;
    preset[QStringLiteral("Personnel")] = person;
    preset[QStringLiteral("WorkGroup")] = workGroup;

    const QString number = QString::number(requestNo);
    QString page = PageHead(QStringLiteral("New Activity Details for Service Request ") + number);
    page += QStringLiteral("<input name=requestno value=") + number + QStringLiteral(" type=hidden><input name=actno value=")
        + QString::number(n + 1) + QStringLiteral(" type=hidden>");
    // The OVWLB prefix keeps this marker from being taken for a column when the form is saved.
    page += QStringLiteral("<input name=") + QString::fromLatin1(kNewActivityField) + QStringLiteral(" value=1 type=hidden>");
    page += QStringLiteral("<blockquote><blockquote>");
    page += QString::fromLatin1(kPageButtons);
    page += QStringLiteral("<br>");
    BuildRecordForm(page, preset);
    m_html = page;
    // This is trace text on a success, not an error.
    m_errorDescription = QStringLiteral("Got workgroup: ") + HtmlText(workGroup) + QStringLiteral(" for person: ") + HtmlText(person)
        + QStringLiteral("<br>") + QStringLiteral("<br>Calculated activity #") + QString::number(n + 1)
        + QStringLiteral(" Date/Time: ") + db::jet::Format(now, QStringLiteral("General Date"));
    m_currentRS.reset();
    return true;
}

// Works in three stages: check under a transaction that the request belongs to the person and
// whether the activity exists, convert the posted values, then insert or update and commit. A bad
// value found in the second stage ends the save before anything is written.
bool OVWLBSession::SaveActivityForm(const CommandParam& request)
{
    const std::optional<PostedForm> posted = ReadPostedForm(request, QStringLiteral("activity"));
    if (!posted)
        return false;
    const RequestObject* form = posted->form;
    const QString& dbPath = posted->dbPath;
    const std::int32_t requestNo = posted->requestNo;
    const QString& person = posted->person;
    const QString actNoText = form->Form(QStringLiteral("ActNo"));
    std::int32_t actNo = 0;
    const bool actNoRead = parseActNo(actNoText, actNo);
    const bool isNewForm = form->Has(QString::fromLatin1(kNewActivityField));
    // This text is for the trace alone and is not executed; the queries below pass their values as
    // parameters. With an unreadable activity number it shows 0.
    const QString statement = QStringLiteral("SELECT * FROM [Request_Activities] WHERE RequestNo=") + QString::number(requestNo)
        + QStringLiteral(" AND ActNo=") + QString::number(actNo);
    m_trace = statement;
    if (!actNoRead) {
        m_errorDescription = QStringLiteral("An error occurred whilst trying to update fields for the current activity (the activity number ")
            + HtmlText(actNoText) + QStringLiteral(" is not a number).");
        return false;
    }

    // These outlive the first try block because the write below uses them. The transaction spans
    // the checks and the write, and each return before Commit leaves it uncommitted. Being
    // declared after the database, it is destroyed before this pointer lets the database go.
    std::shared_ptr<db::Database> database;
    std::optional<db::Transaction> tx;
    std::shared_ptr<const db::TableDef> def;
    bool exists = false;
    try {
        database = OpenStep(dbPath);
        def = database->SharedDef(QStringLiteral("Request_Activities"));
        tx.emplace(*database);
        // Only an outstanding request that is the technician's own takes
        // activities from the web pages.
        auto owner = database->QueryValue(QStringLiteral("SELECT Personnel FROM Current_Requests WHERE RequestNo = ?"), {requestNo});
        // No row means the request is not in Current_Requests. The test for an empty person
        // matters because a request with no Personnel value reads as empty text and would
        // otherwise match. Letter case is ignored.
        if (!owner || person.isEmpty() || owner->toString().compare(person, Qt::CaseInsensitive) != 0) {
            m_errorDescription = QStringLiteral("Unable to update current activity.  Request ") + QString::number(requestNo)
                + QStringLiteral(" is not an outstanding request allocated to you.<br><br>Show the request list again to see your current requests.");
            return false;
        }
        exists = database->QueryValue(QStringLiteral("SELECT ActNo FROM Request_Activities WHERE RequestNo = ? AND ActNo = ?"),
                                      {requestNo, actNo})
                     .has_value();
        if (exists && isNewForm) {
            // The offered number was taken meanwhile: the new activity takes
            // the next free one rather than overwriting the other.
            auto top = database->QueryValue(QStringLiteral("SELECT Max(ActNo) FROM Request_Activities WHERE RequestNo = ?"), {requestNo});
            // If the form offered 4 but 4 and 5 exist by now, the highest is 5 and the new
            // activity becomes 6. Clearing exists then sends it to the insert branch.
            actNo = static_cast<std::int32_t>((top && !top->isNull() ? top->toLongLong() : 0) + 1);
            exists = false;
        }
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred while trying to open Request_Activities table in database ") + dbPath
            + QStringLiteral(" (") + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    if (!exists)
        m_trace += QStringLiteral("<br>AddNew<br>");

    ColumnWrites writes;
    QString failure;
    // The loop runs on after a bad value, so with several of them the message names the last.
    // Columns that were not posted are left out of writes.
    for (const QString& name : form->Names()) {
        if (name.startsWith(QLatin1String("OVWLB")))
            continue;
        // The keys come from the parsed hidden fields, never from a box.
        if (name.compare(QLatin1String("RequestNo"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("ActNo"), Qt::CaseInsensitive) == 0)
            continue;
        const db::FieldDef* field = nullptr;
        for (const auto& f : def->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                field = &f;
        // A posted name that matches no column fails the save. For the others, the writes use the
        // name from the table definition and not the spelling that was posted.
        if (!field) {
            failure = QStringLiteral("Item not found in this collection: ") + HtmlText(name);
            continue;
        }
        const QString posted = form->Form(name);
        if (field->type == db::FieldType::Date) {
            if (posted.trimmed().isEmpty()) {
                // A blank date is stored as null; it does not count as a mismatch.
                writes.emplace_back(field->name, QVariant());
                continue;
            }
            const auto date = db::jet::ParseDate(posted);
            if (!date) {
                failure = QStringLiteral("Data type mismatch in ") + HtmlText(field->name);
                continue;
            }
            writes.emplace_back(field->name, *date);
        } else if (field->type == db::FieldType::Boolean) {
            // Yes is stored as -1 and no as 0; whatever text was posted counts as yes.
            writes.emplace_back(field->name, qint64(posted.isEmpty() ? 0 : -1));
        } else if (isNumber(field->type)) {
            if (posted.trimmed().isEmpty()) {
                writes.emplace_back(field->name, QVariant());
                continue;
            }
            bool ok = false;
            // The C locale makes the decimal separator a point, so "2.5" is read the same way
            // whatever the machine's regional settings are.
            const double n = QLocale::c().toDouble(posted.trimmed(), &ok);
            if (!ok) {
                failure = QStringLiteral("Data type mismatch in ") + HtmlText(field->name);
                continue;
            }
            writes.emplace_back(field->name, n);
        } else {
            // The limit applies to Text columns and includes the full size: with a size of 50, 50
            // characters pass and 51 are refused, so nothing is cut off silently.
            if (field->type == db::FieldType::Text && posted.size() > field->size) {
                failure = QStringLiteral("The field ") + HtmlText(field->name) + QStringLiteral(" is too small for the text posted");
                continue;
            }
            // Empty text becomes null, as it does for dates and numbers.
            writes.emplace_back(field->name, posted.isEmpty() ? QVariant() : QVariant(posted));
        }
    }
    if (!failure.isEmpty()) {
        m_errorDescription = QStringLiteral("An error occurred whilst trying to update fields for the current activity (") + failure
            + QStringLiteral(").");
        return false;
    }
    try {
        // A form without the new-activity marker also ends up here when its row no longer exists.
        // The keys are given separately because the loop above left them out of writes.
        if (!exists) {
            InsertRow(*database, QStringLiteral("Request_Activities"), QStringLiteral("[RequestNo], [ActNo]"),
                      {requestNo, actNo}, writes);
        } else {
            UpdateRow(*database, QStringLiteral("Request_Activities"), writes,
                      QStringLiteral("RequestNo = ? AND ActNo = ?"), {requestNo, actNo});
        }
        // The commit is inside the try block so that its failure is reported as a failed save.
        tx->Commit();
    } catch (const db::Error& e) {
        m_errorDescription = QStringLiteral("An error occurred whilst trying to save the current activity (") + ErrorText(e)
            + QStringLiteral(").");
        return false;
    }
    // As in AddActivity, this is trace text for a save that succeeded.
    m_errorDescription = m_trace + QStringLiteral("<br>CurrentRS.Update command completed.<br>");
    return true;
}

} // namespace ovwlb
