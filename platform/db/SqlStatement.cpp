/*
 * Wraps SQLite's prepared statements, one-off SQL and savepoints for the database layer, and turns
 * each SQLite failure into an Error with a Jet number and Jet's wording. A Statement is prepared
 * in its constructor, given values by Bind or BindAll, run row by row with Step, read through the
 * Column methods, and Reset before it is bound and run again. Failures from preparing, binding,
 * stepping and Exec meet in SqliteError, which reads the connection's last error message, so it
 * must be called before anything else on that connection can replace the message. Savepoint groups
 * several changes so that they are kept together or undone together.
 */
#include "SqlStatement.h"

#include "JetValue.h"
#include "ReadRestrictionHooks.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace db::detail {

// Doubling the inner quotes keeps a name with a quote in it as one identifier: a"b becomes "a""b".
// Doubling has to come before the outer quotes are added, or those would be doubled too.
QString QuoteId(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteLiteral(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is written as -1, Jet's own value for it, and Bind does the same, so a comparison
        // with a stored flag gives the same result by either route.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough for any double to be read back as the same value: 0.1
        // is written as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// The argument fills %1 where the message has one, and messages without a placeholder ignore it.
// An unknown number returns the argument itself as the text, so a caller can pass its own wording.
QString JetText(int number, const QString& arg)
{
    switch (number) {
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::NoCurrentRecord: return QStringLiteral("No current record.");
    case err::DuplicateKey:
        return QStringLiteral("The changes you requested to the table were not successful because they "
                              "would create duplicate values in the index, primary key, or relationship.  "
                              "Change the data in the field or fields that contain duplicate data, remove "
                              "the index, or redefine the index to permit duplicate entries and try again.");
    case err::FileNotFound: return QStringLiteral("Could not find file '%1'.").arg(arg);
    case err::CannotOpen:
        return QStringLiteral("The database engine cannot open the file '%1'.  It is already opened "
                              "exclusively by another user, or you need permission to view its data.").arg(arg);
    // The argument here is the number of missing values, not a name, and it counts as 1 when left
    // out. BindAll passes the real shortfall.
    case err::SyntaxError: return QStringLiteral("Too few parameters. Expected %1.").arg(arg.isEmpty() ? QStringLiteral("1") : arg);
    case err::SyntaxErrorInExpression: return QStringLiteral("Syntax error in query expression '%1'.").arg(arg);
    case err::TableNotFound:
        return QStringLiteral("The database engine cannot find the input table or query '%1'.  Make sure "
                              "it exists and that its name is spelled correctly.").arg(arg);
    case err::FieldNotFound: return QStringLiteral("Item not found in this collection.");
    case err::UnknownName:
        return QStringLiteral("The Microsoft Jet database engine does not recognize '%1' as a valid field name or expression.")
            .arg(arg);
    case err::NotUpdatable: return QStringLiteral("Cannot update.  Database or object is read-only.");
    case err::UpdateWithoutEdit: return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case err::RecordDeleted: return QStringLiteral("Record is deleted.");
    case err::ChangedByAnotherUser:
        return QStringLiteral("The database engine stopped the process because you and another user are "
                              "attempting to change the same data at the same time.");
    case err::Locked: return QStringLiteral("Couldn't update; currently locked by another user.");
    case err::FieldRequired:
        return QStringLiteral("The field '%1' can't contain a Null value because the Required property for "
                              "this field is set to True.  Enter a value in this field.").arg(arg);
    case err::ZeroLengthNotAllowed: return QStringLiteral("Field '%1' can't be a zero-length string.").arg(arg);
    case err::DataTypeMismatch: return QStringLiteral("Data type mismatch in criteria expression.");
    case err::ValueTooBig:
        return QStringLiteral("The field is too small to accept the amount of data you attempted to add.  "
                              "Try inserting or pasting less data.");
    case err::InvalidIndex: return QStringLiteral("'%1' is not an index in this table.").arg(arg);
    case err::InvalidArgument: return QStringLiteral("Invalid argument.");
    case err::TableExists: return QStringLiteral("Table '%1' already exists.").arg(arg);
    case err::NoTransaction:
        return QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.");
    case err::NullInIndex: return QStringLiteral("Index or primary key cannot contain a Null value.");
    case err::FieldExists: return QStringLiteral("Cannot define field more than once.");
    case err::NotSupported: return QStringLiteral("Operation is not supported for this type of object.");
    case err::IndexExists: return QStringLiteral("Index already exists.");
    case err::ObjectClosed: return QStringLiteral("Object invalid or no longer set.");
    case err::UnrecognizedFormat: return QStringLiteral("Unrecognized database format '%1'.").arg(arg);
    default: return arg.isEmpty() ? QStringLiteral("Reserved error; there is no message for this error.") : arg;
    }
}

void Throw(int number, const QString& arg)
{
    throw Error(number, JetText(number, arg));
}

// Takes the first match, from the most specific sign to the most general. The result code decides
// where it can; SQLite reports missing tables, missing columns and bad syntax with one general
// code, so those are told apart by the message text. Whatever matches nothing becomes err::Other
// with SQLite's own message.
Error SqliteError(sqlite3* db, int rc, const QString& sql)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte of an extended code is its primary code: 2067 (SQLITE_CONSTRAINT_UNIQUE) gives
    // 19 (SQLITE_CONSTRAINT). Tests on primary accept a whole family of codes, while tests on rc
    // need the exact extended one.
    const int primary = rc & 0xff;

    // The layer's own triggers raise "orvane:<number>:<Table.Field>".
    static const QRegularExpression raised(QStringLiteral("^orvane:(\\d+):(.*)$"));
    // This has to come before the tests on codes, because a trigger's RAISE arrives as a
    // constraint failure and its number is found only in the message. The second group runs to the
    // end of the text, so a colon in a field name is kept.
    const auto m = raised.match(msg);
    if (m.hasMatch()) {
        const int number = m.captured(1).toInt();
        return Error(number, JetText(number, m.captured(2)));
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Error(err::Locked, JetText(err::Locked));
    if (primary == SQLITE_READONLY)
        return Error(err::NotUpdatable, JetText(err::NotUpdatable));
    if (primary == SQLITE_MISMATCH || rc == SQLITE_CONSTRAINT_DATATYPE)
        return Error(err::DataTypeMismatch, JetText(err::DataTypeMismatch));
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return Error(err::DuplicateKey, JetText(err::DuplicateKey));
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        // SQLite's text reads "NOT NULL constraint failed: Orders.ShipDate"; everything after the
        // first ": " is taken, giving Orders.ShipDate.
        QString field = msg.section(QStringLiteral(": "), 1);
        return Error(err::FieldRequired, JetText(err::FieldRequired, field));
    }
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return Error(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()));
    if (primary == SQLITE_CANTOPEN)
        return Error(err::CannotOpen, JetText(err::CannotOpen, db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()));
    if (msg.startsWith(QLatin1String("no such table: "))) {
        // 15 is the length of "no such table: " with its final space. The schema prefix is then
        // cut, so main.Orders is reported as Orders.
        QString table = msg.mid(15);
        if (table.startsWith(QLatin1String("main.")))
            table = table.mid(5);
        return Error(err::TableNotFound, JetText(err::TableNotFound, table));
    }
    // Jet takes a name it cannot resolve for a parameter without a value, so an unknown column is
    // reported as "Too few parameters. Expected 1."
    if (msg.startsWith(QLatin1String("no such column")))
        return Error(err::SyntaxError, JetText(err::SyntaxError));
    if (primary == SQLITE_ERROR && (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input"))
                                    || msg.contains(QLatin1String("no such function")) || msg.contains(QLatin1String("wrong number of arguments"))))
        return Error(err::SyntaxError, QStringLiteral("Syntax error in SQL statement (%1).").arg(msg));
    if (primary == SQLITE_RANGE)
        return Error(err::SyntaxError, JetText(err::SyntaxError));
    Q_UNUSED(sql);
    return Error(err::Other, msg);
}

