/*
 * Lays out two printed pages, a request's work sheet and a template's profile, in the same way.
 * Each starts the page, writes label and value rows from top to bottom through a ProfileSheet that
 * fetches values by column name, adds a framed activity table and ends the document. The order of
 * the calls is the order on paper, and font changes on doc last until they are changed back. The
 * database serves just the extras, so both pages can be laid out without one.
 */
#include "desk/requests/RequestWorkSheet.h"

#include "common/Lookups.h"
#include "common/ProfilePage.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "print/Document.h"
#include "print/TableText.h"

#include <QList>
#include <QStringList>

namespace orvane::requests {

namespace {

// Both activity tables share these five widths, so each row, the heading included, must bring five
// cells; the wide fourth one takes the description.
const QList<print::Column> kActivityColumns{{1800}, {1800}, {1800}, {3000}, {1000}};

using Sheet = ProfileSheet;

// Collects the activities as ready-to-print text, in the column order of the heading that
// LayOutWorkSheet puts above them. An error part-way ends the reading, and the rows gathered until
// then are still returned.
QList<QStringList> activityRows(db::Database& database, const QString& requestNo)
{
    QList<QStringList> rows;
    try {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT * FROM Request_Activities WHERE RequestNo=? ORDER BY ActNo"),
            db::RecordsetType::Snapshot, {requestNo.toLongLong()});
        for (; !rs->AtEOF(); rs->MoveNext())
            rows.append({db::jet::Format(rs->Value(QStringLiteral("Date/Time")), QStringLiteral("General Date")),
                         rs->Text(QStringLiteral("WorkGroup")), rs->Text(QStringLiteral("Personnel")),
                         rs->Text(QStringLiteral("Description")), ProfileText(rs->Value(QStringLiteral("Duration")))});
        rs->Close();
    } catch (const db::Error&) {
        // The heading alone.
    }
    // Has its own try so that an error here cannot cost the rows already read.
    try {
        database.Idle();
    } catch (const db::Error&) {
    }
    return rows;
}

} // namespace

void LayOutWorkSheet(print::Document& doc, const RecordReader& record, db::Database* database,
                     const WorkSheetOptions& options)
{
    Sheet s(doc, record);
    StartProfilePage(doc, QStringLiteral("Service Request Work Sheet"), options.userId,
                     ProfilePrintedAt(options.printedAt));

    // Kept for later as well: it is the key for the activity table, and empty text means there is
    // no request to look up.
    const QString requestNo = s.text("RequestNo");
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    s.four(QStringLiteral("Request No:"), requestNo);
    s.emptyFour();
    s.four(QStringLiteral("Requested:"), s.date("Requested"), QStringLiteral("Priority:"), s.text("Priority"));
    s.four(QStringLiteral("Request Type:"), s.text("RequestType"), QStringLiteral("Current Status:"), s.text("Status"));
    s.four(QStringLiteral("Product Code:"), s.text("Product"), QStringLiteral("System:"), s.text("System"));
    s.emptyTwo();
    s.two(QStringLiteral("Description:"), s.text("Description"));
    s.emptyTwo();
    s.four(QStringLiteral("User Id:"), s.text("UserId"));
    s.four(QStringLiteral("Contact Name:"), s.text("Contact"), QStringLiteral("Telephone:"), s.text("Telephone"));
    s.four(QStringLiteral("Department:"), s.text("Department"), QStringLiteral("Location:"), s.text("Location"));
    s.four(QStringLiteral("Sub-Department:"), s.text("Sub-Department"));
    s.emptyFour();
    s.four(QStringLiteral("Work Group:"), s.text("WorkGroup"), QStringLiteral("Personnel:"), s.text("Personnel"));
    s.four(QStringLiteral("Allocated:"), s.date("Allocated"), QStringLiteral("Ref No:"), s.text("RefNo"));
    s.two(QStringLiteral("Allocate Notes:"), s.text("AllocateNotes"));
    s.emptyTwo();
    // Completed requests skip the whole item block, look-ups included.
    if (!options.completedRequest) {
        const QString itemId = s.text("ItemId");
        QString itemDescription;
        QString modelNo;
        // Without a database or an item id the look-ups are left out, but the three rows still
        // print, with empty values, so the page keeps its shape.
        if (database && !itemId.isEmpty()) {
            // The last argument picks the column of Items by position: 4 for the description, 3
            // for the model number. A change to that table's column order has to be followed here.
            itemDescription = LookupFieldValue(*database, QStringLiteral("Items"), itemId, 4);
            modelNo = LookupFieldValue(*database, QStringLiteral("Items"), itemId, 3);
        }
        s.four(QStringLiteral("Item Id:"), itemId);
        s.four(QStringLiteral("Description:"), itemDescription);
        s.four(QStringLiteral("Model No:"), modelNo);
        s.emptyFour();
    }
    s.four(QStringLiteral("Scheduled:"), s.date("Scheduled"), QStringLiteral("Escalation Id:"), s.text("EscalationId"));
    s.two(QStringLiteral("Schedule Notes:"), s.text("ScheduleNotes"));
    s.emptyTwo();
    // Italic is meant for this heading row alone and must be off again before the table, which
    // prints in the type in force.
    doc.setFontItalic(true);
    s.two(QStringLiteral("Activity Log:"), QString());
    doc.setFontItalic(false);

    if (options.showActivities) {
        // The heading is the first row of the table, so a request without activities still prints
        // a frame with one row.
        QList<QStringList> rows{{QStringLiteral("Date/Time"), QStringLiteral("Work Group"), QStringLiteral("Personnel"),
                                 QStringLiteral("Description"), QStringLiteral("Duration")}};
        if (database && !requestNo.isEmpty())
            rows += activityRows(*database, requestNo);
        // The table keeps the type in force; its cells are all framed.
        s.framedTable(kActivityColumns, rows);
    }

    s.emptyTwo();
    s.two(QStringLiteral("Completed:"), s.date("Completed"));
    s.two(QStringLiteral("Resolution Code:"), s.text("ResolutionCode"));
    s.two(QStringLiteral("Resolution:"), s.text("Resolution"));
    s.emptyTwo();
    // Two fixed decimals, so 1.5 hours prints as "1.50".
    s.two(QStringLiteral("Hours Worked:"), s.formatted("HoursWorked", "0.00"));
    s.two(QStringLiteral("Total Cost:"), s.formatted("RequestCost", "0.00"));
    s.emptyTwo();
    const QString notes = s.text("Notes");
    if (options.completedRequest) {
        s.two(QStringLiteral("Notes:"), notes);
    } else {
        // On an outstanding request the label stands alone and the notes follow as a paragraph
        // over the page, as long text would not suit a value cell. With no reader or no notes, the
        // label is all that prints.
        s.two(QStringLiteral("Notes:"), QString());
        if (record && !notes.isEmpty()) {
            // Free text below the rows, in plain type.
            doc.setFontBold(false);
            doc.addParagraph(notes);
        }
    }
    // Taken off before the document ends, so that no hook stays on doc after the local sheet s is
    // gone.
    doc.setCellHook({});
    doc.endDoc();
}

