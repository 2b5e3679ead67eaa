/*
 * Cuts criteria text into tokens at a separator and rewrites it as the Where part of a statement.
 * BuildCriteriaWhere puts an And in front of the text, walks it with CriteriaTokens and opens a
 * new parenthesised group at each further And. CriteriaTokens and NextCriteriaToken follow the
 * same cutting rules, one by position and one by shortening its argument, so a change to one
 * belongs in the other as well.
 */
#include "common/CriteriaWhere.h"

namespace orvane {

namespace {

// Blanks only, as the criteria text has always been trimmed.
QString TrimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

CriteriaTokens::CriteriaTokens(const QString& text, QChar separator)
    : m_text(text), m_separator(separator), m_quote(text.indexOf(u'"'))
{
}

QStringView CriteriaTokens::Next()
{
    const qsizetype n = m_text.size();
    // The next quote is looked for again only once it has been passed.
    if (m_quote >= 0 && m_quote < m_pos)
        m_quote = m_text.indexOf(u'"', m_pos);
    qsizetype sep = m_text.indexOf(m_separator, m_pos);
    if (m_quote >= 0 && sep >= 0 && m_quote < sep) {
        // With a blank as separator, "b c" d has its first blank at 2, inside the quotes that
        // close at 4, so the search restarts at 5 and the token is b c. An unclosed quote counts
        // as an ordinary character and the first separator stands.
        const qsizetype closing = m_text.indexOf(u'"', m_quote + 1);
        if (closing >= 0)
            sep = m_text.indexOf(m_separator, closing + 1);
    }
    qsizetype b = m_pos;
    qsizetype e = sep >= 0 ? sep : n;
    while (b < e && m_text.at(b) == u' ')
        ++b;
    while (e > b && m_text.at(e - 1) == u' ')
        --e;
    if (e > b && m_text.at(b) == u'"')
        ++b;
    // The length is tested anew, so a lone quote already dropped at the front is not dropped a
    // second time here.
    if (e > b && m_text.at(e - 1) == u'"')
        --e;
    m_pos = sep >= 0 ? sep + 1 : n;
    return QStringView(m_text).mid(b, e - b);
}

QString NextCriteriaToken(QString& text, QChar separator)
{
    // Positions are indexes; -1 means "not found".
    const qsizetype quote = text.indexOf(u'"');
    qsizetype sep = text.indexOf(separator);

    if (quote >= 0 && sep >= 0 && quote < sep) {
        const qsizetype closing = text.indexOf(u'"', quote + 1);
        sep = closing >= 0 ? text.indexOf(separator, closing + 1) : text.indexOf(separator);
    }

    QString token;
    if (sep >= 0) {
        token = TrimBlanks(text.left(sep));
        text = text.mid(sep + 1);
    } else {
        token = TrimBlanks(text);
        text.clear();
    }

    if (!token.isEmpty() && token.startsWith(u'"'))
        token.remove(0, 1);
    if (!token.isEmpty() && token.endsWith(u'"'))
        token.chop(1);
    return token;
}

QString BuildCriteriaWhere(const QString& criteria)
{
    QString text = criteria;
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == u' ')
        ++lead;
    text = QStringLiteral("AND ") + text.mid(lead);

    // CR becomes a blank while LF goes, so a CR LF still parts two words, by exactly one blank.
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    while (text.endsWith(u' '))
        text.chop(1);

    // Only the "AND " put in front: there were no criteria.
    if (text.compare(QStringLiteral("AND"), Qt::CaseInsensitive) == 0)
        return QString();

    QString out;
    out.reserve(text.size() + 16);
    bool first = true;
    for (CriteriaTokens tokens(text, u' '); !tokens.AtEnd();) {
        const QStringView token = tokens.Next();
        if (first) {
            out = QStringLiteral("AND (");
            first = false;
        } else if (token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
            // An Or stays inside its group: "a And b Or c" gives " Where (a ) And (b Or c )".
            out += QStringLiteral(") ");
            out += token;
            out += QStringLiteral(" (");
        } else {
            out += token;
            out += u' ';
        }
    }
    out += u')';
    out.remove(0, 4); // the "AND " put in front
    return QStringLiteral(" Where ") + out;
}

} // namespace orvane
