/*
 * These tests run the real web host behind an HTTP server on a loopback port and talk to it as
 * browsers would. A small browser record carries the cookie and the form token from each page to
 * the next post, so logging in, renewing the session and logging out follow the same path as in
 * use. Most tests check two sides: what the returned page says and whether the login rows in the
 * database changed. Button mapping and message trimming are static functions and are also tested
 * directly, without a request.
 */
#include "WebLibFixture.h"

#include "WebHost.h"
#include "http/HttpServer.h"

#include <httplib.h>

#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace {

// Names and values are joined with "&" and "=", so those characters, blanks and line breaks inside
// them must be escaped or the body would split in the wrong places.
std::string encode(const QString& text)
{
    return QUrl::toPercentEncoding(text).toStdString();
}

// The host on a loopback port of its own, over the fixture's database.
class HostTest : public WebLibTest {
protected:
    void SetUp() override
    {
        WebLibTest::SetUp();
        // The description has to be among the listed columns, because the tests recognise whose
        // requests a page shows by that text.
        setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, Priority, Description"));
        addRequest(21, QStringLiteral("Jo Smith"), QStringLiteral("2-HIGH"), QStringLiteral("Jo's printer"));
        addRequest(22, QStringLiteral("Pat Davis"), QStringLiteral("1-URGENT"), QStringLiteral("Pat's secret case"));
        ovwlbhost::HostOptions options;
        options.iniFile = iniFile();
        m_host = std::make_unique<ovwlbhost::WebHost>(options);
        // The handler reaches the host through this fixture, so m_host must exist before the
        // server starts and must stay until it has stopped.
        m_server = std::make_unique<http::Server>([this](const http::Request& r) { return m_host->Handle(r); }, 4);
        // Port 0 lets the system pick a free port, and Bind returns the one chosen. Test runs side
        // by side therefore do not collide.
        m_port = m_server->Bind("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server->Run(); });
        // Waits for the server thread in steps of 5 ms, at most 200 times, so about one second,
        // and then goes on in either case.
        for (int i = 0; i < 200 && !m_server->IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override
    {
        // The server has to be stopped before the join, or the join would wait for a Run that does
        // not end. The base class comes last because requests still being handled use its
        // database.
        m_server->Stop();
        if (m_thread.joinable())
            m_thread.join();
        WebLibTest::TearDown();
    }

    // A browser: its cookie and the form token of the last page it got.
    struct Browser {
        std::string cookie;
        std::string token;
    };
    struct Page {
        // Stays 0 when no response arrived, which no real HTTP status equals.
        int status = 0;
        QString body;
        std::string setCookie;
    };

    Page take(Browser& browser, const httplib::Result& result)
    {
        Page page;
        // Without a response the browser keeps its cookie and token unchanged.
        if (!result)
            return page;
        page.status = result->status;
        page.body = QString::fromStdString(result->body);
        page.setCookie = result->get_header_value("Set-Cookie");
        // Only the part before the first ";" is sent back by a browser; the rest are attributes.
        // "OVWLBSession=ab; HttpOnly" is kept as "OVWLBSession=ab". A response without the header
        // leaves the old cookie in place.
        if (!page.setCookie.empty())
            browser.cookie = page.setCookie.substr(0, page.setCookie.find(';'));
        static const QRegularExpression token(QStringLiteral("name='OVWLBToken' value='([0-9a-f]+)'"));
        const auto m = token.match(page.body);
        // A page without a token does not clear the one held, so the next post still sends the
        // last token seen.
        if (m.hasMatch())
            browser.token = m.captured(1).toStdString();
        return page;
    }
    Page get(Browser& browser, const std::string& path = "/")
    {
        // Each request uses a new client, so nothing but the cookie and the token links one
        // request to the next.
        httplib::Client client("127.0.0.1", m_port);
        httplib::Headers headers;
        if (!browser.cookie.empty())
            headers.emplace("Cookie", browser.cookie);
        return take(browser, client.Get(path.c_str(), headers));
    }
    // Posts the fields (with the browser's form token unless withToken is
    // false) as the page's form does.
    Page post(Browser& browser, std::vector<std::pair<QString, QString>> fields, bool withToken = true)
    {
        std::string body;
        // The fields are taken by value, so adding the token does not touch the caller's list.
        // Tests that want a wrong or missing token pass false.
        if (withToken)
            fields.emplace_back(QStringLiteral("OVWLBToken"), QString::fromStdString(browser.token));
        // For example, the button "Show List" is sent as OVWLBCommand=Show%20List.
        for (const auto& [name, value] : fields)
            body += (body.empty() ? "" : "&") + encode(name) + "=" + encode(value);
        httplib::Client client("127.0.0.1", m_port);
        httplib::Headers headers;
        if (!browser.cookie.empty())
            headers.emplace("Cookie", browser.cookie);
        return take(browser, client.Post("/", headers, body, "application/x-www-form-urlencoded"));
    }
    // The start page must be fetched first: it gives the anonymous session whose cookie and token
    // the login post needs. The browser returned holds the renewed pair. The check uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    Browser loggedIn(const QString& user, const QString& password)
    {
        Browser b;
        get(b);
        Page p = post(b, {{"txtUserID", user}, {"txtPassword", password}, {"OVWLBCommand", "Login"}});
        EXPECT_TRUE(p.body.contains(QStringLiteral("Outstanding Service Issues for:"))) << p.body;
        return b;
    }

    // Members are destroyed in reverse order, so the server goes before the host its handler
    // calls. The thread must have been joined by then, since destroying a joinable thread ends the
    // program.
    std::unique_ptr<ovwlbhost::WebHost> m_host;
    std::unique_ptr<http::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST_F(HostTest, TheStartPageGivesAStrictHttpOnlyCookieAndAFormToken)
{
    Browser b;
    Page p = get(b);
    EXPECT_EQ(p.status, 200);
    EXPECT_NE(p.setCookie.find("OVWLBSession="), std::string::npos);
    EXPECT_NE(p.setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(p.setCookie.find("SameSite=Strict"), std::string::npos);
    // The pattern in take() accepts hex digits only, so this also checks the token's form.
    EXPECT_EQ(b.token.size(), 64u);
    EXPECT_TRUE(p.body.contains(QStringLiteral("<strong>Orvane Velmora</strong>")));
    EXPECT_TRUE(p.body.contains(QStringLiteral("<form method='post' action='/'>")));
    EXPECT_TRUE(p.body.contains(QStringLiteral("name='OVWLBCurrentUser' value=''")));
}

TEST_F(HostTest, AFailedLoginSaysTheSameForAnUnknownUserAndAWrongPassword)
{
    Browser b;
    get(b);
    Page wrong = post(b, {{"txtUserID", "jsmith"}, {"txtPassword", "nope"}, {"OVWLBCommand", "Login"}});
    Page unknown = post(b, {{"txtUserID", "nobody"}, {"txtPassword", "nope"}, {"OVWLBCommand", "Login"}});
    const QString message = QStringLiteral("The user id or the password is incorrect.");
    EXPECT_TRUE(wrong.body.contains(message)) << wrong.body;
    EXPECT_TRUE(unknown.body.contains(message)) << unknown.body;
    QString unknownAsWrong = unknown.body;
    // The page repeats the typed user ID, so that one difference is evened out first. After that
    // the two pages must match completely, and neither tells whether the user exists.
    unknownAsWrong.replace(QStringLiteral("value='nobody'"), QStringLiteral("value='jsmith'"));
    EXPECT_EQ(unknownAsWrong, wrong.body);
    EXPECT_FALSE(unknown.body.contains(dbFile()));
    // The typed user ID comes back in the page, but the typed password must not.
    EXPECT_FALSE(wrong.body.contains(QStringLiteral("nope")));
    EXPECT_EQ(logins(), 0);
}

TEST_F(HostTest, ALoginRenewsTheCookieAndTheOldOneIsWorthNothing)
{
    Browser b;
    get(b);
    const Browser before = b;
    // The user ID is typed in capitals and the page carries "jsmith", so case is ignored and the
    // session goes on with the lower-case spelling.
    Page p = post(b, {{"txtUserID", "JSMITH"}, {"txtPassword", "Secret-1"}, {"OVWLBCommand", "Login"}});
    EXPECT_TRUE(p.body.contains(QStringLiteral("Outstanding Service Issues for: Jo Smith")));
    EXPECT_TRUE(p.body.contains(QStringLiteral("name='OVWLBCurrentUser' value='jsmith'")));
    EXPECT_NE(b.cookie, before.cookie);
    EXPECT_NE(b.token, before.token);
    // The copy holds the old cookie with the token that belonged to it. The refusal therefore
    // comes from the session having ended and not from a token mismatch.
    Browser stale = before;
    Page old = post(stale, {{"OVWLBCommand", "Show List"}});
    EXPECT_TRUE(old.body.contains(QStringLiteral("Your session has ended.")));
    EXPECT_FALSE(old.body.contains(QStringLiteral("Jo&#39;s printer")));
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 1);
}

TEST_F(HostTest, APostWithoutTheFormTokenIsRefused)
{
    Browser b = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    Page missing = post(b, {{"OVWLBCommand", "Logout"}}, false);
    EXPECT_EQ(missing.status, 403);
    // The login row is still there, which shows that the refused Logout did not run. The status
    // alone would not prove that.
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 1);
    // A token of the expected length but with the wrong content is refused in the same way as a
    // missing one.
    Page wrong = post(b, {{"OVWLBCommand", "Logout"}, {"OVWLBToken", QString(64, QLatin1Char('0'))}}, false);
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 1);
    // A valid token is worth nothing without its cookie. There is no session to compare it with,
    // so the answer is the page for an ended session and not a 403.
    Browser noCookie{std::string(), b.token};
    Page anonymous = post(noCookie, {{"OVWLBCommand", "Logout"}});
    EXPECT_TRUE(anonymous.body.contains(QStringLiteral("Your session has ended.")));
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 1);
}

TEST_F(HostTest, AnotherUsersHiddenFieldsChangeNothingAndShowNothingOfThatUser)
{
    // Both users must be logged in, so that Pat has a login row and requests that Jo's posts could
    // wrongly reach.
    Browser pat = loggedIn(QStringLiteral("pdavis"), QStringLiteral("Other-2"));
    Browser jo = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    const std::vector<std::pair<QString, QString>> forged{{"OVWLBCurrentUser", "pdavis"}, {"OVWLBCurrentPerson", "Pat Davis"}};

    // Adds the forged identity to any post. The host has to take the user from the session and
    // ignore these fields.
    auto with = [&](std::vector<std::pair<QString, QString>> fields) {
        fields.insert(fields.end(), forged.begin(), forged.end());
        return fields;
    };
    Page list = post(jo, with({{"OVWLBCommand", "Show List"}}));
    EXPECT_TRUE(list.body.contains(QStringLiteral("for: Jo Smith")));
    EXPECT_FALSE(list.body.contains(QStringLiteral("Pat&#39;s secret case")));
    // The next page carries the session's person again, so a posted name does not pass into later
    // forms.
    EXPECT_TRUE(list.body.contains(QStringLiteral("name='OVWLBCurrentPerson' value='Jo Smith'")));
    Page sorted = post(jo, with({{"OVWLBCommand", "Sort List Now"}, {"sortrequests", "Priority"}}));
    EXPECT_FALSE(sorted.body.contains(QStringLiteral("Pat&#39;s secret case")));

    // Jo's logout ends Jo's login only.
    post(jo, with({{"OVWLBCommand", "Logout"}}));
    EXPECT_EQ(logins(QStringLiteral("UserName = 'jsmith'")), 0);
    EXPECT_EQ(logins(QStringLiteral("UserName = 'pdavis'")), 1);
    // Pat's own session still works and shows the request, which also proves that the text looked
    // for above would appear if it were listed.
    EXPECT_TRUE(post(pat, {{"OVWLBCommand", "Show List"}}).body.contains(QStringLiteral("Pat&#39;s secret case")));

    // A browser without a login reads nothing, whatever it posts.
    Browser stranger;
    get(stranger);
    // The stranger has a session and a matching token from the start page, so the post passes the
    // token check. What stops it is that nobody is logged in, and the login page comes back.
    Page none = post(stranger, with({{"OVWLBCommand", "Show List"}}));
    EXPECT_FALSE(none.body.contains(QStringLiteral("Pat&#39;s secret case")));
    EXPECT_TRUE(none.body.contains(QStringLiteral("name='txtUserID'")));
}

TEST_F(HostTest, ButtonsMapToTheirCommandsAndParameters)
{
    ovwlb::RequestObject form;
    form.Add(QStringLiteral("RequestNo"), QStringLiteral("42"));
    form.Add(QStringLiteral("sortrequests"), QStringLiteral("Priority"));
    form.Add(QStringLiteral("itemid"), QStringLiteral("PC-7"));
    // A caption of digits only opens that request, "#" leads to an activity and "*" to an item,
    // each passed on without its sign. Other known captions stay as the word and take their
    // parameters from the form or the session. "12a" is not a number and " Show List" has a
    // leading blank, so both go through unchanged with empty parameters.
    struct Case {
        const char* button;
        const char* word;
        const char* p1;    // "<form>" for the request object
        const char* p2;
    } cases[] = {
        {"1234", "SHOW REQUEST", "1234", "Jo Smith"},
        {"#3", "SHOW ACTIVITY", "<form>", "3"},
        {"*PC-9", "SHOW ITEM", "PC-9", ""},
        {"Login", "Login", "<form>", ""},
        {"Logout", "Logout", "jsmith", ""},
        {"Show List", "Show List", "Jo Smith", "Priority"},
        {"Sort List Now", "Sort List Now", "Jo Smith", "Priority"},
        {"Show Request", "Show Request", "42", "Jo Smith"},
        {"Allocate", "Allocate", "42", "Jo Smith"},
        {"Save Request", "Save Request", "<form>", "Jo Smith"},
        {"Close Now", "Close Now", "<form>", "Jo Smith"},
        {"Activities", "Activities", "42", ""},
        {"Save Activity", "Save Activity", "<form>", "42"},
        {"Register New Request", "Register New Request", "<form>", ""},
        {"Search Inventory", "Search Inventory", "", ""},
        {"Show Item", "Show Item", "PC-7", ""},
        {" Show List", " Show List", "", ""},
        {"12a", "12a", "", ""},
    };
    for (const Case& c : cases) {
        const auto command = ovwlbhost::WebHost::MapButton(QString::fromUtf8(c.button), form, QStringLiteral("Jo Smith"),
                                                           QStringLiteral("jsmith"));
        EXPECT_EQ(command.word, QString::fromUtf8(c.word)) << c.button;
        // The pointers are compared, so the command must refer to this very form and not to a
        // copy. The form therefore has to outlive the command.
        if (QLatin1String(c.p1) == QLatin1String("<form>"))
            EXPECT_EQ(command.p1.Request(), &form) << c.button;
        else
            EXPECT_EQ(command.p1.Text(), QString::fromUtf8(c.p1)) << c.button;
        EXPECT_EQ(command.p2.Text(), QString::fromUtf8(c.p2)) << c.button;
    }
}

TEST_F(HostTest, TheErrorPageEscapesTheMessageAndKeepsWhatWasTyped)
{
    Browser b = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    Page p = post(b, {{"OVWLBCommand", "<b>Fly</b>"}, {"Notes", "line one\r\n'two' <i>"}});
    // The message shows the word after upper-casing, so the typed tags come back as capitals and
    // escaped.
    EXPECT_TRUE(p.body.contains(QStringLiteral("The command &lt;B&gt;FLY&lt;/B&gt; could not be carried out."))) << p.body;
    EXPECT_TRUE(p.body.contains(QStringLiteral("<input type=submit name='OVWLBBack' value='Back'>")));
    // The line break is written as character references so that it survives inside the attribute,
    // and Back can restore text typed over several lines.
    EXPECT_TRUE(p.body.contains(QStringLiteral("<input type=hidden name='Notes' value='line one&#13;&#10;&#39;two&#39; &lt;i&gt;'>")));
    EXPECT_TRUE(p.body.contains(QStringLiteral("<input name=OVWLBCommand value='Show List' type=submit>")));
    EXPECT_TRUE(p.body.contains(QStringLiteral("<input name=OVWLBCommand value='Logout' type=submit>")));

    // Back shows the page before, with the typed values for its script.
    Page back = post(b, {{"OVWLBBack", "Back"}, {"Notes", "line one"}});
    EXPECT_TRUE(back.body.contains(QStringLiteral("for: Jo Smith")));
    // The typed fields travel as a JSON list of name and value pairs in an attribute, with the
    // quotes escaped so that they do not break it. The closing bracket is left out because other
    // fields may follow.
    EXPECT_TRUE(back.body.contains(QStringLiteral("<div id=OVWLBTyped hidden data-fields='[[&quot;Notes&quot;,&quot;line one&quot;]")))
        << back.body;
}

TEST_F(HostTest, NoDatabasePathOrDatabaseErrorReachesTheBrowser)
{
    Browser b = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    // The setting is changed only after the login, because loggedIn() expects a working list. The
    // next query then names a column that does not exist and fails.
    setSetting(QStringLiteral("RequestList"), QStringLiteral("RequestNo, NoSuchColumn"));
    Page p = post(b, {{"OVWLBCommand", "Show List"}});
    // The general sentence must still reach the user; only the column name and the path are held
    // back.
    EXPECT_TRUE(p.body.contains(QStringLiteral("An error occurred while trying to retrieve requests from Current_Requests table.")))
        << p.body;
    EXPECT_FALSE(p.body.contains(QStringLiteral("NoSuchColumn")));
    EXPECT_FALSE(p.body.contains(m_dir.path()));

    // The path given as the third argument becomes "the database" and the bracketed error detail
    // is dropped, while the sentence around them stays readable.
    EXPECT_EQ(ovwlbhost::WebHost::BrowserMessage(
                  QStringLiteral("LOGOUT"),
                  QStringLiteral("An error occurred while trying to remove login entry from database /srv/db/orvane3.mdb (x (1))."),
                  QStringLiteral("/srv/db/orvane3.mdb")),
              QStringLiteral("An error occurred while trying to remove login entry from the database."));
    // Everything from the "<br>strQuery:" part on is cut off, so the SQL text does not reach the
    // page. This also works when no path is given.
    EXPECT_EQ(ovwlbhost::WebHost::BrowserMessage(QStringLiteral("SAVE REQUEST"),
                                                 QStringLiteral("Unable to save.<br>strQuery: UPDATE x SET y"), QString()),
              QStringLiteral("Unable to save."));
}

TEST_F(HostTest, AnIdleSessionEnds)
{
    Browser b = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    // Moves the sessions' age forward by 31 minutes instead of waiting, so the idle limit has to
    // be shorter than that for this test to pass.
    m_host->Sessions().Age(std::chrono::minutes(31));
    Page p = post(b, {{"OVWLBCommand", "Show List"}});
    EXPECT_TRUE(p.body.contains(QStringLiteral("Your session has ended.")));
    EXPECT_FALSE(p.body.contains(QStringLiteral("Jo&#39;s printer")));
}

TEST_F(HostTest, LogoutEndsTheSessionAndItsLoginRow)
{
    Browser b = loggedIn(QStringLiteral("jsmith"), QStringLiteral("Secret-1"));
    const Browser before = b;
    Page p = post(b, {{"OVWLBCommand", "Logout"}});
    // Logout answers with the login page and the user ID already filled in, and the login row is
    // gone.
    EXPECT_TRUE(p.body.contains(QStringLiteral("name='txtUserID' value='jsmith'")));
    EXPECT_EQ(logins(), 0);
    // The cookie and token from before the logout still match each other but no longer lead to a
    // session.
    Browser stale = before;
    EXPECT_TRUE(post(stale, {{"OVWLBCommand", "Show List"}}).body.contains(QStringLiteral("Your session has ended.")));
    // The new anonymous session's form works for the next login.
    EXPECT_TRUE(post(b, {{"txtUserID", "jsmith"}, {"txtPassword", "Secret-1"}, {"OVWLBCommand", "Login"}})
                    .body.contains(QStringLiteral("for: Jo Smith")));
}

TEST_F(HostTest, ServesItsOwnFilesAndNothingElse)
{
    httplib::Client client("127.0.0.1", m_port);
    auto gif = client.Get("/ov3.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->status, 200);
    EXPECT_EQ(gif->get_header_value("Content-Type"), "image/gif");
    // The first six bytes are the GIF signature, so this checks that real image data is sent and
    // not just the right header.
    EXPECT_EQ(gif->body.substr(0, 6), "GIF89a");
    auto script = client.Get("/ovwlb.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    // One path lies outside the host's own files, one climbs up a directory and one names a
    // database file. Each must get a plain 404.
    for (const char* path : {"/etc/passwd", "/../OVWLB.INI", "/orvane3.mdb"}) {
        auto r = client.Get(path);
        // A missing response is reported apart from a wrong status, since reading the status
        // without a response would not be valid.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
}

} // namespace
