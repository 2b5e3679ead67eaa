#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace db {
class Database;
}

// Booking an order's delivered goods into the inventory: one Items row per
// unit of every order line whose product is serialised, keyed "_" + the
// order number ("000") + "/" + the unit's number ("00"), with the product's
// type, model and description, the order's supplier and delivery date, the
// line's unit price and the warranty expiry.
//
// A run is one transaction: its units, the order's delivery date (filled
// with today when empty) and its Booked flag are written together or not at
// all. A unit that cannot be written and a line whose product has no row
// are named in the run's problems; the rest are booked. A second run of an
// order numbers its units on after the order's highest unit. The run keeps
// the keys it made, so Cancel removes exactly those (never the units of an
// earlier run nor rows entered by hand) and puts the order's Booked and
// delivery date back as they were, in one transaction.
namespace orvane::purchasing {

// "_007/" for order 7; the units of every run of the order begin with it.
QString UnitKeyPrefix(std::int32_t order);
// "_007/01"; a 105th unit "_007/105".
QString UnitKey(std::int32_t order, int sequence);
// A line's quantity as a whole number of units, a half going to the even
// neighbour (2.5 -> 2, 3.5 -> 4); Null or no number -> 0.
int WholeUnits(const QVariant& quantity);

// The statement of the delivered-goods grid: every unit of every run of the
// order, in key order. The prefix is a literal ("_" is no wildcard here).
QString GoodsListStatement(std::int32_t order);

bool IsBooked(db::Database& database, std::int32_t order);
inline constexpr const char* kBookAgainText =
    "Warning:  items have already been booked into inventory.\n\nAre you sure that you want to proceed?";
inline constexpr const char* kBookingTitle = "Book Items into Inventory";

struct BookingRun {
    std::int32_t order = 0;
    QStringList unitKeys;     // the units this run stored, in order
    QStringList problems;     // what was not booked, one line each
    bool wasBooked = false;   // the order's Booked before the run
    bool filledDelivered = false; // the run gave the order its delivery date
    QDateTime delivered;      // the date the units carry
};

// The run for the order; today fills an empty delivery date. Throws
// db::Error when nothing could be written (the order is gone, the database
// stays locked): then nothing changed.
BookingRun BookDeliveredGoods(db::Database& database, std::int32_t order, const QDate& today);

// Removes the run's units and restores the order's Booked and delivery date,
// in one transaction; throws db::Error, and then nothing changed.
void CancelBooking(db::Database& database, const BookingRun& run);

// The one message that names the run's problems ("" when none).
QString BookingProblemsText(const BookingRun& run);

} // namespace orvane::purchasing
