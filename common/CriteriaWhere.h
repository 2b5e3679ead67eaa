#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace orvane {

// The criteria scanner and rewriting shared by the filter builder and the
// statistics program's cross-reference criteria. Both are exact to the
// blank: saved filters and users' habits depend on the text they produce.

// Returns the next token of text, cut at separator, and shortens text to
// what follows the separator. A double-quoted run keeps its separators; one
// double quote at each end of the token is dropped.
QString NextCriteriaToken(QString& text, QChar separator);

// The same tokens read by position: the text is read once, where calling
// NextCriteriaToken again and again copies the rest of it for each token.
// The text must outlive the walker.
class CriteriaTokens {
public:
    CriteriaTokens(const QString& text, QChar separator);
    bool AtEnd() const { return m_pos >= m_text.size(); }
    QStringView Next();

private:
    const QString& m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    qsizetype m_quote;   // the next double quote at or after m_pos, or -1
};

// The Where part (" Where (...) And (...)") of the criteria text: the
// conditions between two And connectives form one parenthesised group.
// Empty criteria give "".
QString BuildCriteriaWhere(const QString& criteria);

} // namespace orvane
