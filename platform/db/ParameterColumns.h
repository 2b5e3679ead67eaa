#pragma once

// Private to the database layer: which column a bound '?' of an INSERT or
// UPDATE stands for, so Execute can convert a text given for a date, number
// or yes/no column as a record set does.

#include <QString>
#include <optional>
#include <vector>

namespace db::detail {

struct AssignedParameter {
    int parameter = 0; // 0-based, in the statement's order of '?'
    QString column;    // the column's name, or empty with position set
    int position = -1; // for INSERT without a column list: the table's column
};

struct AssignedParameters {
    QString table;
    std::vector<AssignedParameter> assigned;
};

// Reads a statement in SQLite's dialect (as TranslateStatement writes it):
// `INSERT INTO t [(c, ...)] VALUES (?, ...)` and
// `UPDATE t SET c = ?, ... [WHERE ...]`. Only a value that is a bare '?'
// is assigned. Any other statement gives nullopt.
std::optional<AssignedParameters> FindAssignedParameters(const QString& sql);

} // namespace db::detail
