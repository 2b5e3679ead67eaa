#include "Schema.h"

#include "SqlStatement.h"
#include "TextCollation.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace db::detail {

namespace {

QString Fields() { return QString::fromLatin1(FieldsMeta); }
QString Indexes() { return QString::fromLatin1(IndexesMeta); }

bool MetaExists(sqlite3* db)
{
    Statement s(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    ResetGuard g(s);
    s.Bind(1, Fields());
    return s.Step();
}

// SQLite index names are unique across the whole database, while here they need be unique only
// within a table. The prefix keeps them apart: index ByDate on Orders becomes "Orders:ByDate".
QString SqlIndexName(const QString& table, const QString& index)
{
    return table + QLatin1Char(':') + index;
}

// Index fields carry their direction in the name: "-Due" is Due descending. Strip the mark before
// comparing with a column name.
QString IndexFieldName(const QString& f) { return f.startsWith(QLatin1Char('-')) ? f.mid(1) : f; }

QVariant ParseDefault(const QVariant& dflt)
{
    if (dflt.isNull())
        return {};
    QString text = dflt.toString().trimmed();
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    // What is neither a quoted text nor a number, such as CURRENT_TIMESTAMP, is handed back as its
    // SQL text.
    return text;
}

// Builds the column clause shared by CREATE TABLE and ALTER TABLE ADD COLUMN. It writes no NOT
// NULL for a required field; that rule is left to the triggers, so a required column can be added
// to a table that already has rows.
QString ColumnSql(const FieldDef& f)
{
    QString sql = QuoteId(f.name) + QLatin1Char(' ') + DeclaredType(f);
    if (IsTextType(f.type))
        sql += CollateText();
    // An explicit default wins over the Boolean one. With ALTER TABLE, SQLite also shows the
    // default in rows that already exist, so an added yes/no column reads 0 there and not Null.
    if (f.defaultValue.isValid() && !f.defaultValue.isNull())
        sql += QStringLiteral(" DEFAULT ") + QuoteLiteral(f.defaultValue);
    else if (f.type == FieldType::Boolean)
        sql += QStringLiteral(" DEFAULT 0");   // yes/no is never Null
    return sql;
}

// Makes the trigger expression that refuses a save. ABORT undoes the failing statement and passes
// on the message, in the form "orvane:number:table.field", which carries the error number and the
// place. Table and field are filled in by one two-argument arg() call, so a "%3" inside a table
// name is not expanded again.
QString Raise(int number, const QString& table, const QString& field)
{
    return QStringLiteral("RAISE(ABORT, %1)")
        .arg(QuoteLiteral(QStringLiteral("orvane:%1:%2.%3").arg(number).arg(table, field)));
}

// DropTriggers finds the triggers by these names alone, so the kinds used here and there must
// match: "insert" and "update".
QString TriggerName(const QString& table, const char* kind)
{
    return table + QLatin1Char(':') + QLatin1String(kind);
}

// Runs before any SQL is issued, so a bad definition leaves the file as it was. Size 0 is accepted
// for Text and Binary and means the default that DefaultSize supplies.
void ValidateField(const FieldDef& f)
{
    if (f.name.trimmed().isEmpty())
        Throw(err::InvalidArgument);
    if (f.type == FieldType::Text && (f.size < 0 || f.size > 255))
        Throw(err::InvalidArgument);
    if (f.type == FieldType::Binary && (f.size < 0 || f.size > 255))
        Throw(err::InvalidArgument);
    if (f.autoIncrement && f.type != FieldType::Long)
        Throw(err::InvalidArgument);
}

} // namespace

bool IsHiddenTable(const QString& name)
{
    // The engine's own tables begin "MSys" exactly; "msys..." is a user's.
    return name.startsWith(QLatin1String("MSys")) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Does nothing once the metadata exists, and that includes leaving user_version alone: a file with
// older triggers must keep its older number, or RefreshOldTriggers would take it for current.
void EnsureMetaTables(sqlite3* db)
{
    if (MetaExists(db))
        return;
    // NOCASE on tbl and name makes the lookups below ignore ASCII case, and makes the primary key
    // treat "Id" and "ID" as one field, so INSERT OR REPLACE overwrites the row instead of adding
    // a second.
    Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, "
                            "type INTEGER NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL, "
                            "allow_zero INTEGER NOT NULL, auto_inc INTEGER NOT NULL, PRIMARY KEY (tbl, name))")
                 .arg(Fields()));
    Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, "
                            "sql_name TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, "
                            "fields TEXT NOT NULL, PRIMARY KEY (tbl, name))")
                 .arg(Indexes()));
    // Every trigger of a file the layer starts is written in today's form.
    Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(TriggerVersion));
}

