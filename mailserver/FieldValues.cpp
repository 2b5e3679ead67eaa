/*
 * Converts the text of one field line into a value of the column's type, or refuses it with
 * nullopt; a text that is too long is refused, not cut. Numbers are read in the C locale, so the
 * machine's regional settings do not change their meaning. IsKeyColumn is a separate test on the
 * table definition, which ValueForField does not apply, so a caller has to make it itself.
 */
#include "FieldValues.h"

#include "db/JetValue.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

// Rounds first and checks the range after, so for a byte "255.4" gives 255, while "255.5" becomes
// 256 and is refused. The whole trimmed text must be a number: "12 days" is refused.
std::optional<QVariant> WholeNumber(const QString& text, double low, double high)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < low || rounded > high)
        return std::nullopt;
    return QVariant::fromValue<qint64>(static_cast<qint64>(rounded));
}

// Dates as the database layer reads them everywhere (month first), so a
// field line means what the server's own reports and the desk show.
std::optional<QVariant> DateValue(const QString& text)
{
    if (const std::optional<QDateTime> dt = db::jet::ParseDate(text.trimmed().simplified()))
        return QVariant(*dt);
    return std::nullopt;
}

} // namespace

std::optional<QVariant> ValueForField(const db::FieldDef& field, const QString& text)
{
    using db::FieldType;
    switch (field.type) {
    case FieldType::Text: {
        // A size of zero or less counts as 50.
        const int size = field.size > 0 ? field.size : 50;
        if (text.size() > size)
            return std::nullopt;
        // An empty text needs both allowZeroLength and a column that is not required; blanks are
        // not trimmed here and count as text.
        if (text.isEmpty() && (!field.allowZeroLength || field.required))
            return std::nullopt;
        return QVariant(text);
    }
    case FieldType::Memo:
        if (text.isEmpty() && (!field.allowZeroLength || field.required))
            return std::nullopt;
        return QVariant(text);
    case FieldType::Byte:
        return WholeNumber(text, 0, 255);
    case FieldType::Integer:
        return WholeNumber(text, -32768, 32767);
    case FieldType::Long:
        return WholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency: {
        bool ok = false;
        const double value = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return QVariant(value);
    }
    case FieldType::Boolean: {
        const QString t = text.trimmed().toLower();
        // True is given as -1, not 1; a non-zero number such as "2" also becomes -1.
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
            return QVariant::fromValue<qint64>(-1);
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off"))
            return QVariant::fromValue<qint64>(0);
        bool ok = false;
        const double value = QLocale::c().toDouble(t, &ok);
        if (!ok)
            return std::nullopt;
        return QVariant::fromValue<qint64>(value != 0 ? -1 : 0);
    }
    case FieldType::Date:
        return DateValue(text);
    case FieldType::Binary:
    case FieldType::LongBinary:
        return std::nullopt;
    }
    return std::nullopt;
}

bool IsKeyColumn(const db::TableDef& table, const QString& column)
{
    const db::IndexDef* key = table.primaryKey();
    if (!key)
        return false;
    for (QString f : key->fields) {
        // f is a copy, so dropping a leading '-' leaves the table definition as it was; "-Id" then
        // matches "ID".
        if (f.startsWith(QLatin1Char('-')))
            f.remove(0, 1);
        if (f.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace orvane
