#pragma once

// Private to the database layer: the order in which text columns sort and
// compare, as Jet's: letter case ignored, an accented letter right after its
// base letter (e < é < f), "=" true only for the same letters with the same
// accents. SQLite's NOCASE folds ASCII only, so it is not used for text.
//
// The order is a collation registered on every connection the layer opens;
// text columns are declared with it and text literals carry it. Plain
// functions without state; any thread may call them.

#include <QString>
#include <optional>
#include <string>

struct sqlite3;

namespace db::detail {

// The collation's name in SQL text; tools outside the suite that do not
// register it read "no such collation sequence" (see docs/architecture.md).
inline constexpr const char* TextCollationName = "JETTEXT";
QString CollateText();   // " COLLATE JETTEXT", to append to an operand

// <0, 0, >0 as a sorts before, equal to or after b. UTF-8 text; pure ASCII
// takes a byte loop.
int CompareText(const char* a, int aBytes, const char* b, int bBytes);
int CompareText(const QString& a, const QString& b);
// The same order for two single letters (code points).
int CompareLetters(char32_t a, char32_t b);

// The letters of a text with accents and case taken away, as the collation
// first compares them (the primary order): "Émile" gives "emile".
std::u32string BaseLetters(const QString& text);

// Registers the collation on a connection.
void RegisterTextCollation(sqlite3* db);

// Brings a file whose text columns were declared COLLATE NOCASE over to the
// collation: each table's declaration is rewritten and its indexes rebuilt
// in the new order, in one write transaction, values untouched. A table
// whose unique index would hold two equal keys in the new order (say
// "émile" and "Émile") stays as it is. Nothing happens when there is
// nothing to bring over, or when another program holds the write lock
// (the next open tries again). Returns the tables brought over.
int AdoptTextCollation(sqlite3* db);

// A table that CREATE TABLE ... AS SELECT (Jet's SELECT ... INTO) made has
// no collation on its columns: its text columns (declared TEXT, or with no
// type, as computed columns come) are given the text order, so the copy
// compares as the table it came from. Call inside the caller's savepoint.
void CollateMadeTable(sqlite3* db, const QString& table);

// The CREATE TABLE text with every COLLATE NOCASE outside quotes made
// COLLATE JETTEXT; nullopt when there is none.
std::optional<QString> WithTextCollation(const QString& createTableSql);

} // namespace db::detail
