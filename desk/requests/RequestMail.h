#pragma once

#include "desk/requests/RequestNotices.h"

#include <functional>

class QWidget;

// Sending the request notices and messages through the Send Message
// window: shown for editing when ApplicationPreview is set, otherwise sent
// at once through the workstation's mail transport. The audit row is the
// caller's (the window that owns the request writes it), and is asked for
// only for a message that went out. GUI thread.
namespace orvane::requests {

// Writes the audit row of a sent message, given its change type (7 or 8).
using AuditWriter = std::function<void(int changeType)>;

// Hands the notice over. True when it went out; then `audit` gets its
// change type (when it has one). A notice that did not go out leaves no
// audit row; the send window has told the user why.
bool SendNotice(const Notice& notice, QWidget* parent, const AuditWriter& audit);

// The completed or in-progress notice to the user who reported the request.
bool SendUserNotice(UserNoticeKind kind, const RequestTexts& r, QWidget* parent, const AuditWriter& audit);
// The allocation notice to the person, else the work group.
bool SendAllocationNotice(const RequestTexts& r, QWidget* parent, const AuditWriter& audit,
                          bool withReference = true);
// Asks for the destination in Select Message Destination, then composes and
// sends the full request message. Nothing happens when the choice is
// cancelled.
bool SendRequestMessage(const RequestTexts& r, QWidget* parent, const AuditWriter& audit);

} // namespace orvane::requests
