/*
 * Turns the serialized product lines of an order into single inventory units and can take one such
 * run back. BookDeliveredGoods numbers the units after the highest one the order already has and
 * records in a BookingRun what it created and changed. CancelBooking relies on that record alone,
 * so the caller must keep it until the user has decided. Each of the two works in one transaction.
 * The unit keys start with a prefix made from the order number, which also serves to list and
 * count the units.
 */
#include "desk/purchasing/GoodsBooking.h"

#include "desk/purchasing/PurchaseDocuments.h"
#include "desk/purchasing/PurchaseLines.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <cmath>
#include <map>

namespace orvane::purchasing {

namespace {

// Positions of the Items columns a unit fills.
enum ItemColumn {
    kItemId = 0,
    kProductCode = 1,
    kProductType = 2,
    kModelNo = 3,
    kDescription = 4,
    kOrderNo = 18,
    kSupplier = 19,
    kDelivered = 20,
    kPurchaseCost = 21,
    kWarrantyExpiry = 22,
};

// Positions of the Products columns read.
enum ProductColumn { kPType = 1, kPDescription = 2, kPSerialized = 3, kPWarrantyDays = 9, kPModelNo = 11 };

// Column names come from the table definition by position. The ten positions here, the ten
// question marks and the values passed in BookDeliveredGoods must keep the same order.
QString insertStatement(db::Database& database)
{
    const auto def = database.SharedDef(QStringLiteral("Items"));
    QStringList names;
    for (int position : {kItemId, kProductCode, kProductType, kModelNo, kDescription, kOrderNo, kSupplier, kDelivered,
                         kPurchaseCost, kWarrantyExpiry})
        names << QLatin1Char('[') + def->fields.at(position).name + QLatin1Char(']');
    return QStringLiteral("INSERT INTO Items (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(names.join(QStringLiteral(", ")));
}

// The highest unit number that the order's units carry so far.
int highestUnit(db::Database& database, std::int32_t order)
{
    const QString prefix = UnitKeyPrefix(order);
    // Keys between the prefix and the prefix with its "/" stepped to "0"
    // are read by the key's index; each is then checked as a prefix.
    QString upper = prefix;
    // For order 7 the range runs from "_007/" up to but not including "_0070", as "0" follows "/"
    // in character order.
    upper[upper.size() - 1] = QLatin1Char('0');
    auto rs = database.OpenRecordset(QStringLiteral("SELECT ItemId FROM Items WHERE ItemId >= ? AND ItemId < ?"),
                                     db::RecordsetType::Snapshot, {prefix, upper});
    int highest = 0;
    for (; !rs->AtEOF(); rs->MoveNext()) {
        const QString key = rs->Text(0);
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        // Numbers are compared as integers because text order would put "100" before "99". A key
        // with anything but a number after the prefix is passed over.
        const int n = key.mid(prefix.size()).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    rs->Close();
    return highest;
}

// Invalid, null and empty text values all become one null, so an empty text is stored as Null.
QVariant orNull(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty())
               ? value
               : QVariant();
}

} // namespace

// Pads the order to at least three digits: 7 gives "_007/" and 1234 gives "_1234/". The closing
// "/" keeps order 123 from matching the units of order 1234.
QString UnitKeyPrefix(std::int32_t order)
{
    return QStringLiteral("_%1/").arg(order, 3, 10, QLatin1Char('0'));
}

// Pads the sequence to at least two digits, so unit 3 of order 7 is "_007/03" and unit 100 is
// "_007/100".
QString UnitKey(std::int32_t order, int sequence)
{
    return UnitKeyPrefix(order) + QStringLiteral("%1").arg(sequence, 2, 10, QLatin1Char('0'));
}

// Rounds to the nearest whole number, with halves going to the even one. Null, unreadable,
// infinite or huge values give 0; the limit of 1e9 also keeps the result within an int.
int WholeUnits(const QVariant& quantity)
{
    if (!quantity.isValid() || quantity.isNull())
        return 0;
    bool ok = false;
    const double q = quantity.toDouble(&ok);
    if (!ok || !std::isfinite(q) || std::fabs(q) > 1e9)
        return 0;
    double whole = std::round(q);
    // For 2.5, half is 1.25, which rounds to 1 and doubles to 2; for 3.5, half is 1.75, which
    // rounds to 2 and doubles to 4.
    if (std::fabs(q - std::trunc(q)) == 0.5)
        whole = 2.0 * std::round(q / 2.0);
    return int(whole);
}

QString GoodsListStatement(std::int32_t order)
{
    // The prefix holds only "_", digits and "/", none of which is a
    // wildcard of Like; "*" takes the rest.
    return QStringLiteral("SELECT * FROM ITEMS WHERE ITEMID LIKE '%1*' ORDER BY ITEMID").arg(UnitKeyPrefix(order));
}

// A missing order or a null flag counts as not booked.
bool IsBooked(db::Database& database, std::int32_t order)
{
    const auto v = database.QueryValue(QStringLiteral("SELECT Booked FROM Orders WHERE OrderNo = ?"), {order});
    return v && !v->isNull() && v->toLongLong() != 0;
}

BookingRun BookDeliveredGoods(db::Database& database, std::int32_t order, const QDate& today)
{
    BookingRun run;
    run.order = order;
    // An exception from here on leaves before Commit, so units, delivery date and booked flag are
    // stored together or not at all.
    db::Transaction tx(database);
    // The read below takes the order's values without testing for an empty set, so the order must
    // be known to exist by then.
    RequireOwner(database, DocKind::Order, order);
    QVariant supplier;
    {
        auto rs = database.OpenRecordset(QStringLiteral("SELECT Supplier, Delivered, Booked FROM Orders WHERE OrderNo = ?"),
                                         db::RecordsetType::Snapshot, {order});
        supplier = orNull(rs->Value(0));
        const QVariant delivered = rs->Value(1);
        run.wasBooked = !rs->Value(2).isNull() && rs->Value(2).toLongLong() != 0;
        if (delivered.isNull() || !delivered.toDateTime().isValid()) {
            // Remembered so that CancelBooking clears the date only when this run supplied it.
            run.filledDelivered = true;
            run.delivered = db::jet::WallClock(today);
        } else {
            run.delivered = delivered.toDateTime();
        }
        rs->Close();
    }
    if (run.filledDelivered)
        database.Execute(QStringLiteral("UPDATE Orders SET Delivered = ? WHERE OrderNo = ?"), {run.delivered, order});

    struct Product {
        bool found = false;
        bool serialized = false;
        QVariant type, description, model;
        int warrantyDays = 0;
    };
    std::map<QString, Product> products;
    auto product = [&](const QString& code) -> const Product& {
        // Codes that differ only in case share one entry. Products that are not found are cached
        // too, so a repeated code costs one query. References into a std::map stay valid as
        // entries are added.
        const QString key = code.toUpper();
        auto it = products.find(key);
        if (it != products.end())
            return it->second;
        Product p;
        // Fields are read by position from SELECT *, so ProductColumn depends on the column order
        // of Products.
        auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM Products WHERE ProductCode = ?"),
                                         db::RecordsetType::Snapshot, {code});
        if (!rs->AtEOF()) {
            p.found = true;
            p.type = orNull(rs->Value(kPType));
            p.description = orNull(rs->Value(kPDescription));
            p.serialized = !rs->Value(kPSerialized).isNull() && rs->Value(kPSerialized).toLongLong() != 0;
            p.warrantyDays = WholeUnits(rs->Value(kPWarrantyDays));
            p.model = orNull(rs->Value(kPModelNo));
        }
        rs->Close();
        return products.emplace(key, p).first->second;
    };

