#include "TextCollation.h"

#include "Schema.h"
#include "Utf8.h"
#include "SqlStatement.h"

#include <sqlite3.h>

#include <QChar>
#include <QStringList>
#include <array>
#include <vector>

namespace db::detail {

namespace {

// A letter's weights: its case-folded canonical decomposition, the base
// letters first-level, the accents (combining marks) second-level. A few
// Latin letters that Unicode does not decompose sort with the letters they
// are written from, after every accented form of them (ß as ss, ø as o).
struct Weights {
    std::array<char32_t, 4> seq{};
    quint8 size = 0;
    quint8 marks = 0;   // bit i: seq[i] is an accent
};

// Above any code point: the accent of a letter that has no decomposition.
constexpr char32_t kOwnLetter = 0x110000;
constexpr char32_t kUnitStart = 1;   // below every accent: a letter without one sorts first

bool IsMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

void Push(Weights& w, char32_t c, bool mark)
{
    if (w.size >= w.seq.size())
        return;
    if (mark)
        w.marks |= quint8(1u << w.size);
    w.seq[w.size++] = c;
}

void Decompose(char32_t c, Weights& w)
{
    if (QChar::decompositionTag(c) == QChar::Canonical) {
        const QString d = QChar::decomposition(c);
        for (char32_t part : d.toUcs4())
            Decompose(QChar::toCaseFolded(part), w);
        return;
    }
    Push(w, c, IsMark(c));
}

Weights Compute(char32_t c)
{
    Weights w;
    if (IsMark(c)) {
        Push(w, c, true);
        return w;
    }
    const char32_t f = QChar::toCaseFolded(c);
    auto own = [&](char32_t base, char32_t second = 0) {
        Push(w, base, false);
        Push(w, kOwnLetter + f, true);
        if (second)
            Push(w, second, false);
        return w;
    };
    switch (f) {
    case 0x00DF: return own(U's', U's');   // ß
    case 0x00E6: return own(U'a', U'e');   // æ
    case 0x0153: return own(U'o', U'e');   // œ
    case 0x00F8: return own(U'o');         // ø
    case 0x0111: return own(U'd');         // đ
    case 0x00F0: return own(U'd');         // ð
    case 0x0142: return own(U'l');         // ł
    case 0x0127: return own(U'h');         // ħ
    case 0x0167: return own(U't');         // ŧ
    case 0x0131: return own(U'i');         // ı
    default: break;
    }
    Decompose(f, w);
    return w;
}

// Latin, Greek and Cyrillic come from a table; other letters are worked out.
constexpr char32_t kTabled = 0x0530;

const std::vector<Weights>& Table()
{
    static const std::vector<Weights> table = [] {
        std::vector<Weights> t(kTabled);
        for (char32_t c = 0; c < kTabled; ++c)
            t[c] = Compute(c);
        return t;
    }();
    return table;
}

inline Weights WeightsOf(char32_t c)
{
    return c < kTabled ? Table()[c] : Compute(c);
}

// A text's two keys: the base letters, and per letter its accents.
struct Key {
    std::u32string primary;
    std::u32string secondary;
    void Clear()
    {
        primary.clear();
        secondary.clear();
    }
    void Add(char32_t c)
    {
        const Weights w = WeightsOf(c);
        for (quint8 i = 0; i < w.size; ++i) {
            const bool mark = (w.marks >> i) & 1u;
            if (!mark || primary.empty()) {
                primary.push_back(w.seq[i]);
                secondary.push_back(kUnitStart);
            } else {
                secondary.push_back(w.seq[i]);
            }
        }
    }
};

// UTF-8 as code points; a byte that begins no valid sequence stands for
// itself (as a lone surrogate, which valid text never holds), so distinct
// texts never compare equal through bad bytes.
template <typename F>
void ForEachCodePoint(const unsigned char* s, int n, F&& f)
{
    int i = 0;
    while (i < n) {
        char32_t c = 0;
        if (NextCodePoint(s, n, i, c)) {
            f(c);
        } else {
            f(char32_t(0xDC00 + s[i]));
            ++i;
        }
    }
}

void BuildKey(const unsigned char* s, int n, Key& key)
{
    key.Clear();
    ForEachCodePoint(s, n, [&](char32_t c) { key.Add(c); });
}

int Sign(int x)
{
    return (x > 0) - (x < 0);
}

template <typename S>
int CompareStrings(const S& a, const S& b)
{
    const int c = a.compare(b);
    return Sign(c);
}

int CompareSlow(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    thread_local Key ka;
    thread_local Key kb;
    BuildKey(a, na, ka);
    BuildKey(b, nb, kb);
    if (const int p = CompareStrings(ka.primary, kb.primary))
        return p;
    return CompareStrings(ka.secondary, kb.secondary);
}

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int Collate(void*, int na, const void* a, int nb, const void* b)
{
    return CompareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// ---- bringing a NOCASE file over ----------------------------------------------

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end of a quoted run starting at i (the quote itself), or -1.
int QuotedEnd(const QString& s, int i)
{
    const QChar open = s[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (int j = i + 1; j < s.size(); ++j) {
        if (s[j] != close)
            continue;
        if (close != QLatin1Char(']') && j + 1 < s.size() && s[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

int SkipBlanks(const QString& s, int i)
{
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            const int nl = s.indexOf(QLatin1Char('\n'), i);
            i = nl < 0 ? int(s.size()) : nl + 1;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? int(s.size()) : end + 2;
        } else {
            break;
        }
    }
    return i;
}

} // namespace

QString CollateText()
{
    return QStringLiteral(" COLLATE ") + QLatin1String(TextCollationName);
}

int CompareText(const char* a, int na, const char* b, int nb)
{
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = ua[i];
        const unsigned char cb = ub[i];
        if ((ca | cb) & 0x80) {
            // An accent may belong to the letter before: start there.
            const int from = i > 0 ? i - 1 : 0;
            return CompareSlow(ua + from, na - from, ub + from, nb - from);
        }
        const unsigned char fa = FoldAscii(ca);
        const unsigned char fb = FoldAscii(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // One is a prefix of the other: whatever follows (letters or accents)
    // sorts the longer one after.
    return Sign(na - nb);
}

int CompareText(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return CompareText(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

int CompareLetters(char32_t a, char32_t b)
{
    if (a < 0x80 && b < 0x80) {
        const unsigned char fa = FoldAscii(static_cast<unsigned char>(a));
        const unsigned char fb = FoldAscii(static_cast<unsigned char>(b));
        return Sign(int(fa) - int(fb));
    }
    Key ka;
    Key kb;
    ka.Add(a);
    kb.Add(b);
    if (const int p = CompareStrings(ka.primary, kb.primary))
        return p;
    return CompareStrings(ka.secondary, kb.secondary);
}

std::u32string BaseLetters(const QString& text)
{
    Key key;
    for (char32_t c : text.toUcs4())
        key.Add(c);
    return key.primary;
}

void RegisterTextCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, TextCollationName, SQLITE_UTF8, nullptr, Collate, nullptr);
}

std::optional<QString> WithTextCollation(const QString& sql)
{
    QString out = sql;
    bool changed = false;
    int i = 0;
    while (i < out.size()) {
        const QChar c = out[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const int end = QuotedEnd(out, i);
            if (end < 0)
                return std::nullopt;   // not text this code wrote: leave it
            i = end;
            continue;
        }
        const int blank = SkipBlanks(out, i);
        if (blank != i) {
            i = blank;
            continue;
        }
        if (!IsWordChar(c)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < out.size() && IsWordChar(out[end]))
            ++end;
        const bool collate = QStringView(out).mid(i, end - i).compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0;
        i = end;
        if (!collate)
            continue;
        const int name = SkipBlanks(out, i);
        int nameEnd = name;
        bool quoted = false;
        if (name < out.size() && out[name] == QLatin1Char('"')) {
            nameEnd = QuotedEnd(out, name);
            quoted = true;
        } else {
            while (nameEnd < out.size() && IsWordChar(out[nameEnd]))
                ++nameEnd;
        }
        if (nameEnd <= name)
            continue;
        const QString word = quoted ? out.mid(name + 1, nameEnd - name - 2) : out.mid(name, nameEnd - name);
        if (word.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0) {
            const QString replacement = QLatin1String(TextCollationName);
            out.replace(name, nameEnd - name, replacement);
            nameEnd = name + int(replacement.size());
            changed = true;
        }
        i = nameEnd;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

namespace {

// A new declaration in sqlite_schema, read by every connection before its
// next statement.
void RewriteDeclaration(sqlite3* db, const QString& table, const QString& sql)
{
    Statement version(db, QStringLiteral("PRAGMA schema_version"));
    version.Step();
    const qint64 v = version.ColumnInt(0);
    version.Reset();
    Exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        Statement u(db, QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE type = 'table' AND name = ?"));
        ResetGuard gu(u);
        u.BindAll({sql, table});
        u.Step();
        Exec(db, QStringLiteral("PRAGMA schema_version = %1").arg(v + 1));
    } catch (...) {
        sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    Exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
}

} // namespace

void CollateMadeTable(sqlite3* db, const QString& table)
{
    QString sql;
    {
        Statement s(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"));
        ResetGuard g(s);
        s.Bind(1, table);
        if (!s.Step())
            return;
        sql = s.Column(0).toString();
    }
    // SQLite writes such a table as CREATE TABLE name(col TYPE, ...), one
    // column a line, a name quoted where it must be, TYPE one of TEXT, NUM,
    // INT, REAL or none.
    if (sql.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive) || !sql.endsWith(QLatin1Char(')')))
        return;
    int open = -1;
    for (int i = int(QStringLiteral("CREATE TABLE ").size()); i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('\'')) {
            const int end = QuotedEnd(sql, i);
            if (end < 0)
                return;
            i = end - 1;
        } else if (c == QLatin1Char('(')) {
            open = i;
            break;
        }
    }
    if (open < 0)
        return;
    QStringList columns;
    int start = open + 1;
    const int close = int(sql.size()) - 1;
    for (int i = start; i <= close; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"')) {
            const int end = QuotedEnd(sql, i);
            if (end < 0)
                return;
            i = end - 1;
        } else if (c == QLatin1Char('(')) {
            return;   // not the shape above
        } else if (c == QLatin1Char(',') || i == close) {
            columns << sql.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    bool changed = false;
    for (QString& column : columns) {
        int nameEnd = 0;
        if (column.startsWith(QLatin1Char('"'))) {
            nameEnd = QuotedEnd(column, 0);
        } else {
            while (nameEnd < column.size() && !column[nameEnd].isSpace())
                ++nameEnd;
        }
        if (nameEnd <= 0)
            return;
        const QString type = column.mid(nameEnd).trimmed();
        if (type.isEmpty() || type.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0) {
            column += CollateText();
            changed = true;
        }
    }
    if (changed)
        RewriteDeclaration(db, table, sql.left(open + 1) + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

int AdoptTextCollation(sqlite3* db)
{
    std::vector<std::pair<QString, QString>> todo;
    {
        Statement s(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%NOCASE%'"));
        ResetGuard g(s);
        while (s.Step()) {
            const QString name = s.Column(0).toString();
            // The layer's own tables hold names, which keep SQLite's NOCASE.
            if (name == QLatin1String(FieldsMeta) || name == QLatin1String(IndexesMeta)
                || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            if (auto sql = WithTextCollation(s.Column(1).toString()))
                todo.emplace_back(name, *sql);
        }
    }
    if (todo.empty() || !sqlite3_get_autocommit(db))
        return 0;
    // Waits the busy timeout for another writer; if it does not end, the
    // file stays as it is for now.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 0;
    int done = 0;
    for (const auto& [name, sql] : todo) {
        Savepoint sp(db);
        try {
            Statement version(db, QStringLiteral("PRAGMA schema_version"));
            version.Step();
            const qint64 v = version.ColumnInt(0);
            version.Reset();
            Exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
            {
                Statement u(db, QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE type = 'table' AND name = ?"));
                ResetGuard gu(u);
                u.BindAll({sql, name});
                u.Step();
            }
            // A new schema version makes every connection read the new
            // declaration before its next statement.
            Exec(db, QStringLiteral("PRAGMA schema_version = %1").arg(v + 1));
            Exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
            // The indexes were built in NOCASE's order: build them again in
            // the new one before anything reads them.
            Exec(db, QStringLiteral("REINDEX %1").arg(QuoteId(name)));
            Statement check(db, QStringLiteral("PRAGMA integrity_check(%1)").arg(QuoteId(name)));
            ResetGuard gc(check);
            if (!check.Step() || check.Column(0).toString() != QLatin1String("ok"))
                continue;   // the savepoint rolls the table back
            sp.Release();
            ++done;
        } catch (const Error&) {
            sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    return done;
}

} // namespace db::detail
