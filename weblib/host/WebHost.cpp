/*
 * Turns HTTP requests into commands of the web library and sends the resulting pages back. Handle
 * passes page requests to get or post, which find the browser's session and choose a command; run
 * carries it out on an OVWLBSession made for that one request. What must last between requests is
 * kept in m_sessions, and run works on a copy that it has to store. In post, the form token is
 * checked before the fields are used, and the identity fields are then replaced from the session.
 * Library pages and error pages leave through frame, which adds the form, the hidden fields and
 * the headers.
 */
#include "WebHost.h"

#include "HostFiles.h"

#include "http/FormEncoding.h"
#include "weblib/HtmlText.h"
#include "weblib/OVWLBSession.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdio>
#include <mutex>

namespace ovwlbhost {

using ovwlb::CommandParam;
using ovwlb::HtmlAttribute;
using ovwlb::HtmlText;
using ovwlb::RequestObject;

// The text is built before the lock is taken, so threads wait only for the write itself. The lock
// keeps lines of different threads from mixing.
void Log(const QString& line)
{
    static std::mutex mutex;
    const QByteArray text = (QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral(" ovwlbhost: ") + line
                             + QLatin1Char('\n'))
                                .toUtf8();
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

namespace {

// frame and errorPage spell these field names out in their HTML, so a name changed here must be
// changed there too.
const QString kCurrentUser = QStringLiteral("OVWLBCurrentUser");
const QString kCurrentPerson = QStringLiteral("OVWLBCurrentPerson");
const QString kFormToken = QStringLiteral("OVWLBToken");
const QString kBack = QStringLiteral("OVWLBBack");

// Accepts the characters 0 to 9 only, not the digits of other scripts. Empty text is no number, so
// a post without a button is not taken for a request number.
bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// No lifetime is given, so the browser treats it as a session cookie; the idle limit on the host's
// side decides when the token stops working.
std::string cookieHeader(const std::string& token)
{
    return std::string(WebHost::kCookieName) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
}

void secure(http::Response& response)
{
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    // Scripts and styles are taken from the host's own files only. An inline script or style
    // attribute added to a page would be ignored by the browser, so such things belong in ovwlb.js
    // and ovwlb.css.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; img-src 'self'; style-src 'self'; script-src 'self'; "
                                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
}

// The commands that a browser without a login may run.
bool needsNoLogin(const QString& word)
{
    const QString upper = word.toUpper();
    return upper == QLatin1String("STARTUP") || upper == QLatin1String("LOGIN");
}

// A note of the host's own under the page's head (its first paragraph).
QString withNote(const QString& note, const QString& page)
{
    const QString text = QStringLiteral("<p class=ovwlb-error id=OVWLBNote>") + HtmlText(note) + QStringLiteral("</p>");
    const qsizetype head = page.indexOf(QLatin1String("</p>"));
    // The 4 is the length of "</p>". For "<p>A</p>B" the tag is found at 4, so the first 8
    // characters stay in front, the note follows and "B" comes last. A page without the tag gets
    // the note at its start.
    return head < 0 ? text + page : page.left(head + 4) + text + page.mid(head + 4);
}

} // namespace

WebHost::WebHost(const HostOptions& options)
    : m_settings(options.iniFile.isEmpty() ? ovwlb::WebSettings() : ovwlb::WebSettings(options.iniFile)),
      m_sessions(options.idleLimit)
{
}

// Chooses the command word and its two parameters from the button's value. Whether the user may
// run the command is not decided here; post tests that on the result. A returned parameter can
// point at the form, so the form must outlive the command.
WebHost::Command WebHost::MapButton(const QString& button, const RequestObject& form, const QString& person,
                                    const QString& userId)
{
    // The key buttons: a request number, "#" + activity number, "*" + item id.
    if (isDigits(button))
        return {QStringLiteral("SHOW REQUEST"), CommandParam(button), CommandParam(person)};
    // Only the first character is tested. "#7" becomes SHOW ACTIVITY with the form and "7"; a "#"
    // alone gives an empty number.
    if (button.startsWith(QLatin1Char('#')))
        return {QStringLiteral("SHOW ACTIVITY"), CommandParam(&form), CommandParam(button.mid(1))};
    if (button.startsWith(QLatin1Char('*')))
        return {QStringLiteral("SHOW ITEM"), CommandParam(button.mid(1)), CommandParam()};

    // The capitals serve the comparisons only; the command keeps the button's own spelling, such
    // as "Show List".
    const QString word = button.toUpper();
    const QString requestNo = form.Form(QStringLiteral("requestno"));
    auto is = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (word == QLatin1String(w))
                return true;
        return false;
    };
    // A word that matches none of the lists goes on with two empty parameters, and RunCommand has
    // to deal with it.
    Command command{button, CommandParam(), CommandParam()};
    if (is({"STARTUP"}))
        command.p1 = CommandParam(QString());
    else if (is({"LOGIN", "REGISTER NEW REQUEST", "SHOW CONFIGURATION", "SEARCH INVENTORY NOW", "SEARCH SOLUTIONS NOW"}))
        command.p1 = CommandParam(&form);
    else if (is({"LOGOUT"}))
        command.p1 = CommandParam(userId);
    else if (is({"SHOW REQUEST", "ALLOCATE", "SCHEDULE", "CLOSE", "ADD ACTIVITY"}))
        command = {button, CommandParam(requestNo), CommandParam(person)};
    else if (is({"SORT LIST NOW", "SHOW LIST"}))
        command = {button, CommandParam(person), CommandParam(form.Form(QStringLiteral("sortrequests")))};
    else if (is({"SAVE REQUEST", "SAVE ALLOCATION", "SAVE SCHEDULE", "SAVE CLOSE DETAILS", "CLOSE NOW"}))
        command = {button, CommandParam(&form), CommandParam(person)};
    else if (is({"ACTIVITIES"}))
        command.p1 = CommandParam(requestNo);
    else if (is({"SAVE ACTIVITY"}))
        command = {button, CommandParam(&form), CommandParam(requestNo)};
    else if (is({"SHOW ITEM"}))
        command.p1 = CommandParam(form.Form(QStringLiteral("itemid")));
    return command;
}

// Makes the text for the browser from the library's error. The full text goes to the log in run;
// here the database path, trace lines and database error details are taken out. The two login
// failures get one common text, so the page does not tell whether the user id exists.
QString WebHost::BrowserMessage(const QString& word, const QString& errorDescription, const QString& dbPath)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("LOGIN")
        && (errorDescription.startsWith(QLatin1String("Unable to locate user: "))
            || errorDescription.startsWith(QLatin1String("Unable to complete login process."))))
        return QStringLiteral("Unable to complete login process.  The user id or the password is incorrect.");

    static const QRegularExpression lineBreak(QStringLiteral("<br>|\\r?\\n"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression databaseError(QStringLiteral(" \\((.*)\\)\\.$"));
    QStringList shown;
    // Lines are treated one by one because the pattern for the database error is tied to the end
    // of the text it is given.
    for (QString line : errorDescription.split(lineBreak, Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("strQuery")) || line.trimmed().isEmpty())
            continue;   // a trace line: the server log has it
        // The phrases around the path go first and the bare path last; the other way round, " in
        // database: the database" would remain. An empty path is skipped, since replacing empty
        // text would insert the new words between all characters.
        if (!dbPath.isEmpty()) {
            line.replace(QStringLiteral(" in database: ") + dbPath, QString());
            line.replace(QStringLiteral(" in database ") + dbPath, QString());
            line.replace(QStringLiteral(" from database ") + dbPath, QStringLiteral(" from the database"));
            line.replace(dbPath, QStringLiteral("the database"));
        }
        // For the path /d/o.db, "Unable to open table in database /d/o.db (locked (5))." has lost
        // the path by now, and this turns " (locked (5))." into ".", which leaves "Unable to open
        // table."
        line.replace(databaseError, QStringLiteral("."));
        shown.append(line);
    }
    // Reached when the description was empty or held trace lines only.
    if (shown.isEmpty())
        return QStringLiteral("The command ") + word + QStringLiteral(" could not be carried out.");
    return shown.join(QLatin1Char(' '));
}