// Gives the spelling stored in the file, or an empty string when there is no such table. "
// [orders] " finds Orders. Callers rely on that spelling, because some later lookups in
// sqlite_schema compare names with case.
QString RealTableName(sqlite3* db, const QString& name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    Statement s(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    ResetGuard g(s);
    s.Bind(1, n);
    return s.Step() ? s.Column(0).toString() : QString();
}

QStringList TableNames(sqlite3* db)
{
    Statement s(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name COLLATE NOCASE, name"));
    ResetGuard g(s);
    QStringList names;
    while (s.Step()) {
        const QString name = s.Column(0).toString();
        if (!IsHiddenTable(name))
            names << name;
    }
    return names;
}

bool IsTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

// Only Text and Binary use the given size: Text 20 stays 20, Text 0 becomes 50, Binary 0 becomes
// 255. The other types have a fixed size whatever was given, with 0 for Memo and LongBinary, which
// have no set length.
int DefaultSize(FieldType type, int given)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long:
    case FieldType::Single: return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::Date: return 8;
    case FieldType::Text: return given > 0 ? given : 50;
    case FieldType::Binary: return given > 0 ? given : 255;
    case FieldType::LongBinary:
    case FieldType::Memo: return 0;
    }
    return given;
}

// The two words serve two readers. The first names the field type; the second steers SQLite's
// column affinity, which it derives from substrings such as INT, TEXT, BLOB and REAL. "LONG
// INTEGER" is also not the exact word INTEGER, so a column declared so never becomes an alias of
// the rowid.
QString DeclaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Boolean: return QStringLiteral("YESNO INTEGER");
    case FieldType::Byte: return QStringLiteral("BYTE INTEGER");
    case FieldType::Integer: return QStringLiteral("SHORT INTEGER");
    case FieldType::Long: return QStringLiteral("LONG INTEGER");
    case FieldType::Currency: return QStringLiteral("CURRENCY REAL");
    case FieldType::Single: return QStringLiteral("SINGLE REAL");
    case FieldType::Double: return QStringLiteral("DOUBLE REAL");
    case FieldType::Date: return QStringLiteral("DATETIME TEXT");
    case FieldType::Binary: return QStringLiteral("BINARY BLOB");
    case FieldType::Text: return QStringLiteral("TEXT(%1)").arg(DefaultSize(f.type, f.size));
    case FieldType::LongBinary: return QStringLiteral("LONGBINARY BLOB");
    case FieldType::Memo: return QStringLiteral("MEMO TEXT");
    }
    return QStringLiteral("TEXT");
}

// Guesses a field from its declared type when there is no metadata for it, as with tables made by
// SQL text. The tests look for substrings, so the order matters: SMALLINT must be caught before
// INT, DATETIME TEXT before TEXT, and LONGTEXT before both TEXT and LONG. An unknown or empty type
// becomes Memo.
FieldDef InferField(const QString& name, const QString& declType)
{
    FieldDef f;
    f.name = name;
    const QString d = declType.toUpper();
    // Takes the first number after a parenthesis: VARCHAR(40) gives 40. DECIMAL(10,2) gives 10,
    // which DefaultSize then ignores because Double has a fixed size.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(d);
    const int size = m.hasMatch() ? m.captured(1).toInt() : 0;
    auto has = [&](const char* word) { return d.contains(QLatin1String(word)); };
    if (has("YESNO") || has("BIT") || has("BOOL") || has("LOGICAL"))
        f.type = FieldType::Boolean;
    else if (has("BYTE") || has("TINYINT"))
        f.type = FieldType::Byte;
    else if (has("SHORT") || has("SMALLINT"))
        f.type = FieldType::Integer;
    else if (has("CURRENCY") || has("MONEY"))
        f.type = FieldType::Currency;
    else if (has("SINGLE") || has("FLOAT4"))
        f.type = FieldType::Single;
    else if (has("DATE") || has("TIME"))
        f.type = FieldType::Date;
    else if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR") || has("CLOB"))
        f.type = FieldType::Memo;
    else if (has("LONGBINARY") || has("BLOB") || has("IMAGE") || has("OLE") || has("GENERAL"))
        f.type = FieldType::LongBinary;
    else if (has("BINARY"))
        f.type = FieldType::Binary;
    else if (has("CHAR") || has("TEXT") || has("STRING"))
        f.type = (size == 0 && has("TEXT") && !has("(")) ? FieldType::Memo : FieldType::Text;
    else if (has("COUNTER") || has("AUTOINCREMENT")) {
        // These words name no width of their own, so the type is set to Long, the one type
        // ValidateField allows an autonumber to have.
        f.type = FieldType::Long;
        f.autoIncrement = true;
    } else if (has("INT") || has("LONG"))
        f.type = FieldType::Long;
    else if (has("REAL") || has("DOUB") || has("FLOA") || has("NUMERIC") || has("DECIMAL") || has("NUMBER"))
        f.type = FieldType::Double;
    else
        f.type = FieldType::Memo;
    // A text type declared without a length, such as VARCHAR, gets 255 here and not the 50 that
    // DefaultSize would give it. A bare TEXT has already become Memo and gets 0.
    f.size = DefaultSize(f.type, f.type == FieldType::Text && size == 0 ? 255 : size);
    return f;
}

