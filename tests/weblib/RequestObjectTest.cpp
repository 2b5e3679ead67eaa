/*
 * Tests the parts that need no database: the posted form, the decoding of form bodies and cookies,
 * and the escaping of text for HTML. The parser gives a flat list of names and values in posting
 * order. RequestObject then looks names up without regard to letter case and joins values posted
 * under the same name. Escaping differs slightly between text and attribute values.
 */
#include "http/FormEncoding.h"
#include "support/QStringPrint.h"
#include "weblib/HtmlText.h"
#include "weblib/RequestObject.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestObject, NamesWithoutCaseInPostingOrderAndTwiceJoined)
{
    ovwlb::RequestObject form;
    form.Add(QStringLiteral("itemid"), QStringLiteral("PC-1"));
    form.Add(QStringLiteral("Priority"), QStringLiteral("2-HIGH"));
    form.Add(QStringLiteral("ItemId"), QStringLiteral("PC-2"));
    form.Add(QStringLiteral("Empty"), QString());
    // ItemId adds no second name: the first spelling and the first position are kept, and its
    // value is joined to the earlier one with a comma and a blank.
    EXPECT_EQ(form.Names(), (QStringList{"itemid", "Priority", "Empty"}));
    EXPECT_EQ(form.Form(QStringLiteral("ITEMID")), QStringLiteral("PC-1, PC-2"));
    EXPECT_EQ(form.Form(QStringLiteral("priority")), QStringLiteral("2-HIGH"));
    // Form() gives an empty string both for an empty field and for a missing one; Has() tells them
    // apart.
    EXPECT_TRUE(form.Has(QStringLiteral("empty")));
    EXPECT_EQ(form.Form(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(form.Has(QStringLiteral("Missing")));
    // Set replaces the joined values PC-1 and PC-2 as a whole, but leaves the name as it was first
    // spelled.
    form.Set(QStringLiteral("ITEMID"), QStringLiteral("PC-3"));
    EXPECT_EQ(form.Form(QStringLiteral("itemid")), QStringLiteral("PC-3"));
    EXPECT_EQ(form.Names().first(), QStringLiteral("itemid"));
    form.Remove(QStringLiteral("PRIORITY"));
    EXPECT_EQ(form.Names(), (QStringList{"itemid", "Empty"}));
}

TEST(FormBody, DecodesPlusPercentAndUtf8InPostingOrder)
{
    // The body is split at & and = before anything is decoded, so %2B%26%3D ends up as +&= inside
    // one value. Percent codes give bytes that are read as UTF-8 together: %C3%BC is one letter,
    // while %C3 alone becomes the replacement character. Names that differ in letter case stay
    // separate here.
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::pair<QString, QString>> fields;
    } cases[] = {
        {"plain", "a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"plus is a blank", "OVWLBCommand=Show+List", {{"OVWLBCommand", "Show List"}}},
        {"percent and utf8", "Location=M%C3%BCnchen%20%2B%26%3D", {{"Location", QString::fromUtf8("München +&=")}}},
        {"name encoded too", "Sub%2DDepartment=x", {{"Sub-Department", "x"}}},
        {"no equals and empty pairs", "flag&&x=", {{"flag", ""}, {"x", ""}}},
        {"broken percent stands", "a=100%&b=%zz&c=%4", {{"a", "100%"}, {"b", "%zz"}, {"c", "%4"}}},
        {"broken utf8 replaced", "a=%C3", {{"a", QString(QChar(0xFFFD))}}},
        {"same name twice kept in order", "x=1&y=2&X=3", {{"x", "1"}, {"y", "2"}, {"X", "3"}}},
        {"line breaks kept", "Notes=one%0D%0Atwo", {{"Notes", "one\r\ntwo"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http::ParseFormBody(c.body), c.fields) << c.name;
}

TEST(FormBody, CookieValueByName)
{
    EXPECT_EQ(http::CookieValue("a=1; OVWLBSession=abc; b=2", "OVWLBSession"), "abc");
    // The name has to match as a whole, not just at its end.
    EXPECT_EQ(http::CookieValue("XOVWLBSession=abc", "OVWLBSession"), "");
    EXPECT_EQ(http::CookieValue("", "OVWLBSession"), "");
}

TEST(HtmlText, ReplacesTheFiveCharacters)
{
    EXPECT_EQ(ovwlb::HtmlText(QStringLiteral("<a href=\"x\">Tom & 'Jerry'</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;"));
    EXPECT_EQ(ovwlb::HtmlAttribute(QStringLiteral("' onmouseover='x")), QStringLiteral("&#39; onmouseover=&#39;x"));
    // Text that is already escaped is escaped again, so it must go through HtmlText exactly once.
    EXPECT_EQ(ovwlb::HtmlText(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_EQ(ovwlb::HtmlText(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
    // In an attribute, line breaks are written as character codes; in text they stay as they are.
    EXPECT_EQ(ovwlb::HtmlAttribute(QStringLiteral("a\r\nb")), QStringLiteral("a&#13;&#10;b"));
}

} // namespace