http::Response WebHost::Handle(const http::Request& request)
{
    if (request.method == "GET" || request.method == "HEAD") {
        if (request.path == "/" || request.path == "/index.html")
            return get(request);
        // Drops the leading slash, so "/ov3.gif" asks for "ov3.gif"; the path must hold at least
        // one character. HostFile answers an unknown name with empty text, and the request then
        // ends in the 404 below.
        const std::string name = request.path.substr(1);
        const std::string& file = HostFile(name);
        if (!file.empty()) {
            http::Response response;
            response.contentType = HostFileType(name);
            response.body = file;
            // These files are part of the program and hold no user data, so the browser may keep
            // them for an hour, unlike the pages.
            response.headers.emplace_back("Cache-Control", "max-age=3600");
            response.headers.emplace_back("X-Content-Type-Options", "nosniff");
            return response;
        }
    } else if (request.method == "POST" && request.path == "/") {
        return post(request);
    }
    http::Response response;
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "Not found.\n";
    return response;
}

// Opening or reloading the address shows the request list to a logged-in user and the login page
// to anyone else. A cookie is sent only if a new session had to be made.
http::Response WebHost::get(const http::Request& request)
{
    const std::string token = http::CookieValue(request.Header("Cookie"), kCookieName);
    std::optional<HostSession> session = m_sessions.Find(token);
    const bool newCookie = !session;
    if (!session)
        session = m_sessions.Create();
    if (!session->userId.isEmpty())
        return run(*session, {QStringLiteral("SHOW LIST"), CommandParam(session->person), CommandParam()}, newCookie);
    return run(*session, {QStringLiteral("STARTUP"), CommandParam(QString()), CommandParam()}, newCookie);
}

