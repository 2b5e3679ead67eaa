/*
 * Splits form bodies and Cookie headers into names and values. ParseFormBody cuts at "&", then at
 * the first "=", and decodes each half only afterwards, so an escaped "%26" or "%3D" lands inside
 * a name or value instead of splitting it. CookieValue hands back the value's bytes as sent,
 * without decoding.
 */
#include "http/FormEncoding.h"

namespace http {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString decoded(std::string_view part)
{
    // Bytes are gathered before the UTF-8 step because one character may span several escapes:
    // "%C3%A9" is two bytes but one "é".
    std::string bytes;
    bytes.reserve(part.size());
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < part.size() && hexDigit(part[i + 1]) >= 0 && hexDigit(part[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(part[i + 1]) * 16 + hexDigit(part[i + 2]));
            i += 2;
        } else {
            bytes += c;   // a "%" without two hex digits stands for itself
        }
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::vector<std::pair<QString, QString>> ParseFormBody(std::string_view body)
{
    std::vector<std::pair<QString, QString>> fields;
    size_t start = 0;
    // With "<=" an empty body or a trailing "&" gives one last empty pair, which is skipped; end +
    // 1 then passes the size and ends the loop.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(decoded(pair), QString());
            else
                fields.emplace_back(decoded(pair.substr(0, eq)), decoded(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

std::string CookieValue(std::string_view header, std::string_view name)
{
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view item = header.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        const size_t eq = item.find('=');
        // Names must match exactly, letter case included, and the first match wins; later "="
        // signs stay in the value.
        if (eq != std::string_view::npos && item.substr(0, eq) == name)
            return std::string(item.substr(eq + 1));
        start = end + 1;
    }
    return std::string();
}

} // namespace http
