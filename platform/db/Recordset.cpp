#include "Recordset.h"

#include "JetSql.h"
#include "JetValue.h"
#include "JetValueDetail.h"
#include "ReadRestriction.h"
#include "Schema.h"
#include "SqlStatement.h"
#include "TextCollation.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <functional>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace db {

using namespace detail;

namespace {

constexpr int PageSize = 64;          // rows fetched by rowid at a time
constexpr size_t CacheLimit = 1024;   // rows kept before the cache starts over
constexpr int ProbePages = 4;         // pages a Find tries before asking SQLite for every match
constexpr int NoCurrentIndex = 3019;
constexpr int InvalidBookmark = 3159;

struct Column {
    QString name;        // as the record set names it
    QString origin;      // the base table's column; empty for an expression
    FieldType type = FieldType::Text;
    int size = 0;
    bool typed = false;  // false: an expression, read as SQLite gives it
};

QByteArray EncodeBookmark(qint64 id)
{
    QByteArray b(8, '\0');
    qToBigEndian(id, b.data());
    return b;
}

qint64 DecodeBookmark(const QByteArray& b)
{
    if (b.size() != 8)
        throw Error(InvalidBookmark, QStringLiteral("Not a valid bookmark."));
    return qFromBigEndian<qint64>(b.constData());
}

// The shape of a translated SELECT at its own level (strings, quoted
// names, comments and parentheses skipped): where its FROM starts, and
// whether it reads rows of one table as they are.
struct Shape {
    bool select = false;
    bool singleTable = false;
    int fromPos = -1;
    int wherePos = -1;   // the top-level WHERE
    int orderPos = -1;   // the top-level ORDER BY
    int limitPos = -1;   // the top-level LIMIT
};

Shape ScanSelect(const QString& sql)
{
    Shape shape;
    int depth = 0;
    QStringList words;
    bool inFrom = false;
    bool commaInFrom = false;
    bool nestedInFrom = false;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            if (depth == 0 && inFrom)
                nestedInFrom = true;
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(',') && depth == 0 && inFrom) {
            commaInFrom = true;
            ++i;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('$')))
                ++i;
            if (depth == 0) {
                const QString w = sql.mid(start, i - start).toUpper();
                if (w == QLatin1String("FROM") && shape.fromPos < 0) {
                    shape.fromPos = start;
                    inFrom = true;
                } else if (w == QLatin1String("WHERE") && shape.wherePos < 0) {
                    shape.wherePos = start;
                    inFrom = false;
                } else if (w == QLatin1String("ORDER") && shape.orderPos < 0) {
                    shape.orderPos = start;
                    inFrom = false;
                } else if (w == QLatin1String("LIMIT") && shape.limitPos < 0) {
                    shape.limitPos = start;
                    inFrom = false;
                } else if (w == QLatin1String("WHERE") || w == QLatin1String("ORDER") || w == QLatin1String("LIMIT")
                           || w == QLatin1String("GROUP")) {
                    inFrom = false;
                }
                words << w;
            }
            continue;
        }
        ++i;
    }
    shape.select = !words.isEmpty() && words.first() == QLatin1String("SELECT");
    if (!shape.select || shape.fromPos < 0)
        return shape;
    static const QStringList blocking = {QStringLiteral("DISTINCT"), QStringLiteral("GROUP"), QStringLiteral("UNION"),
                                         QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("JOIN"),
                                         QStringLiteral("HAVING"), QStringLiteral("WINDOW"), QStringLiteral("VALUES")};
    bool blocked = commaInFrom || nestedInFrom;
    for (const QString& w : words)
        blocked = blocked || blocking.contains(w);
    shape.singleTable = !blocked;
    return shape;
}

