#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Database;
}

// The rules of allocating a request to a support person and of its
// priority: what a person's profile says, when a choice re-allocates, the
// priority's colour and default escalation id. Plain functions; the request
// windows and the web library use them. Look-ups go through the session's
// connection unless one is given. GUI or program thread.
namespace orvane::requests {

// What a support person's Personnel row says; empty texts without a row.
// Yes/no columns read "True" or "False" ("" when Null).
struct PersonProfile {
    QString workGroup;
    QString telephone;
    QString autoNotify;
    QString available;
};
PersonProfile ReadPersonProfile(db::Database& database, const QString& person);

// What one visit of a request remembers of its allocation; cleared whenever
// another request becomes current.
struct AllocationVisit {
    QString lastAllocatedPerson;
    bool noticeDue = false;    // the person taken over asks for notices
    bool noticeSent = false;   // the allocation notice went out in this visit
    void Reset() { *this = AllocationVisit{}; }
};

// True when choosing `person` allocates the request anew: the person is
// not empty, not the one stored with the request, and not the one already
// taken over in this visit.
bool AllocationChanges(const QString& person, const QString& storedPerson, const AllocationVisit& visit);

// Takes the person over into the visit: remembers the name and whether the
// allocation notice is due.
void TakeOverPerson(AllocationVisit& visit, const QString& person, const PersonProfile& profile);

// The availability question is asked for a person flagged unavailable, not
// for one whose flag is unset.
bool AskAvailability(const PersonProfile& profile);
QString AvailabilityQuestion();
inline constexpr const char* kAllocateTitle = "Allocate Service Request";

// The save sends the allocation notice once per visit: when the person
// taken over asks for it and it was not sent yet.
bool AllocationNoticeDueAtSave(const AllocationVisit& visit);

// A work group chosen while the request has no allocation time stamps one;
// a time already set stays. `allocatedText` is the box's text.
bool WorkGroupStampsAllocation(const QString& allocatedText, const QString& workGroup);

// Colour n of the 16-colour palette; nullopt outside 0 to 15.
std::optional<QColor> MarkerColour(int n);
// The leading whole number of a colour column's text, 0 when it has none.
int ColourNumber(const QString& text);
// The marker colour of a priority (its Colour column); nullopt when the
// number is outside the palette, and the marker keeps its colour then.
std::optional<QColor> PriorityColour(db::Database& database, const QString& priority);
// The default escalation id of a priority, "" when it has none.
QString PriorityEscalationId(db::Database& database, const QString& priority);

} // namespace orvane::requests