std::optional<TableDef> LoadTableDef(sqlite3* db, const QString& table)
{
    const QString real = RealTableName(db, table);
    if (real.isEmpty())
        return std::nullopt;
    TableDef def;
    def.name = real;

    QHash<QString, FieldDef> meta;
    std::vector<IndexDef> metaIndexes;
    QSet<QString> knownSqlNames;
    if (MetaExists(db)) {
        Statement f(db, QStringLiteral("SELECT name, type, size, required, allow_zero, auto_inc FROM %1 WHERE tbl = ?").arg(Fields()));
        ResetGuard gf(f);
        f.Bind(1, real);
        while (f.Step()) {
            FieldDef fd;
            fd.name = f.Column(0).toString();
            fd.type = static_cast<FieldType>(f.ColumnInt(1));
            fd.size = int(f.ColumnInt(2));
            fd.required = f.ColumnInt(3) != 0;
            fd.allowZeroLength = f.ColumnInt(4) != 0;
            fd.autoIncrement = f.ColumnInt(5) != 0;
            meta.insert(fd.name.toLower(), fd);
        }
        // Row order is the order in which the indexes were recorded, which keeps the list stable
        // between loads.
        Statement i(db, QStringLiteral("SELECT name, sql_name, is_primary, is_unique, fields FROM %1 WHERE tbl = ? ORDER BY rowid").arg(Indexes()));
        ResetGuard gi(i);
        i.Bind(1, real);
        while (i.Step()) {
            IndexDef id;
            id.name = i.Column(0).toString();
            knownSqlNames.insert(i.Column(1).toString().toLower());
            id.primary = i.ColumnInt(2) != 0;
            // A primary index counts as unique even if its metadata row does not say so.
            id.unique = i.ColumnInt(3) != 0 || id.primary;
            id.fields = i.Column(4).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            metaIndexes.push_back(id);
        }
    }

    Statement c(db, QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"));
    ResetGuard gc(c);
    c.Bind(1, real);
    QStringList pkColumns;
    QString rowidAlias;
    while (c.Step()) {
        const QString name = c.Column(0).toString();
        const QString decl = c.Column(1).toString();
        // Metadata wins over the declared type. The default is read from SQLite in either case, as
        // the metadata does not hold it.
        FieldDef fd = meta.contains(name.toLower()) ? meta.value(name.toLower()) : InferField(name, decl);
        fd.name = name;
        fd.defaultValue = ParseDefault(c.Column(2));
        if (c.ColumnInt(3) > 0) {
            pkColumns << name;
            // In SQLite a single-column primary key declared exactly INTEGER is the rowid itself
            // and has no index of its own. The name is kept so that an index entry can be made for
            // it below.
            if (decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                rowidAlias = name;
        }
        def.fields.push_back(fd);
    }
    def.indexes = metaIndexes;

    // Indexes made by SQL text keep SQLite's name.
    Statement il(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"));
    ResetGuard gil(il);
    il.Bind(1, real);
    while (il.Step()) {
        const QString sqlName = il.Column(0).toString();
        if (knownSqlNames.contains(sqlName.toLower()))
            continue;
        IndexDef id;
        const QString origin = il.Column(2).toString();
        id.primary = origin == QLatin1String("pk");
        id.unique = il.ColumnInt(1) != 0;
        // The automatic index behind a PRIMARY KEY constraint has a generated SQLite name, so it
        // is shown as PrimaryKey; the others keep the name SQLite has.
        id.name = id.primary ? QStringLiteral("PrimaryKey") : sqlName;
        // The xinfo form is needed because it reports the direction. It also lists columns SQLite
        // adds to an index, such as the rowid; key = 1 leaves those out.
        Statement x(db, QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
        ResetGuard gx(x);
        x.Bind(1, sqlName);
        while (x.Step())
            id.fields << (x.ColumnInt(1) ? QStringLiteral("-") : QString()) + x.Column(0).toString();
        // An entry with the same name from the metadata stays as it is.
        if (!def.index(id.name))
            def.indexes.push_back(id);
    }
    if (!rowidAlias.isEmpty() && pkColumns.size() == 1 && !def.primaryKey()) {
        IndexDef id;
        id.name = QStringLiteral("PrimaryKey");
        id.primary = id.unique = true;
        id.fields << rowidAlias;
        def.indexes.push_back(id);
    }
    return def;
}

// Stores the effective values, not the given ones: a Text of size 0 is written as 50, and
// allow_zero is 1 for types that are not text. An existing row for the same table and field is
// replaced.
void WriteFieldMeta(sqlite3* db, const QString& table, const FieldDef& f)
{
    Statement s(db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, type, size, required, allow_zero, auto_inc) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)").arg(Fields()));
    ResetGuard g(s);
    s.BindAll({table, f.name, int(f.type), DefaultSize(f.type, f.size), f.required ? 1 : 0,
               (!IsTextType(f.type) || f.allowZeroLength) ? 1 : 0, f.autoIncrement ? 1 : 0});
    s.Step();
}

// All fields are checked before the first write. The triggers come last and once, because their
// Null checks depend on which fields the primary index covers.
void CreateTableSchema(sqlite3* db, const TableDef& def)
{
    if (def.name.trimmed().isEmpty() || def.fields.empty())
        Throw(err::InvalidArgument);
    if (!RealTableName(db, def.name).isEmpty())
        Throw(err::TableExists, def.name);
    // Lower-cased names, since SQLite takes "Id" and "ID" for the same column.
    QSet<QString> seen;
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        ValidateField(f);
        if (seen.contains(f.name.toLower()))
            Throw(err::FieldExists);
        seen.insert(f.name.toLower());
        columns << ColumnSql(f);
    }
    EnsureMetaTables(db);
    Exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteId(def.name), columns.join(QStringLiteral(", "))));
    for (const FieldDef& f : def.fields)
        WriteFieldMeta(db, def.name, f);
    // Starts without indexes and gains them one at a time. CreateIndexSchema refuses a name or a
    // second primary key already in the definition it is given, so passing def itself would fail
    // on its first index; this way only true duplicates within def are refused.
    TableDef current = def;
    current.indexes.clear();
    for (const IndexDef& index : def.indexes) {
        CreateIndexSchema(db, current, index);
        current.indexes.push_back(index);
    }
    RebuildTriggers(db, current);
}

