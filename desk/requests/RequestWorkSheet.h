#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace db {
class Database;
}
namespace print {
class Document;
}

// The "Service Request Work Sheet": one request as a page of label and value
// rows for a support person to take to the job, laid out on the print
// engine. The layout is a plain function of the saved record, so the request
// windows and the tests share it; printing it is the window's call.
// GUI thread (fonts).
namespace orvane::requests {

// The saved record's column values by name (Null or an unknown column as an
// invalid QVariant). An empty reader stands for a request not yet saved.
using RecordReader = std::function<QVariant(const QString& column)>;

struct WorkSheetOptions {
    // The activity table is printed only when set (ShowActivities).
    bool showActivities = false;
    // The completed requests' sheet: no item block, and the notes as the
    // value of the last row, printed also when there are none.
    bool completedRequest = false;
    QString userId;        // the footer's left part
    QDateTime printedAt;   // the footer's right part, "General Date"
};

// Lays the work sheet of one request into doc (started afresh and ended).
// The item's description and model number and the activities are read
// through database when it is given; a failing read prints empty values or
// the activity heading alone.
void LayOutWorkSheet(print::Document& doc, const RecordReader& record, db::Database* database,
                     const WorkSheetOptions& options);

// The profile of one request template on the same page frame (the footer
// the other way round: the time of printing left, the user right): its
// boxes as label and value rows and its pre-defined activities framed.
void LayOutTemplateProfile(print::Document& doc, const RecordReader& record, db::Database* database,
                           const QString& userId, const QDateTime& printedAt);

} // namespace orvane::requests
