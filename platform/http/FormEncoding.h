#pragma once

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

// The fields of an application/x-www-form-urlencoded body (or query), in
// posting order: "+" is a blank, "%XX" a byte, and the bytes of each name
// and value are read as UTF-8 (a broken sequence becomes U+FFFD). A pair
// without "=" is a name with an empty value; empty pairs are skipped.
// Plain function; any thread may call it.
std::vector<std::pair<QString, QString>> ParseFormBody(std::string_view body);

// One value of a Cookie request header by its name ("" when absent).
std::string CookieValue(std::string_view header, std::string_view name);

} // namespace http
