#pragma once

// Private to the database layer: Jet's Like. A pattern is * (any run),
// ? (one character), # (one digit), [a-c] [!x] (a set), anything else
// itself ("_" and "%" too). Letter case is ignored; accents count, and a
// range in a set follows the text order (TextCollation.h), so [a-f] holds é.
//
// A compiled pattern has no state while matching; any thread may use it.

#include <QString>
#include <optional>
#include <vector>

namespace db::jet::detail {

class LikePattern {
public:
    // nullopt for a set without its "]".
    static std::optional<LikePattern> Compile(const QString& pattern);

    bool Matches(const QString& text) const;
    // The same on UTF-8 as SQLite hands it over: pure ASCII text is matched
    // byte by byte, other text without a combining accent letter by letter,
    // only the rest through Unicode normalisation.
    bool MatchesUtf8(const char* text, int bytes) const;

private:
    struct Item {
        enum Kind { Any, One, Digit, Set, Char } kind = Any;
        char32_t ch = 0;   // case-folded
        bool negate = false;
        std::vector<std::pair<char32_t, char32_t>> ranges = {};
    };
    template <typename Unit, typename Fold>
    bool Run(const Unit* text, size_t size, Fold fold) const;
    bool InSet(const Item& set, char32_t c) const;

    std::vector<Item> m_items;
};

// The text a pattern begins with, up to its first wildcard or set: every
// text the pattern matches begins with it (letter case aside).
QString LikePrefix(const QString& pattern);

} // namespace db::jet::detail
