#pragma once

#include <QString>

struct sqlite3;

// Jet SQL on SQLite. A statement is tokenized and parsed (never searched as
// text), then written out in SQLite's dialect:
// - [bracketed names] become "quoted" names; 'single' and "double" quoted
//   strings become single-quoted literals; #date# literals become the
//   stored date text; True/False/Yes/No/On/Off become -1/0;
// - Jet's operators keep Jet's precedence and meaning: & (concatenation,
//   Null as ""), + and - (also on dates), / (always fractional), \, Mod, ^,
//   Like with Jet's wildcards (* ? # [a-c] [!x]; "_" and "%" are literal),
//   Between, In, Is [Not] Null; a text literal compared with anything
//   compares without regard to letter case;
// - DELETE * FROM, DISTINCTROW, TOP n [PERCENT], SELECT ... INTO;
// - Jet's functions (IIf, Nz, Format, DateDiff, Left, Mid, ...) become the
//   jet_* SQL functions that RegisterFunctions installs; other names pass
//   through to SQLite.
// Malformed text throws db::Error with err::SyntaxError (3061) or
// err::SyntaxErrorInExpression (3075) and Jet's text.
//
// Plain functions without state; any thread may call them.
namespace db::jet {

// One Jet statement (SELECT, INSERT, UPDATE, DELETE, or DDL, whose names and
// literals are translated) as SQLite text. '?' parameters stay in place.
QString TranslateStatement(const QString& jetSql);

// A Jet criteria expression (a Where body, FindFirst's argument).
QString TranslateExpression(const QString& jetCriteria);

// Registers on a connection every SQL function the translated text uses.
// Call once per connection, right after opening it.
void RegisterFunctions(sqlite3* handle);

} // namespace db::jet
