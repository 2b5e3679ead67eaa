#pragma once

#include <QChar>
#include <QString>

namespace orvane {

// The criteria scanner and rewriting shared by the filter builder and the
// statistics program's cross-reference criteria. Both are exact to the
// blank: saved filters and users' habits depend on the text they produce.

// Returns the next token of text, cut at separator, and shortens text to
// what follows the separator. A double-quoted run keeps its separators; one
// double quote at each end of the token is dropped.
QString NextCriteriaToken(QString& text, QChar separator);

// The Where part (" Where (...) And (...)") of the criteria text: the
// conditions between two And connectives form one parenthesised group.
// Empty criteria give "".
QString BuildCriteriaWhere(const QString& criteria);

} // namespace orvane
