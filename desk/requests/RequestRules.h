#pragma once

#include "common/AuditTrail.h"

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

namespace orvane {

// The rules of recording a service request, as plain functions: the answer
// of the request window's validate step and the audit entry a saved change
// records. The audit texts and rows themselves are in common/AuditTrail.h,
// which the programs without windows (the web library) share.

// What the validate step is told.
struct RequestChangeInput {
    int action = 0;             // the data control's action code (0..11)
    bool isNew = false;         // the request has no number yet
    bool activated = false;     // the window's first activation is done
    bool save = false;          // bound values were changed on screen
    bool noRecords = false;     // the record set holds no records at all
};

// What it decides.
struct RequestChangeDecision {
    bool save = false;          // store the pending changes
    bool numberRequest = false; // draw a number for the new request first
    bool recordChange = false;  // record an audit entry for a saved request
};

// The rule table of action x new or saved x activated. A new request is
// never stored without a number: where no number is drawn it is dropped.
RequestChangeDecision DecideRequestChange(const RequestChangeInput& input);

// Which boxes of a saved request were changed on screen.
struct ChangedBoxes {
    bool allocation = false;    // Allocated, WorkGroup or Personnel
    bool priority = false;
    bool scheduled = false;
    bool completed = false;
    bool resolutionGiven = false; // Resolution and ResolutionCode both filled
};

// The change type a saved change records: the first that holds of
// 1 Allocated, 2 Prioritized, 3 Scheduled, 5 Closed, else 4 Updated.
int ChooseAuditChange(const ChangedBoxes& changed);

} // namespace orvane