// Creates the index and its metadata row but leaves the triggers alone. After adding a primary
// index the caller has to rebuild them, as CreateTableSchema does, or Nulls in the key fields are
// not refused.
void CreateIndexSchema(sqlite3* db, const TableDef& def, const IndexDef& index)
{
    if (index.name.trimmed().isEmpty() || index.fields.isEmpty())
        Throw(err::InvalidArgument);
    if (def.index(index.name))
        Throw(err::IndexExists);
    if (index.primary && def.primaryKey())
        Throw(err::IndexExists);
    QStringList cols;
    for (const QString& f : index.fields) {
        const FieldDef* fd = def.field(IndexFieldName(f));
        if (!fd)
            Throw(err::FieldNotFound);
        // The column is written in the definition's spelling, with the mark turned into SQL:
        // "-due" on a field Due becomes the quoted Due followed by DESC.
        cols << QuoteId(fd->name) + (f.startsWith(QLatin1Char('-')) ? QStringLiteral(" DESC") : QString());
    }
    EnsureMetaTables(db);
    const QString sqlName = SqlIndexName(def.name, index.name);
    Exec(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg((index.unique || index.primary) ? QStringLiteral("UNIQUE ") : QString(), QuoteId(sqlName),
                      QuoteId(def.name), cols.join(QStringLiteral(", "))));
    // The fields are stored in order, joined by semicolons with their "-" marks, for example
    // "Customer;-Due". LoadTableDef splits them the same way.
    Statement s(db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, sql_name, is_primary, is_unique, fields) VALUES (?, ?, ?, ?, ?, ?)")
                        .arg(Indexes()));
    ResetGuard g(s);
    s.BindAll({def.name, index.name, sqlName, index.primary ? 1 : 0, (index.unique || index.primary) ? 1 : 0,
               index.fields.join(QLatin1Char(';'))});
    s.Step();
}

