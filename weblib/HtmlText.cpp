#include "weblib/HtmlText.h"

namespace ovwlb {

namespace {

QString escaped(const QString& text, bool lineBreaks)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r':
            if (lineBreaks) out += QLatin1String("&#13;"); else out += c;
            break;
        case '\n':
            if (lineBreaks) out += QLatin1String("&#10;"); else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString HtmlText(const QString& text)
{
    return escaped(text, false);
}

// The same set, as the pages quote attributes with either quote character;
// line breaks too, which a browser would otherwise fold to one LF.
QString HtmlAttribute(const QString& value)
{
    return escaped(value, true);
}

} // namespace ovwlb