void LayOutTemplateProfile(print::Document& doc, const RecordReader& record, db::Database* database,
                           const QString& userId, const QDateTime& printedAt)
{
    Sheet s(doc, record);
    StartProfilePage(doc, QStringLiteral("Service Request Template"), ProfilePrintedAt(printedAt), userId);

    // The name is also the key of the activity rows read further down; a template not yet saved
    // has none, and its table then holds just the heading.
    const QString name = s.text("TemplateName");
    for (int i = 0; i < 3; ++i)
        s.emptyFour();
    // The date made prints without a time, unlike the activity times on the work sheet, which use
    // "General Date".
    s.four(QStringLiteral("Template Name:"), name, QStringLiteral("Date Created:"), s.formatted("EntryDate", "Short Date"));
    s.emptyFour();
    s.four(QStringLiteral("Request Type:"), s.text("RequestType"), QStringLiteral("Status:"), s.text("Status"));
    s.four(QStringLiteral("Product Code:"), s.text("Product"), QStringLiteral("System Code:"), s.text("System"));
    s.four(QStringLiteral("Priority:"), s.text("Priority"));
    s.emptyTwo();
    s.two(QStringLiteral("Description:"), s.text("Description"));
    s.emptyTwo();
    s.four(QStringLiteral("Work Group:"), s.text("WorkGroup"), QStringLiteral("Personnel:"), s.text("Personnel"));
    s.two(QStringLiteral("Allocation Notes:"), s.text("AllocateNotes"));
    s.emptyTwo();
    s.two(QStringLiteral("Resolution Code:"), s.text("ResolutionCode"));
    s.two(QStringLiteral("Resolution:"), s.text("Resolution"));
    s.emptyTwo();
    doc.setFontItalic(true);
    s.two(QStringLiteral("Activities:"), QString());
    doc.setFontItalic(false);

    // The first column carries the activity number where the work sheet has the date and time,
    // since a template's activities are planned and not yet done. This table has no option to
    // leave it out.
    QList<QStringList> rows{{QStringLiteral("Activity No"), QStringLiteral("Work Group"), QStringLiteral("Personnel"),
                             QStringLiteral("Description"), QStringLiteral("Duration")}};
    if (database && !name.isEmpty()) {
        // An error while reading does not stop the page: the heading and the rows read so far are
        // still framed below.
        try {
            auto rs = database->OpenRecordset(
                QStringLiteral("SELECT * FROM Templates_Activity WHERE TemplateName=? ORDER BY ActNo"),
                db::RecordsetType::Snapshot, {name});
            for (; !rs->AtEOF(); rs->MoveNext())
                rows.append({rs->Text(QStringLiteral("ActNo")), rs->Text(QStringLiteral("WorkGroup")),
                             rs->Text(QStringLiteral("Personnel")), rs->Text(QStringLiteral("Description")),
                             ProfileText(rs->Value(QStringLiteral("Duration")))});
            rs->Close();
        } catch (const db::Error&) {
        }
        // Kept apart from the reading above, so it runs even after a failed read, and its own
        // failure leaves the rows untouched.
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
    s.framedTable(kActivityColumns, rows);
    doc.setCellHook({});
    doc.endDoc();
}

} // namespace orvane::requests