namespace {

// Falls back to the given name when nothing is recorded, which fits indexes made by SQL text, as
// those go by their SQLite name.
QString SqlNameOfIndex(sqlite3* db, const QString& table, const QString& indexName)
{
    if (!MetaExists(db))
        return indexName;
    Statement s(db, QStringLiteral("SELECT sql_name FROM %1 WHERE tbl = ? AND name = ?").arg(Indexes()));
    ResetGuard g(s);
    s.BindAll({table, indexName});
    return s.Step() ? s.Column(0).toString() : indexName;
}

void DropIndexAndMeta(sqlite3* db, const QString& table, const QString& indexName)
{
    const QString sqlName = SqlNameOfIndex(db, table, indexName);
    // The name may belong to no real index: a primary key that is the rowid is recorded with an
    // empty SQLite name. Then only the metadata row is removed.
    Statement exists(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"));
    exists.Bind(1, sqlName);
    const bool there = exists.Step();
    // Ends the read of sqlite_schema before the DROP; SQLite refuses to drop an index while a
    // statement on the connection is still reading.
    exists.Reset();
    if (there)
        Exec(db, QStringLiteral("DROP INDEX %1").arg(QuoteId(sqlName)));
    if (MetaExists(db)) {
        Statement s(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(Indexes()));
        ResetGuard g(s);
        s.BindAll({table, indexName});
        s.Step();
    }
}

} // namespace

// The triggers are rewritten from a definition without the index, so that dropping the primary key
// also ends the Null check on its fields. An unknown index name throws err::FieldNotFound.
void DeleteIndexSchema(sqlite3* db, const TableDef& def, const QString& indexName)
{
    const IndexDef* index = def.index(indexName);
    if (!index)
        Throw(err::FieldNotFound);
    DropIndexAndMeta(db, def.name, index->name);
    TableDef current = def;
    current.indexes.erase(std::remove_if(current.indexes.begin(), current.indexes.end(),
                                         [&](const IndexDef& i) { return i.name.compare(indexName, Qt::CaseInsensitive) == 0; }),
                          current.indexes.end());
    RebuildTriggers(db, current);
}

// SQLite adds a column at the end, and the copy used for the triggers does the same. Existing rows
// are not checked; a new required field without a default takes effect when such a row is next
// saved.
void AppendFieldSchema(sqlite3* db, const TableDef& def, const FieldDef& field)
{
    ValidateField(field);
    if (def.field(field.name))
        Throw(err::FieldExists);
    EnsureMetaTables(db);
    Exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteId(def.name), ColumnSql(field)));
    WriteFieldMeta(db, def.name, field);
    TableDef current = def;
    current.fields.push_back(field);
    RebuildTriggers(db, current);
}

void DeleteFieldSchema(sqlite3* db, const TableDef& def, const QString& fieldName)
{
    const FieldDef* field = def.field(fieldName);
    if (!field)
        Throw(err::FieldNotFound);
    const QString name = field->name;
    TableDef current = def;
    // Indexes over the column go with it, as do the triggers naming it.
    std::vector<IndexDef> kept;
    for (const IndexDef& index : def.indexes) {
        // One use anywhere in the index is enough to drop the whole index: deleting Due also
        // removes an index over Customer and Due. SQLite would refuse to drop a column that is
        // still indexed.
        bool uses = false;
        for (const QString& f : index.fields)
            uses = uses || IndexFieldName(f).compare(name, Qt::CaseInsensitive) == 0;
        if (uses)
            DropIndexAndMeta(db, def.name, index.name);
        else
            kept.push_back(index);
    }
    current.indexes = kept;
    // Must come before the ALTER: SQLite checks the rest of the schema when a column is dropped
    // and fails if a trigger still names it.
    DropTriggers(db, def.name);
    Exec(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QuoteId(def.name), QuoteId(name)));
    if (MetaExists(db)) {
        Statement s(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(Fields()));
        ResetGuard g(s);
        s.BindAll({def.name, name});
        s.Step();
    }
    current.fields.erase(std::remove_if(current.fields.begin(), current.fields.end(),
                                        [&](const FieldDef& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; }),
                         current.fields.end());
    RebuildTriggers(db, current);
}

// SQLite removes the table's indexes and triggers along with it, but knows nothing of the metadata
// rows, so these are deleted by hand.
void DeleteTableSchema(sqlite3* db, const QString& table)
{
    Exec(db, QStringLiteral("DROP TABLE %1").arg(QuoteId(table)));
    if (MetaExists(db)) {
        for (const QString& meta : {Fields(), Indexes()}) {
            Statement s(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(meta));
            ResetGuard g(s);
            s.Bind(1, table);
            s.Step();
        }
    }
}

// IF EXISTS because a table may have neither trigger: TriggerTexts writes none when there is
// nothing to check.
void DropTriggers(sqlite3* db, const QString& table)
{
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuoteId(TriggerName(table, "insert"))));
    Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuoteId(TriggerName(table, "update"))));
}

