/*
 * Works out the sales tax and the tax-inclusive total of a document's item lines and writes
 * amounts as text with two decimals. StoreTotals reads the stored lines through
 * CalculateOrderTotals, which passes them to CalculateTotals, and then updates the document's row.
 * Amounts become scaled integers, are multiplied and summed without rounding, and are brought to
 * cents once at the end. Long double sums run alongside and supply the result when a 128-bit step
 * overflows.
 */
#include "desk/purchasing/PurchaseTotals.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <cmath>

namespace orvane::purchasing {

namespace {

using Wide = __int128;

// A number as an integer count of 10^-decimals, to the nearest.
std::int64_t scaled(const QVariant& value, int decimals)
{
    // Null counts as 0 here, and so does a value below that is no finite number.
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Rounding to the nearest removes the binary error of the double: 0.334 at four decimals
    // becomes exactly 3340.
    return std::llround(v * std::pow(10.0, decimals));
}

// Scales: price 10^-4, quantity and rate 10^-6; a line's value at 10^-10 and
// its tax (value x rate / 100) at 10^-18, so both are summed at 10^-18.
constexpr int kPriceDecimals = 4;
constexpr int kQuantityDecimals = 6;
constexpr int kRateDecimals = 6;
// Price times quantity has 4 + 6 = 10 decimals; the rate adds 6 and the percent 2, which makes 18.
// The tax therefore needs no division, and the value alone is scaled up before the sum.
const Wide kValueToSum = Wide(100000000); // 10^-10 -> 10^-18
const Wide kSumToCents = Wide(10000000000000000LL); // 10^-18 -> 10^-2

// Works on the magnitude so that halves move away from zero on both sides: 1.005 gives 101 cents
// and -1.005 gives -101.
std::int64_t roundedCents(Wide sum)
{
    const bool negative = sum < 0;
    Wide magnitude = negative ? -sum : sum;
    Wide cents = magnitude / kSumToCents;
    if ((magnitude % kSumToCents) * 2 >= kSumToCents)
        ++cents;
    return std::int64_t(negative ? -cents : cents);
}

// True means the product did not fit, and out must then not be used.
bool mulOverflows(Wide a, Wide b, Wide* out)
{
    return __builtin_mul_overflow(a, b, out);
}

} // namespace

QString CentsText(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Adding 1 before the negation lets even the lowest 64-bit value through: -150 becomes 149 +
    // 1.
    const std::uint64_t magnitude = negative ? std::uint64_t(-(cents + 1)) + 1 : std::uint64_t(cents);
    // The sign is written apart because the whole part can be 0: -50 cents reads -0.50. Cents are
    // padded, so 105 reads 1.05.
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
}

QString DocumentTotals::totalText() const
{
    return CentsText(totalCents);
}

QString DocumentTotals::taxText() const
{
    return CentsText(taxCents);
}

QString AmountText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("0.00");
    bool ok = false;
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("0.00");
    // The stored amount has at most four decimals; read it as such.
    const std::int64_t tenThousandths = std::llround(v * 10000.0);
    const bool negative = tenThousandths < 0;
    std::int64_t magnitude = negative ? -tenThousandths : tenThousandths;
    // 1.005 arrives as 10050, which is 100 cents and a rest of 50, so it becomes 101.
    std::int64_t cents = magnitude / 100 + ((magnitude % 100) >= 50 ? 1 : 0);
    return CentsText(negative ? -cents : cents);
}

DocumentTotals CalculateTotals(const std::vector<LineAmounts>& lines)
{
    Wide total = 0;
    Wide tax = 0;
    long double fallbackTotal = 0;
    long double fallbackTax = 0;
    bool overflow = false;
    for (const LineAmounts& line : lines) {
        const Wide price = scaled(line.unitPrice, kPriceDecimals);
        const Wide quantity = scaled(line.quantity, kQuantityDecimals);
        const Wide rate = scaled(line.salesTax, kRateDecimals);
        Wide value = 0, lineTax = 0, valueAtSum = 0;
        // The steps run left to right and stop at the first overflow; the flag then keeps later
        // lines out of the broken sums. For 3 x 0.334 at 10 percent, 3340 x 3000000 stands for
        // 1.002 and the tax for 0.1002, so the results are 110 and 10 cents.
        if (!overflow
            && (mulOverflows(price, quantity, &value) || mulOverflows(value, rate, &lineTax)
                || mulOverflows(value, kValueToSum, &valueAtSum)
                || __builtin_add_overflow(total, valueAtSum, &total)
                || __builtin_add_overflow(total, lineTax, &total)
                || __builtin_add_overflow(tax, lineTax, &tax)))
            overflow = true;
        // Amounts too large for exact sums (far beyond any purchase) are
        // added in extended precision instead.
        const long double v = (long double)line.unitPrice.toDouble() * line.quantity.toDouble();
        const long double t = v * line.salesTax.toDouble() / 100.0L;
        // Added up from the first line on, because an overflow at a later line needs the sum of
        // the earlier ones too.
        fallbackTotal += v + t;
        fallbackTax += t;
    }
    DocumentTotals result;
    if (!overflow) {
        result.totalCents = roundedCents(total);
        result.taxCents = roundedCents(tax);
    } else {
        result.totalCents = std::int64_t(std::llroundl(fallbackTotal * 100.0L));
        result.taxCents = std::int64_t(std::llroundl(fallbackTax * 100.0L));
    }
    return result;
}

DocumentTotals CalculateOrderTotals(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTables& t = Tables(kind);
    std::vector<LineAmounts> lines;
    // The selected columns must stay in the order of the LineAmounts fields, which are filled by
    // position.
    auto rs = database.OpenRecordset(QStringLiteral("SELECT UnitPrice, Quantity, SalesTax FROM [%1] WHERE [%2] = ?")
                                         .arg(t.items, t.key),
                                     db::RecordsetType::Snapshot, {owner});
    for (; !rs->AtEOF(); rs->MoveNext())
        lines.push_back({rs->Value(0), rs->Value(1), rs->Value(2)});
    rs->Close();
    return CalculateTotals(lines);
}

// Has to run after the lines were changed, since it sums what is stored at that moment. A document
// without lines gets 0 in both columns.
DocumentTotals StoreTotals(db::Database& database, DocKind kind, std::int32_t owner)
{
    const DocumentTotals totals = CalculateOrderTotals(database, kind, owner);
    const DocumentTables& t = Tables(kind);
    database.Execute(QStringLiteral("UPDATE [%1] SET SalesTax = ?, TotalCost = ? WHERE [%2] = ?").arg(t.table, t.key),
                     {totals.tax(), totals.total(), owner});
    return totals;
}

} // namespace orvane::purchasing