void ThrowSqlite(sqlite3* db, int rc, const QString& sql)
{
    throw SqliteError(db, rc, sql);
}

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql)
{
    if (!db)
        Throw(err::ObjectClosed);
    // Must stay a named variable: tail points into these bytes and is read after the prepare.
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    ReadRestriction::Hooks::StatementStart(db);
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        // A constructor that throws never gets its destructor run, so the handle is finalized by
        // hand before each throw that could leave one behind.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // A refused function comes back as a plain error.
        if (rc == SQLITE_AUTH || ReadRestriction::Hooks::Refused(db))
            throw ReadRestriction::Hooks::Refusal(db);
        ThrowSqlite(db, rc, sql);
    }
    if (!m_stmt)   // only white space or a comment
        throw Error(err::SyntaxError, QStringLiteral("Invalid SQL statement."));
    if (tail && *tail) {
        // One statement at a time, as Jet takes them; a trailing ";" is fine.
        QByteArray rest(tail);
        // SQLite compiles the first statement and leaves tail just behind its semicolon. "SELECT
        // 1;" leaves nothing and passes, while "SELECT 1; SELECT 2" leaves a second statement and
        // is refused.
        if (!rest.trimmed().isEmpty() && rest.trimmed() != ";") {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw Error(err::SyntaxError, QStringLiteral("Characters found after end of SQL statement."));
        }
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

// Parameters are numbered from 1. SQLite refuses to bind while a run is under way, so call Reset
// first when the statement has been stepped.
void Statement::Bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local buffer is
            // gone when Bind returns, long before Step reads the value; the text cases below rely
            // on the same copy.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime: {
            // Dates given as parameters take the storage form.
            const QDateTime dt = value.typeId() == QMetaType::QDate ? db::jet::WallClock(value.toDate())
                               : value.typeId() == QMetaType::QTime ? db::jet::WallClock(QDate(1899, 12, 30), value.toTime())
                                                                     : value.toDateTime();
            const QByteArray text = db::jet::StorageDate(dt).toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        ThrowSqlite(m_db, rc, m_sql);
}