    const QString insert = insertStatement(database);
    // Booking an order again continues its numbering: with 4 as the highest unit, the next three
    // are 05, 06 and 07.
    int sequence = highestUnit(database, order);
    auto lines = database.OpenRecordset(
        QStringLiteral("SELECT ItemNo, Product, Quantity, UnitPrice FROM Order_Items WHERE OrderNo = ? ORDER BY ItemNo"),
        db::RecordsetType::Snapshot, {order});
    for (; !lines->AtEOF(); lines->MoveNext()) {
        const QString lineNo = lines->Text(0);
        const QString code = lines->Text(1);
        const int units = WholeUnits(lines->Value(2));
        // Lines without a product code or a positive whole quantity are skipped without being
        // reported as problems.
        if (code.isEmpty() || units <= 0)
            continue;
        const Product& p = product(code);
        if (!p.found) {
            run.problems << QStringLiteral("Line %1: product %2 is not in the product list.").arg(lineNo, code);
            continue;
        }
        // Only serialized products become single units; other lines are passed over and are not a
        // problem either.
        if (!p.serialized)
            continue;
        QVariant expiry;
        // Warranty runs from the delivery date: 365 days from 1 March 2023 ends on 29 February
        // 2024. Zero days leaves the expiry null.
        if (p.warrantyDays != 0)
            expiry = db::jet::WallClock(run.delivered.date().addDays(p.warrantyDays));
        const QVariant price = orNull(lines->Value(3));
        for (int u = 0; u < units; ++u) {
            // The number is used up even if the insert fails, so a failed 06 between 05 and 07
            // leaves a gap.
            const QString key = UnitKey(order, ++sequence);
            try {
                database.Execute(insert, {key, code, p.type, p.model, p.description, order, supplier, run.delivered, price,
                                          expiry});
                run.unitKeys << key;
            } catch (const db::Error& e) {
                // A lock ends the whole run, while other errors cost only the one unit, which is
                // noted before the loop goes on.
                if (e.number() == db::err::Locked)
                    throw;
                run.problems << QStringLiteral("Unit %1 of line %2 (%3): %4").arg(key, lineNo, code, e.message());
            }
        }
    }
    lines->Close();
    // The flag is set even when no unit was created, for instance when no line holds a serialized
    // product.
    database.Execute(QStringLiteral("UPDATE Orders SET Booked = True WHERE OrderNo = ?"), {order});
    tx.Commit();
    return run;
}

void CancelBooking(db::Database& database, const BookingRun& run)
{
    db::Transaction tx(database);
    // Only this run's keys are deleted, so units from earlier bookings of the order stay.
    for (const QString& key : run.unitKeys)
        database.Execute(QStringLiteral("DELETE FROM Items WHERE ItemId = ?"), {key});
    // Puts back the flag found before the run; Jet stores True as -1.
    database.Execute(QStringLiteral("UPDATE Orders SET Booked = ? WHERE OrderNo = ?"), {run.wasBooked ? -1 : 0, run.order});
    if (run.filledDelivered)
        database.Execute(QStringLiteral("UPDATE Orders SET Delivered = Null WHERE OrderNo = ?"), {run.order});
    tx.Commit();
}

QString BookingProblemsText(const BookingRun& run)
{
    if (run.problems.isEmpty())
        return QString();
    return QStringLiteral("These goods of order %1 could not be booked into the inventory:\n\n").arg(run.order)
           + run.problems.join(QLatin1Char('\n'));
}

} // namespace orvane::purchasing
