/*
 * Turns look-up values of Personnel and Priority into the decisions of allocating a request.
 * AllocationChanges tests a chosen person against the visit, TakeOverPerson then records that
 * person there, and AllocationNoticeDueAtSave reads the visit at the save. Nothing here sets
 * noticeSent, so the caller marks the notice as sent and resets the visit for another request.
 */
#include "desk/requests/RequestAllocation.h"

#include "common/Binding.h"
#include "common/Lookups.h"
#include "db/JetValue.h"

namespace orvane::requests {

PersonProfile ReadPersonProfile(db::Database& database, const QString& person)
{
    PersonProfile p;
    if (person.isEmpty())
        return p;
    const QString table = QStringLiteral("Personnel");
    p.workGroup = LookupFieldValue(database, table, person, 1);
    p.telephone = LookupFieldValue(database, table, person, 2);
    p.autoNotify = LookupFieldValue(database, table, person, 3);
    p.available = LookupFieldValue(database, table, person, 7);
    return p;
}

bool AllocationChanges(const QString& person, const QString& storedPerson, const AllocationVisit& visit)
{
    return !person.isEmpty() && person != storedPerson && person != visit.lastAllocatedPerson;
}

void TakeOverPerson(AllocationVisit& visit, const QString& person, const PersonProfile& profile)
{
    // noticeSent is left as it is, so a second person taken over after the notice went out brings
    // no further one in the same visit.
    visit.lastAllocatedPerson = person;
    visit.noticeDue = profile.autoNotify == QLatin1String("True");
}

bool AskAvailability(const PersonProfile& profile)
{
    return profile.available == QLatin1String("False");
}

QString AvailabilityQuestion()
{
    return QStringLiteral("Selected support person is currently flagged as unavailable.\n\n"
                          "Are you sure that you want to allocate this request to the selected support person?");
}

bool AllocationNoticeDueAtSave(const AllocationVisit& visit)
{
    return visit.noticeDue && !visit.noticeSent;
}

bool WorkGroupStampsAllocation(const QString& allocatedText, const QString& workGroup)
{
    // Text that does not parse as a date counts as no allocation time, just like an empty box.
    return !workGroup.isEmpty() && !db::jet::ParseDate(allocatedText.trimmed()).has_value();
}

std::optional<QColor> MarkerColour(int n)
{
    const QColor c = orvane::PaletteColour(n);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

int ColourNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const int digitsFrom = end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    if (end == digitsFrom)
        return 0;
    bool ok = false;
    // "12abc" gives 12; a number too large for an int fails the conversion and gives 0.
    const int n = t.left(end).toInt(&ok);
    return ok ? n : 0;
}

std::optional<QColor> PriorityColour(db::Database& database, const QString& priority)
{
    // An empty priority skips the look-up and ends at colour number 0, the same as a colour text
    // without digits.
    const QString c = priority.isEmpty() ? QString() : LookupFieldValue(database, QStringLiteral("Priority"), priority, 5);
    return MarkerColour(ColourNumber(c));
}

QString PriorityEscalationId(db::Database& database, const QString& priority)
{
    if (priority.isEmpty())
        return {};
    return LookupFieldValue(database, QStringLiteral("Priority"), priority, 4);
}

} // namespace orvane::requests
