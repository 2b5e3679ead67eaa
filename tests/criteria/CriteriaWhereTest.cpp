/*
 * Checks how filter criteria are cut into tokens and put together again as a Where clause. One
 * table of cases runs through both NextCriteriaToken, which shortens the text it is given, and
 * CriteriaTokens, which walks over it, so the two cannot drift apart unnoticed. A second table
 * pairs criteria with the exact clause expected, blanks included, and a last test does the same
 * for a very long text.
 */
#include "common/CriteriaWhere.h"

#include <gtest/gtest.h>
#include <ostream>

#include <QStringList>

namespace {

using orvane::BuildCriteriaWhere;
using orvane::NextCriteriaToken;

struct TokenCase {
    // Handed to gtest as part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    QStringList tokens; // every token until the text is used up
};

// The row's name in test listings.
void PrintTo(const TokenCase& row, std::ostream* os)
{
    *os << row.name;
}

class NextCriteriaTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextCriteriaTokenTest, CutsTheTextAsTheFilterBuilderDoes)
{
    QString text = QString::fromUtf8(GetParam().text);
    QStringList got;
    // Stops after 100 tokens, so a cutter that no longer shortens the text fails the comparison
    // instead of looping forever.
    int guard = 0;
    while (!text.isEmpty() && guard++ < 100)
        got << NextCriteriaToken(text, u' ');
    EXPECT_EQ(got, GetParam().tokens);
}

// The walker that reads the text once gives the very same tokens.
TEST_P(NextCriteriaTokenTest, TheWalkerGivesTheSameTokens)
{
    const QString text = QString::fromUtf8(GetParam().text);
    QStringList got;
    for (orvane::CriteriaTokens tokens(text, u' '); !tokens.AtEnd() && got.size() < 100;)
        got << tokens.Next().toString();
    EXPECT_EQ(got, GetParam().tokens);
}