namespace {

// One trigger as name and full CREATE statement, so that the same text can be run or compared with
// what the file holds.
struct TriggerText {
    QString name;
    QString sql;
};

// The checking triggers of a table as RebuildTriggers writes them now.
std::vector<TriggerText> TriggerTexts(const TableDef& def)
{
    // Each body has up to three parts in a fixed order: fill autonumbers, refuse bad values, then
    // bring dates and yes/no values to their stored form. Files marked with the current
    // TriggerVersion are not compared again, so a change to the wording or order here reaches them
    // only if that number is raised.
    std::vector<TriggerText> texts;
    QSet<QString> keyFields;
    if (const IndexDef* pk = def.primaryKey())
        for (const QString& f : pk->fields)
            keyFields.insert(IndexFieldName(f).toLower());

    const QString t = QuoteId(def.name);
    for (const bool onUpdate : {false, true}) {
        QStringList checks;
        QStringList fills;
        QStringList dateSets;
        QStringList dateConds;
        for (const FieldDef& f : def.fields) {
            const QString x = QStringLiteral("NEW.") + QuoteId(f.name);
            const QString c = QuoteId(f.name);
            // On update, a check applies only to a column whose value changed, so old data that
            // breaks a rule does not block edits elsewhere in the row. IS NOT is used because it
            // compares Nulls too: Null to Null counts as unchanged, while <> would give Null.
            const QString guard = onUpdate ? QStringLiteral("%1 IS NOT OLD.%2 AND ").arg(x, c) : QString();
            auto check = [&](const QString& cond, int number) {
                checks << QStringLiteral("WHEN %1(%2) THEN %3").arg(guard, cond, Raise(number, def.name, f.name));
            };
            // A column without a value where one is required is refused on
            // every save of the row, also when the save left that column as
            // it was: a row stored before the rule came in cannot be saved
            // again until the column is given a value.
            auto checkEverySave = [&](const QString& cond, int number) {
                checks << QStringLiteral("WHEN (%1) THEN %2").arg(cond, Raise(number, def.name, f.name));
            };
            // NEW keeps the values the INSERT gave, so an autonumber filled in by the trigger
            // still looks Null there. The Null check is therefore left out on insert and kept on
            // update.
            const bool skipNull = f.autoIncrement && !onUpdate;
            // A Null autonumber takes the highest value plus one: after 1, 2 and 5 comes 6, and
            // the first row of an empty table gets 1. A value given by the caller is kept. This
            // UPDATE fires the table's update trigger as well.
            if (f.autoIncrement && !onUpdate)
                fills << QStringLiteral("UPDATE %1 SET %2 = (SELECT IFNULL(MAX(%2), 0) + 1 FROM %1) WHERE %3 IS NULL AND rowid = NEW.rowid;")
                             .arg(t, c, x);
            if (!skipNull) {
                // Required is tested first, so a required key field reports FieldRequired. A key
                // field that is not marked required reports NullInIndex, and on update only when
                // it was changed.
                if (f.required)
                    checkEverySave(QStringLiteral("%1 IS NULL").arg(x), err::FieldRequired);
                else if (keyFields.contains(f.name.toLower()))
                    check(QStringLiteral("%1 IS NULL").arg(x), err::NullInIndex);
            }
            switch (f.type) {
            case FieldType::Text:
            case FieldType::Memo:
                // Numbers need no test, because a column with text affinity turns them into text
                // when they are stored; a blob is kept as it is.
                check(QStringLiteral("typeof(%1) = 'blob'").arg(x), err::DataTypeMismatch);
                // Null passes this test, since Null = '' is not true in SQL.
                if (!f.allowZeroLength)
                    checkEverySave(QStringLiteral("%1 = ''").arg(x), err::ZeroLengthNotAllowed);
                // length() counts characters, not bytes, for text. With size 10, ten characters
                // pass and eleven are refused; Null passes.
                if (f.type == FieldType::Text)
                    check(QStringLiteral("length(%1) > %2").arg(x).arg(DefaultSize(f.type, f.size)), err::ValueTooBig);
                break;
            case FieldType::Boolean:
                // Numeric affinity has already turned text such as '12' into a number, so text
                // that is still text here, like 'abc', could not be converted. Null passes and
                // becomes 0 in the next step.
                check(QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(x), err::DataTypeMismatch);
                dateSets << QStringLiteral("%1 = IFNULL(%1, 0)").arg(c);
                dateConds << QStringLiteral("%1 IS NULL").arg(x);
                break;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long:
            case FieldType::Currency:
            case FieldType::Single:
            case FieldType::Double:
                // As for Boolean, what is still text after SQLite's conversion is no number. Null
                // is allowed unless the field is required or in the primary key.
                check(QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(x), err::DataTypeMismatch);
                break;
            case FieldType::Date:
                // datetime() gives Null for what it cannot read, so '2024-13-40' is refused.
                check(QStringLiteral("%1 IS NOT NULL AND (typeof(%1) <> 'text' OR datetime(%1) IS NULL)").arg(x), err::DataTypeMismatch);
                // Rewrites a readable date in the form datetime() gives: '2024-01-05' becomes
                // '2024-01-05 00:00:00'. The CASE leaves the column as it is when it is already in
                // that form or Null, which matters because one UPDATE sets all these columns even
                // if only one of them needed it.
                dateSets << QStringLiteral("%1 = CASE WHEN datetime(%1) <> %1 THEN datetime(%1) ELSE %1 END").arg(c);
                dateConds << QStringLiteral("(typeof(%1) = 'text' AND %1 <> datetime(%1))").arg(x);
                break;
            case FieldType::Binary:
            case FieldType::LongBinary:
                break;
            }
        }
        // CASE stops at the first WHEN that holds, so a row with several faults reports one error,
        // the first in field order.
        QString body = fills.join(QLatin1Char(' '));
        if (!checks.isEmpty())
            body += QStringLiteral(" SELECT CASE %1 END;").arg(checks.join(QLatin1Char(' ')));
        // Dates given in another form SQLite reads are kept in the one stored
        // form; a yes/no set to Null stores False.
        if (!dateSets.isEmpty())
            body += QStringLiteral(" UPDATE %1 SET %2 WHERE rowid = NEW.rowid AND (%3);")
                        .arg(t, dateSets.join(QStringLiteral(", ")), dateConds.join(QStringLiteral(" OR ")));
        // SQLite does not accept a trigger without a statement, so none is made.
        if (body.trimmed().isEmpty())
            continue;
        const QString name = TriggerName(def.name, onUpdate ? "update" : "insert");
        texts.push_back({name, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN %4 END")
                                   .arg(QuoteId(name), onUpdate ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"),
                                        t, body)});
    }
    return texts;
}

// True when the table's triggers in the file are exactly the ones
// RebuildTriggers would write.
bool TriggersAsWritten(sqlite3* db, const TableDef& def)
{
    // Compares names and SQL text character for character. A trigger of another name on the table
    // also counts as a difference.
    const std::vector<TriggerText> wanted = TriggerTexts(def);
    Statement s(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?"));
    ResetGuard g(s);
    s.Bind(1, def.name);
    int found = 0;
    while (s.Step()) {
        ++found;
        const QString name = s.Column(0).toString();
        const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const TriggerText& t) { return t.name == name; });
        if (it == wanted.end() || it->sql != s.Column(1).toString())
            return false;
    }
    // The loop sees only triggers that exist, so the count is what reveals a missing one: two
    // wanted and one found gives false.
    return found == int(wanted.size());
}

