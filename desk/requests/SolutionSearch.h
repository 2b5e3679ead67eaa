#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

namespace orvane {

// The search of past resolutions: closed requests, known solutions or both,
// by fields of the request and by key words in the description. Plain
// functions without state; any thread.

// A search field: its control in the search dialog, the column it is
// compared with (in both tables) and the request window's drop-down whose
// list it copies ("" for the two text boxes).
struct SolutionField {
    const char* control;
    const char* column;
    const char* requestList;
};
const std::array<SolutionField, 9>& SolutionFields();

enum class SolutionSource { ClosedRequests = 0, Solutions = 1, Both = 2 };

struct SolutionCriteria {
    // Column -> the text it must equal; an empty text adds no condition.
    QHash<QString, QString> values;
    // One key word a line, matched as typed anywhere in the description.
    QString keyWords;
    bool anyWord = false;   // "Or": one key word is enough
    SolutionSource source = SolutionSource::ClosedRequests;
};

// A Select with '?' parameters in order: values and patterns are bound,
// never written into the statement.
struct SolutionQuery {
    QString statement;
    QVariantList parameters;
};
SolutionQuery BuildSolutionQuery(const SolutionCriteria& criteria);

// The key words of the box: its lines (CR, LF or CR LF), empty lines left out.
QStringList KeyWords(const QString& text);

// A Like pattern that finds the word anywhere, every character of the word
// taken literally (Jet's wildcards * ? # [ bracketed).
QString ContainsPattern(const QString& word);

} // namespace orvane