// A closed double-quoted run stays one token and loses its quotes. If the quote opens inside a
// word, as in a"b c", the opening one stays and only the closing one goes. An unclosed quote at
// the start is dropped and the text is cut at the next blank. Two blanks in a row give an empty
// token between them, but a blank at the very end gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextCriteriaTokenTest,
    ::testing::Values(
        TokenCase{"Plain", "[Status] = 'Open'", {"[Status]", "=", "'Open'"}},
        TokenCase{"TwoBlanksGiveAnEmptyToken", "a  b", {"a", "", "b"}},
        TokenCase{"TrailingBlankLeavesNothing", "a ", {"a"}},
        TokenCase{"DoubleQuotedRunStaysWhole", "x = \"Smith And Jones\" y",
                  {"x", "=", "Smith And Jones", "y"}},
        TokenCase{"DoubleQuotedRunAtTheEnd", "x = \"a b\"", {"x", "=", "a b"}},
        TokenCase{"UnclosedQuoteCutsAtFirstBlank", "\"a b", {"a", "b"}},
        TokenCase{"QuotedRunLaterInTheText", "a \"b c\"", {"a", "b c"}},
        TokenCase{"QuoteInsideAWordDropsOnlyTheEnd", "a\"b c\" d", {"a\"b c", "d"}},
        TokenCase{"SingleQuotesMeanNothing", "'Smith And Jones'", {"'Smith", "And", "Jones'"}},
        TokenCase{"LoneQuoteToken", "\"", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NextCriteriaTokenTest, ShortensTheTextToWhatFollowsTheSeparator)
{
    // Each call removes one separator only. The leading blank yields an empty token, and after abc
    // the second of the two blanks is still at the front of the rest.
    QString text = QStringLiteral(" abc  def");
    EXPECT_EQ(NextCriteriaToken(text, u' '), QString());
    EXPECT_EQ(text, QStringLiteral("abc  def"));
    EXPECT_EQ(NextCriteriaToken(text, u' '), QStringLiteral("abc"));
    EXPECT_EQ(text, QStringLiteral(" def"));
}

struct WhereCase {
    const char* name;
    const char* criteria;
    const char* where;
};

// The row's name in test listings.
void PrintTo(const WhereCase& row, std::ostream* os)
{
    *os << row.name;
}

class BuildCriteriaWhereTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(BuildCriteriaWhereTest, GroupsConditionsBetweenAndConnectives)
{
    EXPECT_EQ(BuildCriteriaWhere(QString::fromUtf8(GetParam().criteria)),
              QString::fromUtf8(GetParam().where));
}

// And ends one bracketed group and starts the next, while Or stays inside its group. In AndThenOr
// the Status condition gets its own brackets and the two Priority conditions share a pair. CR LF
// counts as a blank, which together with the one before Or makes two in the result. A lone LF
// vanishes, so 1 and And run together and no split happens. Double quotes keep an And from
// splitting; single quotes do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCriteriaWhereTest,
    ::testing::Values(
        WhereCase{"Empty", "", ""},
        WhereCase{"OneCondition", "[Status] = 'Open'", " Where ([Status] = 'Open' )"},
        WhereCase{"AndThenOr",
                  "[Status] = 'Open'\r\nAnd [Priority] = 1\r\n Or [Priority] = 2",
                  " Where ([Status] = 'Open' ) And ([Priority] = 1  Or [Priority] = 2 )"},
        WhereCase{"OrThenAnd", "[A] = 1\r\n Or [B] = 2\r\nAnd [C] = 3",
                  " Where ([A] = 1  Or [B] = 2 ) And ([C] = 3 )"},
        WhereCase{"StartsWithOr", " Or [A] = 1", " Where (Or [A] = 1 )"},
        WhereCase{"AndKeepsItsLetterCase", "[A] = 1 and [B] = 2", " Where ([A] = 1 ) and ([B] = 2 )"},
        WhereCase{"AndInsideSingleQuotesSplits", "[Name] = 'Smith And Jones'",
                  " Where ([Name] = 'Smith ) And (Jones' )"},
        WhereCase{"AndInsideDoubleQuotesStays", "[Name] = \"'Smith And Jones'\"",
                  " Where ([Name] = 'Smith And Jones' )"},
        WhereCase{"DateAndLike", "[Requested] >= #21-Dec-26#\r\nAnd [Description] Like '*net*'",
                  " Where ([Requested] >= #21-Dec-26# ) And ([Description] Like '*net*' )"},
        WhereCase{"LeadingAndTrailingBlanks", "   [A] = 1   ", " Where ([A] = 1 )"},
        WhereCase{"LineFeedOnlyJoinsLines", "[A] = 1\nAnd [B] = 2", " Where ([A] = 1And [B] = 2 )"},
        WhereCase{"DoubleQuotesLaterInTheText", "[A] = 1 And [B] = \"x y\" And [C] = 2",
                  " Where ([A] = 1 ) And ([B] = x y ) And ([C] = 2 )"},
        WhereCase{"UnclosedDoubleQuote", "[A] = 1 And [B] = \"x y", " Where ([A] = 1 ) And ([B] = x y )"}),
    [](const auto& info) { return std::string(info.param.name); });

// A megabyte of criteria (a pasted list) is read once: with a text copied
// per token this took half a minute.
TEST(BuildCriteriaWhereLong, AMegabyteOfConditionsKeepsEveryOne)
{
    QString criteria;
    const int terms = 70000;
    for (int i = 0; i < terms; ++i)
        criteria += QStringLiteral("[N] = %1 And ").arg(i);
    // Ends in a quoted run, so the closing quote is the last character of the whole text.
    criteria += QStringLiteral("[Last] = \"a b\"");
    // A term is 11 characters plus its digits, so 70000 of them come to about 1.1 million.
    ASSERT_GT(criteria.size(), 1000000);
    const QString where = BuildCriteriaWhere(criteria);
    EXPECT_TRUE(where.startsWith(QStringLiteral(" Where ([N] = 0 ) And ([N] = 1 ) And (")));
    EXPECT_TRUE(where.endsWith(QStringLiteral(") And ([N] = 69999 ) And ([Last] = a b )")));
    // The numbered terms and the last one make 70001 groups, which takes 70000 joins.
    EXPECT_EQ(where.count(QStringLiteral(") And (")), terms);
}

} // namespace
