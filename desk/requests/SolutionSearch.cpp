/*
 * Turns the search criteria into one parameterised Select over closed requests, solutions or both.
 * BuildSolutionQuery picks the tables, and Conditions writes the Where clause while it appends
 * each value to the parameter list, so the question marks and the values stay in step. The
 * database is not touched here.
 */
#include "desk/requests/SolutionSearch.h"

#include <QRegularExpression>

namespace orvane {

namespace {

// The brackets are needed for names such as Sub-Department, whose hyphen Jet would read as a minus
// sign.
QString Bracketed(const QString& column)
{
    return QLatin1Char('[') + column + QLatin1Char(']');
}

// The conditions of one table, and their values in order.
QString Conditions(const SolutionCriteria& criteria, QVariantList& parameters)
{
    QStringList parts;
    // Going through the field table fixes the order of the conditions, which a hash would not, and
    // ignores any column the table lacks.
    for (const SolutionField& field : SolutionFields()) {
        const QString column = QString::fromLatin1(field.column);
        const QString value = criteria.values.value(column);
        if (value.isEmpty())
            continue;
        parts << Bracketed(column) + QStringLiteral(" = ?");
        parameters << value;
    }
    const QStringList words = KeyWords(criteria.keyWords);
    if (!words.isEmpty()) {
        QStringList likes;
        for (const QString& word : words) {
            likes << QStringLiteral("[Description] Like ?");
            parameters << ContainsPattern(word);
        }
        // The parentheses keep an Or between key words from escaping the other conditions, as And
        // binds tighter. A product and two words with anyWord give: [Product] = ? And
        // ([Description] Like ? Or [Description] Like ?).
        parts << QLatin1Char('(') + likes.join(criteria.anyWord ? QStringLiteral(" Or ") : QStringLiteral(" And "))
                + QLatin1Char(')');
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" And "));
}

} // namespace

const std::array<SolutionField, 9>& SolutionFields()
{
    static const std::array<SolutionField, 9> fields = {{
        {"requesttypes", "RequestType", "RequestType"},
        {"systemcodes", "System", "SystemCode"},
        {"productcodes", "Product", "Product"},
        {"departments", "Department", "Department"},
        {"SubDept", "Sub-Department", "SubDept"},
        {"locations", "Location", "Location"},
        {"userid", "UserId", ""},
        {"ItemId", "ItemId", ""},
        {"rescodes", "ResolutionCode", "ResolutionCode"},
    }};
    return fields;
}

QStringList KeyWords(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList words;
    for (const QString& line : text.split(lineBreak))
        if (!line.isEmpty())
            words << line;
    return words;
}

QString ContainsPattern(const QString& word)
{
    QString pattern = QStringLiteral("*");
    for (const QChar c : word) {
        // A wildcard in brackets stands for itself, so "a*b" becomes "*a[*]b*".
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern + QLatin1Char('*');
}

SolutionQuery BuildSolutionQuery(const SolutionCriteria& criteria)
{
    SolutionQuery q;
    switch (criteria.source) {
    case SolutionSource::ClosedRequests:
        q.statement = QStringLiteral("SELECT * FROM Completed_Requests") + Conditions(criteria, q.parameters)
            + QStringLiteral(" ORDER BY RequestNo");
        break;
    case SolutionSource::Solutions:
        q.statement = QStringLiteral("SELECT * FROM Solutions") + Conditions(criteria, q.parameters)
            + QStringLiteral(" ORDER BY SolutionId");
        break;
    case SolutionSource::Both:
        // Each half has its own question marks, so the values are appended twice. Both calls
        // append the same list, so it does not matter which runs first. A union needs the same
        // number of columns from both tables.
        q.statement = QStringLiteral("SELECT * FROM Completed_Requests") + Conditions(criteria, q.parameters)
            + QStringLiteral(" UNION ALL SELECT * FROM Solutions") + Conditions(criteria, q.parameters);
        break;
    }
    return q;
}

} // namespace orvane
