#pragma once

namespace ui {
class Form;
}

namespace orvane {

// Puts the completed request on the current row of the listing's `Data1`
// back among the outstanding requests: the row is copied into
// Current_Requests column by column (by position) and removed from
// Completed_Requests in one transaction, so it is in exactly one of the two
// tables afterwards. A number that Current_Requests already holds is not
// overwritten: the user is told and nothing moves. The listing's data
// control and its grid `TDBGrid1` are refreshed after a move, the grid
// keeping its column layout.
//
// True when the request was moved; false when there was nothing to move,
// the move was refused or a write failed (the user has been told).
// Uses the session's AppDatabase. GUI thread only.
bool ReopenRequest(ui::Form& listing);

} // namespace orvane
