/*
 * Runs a row-returning Jet query as a forward-only cursor. The constructor translates and binds
 * the SQL and notes each column's field type; Next then steps through the rows, and Value converts
 * the current row's stored values by those types. Once the rows end or a step throws, the query is
 * finished for good.
 */
#include "Query.h"

#include "Database.h"
#include "DbError.h"
#include "JetSql.h"
#include "JetValue.h"
#include "SqlStatement.h"

namespace db {

Query::Query(std::shared_ptr<Database> database, const QString& jetSql, const QVariantList& params, Values values)
    : m_database(std::move(database))
{
    m_statement = std::make_unique<detail::Statement>(m_database->handle(), jet::TranslateStatement(jetSql));
    if (!m_statement->ReadOnly() || m_statement->ColumnCount() == 0)
        throw Error(err::Other + 65, QStringLiteral("Cannot open an action query."));
    m_statement->BindAll(params);
    for (int i = 0; i < m_statement->ColumnCount(); ++i) {
        FieldType type = FieldType::Text;
        bool typed = false;
        const QString table = m_statement->ColumnTable(i);
        const QString origin = m_statement->ColumnOrigin(i);
        // An expression has no source column, so it stays untyped and its value comes back as
        // stored.
        if (values == Values::Typed && !table.isEmpty() && !origin.isEmpty()) {
            try {
                if (const FieldDef* field = m_database->SharedDef(table)->field(origin)) {
                    type = field->type;
                    typed = true;
                }
            } catch (const Error&) {
                // Not a table of the definitions: the value as stored.
            }
        }
        // Both lists grow together on every pass, since Value uses one index for both.
        m_types.push_back(type);
        m_typed.push_back(typed);
    }
}

Query::~Query()
{
    if (m_statement)
        m_statement->Reset();
}

bool Query::Next()
{
    // Stepping a reset SQLite statement would run the query again from its first row.
    if (m_done)
        return false;
    try {
        if (m_statement->Step())
            return true;
    } catch (...) {
        m_done = true;
        m_statement->Reset();
        throw;
    }
    m_done = true;
    m_statement->Reset();
    return false;
}

int Query::ColumnCount() const
{
    return m_statement->ColumnCount();
}

QVariant Query::Value(int column) const
{
    if (m_done || column < 0 || column >= int(m_types.size()))
        return QVariant();
    const QVariant stored = m_statement->Column(column);
    return m_typed[size_t(column)] ? jet::FromStorage(stored, m_types[size_t(column)]) : stored;
}

// Text is also the answer for untyped or out-of-range columns, so it does not prove that Value
// returns a string.
FieldType Query::ColumnType(int column) const
{
    return column >= 0 && column < int(m_types.size()) ? m_types[size_t(column)] : FieldType::Text;
}

} // namespace db
