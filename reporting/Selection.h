#pragma once

#include "db/TableDef.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <vector>

namespace orvane::reporting {

// The record selection of a report: conditions on the fields of the
// report's table, written
//
//     {Table.Field} op value
//
// and joined by And or Or (And binds closer, as in SQL); round brackets
// group conditions. op is one of =, <>, >, >=, <, <=, Like. A value is a
// text in single quotes (a quote inside doubled) or double quotes, a date
// yyyy/mm/dd with an optional time hh:mm:ss (or a #date# as the desk's
// filters write it), a number, or True/False/Yes/No. Like takes a text with
// * and ? as wildcards.
//
// The desk's filters name a field [Field]; the parser reads that too, and
// ToEngineNotation writes it {Table.Field}.
//
// One parser serves the selection window, the run and the engine: the
// parsed conditions become SQL whose column names come only from the
// table's definition and whose values are bound, never written into the
// text. Plain functions; any thread.

struct Condition {
    enum class Joiner { None, And, Or };
    Joiner joiner = Joiner::None;    // to the condition before; None for the first
    // A single condition:
    QString field;                   // the table's own spelling
    db::FieldType type = db::FieldType::Text;
    QString op;                      // "=", "<>", ">", ">=", "<", "<=", "Like"
    QVariant value;                  // QString, double, bool or QDateTime
    bool dateOnly = false;           // a date without a time: compares whole days
    // A bracketed group instead, when not empty:
    std::vector<Condition> group;
};

struct ParsedSelection {
    bool ok = false;
    QString error;                   // what does not parse, in the user's words
    std::vector<Condition> conditions; // empty: every record
};

ParsedSelection ParseSelection(const QString& text, const db::TableDef& table);

// The Where condition (without "Where") in Jet SQL with "?" for each value,
// and the values in order. Empty for no conditions.
struct SelectionSql {
    QString where;
    QVariantList params;
};
SelectionSql ToSql(const ParsedSelection& selection, const db::TableDef& table);

// The selection text with every field written {Table.Field} (a desk filter's
// [Field] included) and #dates# written yyyy/mm/dd; quoted values, numbers
// and words are kept exactly. Fields are found as tokens, so a bracket or
// brace inside a quoted value stays as it is. A text that does not parse is
// given back unchanged (the run then names the fault).
QString ToEngineNotation(const QString& text, const db::TableDef& table);

// One condition as the selection window appends it: "{Table.Field} op value",
// the value written for the field's type (texts quoted, dates yyyy/mm/dd and
// the time when the value holds one). ok false with the message when the
// value does not suit the field.
struct ConditionText {
    bool ok = false;
    QString text;
    QString error;
};
ConditionText WriteCondition(const QString& table, const db::FieldDef& field, const QString& op,
                             const QString& value);

// "And " or " Or " after a new line, as the selection window joins a
// condition to the text before it; nothing before the first.
QString AppendCondition(const QString& criteria, const QString& condition, Condition::Joiner joiner);

// A date value as the selection writes it: 1999/12/03, or
// 1999/12/03 14:30:00 with a time.
QString SelectionDate(const QDateTime& when, bool withTime);

} // namespace orvane::reporting
