/*
 * Builds and checks the Jet Select statements that list a table's rows. BuildFilterStatement turns
 * a FilterQuery into a Where part, joins the login restriction where one applies, adds the order
 * and passes the result through ReadOnlyStatementError. KeepsLoginRestriction works the other way:
 * it accepts only the layout that BuildFilterStatement writes, so the two must change together.
 * The other functions quote names and values for such statements or read saved criteria and column
 * values from the database. Typed input that does not fit comes back as a message text, not as an
 * exception.
 */
#include "common/FilterSql.h"

#include "common/Binding.h"

#include "common/CriteriaWhere.h"
#include "common/InputForm.h"
#include "common/Session.h"
#include "db/DbError.h"
#include "db/JetSql.h"
#include "db/JetValue.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace orvane {

namespace {

const QString kBadDate = QStringLiteral("The entered date/time is invalid.  Please try again.");

// Reads by the C locale, so the decimal sign is a point whatever the regional settings: "1.5"
// passes, "abc" and an empty text do not.
bool ReadsAsNumber(const QString& text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    // "inf" and "nan" read as doubles but are no numbers in a statement.
    return ok && std::isfinite(number);
}

bool ReadsAsYesNo(const QString& text)
{
    static const QStringList words{QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("Yes"),
                                   QStringLiteral("No"), QStringLiteral("On"), QStringLiteral("Off")};
    return words.contains(text.trimmed(), Qt::CaseInsensitive) || ReadsAsNumber(text);
}

// The date in Medium Date form when that reads back as the same day (its
// two-digit year covers 1930 to 2029), else in the four-digit Short Date.
QString DateLiteralText(const QDateTime& when)
{
    const QString medium = db::jet::Format(when, QStringLiteral("Medium Date"));
    const auto back = db::jet::ParseDate(medium);
    // 5 March 1925 fails this test: written with the year 25 it reads back as 2025, so the
    // four-digit form is used.
    if (back && back->date() == when.date())
        return medium;
    return db::jet::Format(when, QStringLiteral("Short Date"));
}

const QString kRefusal = QStringLiteral("Only a single Select statement that reads records can be run here; "
                                        "statements that change, add or delete records or tables are not run.");

// A ";" outside quotes, brackets and date literals with more text after it.
bool HasSecondStatement(const QString& text)
{
    // Null while the scan is outside a quoted part, otherwise the character that ends the part. A
    // doubled quote needs no case of its own: in 'O''Brien' the second quote closes the literal
    // and the third opens it again at once.
    QChar closing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        // The first ";" outside such a part settles the answer: "Select 1;" and "Select 1;;" count
        // as one statement, "Select 1; Select 2" as two.
        if (c == u'\'' || c == u'"' || c == u'#')
            closing = c;
        else if (c == u'[')
            closing = u']';
        else if (c == u';')
            return !text.mid(i + 1).trimmed().isEmpty() && text.mid(i + 1).trimmed() != QLatin1String(";");
    }
    return false;
}

} // namespace

QStringList SavedFilterNames(db::Database& database, const QString& table)
{
    QStringList names;
    const QString prefix = table.left(10);
    auto saved = database.OpenRecordset(QStringLiteral("Filters"), db::RecordsetType::Table);
    saved->SetIndex(QStringLiteral("PrimaryKey"));
    // Seek works on the index set just before. It lands on the first key not below the prefix, and
    // since the index keeps equal prefixes together, the loop can stop at the first row with
    // another prefix.
    saved->Seek(QStringLiteral(">="), QVariantList{prefix, QString()});
    while (!saved->NoMatch() && !saved->AtEOF() && saved->Text(0).compare(prefix, Qt::CaseInsensitive) == 0) {
        names << saved->Text(1);
        saved->MoveNext();
    }
    return names;
}

std::optional<QString> SavedFilterCriteria(db::Database& database, const QString& table, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    auto saved = database.OpenRecordset(QStringLiteral("Filters"), db::RecordsetType::Table);
    saved->SetIndex(QStringLiteral("PrimaryKey"));
    saved->Seek(QStringLiteral("="), QVariantList{table.left(10), name});
    if (saved->NoMatch())
        return std::nullopt;
    return saved->Text(2);
}