bool LooksLikeSql(const QString& source)
{
    const QString t = source.trimmed();
    if (t.startsWith(QLatin1Char('(')))
        return true;
    int end = 0;
    while (end < t.size() && !t.at(end).isSpace())
        ++end;
    const QStringView first = QStringView(t).left(end);
    for (const char* word : {"SELECT", "TRANSFORM", "PARAMETERS", "WITH"})
        if (first.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The terms of a translated ORDER BY body, split at its own commas
// (strings, quoted names and parentheses skipped).
QStringList SplitTerms(const QString& body)
{
    QStringList terms;
    int depth = 0;
    int start = 0;
    const int n = int(body.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (body.at(i) == c) {
                    if (i + 1 < n && body.at(i + 1) == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            terms << body.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    terms << body.mid(start).trimmed();
    return terms;
}

// A one-table set reads its keys by "SELECT rowid FROM ...", where a
// position in the ORDER BY would name the rowid (or a key column): each
// position becomes the name of the column it stands for, keeping its
// COLLATE and direction. SQLite has already refused a position out of range.
QString OrderByColumnNames(const QString& sql, const Shape& shape, const Statement& full)
{
    if (shape.orderPos < 0 || !QStringView(sql).mid(shape.orderPos).startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
        return sql;
    const int bodyPos = shape.orderPos + 9;
    const int end = shape.limitPos > bodyPos ? shape.limitPos : int(sql.size());
    QStringList terms = SplitTerms(sql.mid(bodyPos, end - bodyPos));
    bool changed = false;
    for (QString& t : terms) {
        int digits = 0;
        while (digits < t.size() && t.at(digits).isDigit())
            ++digits;
        if (digits == 0 || (digits < t.size() && !t.at(digits).isSpace()))
            continue;
        const int position = t.left(digits).toInt();
        if (position < 1 || position > full.ColumnCount())
            continue;
        t = QuoteId(full.ColumnOrigin(position - 1)) + t.mid(digits);
        changed = true;
    }
    if (!changed)
        return sql;
    QString out = sql.left(bodyPos) + terms.join(QStringLiteral(", "));
    if (end < sql.size())
        out += QLatin1Char(' ') + sql.mid(end);
    return out;
}

// Translated criteria with their text and number literals taken out as
// parameters, so that "RequestNo=1", "RequestNo=2", ... share one prepared
// statement. Quoted names, blob literals and digits inside names stay.
struct Shaped {
    QString sql;
    QVariantList values;
};

Shaped ShapeOf(const QString& sql)
{
    Shaped out;
    out.sql.reserve(sql.size());
    const int n = int(sql.size());
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('"')) {
            const int start = i;
            for (++i; i < n; ++i) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('\'')) {
            const bool blob = i > 0 && (sql.at(i - 1) == QLatin1Char('x') || sql.at(i - 1) == QLatin1Char('X'))
                && (i < 2 || !word(sql.at(i - 2)));
            const int start = i;
            QString text;
            for (++i; i < n; ++i) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        text += c;
                        ++i;
                        continue;
                    }
                    break;
                }
                text += sql.at(i);
            }
            ++i;
            if (blob) {
                out.sql += QStringView(sql).mid(start, i - start);
            } else {
                out.sql += QLatin1Char('?');
                out.values << text;
            }
            continue;
        }
        const bool numberStart = c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit());
        if (numberStart && (i == 0 || !word(sql.at(i - 1)))) {
            const int start = i;
            bool real = false;
            while (i < n && sql.at(i).isDigit())
                ++i;
            if (i < n && sql.at(i) == QLatin1Char('.')) {
                real = true;
                ++i;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    real = true;
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            if (i < n && word(sql.at(i))) {   // not a number after all (a hex form, a name)
                while (i < n && word(sql.at(i)))
                    ++i;
                out.sql += QStringView(sql).mid(start, i - start);
                continue;
            }
            const QString text = sql.mid(start, i - start);
            bool ok = false;
            QVariant v;
            if (!real) {
                const qint64 whole = text.toLongLong(&ok);
                if (ok)
                    v = whole;
            }
            if (!ok)
                v = text.toDouble(&ok);
            if (!ok) {
                out.sql += text;
                continue;
            }
            out.sql += QLatin1Char('?');
            out.values << v;
            continue;
        }
        if (word(c)) {
            const int start = i;
            while (i < n && word(sql.at(i)))
                ++i;
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

// A date worked out by an expression (Max of a date column, DateValue,
// Now()) comes back from SQLite as text in the stored form, which no
// other text of an expression takes: it reads as the date it is.
std::optional<QDateTime> ComputedDate(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString t = v.toString();
    if (t.size() != 19 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || t[10] != QLatin1Char(' ')
        || t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':'))
        return std::nullopt;
    return jet::detail::StorageToDate(t);
}

FieldType GuessType(const QVariant& v)
{
    if (ComputedDate(v))
        return FieldType::Date;
    switch (v.typeId()) {
    case QMetaType::LongLong: return FieldType::Long;
    case QMetaType::Double: return FieldType::Double;
    case QMetaType::QByteArray: return FieldType::LongBinary;
    default: return FieldType::Text;
    }
}

} // namespace

struct Recordset::Impl {
    enum class At { Bof, Row, Eof };

    std::shared_ptr<Database> db;
    RecordsetType type = RecordsetType::Dynaset;
    QString source;
    bool updatable = false;
    bool open = false;
    bool keyed = true;        // rows named by rowid in a key set; else stepped lazily
    std::shared_ptr<const Database::CachedTable> table;   // the base table of a keyed set, as the connection caches it
    bool wholeTable = false;   // cols are the table's own, in column order
    std::vector<Column> cols;
    QVariantList params;

    // Keyed sets.
    QString keySql;           // rowids in the set's order; empty: the table's in index order (KeySql)
    mutable std::deque<qint64> keys;
    mutable bool keysLoaded = false;
    mutable std::optional<qint64> detached;   // table type: the current row before the key set is read
    mutable bool firstPending = false;         // table type: on the first row, not yet looked up
    mutable std::unordered_map<QString, std::shared_ptr<Statement>> statements;   // by SQL text
    // Each key's place: posOf[id] - headSeq is its index in keys. A page
    // read before the window's start moves headSeq instead of every place.
    mutable std::unordered_map<qint64, qint64> posOf;
    mutable qint64 headSeq = 0;
    mutable bool posValid = false;
    mutable std::unordered_map<qint64, QVariantList> cache;
    mutable std::unordered_set<qint64> gone;   // deleted under us
    mutable std::shared_ptr<Statement> pageStmt;
    mutable std::shared_ptr<Statement> rowStmt;
    QString indexName;
    QStringList indexFields;

    // Paged key sets (dynasets and snapshots with a usable order): keys is a
    // window of the set, read a page at a time from either end by the order
    // itself, so opening reads one page whatever the size; pos is an index
    // into the window.
    struct Term {
        QString expr;
        bool desc = false;
        bool notNull = false;   // a key column: no Null to order around
    };
    bool paged = false;
    std::vector<Term> terms;
    QString subSql;           // rowid, the order terms and the named columns
    QString memberSql;        // the same over every row of the table (a filtered set)
    mutable std::deque<QVariantList> sorts;   // each key's order values, beside keys
    mutable bool frontDone = false;   // the window starts with the set's first row
    mutable bool backDone = false;    // ... and ends with its last
    mutable std::optional<int> base;  // the window's first position in the set
    mutable std::optional<int> total;
    mutable bool lastDone = false;    // MoveLast has run: RecordCount is the whole count
    mutable int visited = 0;
    std::vector<qint64> appended;     // rows added here: at the end until Requery
    std::unordered_set<qint64> appendedSet;
    QVariantList deletedSort;         // the current row's order values after Delete
    qint64 deletedId = 0;

    // Lazy sets (several tables, groups, ...).
    mutable std::shared_ptr<Statement> lazy;   // this record set's own
    mutable std::vector<QVariantList> rows;
    mutable bool lazyDone = false;

    mutable At at = At::Bof;
    mutable int pos = -1;
    bool currentDeleted = false;   // the current row was deleted here; pos names the next slot

    QString findExpr;
    std::unique_ptr<Statement> findPage;
    std::unique_ptr<Statement> findAll;

    mutable QHash<QString, int> fieldPos;   // by case-folded name, built when names are asked often
    mutable int namesAsked = 0;
    std::optional<QVariantList> defaults;    // a new row's values, worked out once
    QHash<QByteArray, QString> insertSql;    // by which columns an AddNew set
    QByteArray insertMask;                    // the columns of this AddNew (kept for its buffer)
    QByteArray lastInsertMask;
    std::shared_ptr<Statement> lastInsert;   // the INSERT of lastInsertMask

    db::EditMode mode = db::EditMode::None;
    QVariantList buffer;
    QVariantList original;
    std::vector<bool> dirty;
    qint64 editKey = 0;
    QByteArray lastModified;
    bool noMatch = false;

    sqlite3* handle() const { return db->handle(); }

    // Statements come prepared from the connection and stay with the
    // record set; the few shapes an Update takes (which columns changed)
    // stay well under the bound.
    Statement& Cached(const QString& sql) const
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return *it->second;
        auto made = db->Prepared(sql);   // a refusal leaves no empty slot
        if (statements.size() >= 64)
            statements.clear();
        auto& slot = statements[sql];
        slot = std::move(made);
        return *slot;
    }

    // A statement kept under a key of the caller's own (not its text),
    // so the text is made only when neither the record set nor the
    // connection holds it yet.
    template <typename MakeText>
    Statement& Keyed(const QString& key, MakeText&& makeText) const
    {
        auto it = statements.find(key);
        if (it != statements.end())
            return *it->second;
        auto made = db->Prepared(key, makeText);
        if (statements.size() >= 64)
            statements.clear();
        auto& slot = statements[key];
        slot = std::move(made);
        return *slot;
    }

    static const TableDef& NoTable()
    {
        static const TableDef none;
        return none;
    }
    const TableDef& Def() const { return table ? table->def : NoTable(); }

    void Check() const
    {
        if (!open || !db || !db->IsOpen())
            Throw(err::ObjectClosed);
    }

    QString Table() const { return QuoteId(Def().name); }

    // The named columns, quoted, in one text built once per record set.
    const QString& ColumnList() const
    {
        if (wholeTable && table)
            return table->quotedColumns;
        if (columnList.isEmpty()) {
            qsizetype size = 0;
            for (const Column& c : cols)
                size += c.origin.size() + 4;
            columnList.reserve(size);
            for (const Column& c : cols) {
                if (!columnList.isEmpty())
                    columnList += QLatin1String(", ");
                if (c.origin.contains(QLatin1Char('"')))
                    columnList += QuoteId(c.origin);
                else
                    columnList += QLatin1Char('"') + c.origin + QLatin1Char('"');
            }
        }
        return columnList;
    }
    mutable QString columnList;

    QString KeySql() const
    {
        if (!keySql.isEmpty())
            return keySql;
        return QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(Table(), OrderClause());
    }

    QString OrderClause() const
    {
        QStringList parts;
        for (const QString& f : indexFields) {
            const bool desc = f.startsWith(QLatin1Char('-'));
            parts << QuoteId(desc ? f.mid(1) : f) + (desc ? QStringLiteral(" DESC") : QString());
        }
        parts << QStringLiteral("rowid");
        return parts.join(QStringLiteral(", "));
    }

    void SetColumnsFromDef()
    {
        cols.clear();
        columnList.clear();
        wholeTable = true;
        cols.reserve(Def().fields.size());
        for (const FieldDef& f : Def().fields) {
            Column c;
            c.name = c.origin = f.name;
            c.type = f.type;
            c.size = DefaultSize(f.type, f.size);
            c.typed = true;
            cols.push_back(c);
        }
    }

    // ---- key set ----

    void LoadKeys() const
    {
        Statement s(handle(), KeySql());
        s.BindAll(params);
        ResetGuard g(s);
        std::vector<qint64> loaded;
        loaded.reserve(std::max<size_t>(keys.size(), 1024));
        sqlite3_stmt* raw = s.handle();
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            loaded.push_back(sqlite3_column_int64(raw, 0));
        if (rc != SQLITE_DONE)
            s.Step();   // reports the error the Jet way
        keys.assign(loaded.begin(), loaded.end());
        keysLoaded = true;
        posValid = false;
    }

    int PosOf(qint64 id) const
    {
        if (!posValid) {
            posOf.clear();
            posOf.reserve(keys.size());
            headSeq = 0;
            for (size_t i = 0; i < keys.size(); ++i)
                posOf.emplace(keys[i], qint64(i));
            posValid = true;
        }
        auto it = posOf.find(id);
        return it == posOf.end() ? -1 : int(it->second - headSeq);
    }

    // The places of keys that join at the back or leave at either end.
    void PlaceAtBack(qint64 id) const
    {
        if (posValid)
            posOf.emplace(id, headSeq + qint64(keys.size()) - 1);
    }
    void Unplace(size_t from, size_t to) const
    {
        if (!posValid)
            return;
        for (size_t i = from; i < to; ++i)
            posOf.erase(keys[i]);
    }
    // Erases the window's first n keys, their places going with them.
    void EraseFront(int n) const
    {
        Unplace(0, size_t(n));
        keys.erase(keys.begin(), keys.begin() + n);
        sorts.erase(sorts.begin(), sorts.begin() + n);
        headSeq += n;
    }
    void EraseBackFrom(int index) const
    {
        Unplace(size_t(index), keys.size());
        keys.erase(keys.begin() + index, keys.end());
        sorts.erase(sorts.begin() + index, sorts.end());
    }

    // Table type reads its key set only when a move needs positions.
    // The first row of a table-type set is looked up only when asked for:
    // a look-up opens, seeks and closes without reading it.
    void Resolve() const
    {
        if (!firstPending)
            return;
        firstPending = false;
        detached = FirstKey();
        if (detached) {
            at = At::Row;
        } else {
            keysLoaded = true;
            keys.clear();
            posValid = false;
            at = At::Bof;
        }
    }

    void Attach()
    {
        Resolve();
        if (!keyed || keysLoaded)
            return;
        LoadKeys();
        if (detached) {
            const int p = PosOf(*detached);
            if (p >= 0) {
                at = At::Row;
                pos = p;
            } else {
                at = At::Eof;
            }
            detached.reset();
        }
    }

    void StaleKeys()
    {
        // After a change the index order may differ: the current row is kept
        // and positions are read again when needed.
        if (type != RecordsetType::Table)
            return;
        auto cur = CurrentKey();
        keysLoaded = false;
        keys.clear();
        posValid = false;
        if (cur)
            detached = cur;
    }

    std::optional<qint64> FirstKey() const
    {
        Statement& s = Cached(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2 LIMIT 1").arg(Table(), OrderClause()));
        ResetGuard g(s);
        if (s.Step())
            return s.ColumnInt(0);
        return std::nullopt;
    }

    void Position()
    {
        currentDeleted = false;
        if (keyed && type == RecordsetType::Table) {
            keysLoaded = false;
            keys.clear();
            posValid = false;
            detached.reset();
            firstPending = true;
            at = At::Row;
            pos = -1;
            return;
        }
        if (paged)
            FirstPage();
        if (Has(0)) {
            at = At::Row;
            pos = 0;
        } else {
            at = At::Bof;
            pos = -1;
        }
    }

    // ---- paged key sets ----

    // A one-table SELECT pages when its order is plain terms over the
    // table (no TOP, no positions, no parameters in the order).
    bool PageSql(const QString& sql, const Shape& shape, int paramCount)
    {
        if (shape.limitPos >= 0 || shape.fromPos < 0)
            return false;
        const int fromEnd = shape.orderPos >= 0 ? shape.orderPos : int(sql.size());
        std::vector<Term> order;
        if (shape.orderPos >= 0) {
            QString body = sql.mid(shape.orderPos);
            if (!body.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
                return false;
            for (QString t : SplitTerms(body.mid(9))) {
                Term term;
                if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
                    term.desc = true;
                    t.chop(5);
                } else if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
                    t.chop(4);
                }
                t = t.trimmed();
                bool number = false;
                t.toInt(&number);
                if (t.isEmpty() || number || t.contains(QLatin1Char('?')))
                    return false;
                QString bare = t;
                if (bare.size() > 1 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')))
                    bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
                for (const FieldDef& f : Def().fields)
                    if (f.name.compare(bare, Qt::CaseInsensitive) == 0)
                        term.notNull = f.required || f.autoIncrement || IsKeyField(f.name);
                term.expr = t;
                order.push_back(term);
            }
        }
        const QString fromOnly = shape.wherePos > shape.fromPos && shape.wherePos < fromEnd
            ? sql.mid(shape.fromPos, shape.wherePos - shape.fromPos).trimmed()
            : QString();
        return SetUpPaging(sql.mid(shape.fromPos, fromEnd - shape.fromPos).trimmed(), std::move(order), paramCount, fromOnly);
    }

    bool IsKeyField(const QString& name) const
    {
        const IndexDef* pk = Def().primaryKey();
        if (!pk)
            return false;
        for (const QString& f : pk->fields)
            if ((f.startsWith(QLatin1Char('-')) ? f.mid(1) : f).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Makes the set paged over "FROM ... [WHERE ...]" in the order of these
    // terms; false (nothing changed) when SQLite cannot run it that way.
    bool SetUpPaging(const QString& fromWhere, std::vector<Term> order, int paramCount, const QString& fromOnly = {})
    {
        QStringList list;
        list << QStringLiteral("rowid AS orvane_rid");
        for (size_t i = 0; i < order.size(); ++i)
            list << QStringLiteral("(%1) AS orvane_k%2").arg(order[i].expr).arg(i + 1);
        for (const Column& c : cols)
            list << QuoteId(c.origin) + QStringLiteral(" AS ") + QuoteId(c.name);
        const QString sql = QStringLiteral("SELECT %1 %2").arg(list.join(QStringLiteral(", ")), fromWhere);
        try {
            if (db->Prepared(sql)->ParameterCount() != paramCount)
                return false;
        } catch (const Error&) {
            return false;
        }
        terms = std::move(order);
        subSql = sql;
        if (!fromOnly.isEmpty())
            memberSql = QStringLiteral("SELECT %1 %2").arg(list.join(QStringLiteral(", ")), fromOnly);
        paged = true;
        keysLoaded = true;
        return true;
    }

    static constexpr int KeyPage = 64;

    // The key set's own columns of subSql: the rowid and the order values.
    QString KeyColumns() const
    {
        QString list = QStringLiteral("orvane_rid");
        for (size_t i = 0; i < terms.size(); ++i)
            list += QStringLiteral(", orvane_k%1").arg(i + 1);
        return list;
    }
    static constexpr int WindowLimit = 2048;   // keys held before the far end is let go

    QString OrderBy(bool forward) const
    {
        QStringList parts;
        for (size_t i = 0; i < terms.size(); ++i)
            parts << QStringLiteral("orvane_k%1").arg(i + 1) + ((terms[i].desc == forward) ? QStringLiteral(" DESC") : QString());
        parts << (forward ? QStringLiteral("orvane_rid") : QStringLiteral("orvane_rid DESC"));
        return parts.join(QStringLiteral(", "));
    }

    // Rows after (forward) or before the row with these order values, in
    // the set's order (Nulls sort first, the rowid breaks ties), as one or
    // two conditions whose rows follow each other. The first term gets a
    // plain range or Null test in each, so that an index seeks to the place.
    struct Segment {
        QString cond;
        QVariantList binds;
    };

    std::vector<Segment> After(const QVariantList& sort, qint64 rid, bool forward) const
    {
        // The terms from i on, nested: A(i) OR (E(i) AND rest).
        std::function<QString(size_t, QVariantList&)> cond = [&](size_t i, QVariantList& binds) -> QString {
            if (i == terms.size()) {
                binds << rid;
                return forward ? QStringLiteral("orvane_rid > ?") : QStringLiteral("orvane_rid < ?");
            }
            const QString k = QStringLiteral("orvane_k%1").arg(i + 1);
            const bool larger = forward != terms[i].desc;
            const QVariant& v = sort.at(int(i));
            QString a, e;
            if (v.isNull()) {
                if (larger)
                    a = k + QStringLiteral(" IS NOT NULL");
                e = k + QStringLiteral(" IS NULL");
            } else {
                a = larger ? k + QStringLiteral(" > ?")
                           : (terms[i].notNull ? k + QStringLiteral(" < ?") : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(k));
                binds << v;
                e = k + QStringLiteral(" = ?");
                binds << v;
            }
            const QString same = QStringLiteral("%1 AND %2").arg(e, cond(i + 1, binds));
            return a.isEmpty() ? same : QStringLiteral("(%1 OR (%2))").arg(a, same);
        };
        std::vector<Segment> out;
        if (terms.empty()) {
            Segment s;
            s.cond = cond(0, s.binds);
            return {s};
        }
        const QVariant& v = sort.at(0);
        const bool larger = forward != terms[0].desc;
        if (v.isNull()) {
            Segment nulls;   // the rest of the Nulls, then (larger) every value
            nulls.cond = QStringLiteral("orvane_k1 IS NULL AND ") + cond(1, nulls.binds);
            out.push_back(nulls);
            if (larger)
                out.push_back({QStringLiteral("orvane_k1 IS NOT NULL"), {}});
            return out;
        }
        Segment values;   // values past v; Nulls (smaller) come after them all
        values.cond = QStringLiteral("orvane_k1 %1 ? AND (orvane_k1 %2 ? OR (orvane_k1 = ? AND %3))")
                          .arg(larger ? QStringLiteral(">=") : QStringLiteral("<="), larger ? QStringLiteral(">") : QStringLiteral("<"));
        values.binds << v << v << v;
        values.cond = values.cond.arg(cond(1, values.binds));
        out.push_back(values);
        if (!larger && !terms[0].notNull)
            out.push_back({QStringLiteral("orvane_k1 IS NULL"), {}});
        return out;
    }

    struct KeyRow {
        qint64 id = 0;
        QVariantList sort;
    };

    // Up to limit keys from the set, after or before a window entry (none:
    // from the set's start or end), with an extra condition (a find's).
    // With keepRows (a find's one row) the rows' columns are read in the
    // same step and kept; else only the keys are read.
    std::vector<KeyRow> ReadKeys(const KeyRow* from, bool forward, int limit, const QString& extra = {},
                                 const QVariantList& extraBinds = {}, bool keepRows = false) const
    {
        std::vector<Segment> segments = from ? After(from->sort, from->id, forward) : std::vector<Segment>{Segment{}};
        std::vector<KeyRow> out;
        const int n = int(terms.size());
        for (const Segment& seg : segments) {
            QStringList where;
            if (!extra.isEmpty())
                where << QStringLiteral("(%1)").arg(extra);
            if (!seg.cond.isEmpty())
                where << seg.cond;
            QVariantList binds = params;
            binds += extraBinds;
            binds += seg.binds;
            binds << limit - int(out.size());
            const QString sql = QStringLiteral("SELECT %1 FROM (%2)%3 ORDER BY %4 LIMIT ?")
                                    .arg(keepRows ? QStringLiteral("*") : KeyColumns(), subSql,
                                         where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                         OrderBy(forward));
            Statement& s = Cached(sql);
            ResetGuard g(s);
            s.BindAll(binds);
            while (s.Step()) {
                KeyRow k;
                k.id = s.ColumnInt(0);
                for (int i = 1; i <= n; ++i)
                    k.sort << s.Column(i);
                if (keepRows)
                    Keep(k.id, s, 1 + n);
                out.push_back(std::move(k));
            }
            if (int(out.size()) >= limit)
                break;
        }
        return out;
    }

    std::optional<KeyRow> ReadKeyOf(qint64 id) const
    {
        QVariantList binds = params;
        binds << id;
        Statement& s = Cached(QStringLiteral("SELECT %1 FROM (%2) WHERE orvane_rid = ?").arg(KeyColumns(), subSql));
        ResetGuard g(s);
        s.BindAll(binds);
        if (!s.Step())
            return std::nullopt;
        KeyRow k;
        k.id = id;
        for (int i = 1; i <= int(terms.size()); ++i)
            k.sort << s.Column(i);
        return k;
    }

    // A window entry to read on from: rows added here carry no usable place.
    std::optional<KeyRow> Cursor(bool back) const
    {
        const int n = int(keys.size());
        for (int j = 0; j < n; ++j) {
            const int i = back ? n - 1 - j : j;
            if (!appendedSet.count(keys[size_t(i)]) && int(sorts[size_t(i)].size()) == int(terms.size()))
                return KeyRow{keys[size_t(i)], sorts[size_t(i)]};
        }
        return std::nullopt;
    }

    void WindowChanged() const { posValid = false; }

    // A key read afresh into the window: a row kept under its rowid may be
    // another's that was deleted (SQLite gives the largest rowid again), so
    // its columns are read again when it is visited.
    void Refresh(qint64 id) const
    {
        cache.erase(id);
        gone.erase(id);
    }

    void AppendAdded() const
    {
        for (qint64 id : appended) {
            if (PosOf(id) >= 0)
                continue;
            keys.push_back(id);
            auto k = ReadKeyOf(id);
            sorts.push_back(k ? k->sort : QVariantList{});
            PlaceAtBack(id);
        }
    }

    // One more page at the window's end; false when the set has no more.
    bool ExtendBack() const
    {
        if (backDone)
            return false;
        std::optional<KeyRow> from = Cursor(true);
        size_t added = 0;
        for (;;) {
            const auto page = ReadKeys(from ? &*from : nullptr, true, KeyPage);
            for (const KeyRow& k : page) {
                if (appendedSet.count(k.id) || PosOf(k.id) >= 0)
                    continue;
                keys.push_back(k.id);
                sorts.push_back(k.sort);
                PlaceAtBack(k.id);
                Refresh(k.id);
                ++added;
            }
            if (int(page.size()) < KeyPage) {
                backDone = true;
                AppendAdded();
                break;
            }
            if (added > 0)
                break;
            from = page.back();
        }
        if (keys.empty())
            frontDone = true;
        return added > 0 || !keys.empty();
    }

    // One more page before the window's start; returns the keys added.
    int ExtendFront() const
    {
        if (frontDone)
            return 0;
        std::optional<KeyRow> from = Cursor(false);
        std::vector<KeyRow> got;
        for (;;) {
            const auto page = ReadKeys(from ? &*from : nullptr, false, KeyPage);
            for (const KeyRow& k : page)
                if (!appendedSet.count(k.id) && PosOf(k.id) < 0)
                    got.push_back(k);
            if (int(page.size()) < KeyPage) {
                frontDone = true;
                break;
            }
            if (!got.empty())
                break;
            from = page.back();
        }
        const bool wasEmpty = keys.empty();
        // got runs backwards from the window's start: each goes in front.
        for (const KeyRow& k : got) {
            keys.push_front(k.id);
            sorts.push_front(k.sort);
            Refresh(k.id);
            --headSeq;
            if (posValid)
                posOf.emplace(k.id, headSeq);
        }
        const int n = int(got.size());
        if (pos >= 0)
            pos += n;
        if (frontDone)
            base = 0;
        else if (base)
            base = *base - n;
        if (wasEmpty && !backDone) {
            backDone = true;   // read from the end: nothing comes after
            AppendAdded();
        }
        return n;
    }

    // Lets go of the window's far end so a long walk holds a bounded set.
    void Trim(int& p) const
    {
        if (int(keys.size()) <= WindowLimit)
            return;
        const int keep = WindowLimit / 2;
        if (p >= int(keys.size()) / 2) {
            const int drop = std::min(p - keep, int(keys.size()) - keep);
            if (drop <= 0)
                return;
            EraseFront(drop);
            p -= drop;
            if (pos >= 0)
                pos -= drop;
            if (base)
                base = *base + drop;
            else if (frontDone)
                base = drop;
            frontDone = false;
        } else {
            const int end = std::max(p + keep, keep);
            if (end >= int(keys.size()))
                return;
            EraseBackFrom(end);
            backDone = false;
        }
    }

    void DropFront(int n, int& p) const
    {
        EraseFront(n);
        p -= n;
        if (pos >= 0)
            pos = std::max(pos - n, 0);
        if (base)
            base = *base + n;
        else if (frontDone)
            base = n;
        frontDone = false;
    }

    void DropBack(int n) const
    {
        EraseBackFrom(int(keys.size()) - n);
        pos = std::min(pos, int(keys.size()));
        backDone = false;
    }

    // The window index p made readable (pages read as needed, the far end
    // let go on a long way); p < 0 or p >= keys.size() on return when the
    // set ends there.
    int Reach(int p) const
    {
        while (p < 0 && !frontDone) {
            p += ExtendFront();
            if (int(keys.size()) > WindowLimit)
                DropBack(int(keys.size()) - WindowLimit / 2);
        }
        while (p >= int(keys.size()) && !backDone) {
            ExtendBack();
            if (int(keys.size()) > WindowLimit)
                DropFront(int(keys.size()) - WindowLimit / 2, p);
        }
        if (p >= 0 && p < int(keys.size()))
            Trim(p);
        return p;
    }

    bool EmptySet() const
    {
        if (!keys.empty())
            return false;
        Has(0);
        if (keys.empty())
            Reach(-1);
        return keys.empty();
    }

    // SetAbsolutePosition far from the window: the page that holds it, read
    // in one step from whichever end of the set is nearer (OFFSET on the
    // order's index), never by walking the pages before it.
    void JumpTo(int position)
    {
        const int count = Total();
        if (position >= count)
            Throw(err::InvalidArgument);
        // Rows added here are not in the query: they close the set.
        const int queried = count - int(appended.size());
        const bool fromEnd = position >= count / 2;
        int first = position;   // the set position of the page's first row
        QVariantList binds = params;
        if (fromEnd) {
            // The page that ends KeyPage - 1 rows after position (or at
            // the set's end), counted back from the last row.
            const int lastWanted = std::min(position + KeyPage - 1, queried - 1);
            const int skip = std::max(queried - 1 - lastWanted, 0);
            first = std::max(lastWanted - KeyPage + 1, 0);
            binds << (lastWanted - first + 1) << skip;
        } else {
            binds << KeyPage << position;
        }
        std::vector<KeyRow> page;
        if (position < queried) {
            Statement& s = Cached(QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3 LIMIT ? OFFSET ?")
                                      .arg(KeyColumns(), subSql, OrderBy(!fromEnd)));
            ResetGuard g(s);
            s.BindAll(binds);
            while (s.Step()) {
                KeyRow k;
                k.id = s.ColumnInt(0);
                for (int i = 1; i <= int(terms.size()); ++i)
                    k.sort << s.Column(i);
                page.push_back(std::move(k));
            }
        }
        if (fromEnd)
            std::reverse(page.begin(), page.end());
        if (position >= queried)
            first = queried;   // among the rows added here
        ResetWindow();
        for (const KeyRow& k : page) {
            if (appendedSet.count(k.id))
                continue;
            keys.push_back(k.id);
            sorts.push_back(k.sort);
            Refresh(k.id);
        }
        const bool atEnd = fromEnd ? first + int(page.size()) >= queried : int(page.size()) < KeyPage;
        base = first;
        frontDone = first == 0;
        if (atEnd || position >= queried) {
            backDone = true;
            AppendAdded();
        }
        const int p = position - first;
        if (p < 0 || p >= int(keys.size()))
            Throw(err::InvalidArgument);
        GoTo(p);
    }

    void ResetWindow() const
    {
        keys.clear();
        sorts.clear();
        WindowChanged();
        frontDone = backDone = false;
        base.reset();
        pos = -1;
    }

    void FirstPage() const
    {
        ResetWindow();
        frontDone = true;
        base = 0;
        ExtendBack();
    }

    void LastPage() const
    {
        ResetWindow();
        ExtendFront();
    }

    // A lone key found by a find or a bookmark; the window grows from it.
    void LandOn(const KeyRow& k)
    {
        ResetWindow();
        keys.push_back(k.id);
        sorts.push_back(k.sort);
        GoTo(0);
    }

    // The rows of the set that meet cond; with a limit, at most that many
    // are counted (the count stops there).
    int CountWhere(const QString& cond, const QVariantList& extra, std::optional<int> limit = std::nullopt) const
    {
        QVariantList binds = params;
        binds += extra;
        const QString where = cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond;
        QString sql = QStringLiteral("SELECT count(*) FROM (%1)%2").arg(subSql, where);
        if (limit) {
            sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM (%1)%2 LIMIT ?)").arg(subSql, where);
            binds << std::max(*limit, 0);
        }
        Statement& s = Cached(sql);
        ResetGuard g(s);
        s.BindAll(binds);
        s.Step();
        return int(s.ColumnInt(0));
    }

    int Base() const
    {
        if (frontDone)
            return 0;
        if (base)
            return *base;
        // The window ends with the set's last row: its place is the count
        // less the window, not a count of every row before it.
        if (backDone) {
            base = Total() - int(keys.size());
            return *base;
        }
        const auto first = Cursor(false);
        if (!first) {
            base = Total() - int(keys.size());
            return *base;
        }
        // A window in the second half (a bookmark near the end): the rows
        // after it are fewer, counted with a bound of half the set, and
        // the count gives the place. Rows added here sit at the end of the
        // set whatever their order, so they keep the count from the front.
        if (appended.empty()) {
            if (const auto last = Cursor(true)) {
                const int count = Total();
                const int half = count / 2 + 1;
                int after = 0;
                for (const Segment& seg : After(last->sort, last->id, true)) {
                    after += CountWhere(seg.cond, seg.binds, half - after);
                    if (after >= half)
                        break;
                }
                if (after < half) {
                    int lastIndex = int(keys.size()) - 1;
                    while (lastIndex > 0 && keys[size_t(lastIndex)] != last->id)
                        --lastIndex;
                    base = count - 1 - after - lastIndex;
                    return *base;
                }
            }
        }
        int lead = 0;   // rows added here ahead of the first placed row
        while (lead < int(keys.size()) && keys[size_t(lead)] != first->id)
            ++lead;
        int before = 0;
        for (const Segment& seg : After(first->sort, first->id, false))
            before += CountWhere(seg.cond, seg.binds);
        base = before - lead;
        return *base;
    }

    int Total() const
    {
        if (frontDone && backDone)
            return int(keys.size());   // the whole set is in the window
        if (!total) {
            int extra = 0;
            for (qint64 id : appended)
                extra += ReadKeyOf(id) ? 0 : 1;
            total = CountWhere({}, {}) + extra;
        }
        return *total;
    }

    void NoteVisit() const
    {
        if (at == At::Row && pos >= 0 && (base || frontDone))
            visited = std::max(visited, (frontDone ? 0 : *base) + pos + 1);
    }

    bool FindPaged(const QString& expr, bool first, bool forward)
    {
        std::optional<KeyRow> from;
        if (!first) {
            if (currentDeleted) {
                from = KeyRow{deletedId, deletedSort};
            } else if (at == At::Bof) {
                if (!forward)
                    return false;
            } else if (at == At::Eof) {
                if (forward)
                    return false;
            } else {
                from = KeyRow{keys[size_t(pos)], sorts[size_t(pos)]};
                if (int(from->sort.size()) != int(terms.size())) {
                    if (auto k = ReadKeyOf(from->id))
                        from = *k;
                    else
                        from.reset();
                }
            }
        }
        const Shaped shaped = ShapeOf(expr);
        const auto hit = ReadKeys(from ? &*from : nullptr, forward, 1, shaped.sql, shaped.values, true);
        const int p = hit.empty() ? -1 : PosOf(hit.front().id);
        // Rows read into the window stay members after an edit takes them
        // out of the filter: the window ahead of the search is asked too.
        if (!memberSql.isEmpty() && (p >= 0 || (from && !currentDeleted) || (first && (forward ? frontDone : backDone)))) {
            const int step = forward ? 1 : -1;
            int start = first ? (forward ? 0 : int(keys.size()) - 1) : pos + step;
            const int end = p >= 0 ? p : (forward ? int(keys.size()) : -1);
            if (auto member = ProbeWindow(shaped, start, end, step)) {
                GoTo(*member);
                return true;
            }
        }
        if (hit.empty())
            return false;
        if (p >= 0)
            GoTo(p);
        else
            LandOn(hit.front());
        return true;
    }

    // The first window index from start towards end (not included) whose
    // row meets the criteria, whatever the set's filter says of it now.
    std::optional<int> ProbeWindow(const Shaped& expr, int start, int end, int step) const
    {
        if ((end - start) * step <= 0)
            return std::nullopt;
        QByteArray ids = "[";
        for (int i = start; i != end; i += step) {
            if (ids.size() > 1)
                ids += ',';
            ids += QByteArray::number(keys[size_t(i)]);
        }
        ids += ']';
        Statement& s = Cached(QStringLiteral("SELECT orvane_rid FROM (%1) WHERE orvane_rid IN (SELECT value FROM json_each(?)) AND (%2)")
                                  .arg(memberSql, expr.sql));
        ResetGuard g(s);
        s.Bind(1, QString::fromLatin1(ids));
        for (int i = 0; i < expr.values.size(); ++i)
            s.Bind(i + 2, expr.values.at(i));
        std::unordered_set<qint64> matched;
        while (s.Step())
            matched.insert(s.ColumnInt(0));
        if (matched.empty())
            return std::nullopt;
        for (int i = start; i != end; i += step)
            if (matched.count(keys[size_t(i)]))
                return i;
        return std::nullopt;
    }

    // ---- lazy rows ----

    void FetchUntil(int p) const
    {
        if (lazyDone || int(rows.size()) > p)
            return;
        if (!lazy->Busy()) {
            // Fresh, or let go by Idle: start over and pass the rows held.
            lazy->Reset();
            for (size_t skip = 0; skip < rows.size(); ++skip) {
                if (!lazy->Step()) {
                    lazyDone = true;
                    lazy->Reset();
                    return;
                }
            }
        }
        while (int(rows.size()) <= p) {
            if (!lazy->Step()) {
                lazyDone = true;
                lazy->Reset();
                return;
            }
            QVariantList row;
            row.reserve(lazy->ColumnCount());
            for (int i = 0; i < lazy->ColumnCount(); ++i)
                row << lazy->Column(i);
            rows.push_back(row);
        }
    }

    bool Has(int p) const
    {
        if (p < 0)
            return false;
        if (paged)
            while (p >= int(keys.size()) && !backDone)
                ExtendBack();
        if (keyed)
            return p < int(keys.size());
        FetchUntil(p);
        return p < int(rows.size());
    }

    int Count()
    {
        if (paged)
            return Total();
        if (keyed) {
            Attach();
            return int(keys.size());
        }
        FetchUntil(INT_MAX - 1);
        return int(rows.size());
    }

    // ---- rows ----

    std::optional<qint64> CurrentKey() const
    {
        if (!keyed)
            return std::nullopt;
        Resolve();
        if (detached)
            return detached;
        if (at == At::Row && !currentDeleted && pos >= 0 && pos < int(keys.size()))
            return keys[size_t(pos)];
        return std::nullopt;
    }

    bool HasCurrent() const
    {
        if (currentDeleted)
            return false;
        if (keyed)
            return CurrentKey().has_value();
        return at == At::Row;
    }

    void RequireCurrent() const
    {
        if (currentDeleted)
            Throw(err::RecordDeleted);
        if (!HasCurrent())
            Throw(err::NoCurrentRecord);
    }

    Statement& PageStatement() const
    {
        if (!pageStmt) {
            QStringList marks;
            for (int i = 1; i <= PageSize; ++i)
                marks << QStringLiteral("?%1").arg(i);
            pageStmt = db->Prepared(
                QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)").arg(ColumnList(), Table(), marks.join(QLatin1Char(','))));
        }
        return *pageStmt;
    }

    std::optional<QVariantList> ReadRow(qint64 id) const
    {
        if (!rowStmt)
            rowStmt = db->Prepared(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(ColumnList(), Table()));
        ResetGuard g(*rowStmt);
        rowStmt->Bind(1, id);
        if (!rowStmt->Step())
            return std::nullopt;
        QVariantList row;
        for (int i = 0; i < rowStmt->ColumnCount(); ++i)
            row << rowStmt->Column(i);
        return row;
    }

    // The page of key-set positions around p (a lone row when detached).
    void FetchPage(qint64 id, int p) const
    {
        std::vector<qint64> ids;
        if (detached || p < 0 || p >= int(keys.size()) || keys[size_t(p)] != id) {
            if (cache.size() >= CacheLimit)
                cache.clear();
            if (auto row = ReadRow(id))
                cache[id] = *row;
            else
                gone.insert(id);
            return;
        } else {
            const int start = p - p % PageSize;
            for (int i = start; i < start + PageSize && i < int(keys.size()); ++i)
                ids.push_back(keys[size_t(i)]);
        }
        Statement& s = PageStatement();
        ResetGuard g(s);
        for (int i = 0; i < PageSize; ++i)
            s.Bind(i + 1, ids[std::min(size_t(i), ids.size() - 1)]);
        if (cache.size() + ids.size() > CacheLimit)
            cache.clear();
        std::unordered_set<qint64> seen;
        while (s.Step()) {
            const qint64 rid = s.ColumnInt(0);
            QVariantList row;
            row.reserve(int(cols.size()));
            for (int i = 1; i < s.ColumnCount(); ++i)
                row << s.Column(i);
            cache[rid] = row;
            seen.insert(rid);
        }
        for (qint64 rid : ids)
            if (!seen.count(rid))
                gone.insert(rid);
    }

    // The row a statement stands on, its columns from first on, kept as
    // the row of id.
    void Keep(qint64 id, const Statement& s, int first) const
    {
        if (cache.size() >= CacheLimit)
            cache.clear();
        QVariantList row;
        row.reserve(int(cols.size()));
        for (int i = first; i < first + int(cols.size()); ++i)
            row << s.Column(i);
        cache[id] = std::move(row);
        gone.erase(id);
    }

    const QVariantList& CurrentRow() const
    {
        RequireCurrent();
        if (!keyed)
            return rows[size_t(pos)];
        const qint64 id = *CurrentKey();
        auto it = cache.find(id);
        if (it == cache.end()) {
            if (gone.count(id))
                Throw(err::RecordDeleted);
            FetchPage(id, pos);
            it = cache.find(id);
            if (it == cache.end())
                Throw(err::RecordDeleted);
        }
        return it->second;
    }

    FieldType TypeAt(int i) const
    {
        const Column& c = cols[size_t(i)];
        if (c.typed)
            return c.type;
        if (!keyed) {
            FetchUntil(0);
            for (const QVariantList& row : rows)
                if (!row.at(i).isNull())
                    return GuessType(row.at(i));
        }
        return FieldType::Text;
    }

    QVariant Out(const QVariant& stored, int i) const
    {
        const Column& c = cols[size_t(i)];
        if (!c.typed) {
            if (auto date = ComputedDate(stored))
                return *date;
            return stored;
        }
        return jet::FromStorage(stored, c.type);
    }

    int CheckPosition(int i) const
    {
        if (i < 0 || i >= int(cols.size()))
            Throw(err::FieldNotFound);
        return i;
    }

    int FieldPos(const QString& name) const
    {
        // A record set opened for a look-up or two compares the names; one
        // asked more often builds the map once.
        if (fieldPos.isEmpty() && ++namesAsked <= 4) {
            const QStringView bare = name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) && name.size() >= 2
                ? QStringView(name).mid(1, name.size() - 2)
                : QStringView();
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    return int(i);
            if (!bare.isNull())
                for (size_t i = 0; i < cols.size(); ++i)
                    if (QStringView(cols[i].name).compare(bare, Qt::CaseInsensitive) == 0)
                        return int(i);
            return -1;
        }
        if (fieldPos.isEmpty()) {
            for (size_t i = cols.size(); i-- > 0;)   // the first of equal names wins
                fieldPos.insert(cols[i].name.toCaseFolded(), int(i));
        }
        auto it = fieldPos.constFind(name.toCaseFolded());
        if (it != fieldPos.constEnd())
            return *it;
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            return fieldPos.value(name.mid(1, name.size() - 2).toCaseFolded(), -1);
        return -1;
    }

    void CheckUpdatable() const
    {
        if (!updatable)
            Throw(err::NotUpdatable);
    }

    void CancelEdit()
    {
        mode = db::EditMode::None;
        buffer.clear();
        original.clear();
        dirty.clear();
    }

    // ---- moves ----

    void GoTo(int p)
    {
        CancelEdit();
        currentDeleted = false;
        if (paged)
            p = Reach(p);
        if (p < 0) {
            at = At::Bof;
            pos = -1;
        } else if (!Has(p)) {
            at = At::Eof;
            pos = keyed ? int(keys.size()) : int(rows.size());
        } else {
            at = At::Row;
            pos = p;
            if (paged)
                NoteVisit();
        }
    }

    // ---- find ----

    QString FindSource() const
    {
        QStringList list;
        list << QStringLiteral("rowid AS orvane_rid");
        for (const Column& c : cols)
            list << QuoteId(c.origin) + QStringLiteral(" AS ") + QuoteId(c.name);
        return QStringLiteral("(SELECT %1 FROM %2)").arg(list.join(QStringLiteral(", ")), Table());
    }

    bool FindKeyed(const QString& expr, int start, int step)
    {
        const int count = int(keys.size());
        if (start < 0 || start >= count)
            return false;
        // First a few pages in the direction of the search (most finds land
        // near the start), then every match at once (an index serves it).
        QStringList marks;
        for (int i = 1; i <= PageSize; ++i)
            marks << QStringLiteral("?%1").arg(i);
        if (findExpr != expr || !findPage) {
            // Prepared once for as long as the same criteria are searched.
            findPage.reset();
            findAll.reset();
            findPage = std::make_unique<Statement>(handle(), QStringLiteral("SELECT orvane_rid FROM %1 WHERE orvane_rid IN (%2) AND (%3)")
                                                                 .arg(FindSource(), marks.join(QLatin1Char(',')), expr));
            findAll = std::make_unique<Statement>(handle(), QStringLiteral("SELECT orvane_rid FROM %1 WHERE (%2)").arg(FindSource(), expr));
            findExpr = expr;
        }
        Statement& page = *findPage;
        int p = start;
        for (int probe = 0; probe < ProbePages && p >= 0 && p < count; ++probe) {
            std::vector<qint64> ids;
            for (int i = p; i >= 0 && i < count && int(ids.size()) < PageSize; i += step)
                ids.push_back(keys[size_t(i)]);
            ResetGuard g(page);
            for (int i = 0; i < PageSize; ++i)
                page.Bind(i + 1, ids[std::min(size_t(i), ids.size() - 1)]);
            std::unordered_set<qint64> matched;
            while (page.Step())
                matched.insert(page.ColumnInt(0));
            for (size_t i = 0; i < ids.size(); ++i) {
                if (matched.count(ids[i])) {
                    GoTo(p + int(i) * step);
                    return true;
                }
            }
            p += int(ids.size()) * step;
        }
        if (p < 0 || p >= count)
            return false;
        Statement& all = *findAll;
        ResetGuard g(all);
        std::unordered_set<qint64> matched;
        while (all.Step())
            matched.insert(all.ColumnInt(0));
        if (matched.empty())
            return false;
        if (matched.size() <= size_t(PageSize)) {
            // Few matches: their positions straight from the key set's map.
            int best = -1;
            for (qint64 id : matched) {
                const int at = PosOf(id);
                if (at < 0 || (step > 0 ? at < p : at > p))
                    continue;
                if (best < 0 || (step > 0 ? at < best : at > best))
                    best = at;
            }
            if (best < 0)
                return false;
            GoTo(best);
            return true;
        }
        for (int i = p; i >= 0 && i < count; i += step) {
            if (matched.count(keys[size_t(i)])) {
                GoTo(i);
                return true;
            }
        }
        return false;
    }

    bool FindLazy(const QString& expr, int start, int step)
    {
        QStringList list;
        for (size_t i = 0; i < cols.size(); ++i)
            list << QStringLiteral("?%1%2 AS %3").arg(i + 1).arg(CollateText(), QuoteId(cols[i].name));
        Statement eval(handle(), QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE (%2)").arg(list.join(QStringLiteral(", ")), expr));
        for (int p = start; p >= 0 && Has(p); p += step) {
            ResetGuard g(eval);
            const QVariantList& row = rows[size_t(p)];
            for (int i = 0; i < row.size(); ++i)
                eval.Bind(i + 1, row.at(i));
            if (eval.Step()) {
                GoTo(p);
                return true;
            }
        }
        return false;
    }

    // A criteria a user typed runs under a lower cap on the length of any
    // text or blob SQLite makes, restored when the find returns.
    class LengthCap {
    public:
        explicit LengthCap(sqlite3* h) : m_h(h), m_old(sqlite3_limit(h, SQLITE_LIMIT_LENGTH, FindLengthLimit)) {}
        ~LengthCap() { sqlite3_limit(m_h, SQLITE_LIMIT_LENGTH, m_old); }
        LengthCap(const LengthCap&) = delete;
        LengthCap& operator=(const LengthCap&) = delete;

    private:
        static constexpr int FindLengthLimit = 16 << 20;
        sqlite3* m_h;
        int m_old;
    };

    void Find(const QString& criteria, bool first, bool forward)
    {
        Check();
        if (type == RecordsetType::Table)
            Throw(err::NotSupported);
        LengthCap cap(handle());
        const QString expr = jet::TranslateExpression(criteria);
        if (paged) {
            try {
                noMatch = !FindPaged(expr, first, forward);
            } catch (const Error& e) {
                RethrowFindError(e);
            }
            return;
        }
        const int count = Count();
        int start;
        if (first)
            start = forward ? 0 : count - 1;
        else if (forward)
            start = at == At::Bof ? 0 : at == At::Eof ? count : (currentDeleted ? pos : pos + 1);
        else
            start = at == At::Eof ? count - 1 : at == At::Bof ? -1 : pos - 1;
        const int step = forward ? 1 : -1;
        bool found = false;
        try {
            found = keyed ? FindKeyed(expr, start, step) : FindLazy(expr, start, step);
        } catch (const Error& e) {
            RethrowFindError(e);
        }
        noMatch = !found;
    }

    [[noreturn]] void RethrowFindError(const Error& e) const
    {
        // Jet names a criteria's unknown field; SQLite's text has it.
        const QString sqliteText = QString::fromUtf8(sqlite3_errmsg(db->handle()));
        const QString prefix = QStringLiteral("no such column: ");
        if (e.number() == err::SyntaxError && sqliteText.startsWith(prefix))
            Throw(err::UnknownName, sqliteText.mid(prefix.size()));
        throw e;
    }
};

Recordset::Recordset() : m_impl(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

void Recordset::Open(std::shared_ptr<Database> db, const QString& source, RecordsetType type, const QVariantList& params)
{
    Impl& d = *m_impl;
    d.db = std::move(db);
    d.type = type;
    d.source = source;
    d.params = params;
    sqlite3* h = d.db->handle();
    const bool readOnly = sqlite3_db_readonly(h, "main") == 1;

    if (!LooksLikeSql(source)) {
        d.table = d.db->CachedTableDef(source);
        d.SetColumnsFromDef();
        d.keyed = true;
        d.updatable = !readOnly && type != RecordsetType::Snapshot;
        if (type != RecordsetType::Table) {
            // A dynaset on a table reads in primary-key order, as Jet's do.
            if (const IndexDef* pk = d.Def().primaryKey())
                d.indexFields = pk->fields;
        }
        d.keySql.clear();   // rowids in index order, rowid order for a table type without one
        if (type == RecordsetType::Table) {
            d.indexFields.clear();
        } else {
            std::vector<Impl::Term> order;
            for (const QString& f : d.indexFields) {
                const bool desc = f.startsWith(QLatin1Char('-'));
                order.push_back({QuoteId(desc ? f.mid(1) : f), desc, true});
            }
            if (!d.SetUpPaging(QStringLiteral("FROM ") + d.Table(), std::move(order), 0))
                d.LoadKeys();
        }
        d.open = true;
        d.Position();
        return;
    }

    if (type == RecordsetType::Table)
        Throw(err::NotSupported);
    const QString sql = jet::TranslateStatement(source);
    const Shape shape = ScanSelect(sql);
    // A statement that may read one table's rows as they are only tells
    // its columns here, so the connection's kept one serves; any other
    // is stepped by this record set alone.
    std::shared_ptr<Statement> full = shape.singleTable ? d.db->Prepared(sql) : std::make_shared<Statement>(h, sql);
    if (!full->ReadOnly() || full->ColumnCount() == 0)
        throw Error(err::Other + 65, QStringLiteral("Cannot open an action query."));
    full->BindAll(params);

    QString baseTable;
    bool oneTable = shape.singleTable;
    for (int i = 0; i < full->ColumnCount() && oneTable; ++i) {
        const QString t = full->ColumnTable(i);
        if (t.isEmpty() || full->ColumnOrigin(i).isEmpty() || (!baseTable.isEmpty() && t.compare(baseTable, Qt::CaseInsensitive) != 0))
            oneTable = false;
        baseTable = t;
    }
    if (oneTable && !baseTable.isEmpty()) {
        const QString named = OrderByColumnNames(sql, shape, *full);
        const Shape namedShape = named == sql ? shape : ScanSelect(named);
        const QString keySql = QStringLiteral("SELECT rowid ") + named.mid(namedShape.fromPos);
        try {
            if (d.db->Prepared(keySql)->ParameterCount() != full->ParameterCount())
                oneTable = false;
        } catch (const Error&) {
            oneTable = false;   // e.g. an ORDER BY on a column alias
        }
        if (oneTable) {
            d.table = d.db->CachedTableDef(baseTable);
            d.keyed = true;
            d.keySql = keySql;
            for (int i = 0; i < full->ColumnCount(); ++i) {
                Column c;
                c.name = full->ColumnName(i);
                c.origin = full->ColumnOrigin(i);
                if (const FieldDef* f = d.Def().field(c.origin)) {
                    c.type = f->type;
                    c.size = DefaultSize(f->type, f->size);
                    c.typed = true;
                }
                d.cols.push_back(c);
            }
            d.updatable = !readOnly && type == RecordsetType::Dynaset;
            if (!d.PageSql(named, namedShape, full->ParameterCount()))
                d.LoadKeys();
            d.open = true;
            d.Position();
            return;
        }
    }

    // Rows of several tables, groups or expressions: read as they are needed.
    d.keyed = false;
    d.updatable = false;
    QHash<QString, std::optional<TableDef>> defs;
    for (int i = 0; i < full->ColumnCount(); ++i) {
        Column c;
        c.name = full->ColumnName(i);
        const QString t = full->ColumnTable(i);
        if (!t.isEmpty()) {
            if (!defs.contains(t.toLower()))
                defs.insert(t.toLower(), d.db->FindTableDef(t));
            const auto& td = defs.value(t.toLower());
            if (td) {
                if (const FieldDef* f = td->field(full->ColumnOrigin(i))) {
                    c.type = f->type;
                    c.size = DefaultSize(f->type, f->size);
                    c.typed = true;
                }
            }
        }
        if (!c.typed && !full->ColumnDecltype(i).isEmpty()) {
            const FieldDef f = InferField(c.name, full->ColumnDecltype(i));
            c.type = f.type;
            c.size = f.size;
            c.typed = true;
        }
        d.cols.push_back(c);
    }
    if (shape.singleTable) {
        d.lazy = std::make_shared<Statement>(h, sql);
        d.lazy->BindAll(params);
    } else {
        d.lazy = std::move(full);
    }
    d.open = true;
    d.Position();
}

RecordsetType Recordset::Type() const
{
    return m_impl->type;
}

QString Recordset::Source() const
{
    return m_impl->source;
}

bool Recordset::Updatable() const
{
    return m_impl->updatable;
}

bool Recordset::AtBOF() const
{
    const Impl& d = *m_impl;
    d.Check();
    d.Resolve();
    if (d.detached || d.currentDeleted)
        return false;
    if (d.at == Impl::At::Bof)
        return true;
    if (d.paged)
        return d.EmptySet();
    return d.keyed ? (d.keysLoaded && d.keys.empty()) : !d.Has(0);
}

bool Recordset::AtEOF() const
{
    const Impl& d = *m_impl;
    d.Check();
    d.Resolve();
    if (d.detached || d.currentDeleted)
        return false;
    if (d.at == Impl::At::Eof)
        return true;
    if (d.paged)
        return d.EmptySet();
    return d.keyed ? (d.keysLoaded && d.keys.empty()) : !d.Has(0);
}

void Recordset::MoveFirst()
{
    Impl& d = *m_impl;
    d.Check();
    d.Attach();
    if (d.paged && !d.frontDone)
        d.FirstPage();
    if (!d.Has(0))
        Throw(err::NoCurrentRecord);
    d.GoTo(0);
}

void Recordset::MoveLast()
{
    Impl& d = *m_impl;
    d.Check();
    if (d.paged) {
        // Read from the set's end; the whole count waits until asked for.
        if (!d.backDone)
            d.LastPage();
        d.lastDone = true;
        if (d.keys.empty() && d.Reach(-1) < 0)
            Throw(err::NoCurrentRecord);
        d.GoTo(int(d.keys.size()) - 1);
        return;
    }
    const int count = d.Count();
    if (count == 0)
        Throw(err::NoCurrentRecord);
    d.GoTo(count - 1);
}

void Recordset::MoveNext()
{
    Impl& d = *m_impl;
    d.Check();
    d.Attach();
    if (d.currentDeleted) {
        const int p = d.pos;
        d.GoTo(p);
        return;
    }
    if (d.at == Impl::At::Eof || (d.at == Impl::At::Bof && !d.Has(0)))
        Throw(err::NoCurrentRecord);
    d.GoTo(d.at == Impl::At::Bof ? 0 : d.pos + 1);
}

void Recordset::MovePrevious()
{
    Impl& d = *m_impl;
    d.Check();
    d.Attach();
    if (d.currentDeleted) {
        const int p = d.pos - 1;
        d.GoTo(p);
        return;
    }
    if (d.paged) {
        if (d.at == Impl::At::Bof)
            Throw(err::NoCurrentRecord);
        const int p = d.at == Impl::At::Eof ? int(d.keys.size()) - 1 : d.pos - 1;
        if (d.at == Impl::At::Eof && d.Reach(p) < 0)
            Throw(err::NoCurrentRecord);
        d.GoTo(d.at == Impl::At::Eof ? int(d.keys.size()) - 1 : p);
        return;
    }
    if (d.at == Impl::At::Bof || (d.at == Impl::At::Eof && d.Count() == 0))
        Throw(err::NoCurrentRecord);
    d.GoTo(d.at == Impl::At::Eof ? d.Count() - 1 : d.pos - 1);
}

void Recordset::Move(int rows)
{
    Impl& d = *m_impl;
    d.Check();
    d.Attach();
    if (d.currentDeleted) {
        d.GoTo(rows > 0 ? d.pos + rows - 1 : d.pos + rows);
        return;
    }
    if (d.at != Impl::At::Row)
        Throw(err::NoCurrentRecord);
    d.GoTo(d.pos + rows);
}

int Recordset::RecordCount() const
{
    Impl& d = *m_impl;
    d.Check();
    if (d.paged) {
        // As Jet's: the rows visited so far, the whole set after MoveLast.
        if (d.lastDone)
            return d.Total();
        if (d.HasCurrent())
            d.visited = std::max(d.visited, d.Base() + d.pos + 1);
        return d.visited;
    }
    if (d.keyed && !d.keysLoaded) {
        Statement& s = d.Cached(QStringLiteral("SELECT count(*) FROM %1").arg(d.Table()));
        ResetGuard g(s);
        s.Step();
        return int(s.ColumnInt(0));
    }
    return d.Count();
}

int Recordset::AbsolutePosition() const
{
    Impl& d = *m_impl;
    d.Check();
    if (!d.HasCurrent())
        return -1;
    d.Attach();
    if (d.paged)
        return d.at == Impl::At::Row ? d.Base() + d.pos : -1;
    return d.at == Impl::At::Row ? d.pos : -1;
}

void Recordset::SetAbsolutePosition(int position)
{
    Impl& d = *m_impl;
    d.Check();
    d.Attach();
    if (d.paged) {
        if (position < 0)
            Throw(err::InvalidArgument);
        if (d.base || d.frontDone) {
            const int p = position - d.Base();
            if (p >= 0 && p < int(d.keys.size())) {
                d.GoTo(p);
                return;
            }
        }
        d.JumpTo(position);
        return;
    }
    if (!d.Has(position))
        Throw(err::InvalidArgument);
    d.GoTo(position);
}

QByteArray Recordset::Bookmark() const
{
    const Impl& d = *m_impl;
    d.Check();
    d.RequireCurrent();
    if (d.keyed)
        return EncodeBookmark(*d.CurrentKey());
    return EncodeBookmark(d.pos);
}

void Recordset::SetBookmark(const QByteArray& bookmark)
{
    Impl& d = *m_impl;
    d.Check();
    const qint64 id = DecodeBookmark(bookmark);
    if (d.paged) {
        const int p = d.PosOf(id);
        if (p >= 0) {
            d.GoTo(p);
            return;
        }
        if (auto k = d.ReadKeyOf(id)) {
            d.LandOn(*k);
            return;
        }
        Statement& s = d.Cached(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(d.Table()));
        ResetGuard g(s);
        s.Bind(1, id);
        if (s.Step())
            throw Error(InvalidBookmark, QStringLiteral("Not a valid bookmark."));
        Throw(err::RecordDeleted);
    }
    if (d.keyed) {
        d.Attach();
        int p = d.PosOf(id);
        if (p < 0 && d.type == RecordsetType::Table) {
            // A row added since the key set was read.
            d.LoadKeys();
            p = d.PosOf(id);
        }
        if (p < 0)
            throw Error(InvalidBookmark, QStringLiteral("Not a valid bookmark."));
        d.GoTo(p);
        return;
    }
    if (id < 0 || !d.Has(int(id)))
        throw Error(InvalidBookmark, QStringLiteral("Not a valid bookmark."));
    d.GoTo(int(id));
}

std::unique_ptr<Recordset> Recordset::Clone() const
{
    const Impl& d = *m_impl;
    d.Check();
    std::unique_ptr<Recordset> rs(new Recordset());
    Impl& c = *rs->m_impl;
    c.db = d.db;
    c.type = d.type;
    c.source = d.source;
    c.updatable = d.updatable;
    c.keyed = d.keyed;
    c.table = d.table;
    c.wholeTable = d.wholeTable;
    c.cols = d.cols;
    c.params = d.params;
    c.keySql = d.keySql;
    c.indexName = d.indexName;
    c.indexFields = d.indexFields;
    c.open = true;
    if (d.paged) {
        c.paged = true;
        c.keysLoaded = true;
        c.terms = d.terms;
        c.subSql = d.subSql;
        c.memberSql = d.memberSql;
        c.keys = d.keys;
        c.sorts = d.sorts;
        c.frontDone = d.frontDone;
        c.backDone = d.backDone;
        c.base = d.base;
        c.total = d.total;
        c.lastDone = d.lastDone;
        c.visited = d.visited;
        c.appended = d.appended;
        c.appendedSet = d.appendedSet;
        if (!c.frontDone)
            c.FirstPage();
        c.GoTo(0);
        return rs;
    }
    if (d.keyed) {
        const_cast<Impl&>(d).Attach();
        c.keys = d.keys;
        c.keysLoaded = true;
    } else {
        d.FetchUntil(INT_MAX - 1);
        c.rows = d.rows;
        c.lazyDone = true;
        c.lazy = std::make_shared<Statement>(d.handle(), d.lazy->sql());
        c.lazy->BindAll(d.params);
    }
    c.GoTo(0);
    return rs;
}

int Recordset::FieldCount() const
{
    m_impl->Check();
    return int(m_impl->cols.size());
}

QString Recordset::FieldName(int position) const
{
    m_impl->Check();
    return m_impl->cols[size_t(m_impl->CheckPosition(position))].name;
}

FieldType Recordset::FieldTypeAt(int position) const
{
    m_impl->Check();
    return m_impl->TypeAt(m_impl->CheckPosition(position));
}

int Recordset::FieldSize(int position) const
{
    m_impl->Check();
    return m_impl->cols[size_t(m_impl->CheckPosition(position))].size;
}

int Recordset::FieldIndex(const QString& name) const
{
    m_impl->Check();
    return m_impl->FieldPos(name);
}

QVariant Recordset::Value(int position) const
{
    const Impl& d = *m_impl;
    d.Check();
    const int i = d.CheckPosition(position);
    if (d.mode != db::EditMode::None)
        return d.Out(d.buffer.at(i), i);
    return d.Out(d.CurrentRow().at(i), i);
}

QVariant Recordset::Value(const QString& name) const
{
    m_impl->Check();
    const int i = m_impl->FieldPos(name);
    if (i < 0)
        Throw(err::FieldNotFound);
    return Value(i);
}

QString Recordset::Text(int position) const
{
    const QVariant v = Value(position);
    const Column& c = m_impl->cols[size_t(position)];
    return c.typed ? jet::ToJetText(v, c.type) : jet::ToJetText(v);
}

QString Recordset::Text(const QString& name) const
{
    m_impl->Check();
    const int i = m_impl->FieldPos(name);
    if (i < 0)
        Throw(err::FieldNotFound);
    return Text(i);
}

void Recordset::SetValue(int position, const QVariant& value)
{
    Impl& d = *m_impl;
    d.Check();
    const int i = d.CheckPosition(position);
    d.CheckUpdatable();
    if (d.mode == db::EditMode::None)
        Throw(err::UpdateWithoutEdit);
    const Column& c = d.cols[size_t(i)];
    QVariant stored = jet::ToStorage(value, c.type);
    if (c.type == FieldType::Text && stored.typeId() == QMetaType::QString && stored.toString().size() > c.size)
        Throw(err::ValueTooBig);
    d.buffer[i] = stored;
    d.dirty[size_t(i)] = true;
}

void Recordset::SetValue(const QString& name, const QVariant& value)
{
    m_impl->Check();
    const int i = m_impl->FieldPos(name);
    if (i < 0)
        Throw(err::FieldNotFound);
    SetValue(i, value);
}

void Recordset::AddNew()
{
    Impl& d = *m_impl;
    d.Check();
    d.CheckUpdatable();
    d.CancelEdit();
    if (!d.defaults) {
        QVariantList values;
        for (const Column& c : d.cols) {
            QVariant v;
            if (const FieldDef* f = d.Def().field(c.origin)) {
                if (f->defaultValue.isValid() && !f->defaultValue.isNull()) {
                    try {
                        v = jet::ToStorage(f->defaultValue, f->type);
                    } catch (const Error&) {
                    }
                }
            }
            values << v;
        }
        d.defaults = values;
    }
    d.buffer = *d.defaults;
    d.dirty.assign(d.cols.size(), false);
    d.mode = db::EditMode::Add;
}

void Recordset::Edit()
{
    Impl& d = *m_impl;
    d.Check();
    d.CheckUpdatable();
    d.CancelEdit();
    d.RequireCurrent();
    const qint64 id = *d.CurrentKey();
    // Edit starts from the row as it is now; a change by anyone else from
    // here to Update is caught there.
    auto fresh = d.ReadRow(id);
    if (!fresh) {
        d.gone.insert(id);
        d.cache.erase(id);
        Throw(err::RecordDeleted);
    }
    d.cache[id] = *fresh;
    d.original = *fresh;
    d.buffer = *fresh;
    d.dirty.assign(d.cols.size(), false);
    d.editKey = id;
    d.mode = db::EditMode::InProgress;
}

void Recordset::Update()
{
    Impl& d = *m_impl;
    d.Check();
    if (d.mode == db::EditMode::None)
        Throw(err::UpdateWithoutEdit);
    sqlite3* h = d.handle();
    if (d.mode == db::EditMode::Add) {
        QByteArray& mask = d.insertMask;
        mask.fill('0', qsizetype(d.cols.size()));
        for (size_t i = 0; i < d.cols.size(); ++i) {
            if (d.dirty[i])
                mask[qsizetype(i)] = '1';
        }
        // The INSERT text for these columns is built once; a run of rows
        // that set the same columns keeps its statement at hand.
        // Under a read restriction nothing kept is used: the rules see
        // every statement compiled.
        if (!d.lastInsert || mask != d.lastInsertMask || ReadRestriction::Active(*d.db)) {
        auto text = d.insertSql.constFind(mask);
        if (text == d.insertSql.constEnd()) {
            QStringList names;
            QStringList marks;
            for (size_t i = 0; i < d.cols.size(); ++i) {
                if (!d.dirty[i])
                    continue;
                names << QuoteId(d.cols[i].origin);
                marks << QStringLiteral("?");
            }
            const QString sql = names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.Table())
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(d.Table(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            text = d.insertSql.insert(mask, sql);
        }
            d.lastInsert = d.db->Prepared(*text);
            d.lastInsertMask = mask;
        }
        {
            Statement& s = *d.lastInsert;
            ResetGuard g(s);
            int bound = 0;
            for (size_t i = 0; i < d.cols.size(); ++i) {
                if (d.dirty[i])
                    s.Bind(++bound, d.buffer.at(qsizetype(i)));
            }
            s.Step();   // a refusal leaves the record set in AddNew
        }
        const qint64 id = sqlite3_last_insert_rowid(h);
        d.lastModified = EncodeBookmark(id);
        d.CancelEdit();
        if (d.paged) {
            // Shown at the end of the set, as Jet's dynasets show added rows.
            d.appended.push_back(id);
            d.appendedSet.insert(id);
            if (d.total)
                d.total = *d.total + 1;
            if (d.backDone) {
                d.keys.push_back(id);
                auto k = d.ReadKeyOf(id);
                d.sorts.push_back(k ? k->sort : QVariantList{});
                d.PlaceAtBack(id);
                if (d.at == Impl::At::Eof)
                    d.pos = int(d.keys.size());
            }
        } else if (d.type == RecordsetType::Table) {
            d.StaleKeys();
        } else {
            d.keys.push_back(id);
            d.PlaceAtBack(id);
            if (d.at == Impl::At::Eof)
                d.pos = int(d.keys.size());
        }
        return;
    }

    QStringList sets;
    QVariantList values;
    for (size_t i = 0; i < d.cols.size(); ++i) {
        if (!d.dirty[i])
            continue;
        sets << QuoteId(d.cols[i].origin) + QStringLiteral(" = ?");
        values << d.buffer.at(int(i));
    }
    const qint64 id = d.editKey;
    if (sets.isEmpty()) {
        d.lastModified = EncodeBookmark(id);
        d.CancelEdit();
        return;
    }
    // Written only if the row still holds what Edit read.
    QStringList same;
    values << id;
    for (size_t i = 0; i < d.cols.size(); ++i) {
        same << QStringLiteral("%1 COLLATE BINARY IS ?").arg(QuoteId(d.cols[i].origin));
        values << d.original.at(int(i));
    }
    {
        Statement& s = d.Cached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND %3")
                                    .arg(d.Table(), sets.join(QStringLiteral(", ")), same.join(QStringLiteral(" AND "))));
        ResetGuard g(s);
        s.BindAll(values);
        s.Step();
    }
    if (sqlite3_changes(h) == 0) {
        auto now = d.ReadRow(id);
        if (!now) {
            d.gone.insert(id);
            d.cache.erase(id);
            Throw(err::RecordDeleted);
        }
        // Another user's change: this record set now shows it, and a second
        // Update writes over it, as Jet's optimistic locking does.
        d.cache[id] = *now;
        d.original = *now;
        Throw(err::ChangedByAnotherUser);
    }
    d.cache.erase(id);
    d.lastModified = EncodeBookmark(id);
    // The index order changes only when a field of the index did: a walk
    // that edits every row keeps its key set.
    bool keyChanged = false;
    for (size_t i = 0; i < d.cols.size(); ++i) {
        if (!d.dirty[i])
            continue;
        for (const QString& f : d.indexFields)
            keyChanged = keyChanged || (f.startsWith(QLatin1Char('-')) ? f.mid(1) : f).compare(d.cols[i].origin, Qt::CaseInsensitive) == 0;
    }
    d.CancelEdit();
    if (keyChanged)
        d.StaleKeys();
}

void Recordset::CancelUpdate()
{
    Impl& d = *m_impl;
    d.Check();
    if (d.mode == db::EditMode::None)
        Throw(err::UpdateWithoutEdit);
    d.CancelEdit();
}

void Recordset::Delete()
{
    Impl& d = *m_impl;
    d.Check();
    d.CheckUpdatable();
    d.CancelEdit();
    d.RequireCurrent();
    d.Attach();
    // A table-type row seen alone may be gone from the key set just read.
    const auto current = d.CurrentKey();
    if (!current)
        Throw(err::RecordDeleted);
    const qint64 id = *current;
    {
        Statement& s = d.Cached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d.Table()));
        ResetGuard g(s);
        s.Bind(1, id);
        s.Step();
    }
    d.cache.erase(id);
    if (sqlite3_changes(d.handle()) == 0) {
        d.gone.insert(id);
        Throw(err::RecordDeleted);
    }
    if (d.paged) {
        d.deletedId = id;
        d.deletedSort = d.sorts[size_t(d.pos)];
        d.sorts.erase(d.sorts.begin() + d.pos);
        if (d.appendedSet.erase(id))
            d.appended.erase(std::find(d.appended.begin(), d.appended.end(), id));
        if (d.total)
            d.total = *d.total - 1;
    }
    d.keys.erase(d.keys.begin() + d.pos);
    d.posValid = false;
    d.currentDeleted = true;
}

EditMode Recordset::EditMode() const
{
    return m_impl->mode;
}

QByteArray Recordset::LastModified() const
{
    m_impl->Check();
    if (m_impl->lastModified.isEmpty())
        Throw(err::NoCurrentRecord);
    return m_impl->lastModified;
}

void Recordset::Requery()
{
    Impl& d = *m_impl;
    d.Check();
    d.CancelEdit();
    d.cache.clear();
    d.gone.clear();
    if (d.paged) {
        d.appended.clear();
        d.appendedSet.clear();
        d.total.reset();
        d.lastDone = false;
        d.visited = 0;
    } else if (d.keyed) {
        if (d.type != RecordsetType::Table)
            d.LoadKeys();
    } else {
        d.lazy->Reset();
        d.rows.clear();
        d.lazyDone = false;
    }
    d.Position();
}

void Recordset::Close()
{
    Impl& d = *m_impl;
    if (!d.open)
        return;
    d.open = false;
    d.pageStmt.reset();
    d.rowStmt.reset();
    d.statements.clear();
    d.findPage.reset();
    d.findAll.reset();
    d.lazy.reset();
    d.cache.clear();
    d.keys.clear();
    d.sorts.clear();
    d.rows.clear();
    d.db.reset();
}

bool Recordset::IsOpen() const
{
    return m_impl->open && m_impl->db && m_impl->db->IsOpen();
}

void Recordset::SetIndex(const QString& indexName)
{
    Impl& d = *m_impl;
    d.Check();
    if (d.type != RecordsetType::Table)
        Throw(err::NotSupported);
    const IndexDef* index = d.Def().index(indexName);
    if (!index)
        Throw(err::InvalidIndex, indexName);
    d.CancelEdit();
    d.indexName = index->name;
    d.indexFields = index->fields;
    d.keySql.clear();
    d.Position();
}

QString Recordset::Index() const
{
    return m_impl->indexName;
}

QStringList Recordset::IndexFields() const
{
    return m_impl->indexName.isEmpty() ? QStringList() : m_impl->indexFields;
}

void Recordset::Seek(const QString& op, const QVariant& key)
{
    Seek(op, QVariantList{key});
}

void Recordset::Seek(const QString& op, const QVariantList& keys)
{
    Impl& d = *m_impl;
    d.Check();
    if (d.type != RecordsetType::Table)
        Throw(err::NotSupported);
    if (d.indexName.isEmpty())
        throw Error(NoCurrentIndex, QStringLiteral("Operation invalid without a current index."));
    const QString o = op.trimmed();
    const bool eq = o == QLatin1String("=");
    const bool after = o == QLatin1String(">=") || o == QLatin1String(">");
    const bool before = o == QLatin1String("<=") || o == QLatin1String("<");
    const bool strict = o == QLatin1String(">") || o == QLatin1String("<");
    if ((!eq && !after && !before) || keys.isEmpty() || keys.size() > d.indexFields.size())
        Throw(err::InvalidArgument);

    // The key values in storage form, each once, in index order.
    QVariantList values;
    values.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const QString& f = d.indexFields.at(i);
        const FieldDef* fd = d.Def().field(f.startsWith(QLatin1Char('-')) ? f.mid(1) : f);
        if (!fd)
            Throw(err::FieldNotFound);
        values << jet::ToStorage(keys.at(i), fd->type);
    }

    // Rows in index order; "at or after" the key is lexicographic over the
    // given fields, each in its own direction. The statement of one index,
    // comparison and number of keys is kept; its text is made only once.
    // Values are bound in the order this list gives them.
    QList<int> order;
    if (eq) {
        for (int i = 0; i < keys.size(); ++i)
            order << i;
    } else {
        for (int i = 0; i < keys.size(); ++i) {
            order << i;
            if (i < keys.size() - 1)
                order << i;
        }
    }
    QString key = QStringLiteral("\x01seek\x01");
    key += d.Def().name;
    key += QLatin1Char('\x01');
    key += d.indexFields.join(QLatin1Char('\x02'));
    key += QLatin1Char('\x01');
    key += o;
    key += QLatin1Char('\x01');
    key += QString::number(keys.size());
    key += d.wholeTable ? QStringLiteral("\x01*") : QLatin1Char('\x01') + d.ColumnList();
    Statement& s = d.Keyed(key, [&] {
        QStringList cols;
        QList<bool> desc;
        for (int i = 0; i < keys.size(); ++i) {
            const QString& f = d.indexFields.at(i);
            const bool isDesc = f.startsWith(QLatin1Char('-'));
            cols << QuoteId(d.Def().field(isDesc ? f.mid(1) : f)->name);
            desc << isDesc;
        }
        QString where;
        if (eq) {
            QStringList parts;
            for (int i = 0; i < cols.size(); ++i)
                parts << cols.at(i) + QStringLiteral(" = ?");
            where = parts.join(QStringLiteral(" AND "));
        } else {
            std::function<QString(int)> build = [&](int i) -> QString {
                const bool forward = after != desc.at(i);   // the comparison in SQLite's terms
                const bool last = i == cols.size() - 1;
                QString cmp = forward ? QStringLiteral(">") : QStringLiteral("<");
                if (last && !strict)
                    cmp += QLatin1Char('=');
                QString c = QStringLiteral("%1 %2 ?").arg(cols.at(i), cmp);
                if (last)
                    return c;
                return QStringLiteral("(%1 OR (%2 = ? AND %3))").arg(c, cols.at(i), build(i + 1));
            };
            where = build(0);
        }
        QString orderBy = d.OrderClause();
        if (before) {
            QStringList parts;
            for (const QString& f : d.indexFields) {
                const bool isDesc = f.startsWith(QLatin1Char('-'));
                parts << QuoteId(isDesc ? f.mid(1) : f) + (isDesc ? QString() : QStringLiteral(" DESC"));
            }
            parts << QStringLiteral("rowid DESC");
            orderBy = parts.join(QStringLiteral(", "));
        }
        // The found row is read with its key, in the same step.
        return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1").arg(d.ColumnList(), d.Table(), where, orderBy);
    });
    ResetGuard g(s);
    for (int i = 0; i < order.size(); ++i)
        s.Bind(i + 1, values.at(order.at(i)));
    d.CancelEdit();
    d.currentDeleted = false;
    d.firstPending = false;
    if (!s.Step()) {
        d.noMatch = true;
        d.detached.reset();
        d.at = Impl::At::Eof;
        d.pos = d.keysLoaded ? int(d.keys.size()) : -1;
        return;
    }
    const qint64 id = s.ColumnInt(0);
    d.noMatch = false;
    d.Keep(id, s, 1);
    if (d.keysLoaded) {
        const int p = d.PosOf(id);
        if (p >= 0) {
            d.detached.reset();
            d.at = Impl::At::Row;
            d.pos = p;
            return;
        }
        d.keysLoaded = false;
        d.keys.clear();
        d.posValid = false;
    }
    d.detached = id;
    d.at = Impl::At::Row;
}

void Recordset::FindFirst(const QString& criteria)
{
    m_impl->Find(criteria, true, true);
}

void Recordset::FindNext(const QString& criteria)
{
    m_impl->Find(criteria, false, true);
}

void Recordset::FindPrevious(const QString& criteria)
{
    m_impl->Find(criteria, false, false);
}

void Recordset::FindLast(const QString& criteria)
{
    m_impl->Find(criteria, true, false);
}

bool Recordset::NoMatch() const
{
    return m_impl->noMatch;
}

} // namespace db
