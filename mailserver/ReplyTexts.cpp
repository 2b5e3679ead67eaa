/*
 * Builds the texts of the server's replies from values handed in, with no access to the database
 * or the mail. The short functions word one outcome each, and StatusReportText lays out a whole
 * request from a StatusRequest that the caller has filled. ReplyBody then joins such a text with
 * the quoted message and limits the quotation's length.
 */
#include "ReplyTexts.h"

namespace orvane::reply {

QString NewRequestRegistered(int number, const QString& description)
{
    return kNewRequestRegistered + QString::number(number) + kCrLf + QStringLiteral("Description: ")
        + description;
}

QString UpdateNotFound(int number)
{
    return QStringLiteral("Unable to update service request: ") + QString::number(number)
        + QStringLiteral("   This request does not exist in the Current_Requests table.");
}

QString UpdateError(int number, const QString& errorText)
{
    return QStringLiteral("An error occurred while the Orvane Email Server was trying to update request: ")
        + QString::number(number) + QStringLiteral("  ") + errorText;
}

QString UpdateDone(int number)
{
    return QStringLiteral("Request: ") + QString::number(number) + QStringLiteral(" successfully updated.");
}

QString ActivityError(const QString& errorText)
{
    return QStringLiteral("The Orvane Mail Server encountered an error while trying to register a new activity: ")
        + errorText;
}

QString ActivityAdded(int number)
{
    return QStringLiteral("Activity details were successfully added to request: ") + QString::number(number);
}

// The limit is only worded here, in whole megabytes; the size of the message is not measured.
QString TooLarge(int limitMB)
{
    return QStringLiteral("The Orvane Email Server was unable to process your message.  It is larger than %1 MB.")
        .arg(limitMB);
}

QString ReplyBody(const QString& replyText, const QString& quotedText)
{
    // The limit is inclusive: a text of exactly kQuoteLimit characters is quoted whole, and one of
    // kQuoteLimit + 25 is cut and noted with "25 more characters". The reply text itself is never
    // shortened. Lengths are QString sizes, so a character outside the basic plane counts as two.
    if (quotedText.size() <= kQuoteLimit)
        return replyText + kCrLf + kCrLf + quotedText;
    return replyText + kCrLf + kCrLf + quotedText.left(kQuoteLimit) + kCrLf + kCrLf
        + QStringLiteral("[The rest of the message, %1 more characters, was left out.]")
              .arg(quotedText.size() - kQuoteLimit);
}

QString StatusReportText(const StatusRequest& r, bool sendActivityDetails)
{
    // Only the number is used for a request that was not found, so the other fields may be left
    // unset.
    if (!r.found) {
        return QStringLiteral("Request ") + QString::number(r.number)
            + QStringLiteral(" not found in Current_Requests database.");
    }
    QString text;
    text += QStringLiteral("Requested: ") + r.requested + kCrLf;
    if (r.hasDescription)
        text += QStringLiteral("Description: ") + r.description + kCrLf + kCrLf;
    text += QStringLiteral("Allocated: ") + r.allocated + kCrLf;
    text += QStringLiteral("Work Group: ") + r.workGroup + kCrLf + kCrLf;
    // The schedule notes appear only together with a scheduled date; without one they are left
    // out, even if the request has some.
    if (!r.hasScheduled) {
        text += QStringLiteral("Scheduled Completion: not currently scheduled") + kCrLf;
    } else {
        text += QStringLiteral("Scheduled Completion: ") + r.scheduled + kCrLf;
        text += QStringLiteral("Schedule Notes: ") + r.scheduleNotes + kCrLf;
    }
    // Without this option the activities are not mentioned at all, not even that there are none.
    if (sendActivityDetails) {
        text += kCrLf + QStringLiteral("ACTIVITY DETAILS") + kCrLf + kCrLf;
        for (const StatusActivity& a : r.activities) {
            text += QStringLiteral("Activity: ") + a.dateTime + QStringLiteral(" - ") + a.description + kCrLf;
            text += QStringLiteral("Scheduled: ") + a.scheduled + QStringLiteral(" - Completed: ") + a.completed
                + kCrLf;
            text += kCrLf;
        }
        // The heading is already written at this point, so an empty list gets a line of its own
        // and the section does not look cut off.
        if (r.activities.empty())
            text += QStringLiteral("No activity details found.") + kCrLf;
    }
    return text;
}

} // namespace orvane::reply