QStringList DistinctValues(db::Database& database, const QString& table, const QString& field)
{
    const auto def = database.SharedDef(table);
    const db::FieldDef* column = def->field(field);
    if (!column)
        throw db::Error(db::err::UnknownName, field);
    auto values = database.OpenRecordset(QStringLiteral("SELECT DISTINCT ") + JetName(column->name)
                                             + QStringLiteral(" FROM ") + JetName(def->name),
                                         db::RecordsetType::Snapshot);
    QStringList list;
    for (; !values->AtEOF(); values->MoveNext()) {
        const QString text = values->Text(0);
        // DISTINCT keeps Null as a value of its own, so it has to be dropped here along with blank
        // texts.
        if (!values->Value(0).isNull() && !text.trimmed().isEmpty())
            list << text;
    }
    // The order is that of text, not of numbers: "10" stands before "9".
    list.sort();
    return list;
}

QString JetName(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString SqlTextLiteral(const QString& value)
{
    // O'Brien becomes 'O''Brien'; without the doubling, the quote in the name would end the
    // literal early.
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Text and memo values keep their outer spaces, which belong to the value; the other types are
// trimmed. An empty value is a valid text literal but fails as a number or yes/no.
ConditionValue ConditionValueText(db::FieldType type, const QString& value)
{
    ConditionValue out;
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Memo:
        out.ok = true;
        out.text = SqlTextLiteral(value);
        return out;
    case db::FieldType::Date: {
        const auto when = db::jet::ParseDate(value.trimmed());
        if (!when) {
            out.error = kBadDate;
            return out;
        }
        out.ok = true;
        out.text = QLatin1Char('#') + DateLiteralText(*when) + QLatin1Char('#');
        return out;
    }
    case db::FieldType::Boolean:
        out.ok = ReadsAsYesNo(value);
        break;
    default:
        out.ok = ReadsAsNumber(value);
        break;
    }
    if (out.ok)
        out.text = value.trimmed();
    else
        out.error = QStringLiteral("The entered value is not a number.  Please try again.");
    return out;
}

QString ReadOnlyStatementError(const QString& jetSql)
{
    const QString text = jetSql.trimmed();
    // Takes the letters before the first other character, so "Select*From" still gives "Select",
    // while a text that opens with a parenthesis gives an empty word and is refused.
    if (text.section(QRegularExpression(QStringLiteral("[^A-Za-z]")), 0, 0).compare(QLatin1String("Select"), Qt::CaseInsensitive) != 0)
        return kRefusal;
    if (HasSecondStatement(text))
        return kRefusal;
    QString sql;
    try {
        sql = db::jet::TranslateStatement(text);
    } catch (const db::Error&) {
        return QString();
    }
    // A make-table query comes out as CREATE TABLE ... AS SELECT.
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0);
    if (first.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
        return kRefusal;
    return QString();
}

bool IsLoginRestrictedTable(const QString& table)
{
    static const QStringList tables{QStringLiteral("Current_Requests"), QStringLiteral("Items"),
                                    QStringLiteral("Requisitions"), QStringLiteral("Orders")};
    return tables.contains(table, Qt::CaseInsensitive);
}

FilterStatement BuildFilterStatement(const FilterQuery& query)
{
    FilterStatement out;
    QString where = query.criteria.isEmpty() ? QString() : BuildCriteriaWhere(query.criteria);
    const bool restricted
        = !query.loginField.isEmpty() && (query.restrictTable || IsLoginRestrictedTable(query.table));
    if (restricted) {
        const QString restriction = LoginRestrictionText(query.loginField, query.loginValue);
        // The criteria's text is taken to begin with " Where ", which is cut off before the
        // parentheses go on. They matter because And binds tighter than Or: [a] = 1 Or [b] = 2
        // becomes ([a] = 1 Or [b] = 2) And ([f] = 'x'); without them, rows with [a] = 1 would pass
        // whatever their [f].
        if (where.isEmpty()) {
            where = QStringLiteral(" Where ") + restriction;
        } else {
            // Only a complete condition may stand beside the restriction:
            // unbalanced parentheses or quotes could otherwise reach past it.
            const QString body = where.mid(QStringLiteral(" Where ").size());
            try {
                db::jet::TranslateExpression(body);
            } catch (const db::Error& e) {
                // An unknown function leaves a complete condition: the
                // error is told when the statement runs.
                if (e.number() != db::err::UndefinedFunction) {
                    out.error = QStringLiteral("Unable to process query.  The criteria do not form a complete condition.")
                                + QStringLiteral("\n\n") + e.text();
                    return out;
                }
            }
            where = QStringLiteral(" Where (") + body + QStringLiteral(") And ") + restriction;
        }
    }

    QString order;
    // The key comes last to give rows with equal order values a fixed sequence, and it stays
    // ascending even after Desc. When the key alone orders the rows, descending has no effect.
    if (!query.orderField.isEmpty() && query.orderField != QLatin1String("(none)")) {
        order = QStringLiteral(" Order By ") + JetName(query.orderField);
        if (query.descending)
            order += QStringLiteral(" Desc ");
        if (query.orderField != query.keyField)
            order += QStringLiteral(", ") + JetName(query.keyField);
    } else {
        order = QStringLiteral(" Order By ") + JetName(query.keyField);
    }

    out.statement = QStringLiteral("Select * From ") + JetName(query.table) + where + order;
    // Runs on the finished text, so the criteria are covered whether or not a restriction was
    // joined. A refused statement is emptied, which leaves a caller nothing to run.
    out.error = ReadOnlyStatementError(out.statement);
    out.ok = out.error.isEmpty();
    if (!out.ok)
        out.statement.clear();
    return out;
}

QString LoginRestrictionText(const QString& field, const QString& value)
{
    return QLatin1Char('(') + JetName(field) + QStringLiteral(" = ") + SqlTextLiteral(value) + QLatin1Char(')');
}

bool KeepsLoginRestriction(const QString& statement, const QString& table, const QString& restriction)
{
    QString text = statement.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    const QString frame = QStringLiteral("Select * From ") + JetName(table) + QStringLiteral(" Where ");
    if (!text.startsWith(frame, Qt::CaseInsensitive))
        return false;
    const QString rest = text.mid(frame.size());
    // Only an order part may follow: it orders the rows, it cannot add any.
    static const QRegularExpression orderPart(
        QStringLiteral(R"(^(\s+Order\s+By\s+\[[^\]]+\](\s+(Asc|Desc))?\s*(,\s*\[[^\]]+\](\s+(Asc|Desc))?\s*)*)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression joined(QStringLiteral(R"(\)\s+And\s+$)"), QRegularExpression::CaseInsensitiveOption);
    // The restriction's text can also occur inside the criteria, so each occurrence is tried until
    // one has only an order part after it and a proper head before it. The search is exact, letter
    // case included.
    for (qsizetype at = rest.indexOf(restriction); at >= 0; at = rest.indexOf(restriction, at + 1)) {
        if (!orderPart.match(rest.mid(at + restriction.size())).hasMatch())
            continue;
        const QString head = rest.left(at);
        if (head.isEmpty())
            return true;
        const auto connective = joined.match(head);
        if (!head.startsWith(u'(') || !connective.hasMatch())
            continue;
        // In the head "([a] = 1) And " the match starts at 8, so the seven characters from 1 on
        // give "[a] = 1". Translating that part alone turns down "(x) Or (y) And ", which opens
        // and closes as required but whose inner "x) Or (y" is no complete expression.
        const QString body = head.mid(1, connective.capturedStart() - 1);
        try {
            db::jet::TranslateExpression(body);
            return true;
        } catch (const db::Error& e) {
            // A whole expression that calls an unknown function: the
            // restriction holds, the error is told when it runs.
            if (e.number() == db::err::UndefinedFunction)
                return true;
        }
    }
    return false;
}

bool SetCheckedRecordSource(ui::Form& window, QString& statement, bool restrictOwnTable)
{
    return SetRecordSource(window, statement, {}, restrictOwnTable);
}

} // namespace orvane