// With 3 parameters and 1 value this throws "Too few parameters. Expected 2." before binding
// anything. Surplus values are ignored.
void Statement::BindAll(const QVariantList& values)
{
    const int expected = ParameterCount();
    if (values.size() < expected)
        Throw(err::SyntaxError, QString::number(expected - values.size()));
    for (int i = 0; i < expected; ++i)
        Bind(i + 1, values.at(i));
}

// Sets every parameter to NULL. Reset does not do this: it keeps the old values for the next run.
void Statement::ClearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

// This is the highest parameter number, not the number of places used: a statement whose only
// parameter is ?3 gives 3.
int Statement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

// True means a row is ready for the Column methods, false that the run is complete. Stepping again
// after false starts the statement anew, so a loop must stop there.
bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step may return only the primary code, and 19 alone cannot tell a duplicate key from a
    // missing required value. The extended code can, so it is preferred unless it is 0.
    const int code = sqlite3_extended_errcode(m_db);
    Error e = SqliteError(m_db, code ? code : rc, m_sql);
    // The Error is built first, while the connection still holds this step's message. The reset
    // then ends the failed run, so the statement can be bound and run again.
    sqlite3_reset(m_stmt);
    throw e;
}

void Statement::Reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

// Follows the type of the value in the current row, not the column's declared type: a flag comes
// back as the integer -1 or 0, a stored date as text, and NULL as an invalid QVariant. Call it
// only after Step has returned true.
QVariant Statement::Column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        // The length is asked after the text pointer, since fetching the text can convert the
        // value and change its size. The copy is needed because SQLite's pointer lasts only until
        // the next step or reset.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    default: return QVariant();
    }
}

// SQLite converts what is not an integer, and NULL reads as 0; ask ColumnType first where the two
// must be told apart.
qint64 Statement::ColumnInt(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

int Statement::ColumnType(int i) const
{
    return sqlite3_column_type(m_stmt, i);
}

QString Statement::ColumnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

// Looks through aliases to the real table. For SELECT c.Name AS N FROM Customers AS c, ColumnName
// gives N, this gives Customers and ColumnOrigin gives Name. A computed column has no source and
// gives an empty string.
QString Statement::ColumnTable(int i) const
{
    const char* t = sqlite3_column_table_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::ColumnOrigin(int i) const
{
    const char* t = sqlite3_column_origin_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

// Empty for an expression, and also for a table column declared without a type.
QString Statement::ColumnDecltype(int i) const
{
    const char* t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

// True from the first step until the run completes or is reset, which is while the statement can
// still hold a read open.
bool Statement::Busy() const
{
    return sqlite3_stmt_busy(m_stmt) != 0;
}

// True also for BEGIN, COMMIT and SAVEPOINT, which do not themselves write to the file.
bool Statement::ReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

// Runs all statements in the text and discards any rows. When one fails, those before it stay done
// unless an enclosing transaction or savepoint is rolled back.
void Exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The message can be freed at once because SqliteError reads its own copy from the connection.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        ThrowSqlite(db, sqlite3_extended_errcode(db), sql);
}

// Outside a transaction this opens one, and the matching RELEASE commits it. The name is the same
// each time and SQLite picks the newest savepoint of that name, so nested ones must end in reverse
// order, as scoped objects do.
Savepoint::Savepoint(sqlite3* db) : m_db(db)
{
    Exec(m_db, QStringLiteral("SAVEPOINT orvane_change"));
}

Savepoint::~Savepoint()
{
    if (!m_done) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
        // remove it. Both go straight to sqlite3_exec because Exec throws, which a destructor must
        // not do.
        sqlite3_exec(m_db, "ROLLBACK TO orvane_change", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE orvane_change", nullptr, nullptr, nullptr);
    }
}

void Savepoint::Release()
{
    Exec(m_db, QStringLiteral("RELEASE orvane_change"));
    // Set only after the release has succeeded. If it throws, for instance because the commit
    // finds the file locked, the destructor still rolls the changes back.
    m_done = true;
}

} // namespace db::detail
