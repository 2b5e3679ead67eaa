/*
 * Matches text against a Jet Like pattern that is first compiled into a flat list of items, one
 * item for a character, wildcard or set. Compile brings the pattern to composed form (NFC) and
 * folds its letters; the matching side folds its text too, so Run can compare code points
 * directly. MatchesUtf8 picks the cheapest of three ways to get folded text, and each of them ends
 * in Run. LikePrefix reads the raw pattern text and needs no compiled pattern.
 */
#include "JetLike.h"

#include "TextCollation.h"
#include "Utf8.h"

#include <QChar>
#include <string>

namespace db::jet::detail {

namespace {

inline char32_t FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
}

inline char32_t FoldLetter(char32_t c)
{
    return c < 0x80 ? FoldAscii(static_cast<unsigned char>(c)) : QChar::toCaseFolded(c);
}

bool IsMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Letters that normalisation may join with a neighbour: accents and the
// conjoining Hangul jamo.
bool MayCompose(char32_t c)
{
    return (c >= 0x1100 && c < 0x1200) || IsMark(c);
}

// UTF-8 into folded code points; false on a letter that normalisation could
// join to its neighbour, or on bytes that are not UTF-8.
bool DecodeFolded(const unsigned char* s, int n, std::u32string& out)
{
    out.clear();
    int i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            out.push_back(FoldAscii(s[i]));
            ++i;
            continue;
        }
        char32_t c = 0;
        // Nothing else in this branch moves i, so the loop relies on NextCodePoint to step past
        // the letter it decodes.
        if (!db::detail::NextCodePoint(s, n, i, c) || MayCompose(c))
            return false;
        out.push_back(QChar::toCaseFolded(c));
    }
    return true;
}

} // namespace

std::optional<LikePattern> LikePattern::Compile(const QString& text)
{
    const std::u32string p = text.normalized(QString::NormalizationForm_C).toStdU32String();
    LikePattern out;
    auto& items = out.m_items;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'*') {
            // A run of stars becomes one item: "a**b" compiles to a, Any, b.
            if (items.empty() || items.back().kind != Item::Any)
                items.push_back({Item::Any});
        } else if (c == U'?') {
            items.push_back({Item::One});
        } else if (c == U'#') {
            items.push_back({Item::Digit});
        } else if (c == U'[') {
            // The first "]" closes the set, and wildcards before it are plain members, so "[*]"
            // matches a star itself.
            const size_t end = p.find(U']', i + 1);
            if (end == std::u32string::npos)
                return std::nullopt;
            Item set{Item::Set};
            size_t j = i + 1;
            if (j < end && p[j] == U'!') {
                set.negate = true;
                ++j;
            }
            for (; j < end; ++j) {
                // A range needs a letter on both sides of the "-" inside the brackets. In "[a-c]"
                // end is 4 and j is 1, so 3 < 4 holds and a to c is stored; in "[a-]" end is 3, so
                // "a" and "-" become two single members.
                if (j + 2 < end && p[j + 1] == U'-') {
                    set.ranges.push_back({FoldLetter(p[j]), FoldLetter(p[j + 2])});
                    j += 2;
                } else {
                    set.ranges.push_back({FoldLetter(p[j]), FoldLetter(p[j])});
                }
            }
            items.push_back(std::move(set));
            i = end;
        } else {
            items.push_back({Item::Char, FoldLetter(c)});
        }
    }
    return out;
}

bool LikePattern::InSet(const Item& set, char32_t c) const
{
    bool in = false;
    for (const auto& [lo, hi] : set.ranges) {
        // A single member is compared by code point, not by text order, so [e] does not hold é.
        if (lo == hi) {
            in = c == lo;
        } else if (lo < 0x80 && hi < 0x80 && c < 0x80) {
            in = lo <= c && c <= hi;   // folded ASCII: the text order itself
        } else {
            in = db::detail::CompareLetters(lo, c) <= 0 && db::detail::CompareLetters(c, hi) <= 0;
        }
        if (in)
            break;
    }
    return in != set.negate;
}

// Greedy match that backs up to the last "*" only: linear in practice and
// never worse than pattern length times text length.
template <typename Unit, typename Fold>
bool LikePattern::Run(const Unit* t, size_t n, Fold fold) const
{
    const auto& items = m_items;
    const size_t count = items.size();
    size_t pi = 0;
    size_t ti = 0;
    size_t starP = std::string::npos;
    size_t starT = 0;
    auto one = [&](const Item& item, char32_t c) {
        switch (item.kind) {
        case Item::One: return true;
        case Item::Digit: return c >= U'0' && c <= U'9';
        case Item::Char: return item.ch == c;
        case Item::Set: return InSet(item, c);
        case Item::Any: break;
        }
        return false;
    };
    // Example: "a*bc" on "abbc". The star is noted with starT 1, b matches at 1, c fails at 2; the
    // match goes back to the item after the star with starT 2, and then b and c match at 2 and 3.
    while (ti < n) {
        if (pi < count && items[pi].kind == Item::Any) {
            starP = pi++;
            starT = ti;
        } else if (pi < count && one(items[pi], fold(t[ti]))) {
            ++pi;
            ++ti;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "ab*" matches "ab".
    while (pi < count && items[pi].kind == Item::Any)
        ++pi;
    return pi == count;
}

bool LikePattern::Matches(const QString& text) const
{
    std::u32string t = text.normalized(QString::NormalizationForm_C).toStdU32String();
    return Run(t.data(), t.size(), [](char32_t c) { return FoldLetter(c); });
}

bool LikePattern::MatchesUtf8(const char* text, int bytes) const
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = s[i] < 0x80;
    if (ascii)
        return Run(s, size_t(bytes), [](unsigned char c) { return FoldAscii(c); });
    thread_local std::u32string folded;
    // The buffer keeps its memory between calls on a thread. When decoding stops early its partial
    // content is dropped and the original bytes take the slow way.
    if (DecodeFolded(s, bytes, folded))
        return Run(folded.data(), folded.size(), [](char32_t c) { return c; });
    return Matches(QString::fromUtf8(text, bytes));
}

QString LikePrefix(const QString& pattern)
{
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            break;
        ++i;
    }
    // "Sm?th*" gives "Sm"; a pattern that starts with a wildcard gives an empty text.
    return pattern.left(i);
}

} // namespace db::jet::detail