// SQLite reports 0 for a file where user_version was never set, so such a file counts as older
// than a positive TriggerVersion.
int StoredTriggerVersion(sqlite3* db)
{
    Statement s(db, QStringLiteral("PRAGMA user_version"));
    ResetGuard g(s);
    return s.Step() ? int(s.ColumnInt(0)) : 0;
}

void MarkTriggerVersion(sqlite3* db)
{
    Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(TriggerVersion));
}

} // namespace

// The definition must describe the table as it stands after the change, because the new triggers
// name its columns and its primary key.
void RebuildTriggers(sqlite3* db, const TableDef& def)
{
    DropTriggers(db, def.name);
    for (const TriggerText& text : TriggerTexts(def))
        Exec(db, text.sql);
}

// Returns the number of tables rewritten, 0 when the file is already current, or -1 when nothing
// was changed because of an open transaction, a lock or an error.
int RefreshOldTriggers(sqlite3* db)
{
    // Read first, outside any lock: which tables hold triggers of an older
    // form. The write that follows touches only those.
    QStringList old;
    try {
        if (StoredTriggerVersion(db) >= TriggerVersion)
            return 0;
        // BEGIN fails inside an open transaction, and joining the caller's would leave this work
        // to its commit or rollback.
        if (!sqlite3_get_autocommit(db))
            return -1;
        // Tables with no triggers at all are picked up too, where TriggerTexts would write some
        // for them.
        for (const QString& table : TableNames(db))
            if (auto def = LoadTableDef(db, table); def && !TriggersAsWritten(db, *def))
                old << table;
    } catch (const Error&) {
        return -1;
    }
    // Waits the busy timeout for another writer; if it does not end, the
    // file keeps its triggers until it is next opened.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    int done = 0;
    try {
        // Another program may have written them meanwhile.
        if (StoredTriggerVersion(db) < TriggerVersion) {
            // The list was made before the lock was held, so each definition is loaded again here;
            // a table dropped in between is skipped.
            for (const QString& table : old) {
                if (auto def = LoadTableDef(db, table)) {
                    RebuildTriggers(db, *def);
                    ++done;
                }
            }
            // Written in the same transaction as the triggers, so the number and the triggers
            // change together. It is also written when no table needed work, which spares the
            // comparison at the next open.
            MarkTriggerVersion(db);
        }
    } catch (const Error&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return -1;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A COMMIT that fails as busy leaves the transaction open; the rollback returns the
        // connection to autocommit.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return -1;
    }
    return done;
}