http::Response WebHost::post(const http::Request& request)
{
    const std::string token = http::CookieValue(request.Header("Cookie"), kCookieName);
    std::optional<HostSession> session = m_sessions.Find(token);
    // Nothing of the posted form is carried out here. The new session gives the login page a valid
    // form token, and its cookie must go out with the page or the next post would fail in the same
    // way.
    if (!session) {
        HostSession fresh = m_sessions.Create();
        Log(QStringLiteral("post without a live session from %1: login page").arg(QString::fromStdString(request.remoteAddress)));
        ovwlb::OVWLBSession library(m_settings);
        QString word = QStringLiteral("STARTUP");
        CommandParam p1{QString()};
        library.RunCommand(word, p1);
        return frame(fresh, withNote(QStringLiteral("Your session has ended. Please log in again."), library.HTMLString()),
                     200, true);
    }

    RequestObject form;
    for (const auto& [name, value] : http::ParseFormBody(request.body))
        form.Add(name, value);
    // A browser sends the cookie by itself, so the cookie does not show where a form came from;
    // the token inside the form does. The refusal page is given no form, so it has no Back button
    // and repeats none of the posted values.
    if (!HostSessions::SameToken(form.Form(kFormToken).toStdString(), session->formToken)) {
        Log(QStringLiteral("post refused: no valid form token (user '%1')").arg(session->userId));
        http::Response response =
            frame(*session, errorPage(QStringLiteral("The form was refused because it did not come from this page. "
                                                     "Please use the buttons of the page."),
                                      nullptr),
                  403);
        return response;
    }

    // Identity comes from the session alone.
    const bool back = form.Has(kBack);
    // The Back field is read above before it is removed. The identity fields are removed even when
    // nobody is logged in, because they are set again only for a logged-in session and posted
    // values would otherwise stay.
    form.Remove(kFormToken);
    form.Remove(kBack);
    form.Remove(kCurrentUser);
    form.Remove(kCurrentPerson);
    if (!session->userId.isEmpty()) {
        form.Set(kCurrentUser, session->userId);
        form.Set(kCurrentPerson, session->person);
    }

    // Back runs no command and stores nothing; it sends the last good page again.
    if (back && !session->userId.isEmpty() && !session->lastPage.isEmpty()) {
        // The page before the error, with what had been typed into it.
        QJsonArray typed;
        // Builds pairs such as [["requestno","1042"]]. Names that start with OVWLB are the host's
        // own fields and the button, not something typed.
        for (const QString& name : form.Names())
            if (!name.startsWith(QLatin1String("OVWLB")))
                typed.append(QJsonArray{name, form.Form(name)});
        const QString data = QString::fromUtf8(QJsonDocument(typed).toJson(QJsonDocument::Compact));
        return frame(*session, session->lastPage + QStringLiteral("<div id=OVWLBTyped hidden data-fields='")
                                   + HtmlAttribute(data) + QStringLiteral("'></div>"));
    }

    const QString button = form.Form(QStringLiteral("OVWLBCommand"));
    Command command = MapButton(button, form, session->person, session->userId);
    // The test is on the mapped word, so a number or "#" button is refused as well.
    if (session->userId.isEmpty() && !needsNoLogin(command.word)) {
        // Nothing but the login page without a login.
        return run(*session, {QStringLiteral("STARTUP"), CommandParam(QString()), CommandParam()}, false);
    }
    // The form goes along so that an error page can carry its fields. It lives in this method,
    // which outlasts the call, so the pointers to it stay valid.
    return run(*session, command, false, &form);
}

