#pragma once

#include <QString>
#include <vector>

namespace orvane {

// The server's own words to the senders of mail, and the bodies of what it
// sends back. Mail lines end in CR LF.
namespace reply {

inline const QString kCrLf = QStringLiteral("\r\n");

inline const QString kReplySubject = QStringLiteral("Orvane Message Reply");
inline const QString kFailureSubject = QStringLiteral("Orvane Message Failure");
inline const QString kStatusSubject = QStringLiteral("Orvane Service Status Update for Request: ");

inline const QString kUnrecognisedSubject = QStringLiteral(
    "Unrecognised subject line.  The Orvane Mail Server does not recognise the subject text in the submitted message.");

inline const QString kNewRequestNoBody = QStringLiteral(
    "The Orvane Email Server was unable to register your service request.  No details supplied in message body.");
inline const QString kNewRequestError = QStringLiteral(
    "The Orvane Mail Server encountered an error while trying to register a new request: ");
inline const QString kNewRequestRegistered =
    QStringLiteral("The following service request has been registered in the Orvane database: ");

inline const QString kUnknownSender = QStringLiteral(
    "The Orvane Email Server was unable to locate a valid user profile using your email user details.");
inline const QString kNoOutstanding = QStringLiteral("No outstanding service requests found for user: ");
// Said when the request counter gives no number, so no request is made.
inline const QString kNoRequestNumber = QStringLiteral("Unable to obtain a new request number.");

inline const QString kUpdateNoBody = QStringLiteral(
    "The Orvane Email Server was unable to update the service request details.  No details supplied in message body.");
inline const QString kUpdateNoKeyword = QStringLiteral(
    "The Orvane Email Server was unable to update your service request details.  The request number was not correctly specified (correct format=RequestNo:NNN).");
inline const QString kUpdateBadNumber = QStringLiteral(
    "The Orvane Email Server was unable to update your service request details.  The request number was not correctly specified.");
inline const QString kActivityNoBody = QStringLiteral(
    "The Orvane Email Server was unable to add your service request activity details.  No details supplied in message body.");
inline const QString kActivityNoKeyword = QStringLiteral(
    "The Orvane Email Server was unable to add your service request activity details.  The request number was not correctly specified (correct format=RequestNo:NNN).");
inline const QString kActivityBadNumber = QStringLiteral(
    "The Orvane Email Server was unable to add your service request activity details.  The request number was not correctly specified.");

// Refusals of a request that is neither the sender's nor the sender a
// member of the support staff.
inline const QString kUpdateNotPermitted = QStringLiteral(
    "The Orvane Email Server was unable to update your service request details.  You may only change your own service requests: ");
inline const QString kActivityNotPermitted = QStringLiteral(
    "The Orvane Email Server was unable to add your service request activity details.  You may only add activities to your own service requests: ");

QString NewRequestRegistered(int number, const QString& description);
QString UpdateNotFound(int number);
QString UpdateError(int number, const QString& errorText);
QString UpdateDone(int number);
QString ActivityError(const QString& errorText);
QString ActivityAdded(int number);

// Said of mail above the size limit (in MB), which is not read.
QString TooLarge(int limitMB);

// Body of a reply: the reply text and a blank line; a failure notice adds
// the text of the message that failed, at most its first kQuoteLimit
// characters, so that a forged sender cannot have a large mail reflected.
constexpr int kQuoteLimit = 4096;
QString ReplyBody(const QString& replyText, const QString& quotedText);

// What a status report says of one request; texts as the database gives
// them ("General Date" for dates, "" for Null).
struct StatusActivity {
    QString dateTime;
    QString description;
    QString scheduled;
    QString completed;
};
struct StatusRequest {
    int number = 0;
    bool found = false;
    QString requested;
    bool hasDescription = false;
    QString description;
    QString allocated;
    QString workGroup;
    bool hasScheduled = false;
    QString scheduled;
    QString scheduleNotes;
    // Activities 1, 2, 3 ... up to the first number without a row.
    std::vector<StatusActivity> activities;
};
QString StatusReportText(const StatusRequest& request, bool sendActivityDetails);

} // namespace reply
} // namespace orvane