// Brings metadata and triggers in line with the tables SQLite has, table by table, and returns
// whether it changed anything. SQLite's schema decides: rows for things that are gone are deleted,
// and things without rows get inferred ones.
bool Reconcile(sqlite3* db)
{
    EnsureMetaTables(db);
    bool changed = false;
    const QStringList tables = TableNames(db);
    QSet<QString> lower;
    for (const QString& t : tables)
        lower.insert(t.toLower());

    // Metadata of tables that SQL dropped.
    for (const QString& meta : {Fields(), Indexes()}) {
        Statement s(db, QStringLiteral("SELECT DISTINCT tbl FROM %1").arg(meta));
        // Names are collected first and deleted after the reset, so that the metadata table is not
        // changed while it is being read. The loops below do the same.
        QStringList gone;
        while (s.Step())
            if (!lower.contains(s.Column(0).toString().toLower()))
                gone << s.Column(0).toString();
        s.Reset();
        for (const QString& g : gone) {
            Statement d(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(meta));
            ResetGuard gd(d);
            d.Bind(1, g);
            d.Step();
            changed = true;
        }
    }

    for (const QString& table : tables) {
        bool tableChanged = false;
        QSet<QString> columns;
        {
            Statement c(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
            c.Bind(1, table);
            QHash<QString, QString> decl;
            while (c.Step()) {
                columns.insert(c.Column(0).toString().toLower());
                decl.insert(c.Column(0).toString(), c.Column(1).toString());
            }
            c.Reset();
            QSet<QString> known;
            Statement m(db, QStringLiteral("SELECT name FROM %1 WHERE tbl = ?").arg(Fields()));
            m.Bind(1, table);
            QStringList stale;
            while (m.Step()) {
                const QString n = m.Column(0).toString();
                known.insert(n.toLower());
                // A column renamed by SQL is handled as one gone and one new: the old row is
                // deleted and the new name gets a field inferred from its declared type.
                if (!columns.contains(n.toLower()))
                    stale << n;
            }
            m.Reset();
            for (const QString& n : stale) {
                Statement d(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(Fields()));
                ResetGuard gd(d);
                d.BindAll({table, n});
                d.Step();
                tableChanged = true;
            }
            // The hash has no fixed order, so rows may be written in any sequence. This does no
            // harm, as LoadTableDef takes the field order from SQLite.
            for (auto it = decl.constBegin(); it != decl.constEnd(); ++it) {
                if (known.contains(it.key().toLower()))
                    continue;
                WriteFieldMeta(db, table, InferField(it.key(), it.value()));
                tableChanged = true;
            }
        }
        {
            Statement m(db, QStringLiteral("SELECT name, sql_name FROM %1 WHERE tbl = ?").arg(Indexes()));
            m.Bind(1, table);
            QStringList stale;
            while (m.Step()) {
                const QString sqlName = m.Column(1).toString();
                if (sqlName.isEmpty())   // the rowid of an INTEGER PRIMARY KEY
                    continue;
                Statement e(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"));
                e.Bind(1, sqlName);
                if (!e.Step())
                    stale << m.Column(0).toString();
            }
            m.Reset();
            for (const QString& n : stale) {
                Statement d(db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(Indexes()));
                ResetGuard gd(d);
                d.BindAll({table, n});
                d.Step();
                tableChanged = true;
            }
        }
        // Indexes made by SQL join the metadata under their own name.
        if (auto def = LoadTableDef(db, table)) {
            Statement m(db, QStringLiteral("SELECT count(*) FROM %1 WHERE tbl = ?").arg(Indexes()));
            m.Bind(1, table);
            m.Step();
            const qint64 metaCount = m.ColumnInt(0);
            m.Reset();
            if (qint64(def->indexes.size()) != metaCount) {
                for (const IndexDef& index : def->indexes) {
                    Statement k(db, QStringLiteral("SELECT 1 FROM %1 WHERE tbl = ? AND name = ?").arg(Indexes()));
                    k.BindAll({table, index.name});
                    if (k.Step())
                        continue;
                    k.Reset();
                    // The SQLite name of an index found by pragma is its own name, or
                    // the automatic one of a PRIMARY KEY / UNIQUE constraint.
                    QString sqlName = index.name;
                    Statement il(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'"));
                    il.Bind(1, table);
                    if (index.primary && index.name == QLatin1String("PrimaryKey")) {
                        // A primary key that is the rowid has no index in the list, so the SQLite
                        // name is stored empty. The stale check above skips empty names and thus
                        // keeps this row on the next run.
                        sqlName = il.Step() ? il.Column(0).toString() : QString();
                    }
                    il.Reset();
                    Statement s(db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, sql_name, is_primary, is_unique, fields) VALUES (?, ?, ?, ?, ?, ?)")
                                        .arg(Indexes()));
                    ResetGuard gs(s);
                    s.BindAll({table, index.name, sqlName, index.primary ? 1 : 0, index.unique ? 1 : 0, index.fields.join(QLatin1Char(';'))});
                    s.Step();
                    tableChanged = true;
                }
            }
            if (tableChanged) {
                // Loaded again because the rows just written can change types, sizes and the
                // primary key the triggers are built from. Tables without a difference keep their
                // triggers untouched.
                if (auto fresh = LoadTableDef(db, table))
                    RebuildTriggers(db, *fresh);
            }
        }
        changed = changed || tableChanged;
    }
    return changed;
}

} // namespace db::detail