// The session is a copy: changes reach the map only through the Store at the end. A failed command
// returns before that, so lastPage still holds the last good page, which Back then shows.
http::Response WebHost::run(HostSession session, Command command, bool newCookie, const RequestObject* typed)
{
    ovwlb::OVWLBSession library(m_settings);
    QString word = command.word;
    CommandParam p1 = command.p1;
    CommandParam p2 = command.p2;
    // The tests on word further down compare with capitals, while the login button sends "Login",
    // so they depend on the spelling that word has after this call.
    const bool ok = library.RunCommand(word, p1, p2);
    // Taken before a login changes the session, so the trace and failure lines of a first login
    // show "-" as the user.
    const QString who = session.userId.isEmpty() ? QStringLiteral("-") : session.userId;
    if (!library.Trace().isEmpty())
        Log(QStringLiteral("%1 by %2: %3").arg(word, who, library.Trace()));

    if (!ok) {
        const QString detail = library.ErrorDescription();
        Log(QStringLiteral("%1 by %2 failed: %3").arg(word, who, detail.isEmpty() ? QStringLiteral("(no message)") : detail));
        // Read again only to let BrowserMessage cut the path out of the text.
        const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
        const QString message = BrowserMessage(word, detail, dbPath);
        if (word == QLatin1String("LOGIN")) {
            // Back to the login page with the id typed, never the password.
            ovwlb::OVWLBSession loginPage(m_settings);
            QString startup = QStringLiteral("STARTUP");
            const RequestObject* form = command.p1.Request();
            // The id comes from command.p1 rather than from p1, which was handed to RunCommand.
            CommandParam id{form ? form->Form(QStringLiteral("txtUserId")) : QString()};
            loginPage.RunCommand(startup, id);
            return frame(session, withNote(message, loginPage.HTMLString()), 200, newCookie);
        }
        return frame(session, errorPage(message, typed), 200, newCookie);
    }

    if (word == QLatin1String("LOGIN")) {
        // Renew comes first because it returns the copy that is changed next; the user and person
        // reach the map with the Store below. The old token is already erased, so the new cookie
        // must be sent or the browser would lose its login.
        session = m_sessions.Renew(session);
        session.userId = library.UserId();
        session.person = library.PersonnelName();
        newCookie = true;
        Log(QStringLiteral("login of %1 (%2)").arg(session.userId, session.person));
    } else if (word == QLatin1String("LOGOUT")) {
        Log(QStringLiteral("logout of %1").arg(who));
        m_sessions.Remove(session.token);
        // The page shown after a logout can be posted again and so needs a live session with its
        // own form token.
        session = m_sessions.Create();
        newCookie = true;
    }
    // The page is kept without its frame. frame adds the hidden fields when it is sent, so a page
    // shown again carries the token that is valid then.
    session.lastPage = library.HTMLString();
    m_sessions.Store(session);
    return frame(session, library.HTMLString(), 200, newCookie);
}

// With a form, the page gets a Back button and carries the typed fields as hidden ones, so that
// the Back post returns them to post. Without one, only the Show List and Logout buttons appear.
QString WebHost::errorPage(const QString& message, const RequestObject* typed) const
{
    QString page = QStringLiteral("<p><img src='ov3.gif' width=80 height=69><font face=arial size=4><strong>"
                                  "Orvane Velmora</strong></font></p><blockquote><blockquote>");
    page += QStringLiteral("<p class=ovwlb-error id=OVWLBError>") + HtmlText(message) + QStringLiteral("</p><p>");
    if (typed) {
        page += QStringLiteral("<input type=submit name='OVWLBBack' value='Back'>");
        for (const QString& name : typed->Names()) {
            // The skipped OVWLB names would otherwise send the failed button along with the Back
            // button. The password is left out so that it is not written into the page.
            if (name.startsWith(QLatin1String("OVWLB")) || name.compare(QLatin1String("txtPassword"), Qt::CaseInsensitive) == 0)
                continue;
            page += QStringLiteral("<input type=hidden name='") + HtmlAttribute(name) + QStringLiteral("' value='")
                + HtmlAttribute(typed->Form(name)) + QStringLiteral("'>");
        }
    }
    page += QStringLiteral("<input name=OVWLBCommand value='Show List' type=submit>"
                           "<input name=OVWLBCommand value='Logout' type=submit></p></blockquote>");
    return page;
}

// The body is inserted as HTML, so callers must have escaped any text in it. It is placed inside
// the form, which lets its buttons and inputs post to the host.
http::Response WebHost::frame(const HostSession& session, const QString& body, int status, bool newCookie) const
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>"
                                  "<meta name='viewport' content='width=device-width, initial-scale=1'>"
                                  "<title>Orvane Velmora</title><link rel='stylesheet' href='ovwlb.css'>"
                                  "<script src='ovwlb.js' defer></script></head>\n<body><form method='post' action='/'>\n");
    page += body;
    // post drops the user and person that come back from these fields and uses the session's; of
    // the three, only the token is checked.
    page += QStringLiteral("\n<input type='hidden' name='OVWLBCurrentUser' value='") + HtmlAttribute(session.userId)
        + QStringLiteral("'><input type='hidden' name='OVWLBCurrentPerson' value='") + HtmlAttribute(session.person)
        + QStringLiteral("'><input type='hidden' name='OVWLBToken' value='")
        + HtmlAttribute(QString::fromStdString(session.formToken)) + QStringLiteral("'>\n</form></body></html>\n");
    http::Response response;
    response.status = status;
    response.body = page.toStdString();
    secure(response);
    // Needed whenever the token is new to the browser: after a first visit, an expired session, a
    // login or a logout.
    if (newCookie)
        response.headers.emplace_back("Set-Cookie", cookieHeader(session.token));
    return response;
}

} // namespace ovwlbhost
