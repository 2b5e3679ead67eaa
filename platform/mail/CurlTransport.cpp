/*
 * Sends mail over SMTP and reads unread mail over IMAP, leaving connection setup, TLS and login to
 * libcurl. SMTP work makes a curl handle per call and frees it before returning, while IMAP keeps
 * its handle in m_imap and bytes received but not yet consumed in m_buffer. An IMAP command goes
 * out through sendAll; its answer comes back through readLine and readBytes, which refill m_buffer
 * by fillBuffer, and imapCommand ties these together. A null m_imap means there is no connection,
 * and ensureImap then makes one. That state has no lock, so calls on one object must not overlap.
 */
#include "mail/CurlTransport.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstring>
#include <mutex>

#include <poll.h>

namespace mail {

namespace {

// Runs libcurl's process-wide setup once, however many transports are built; threads arriving
// meanwhile wait in call_once until it has finished.
void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The port used when none is configured. StartTls gives 587 for SMTP but 143 for IMAP, because
// there the upgrade begins on the plain port.
int defaultPort(bool smtp, Security s)
{
    if (smtp)
        return s == Security::Tls ? 465 : s == Security::StartTls ? 587 : 25;
    return s == Security::Tls ? 993 : 143;
}

QByteArray serverUrl(bool smtp, const QString& host, int port, Security s)
{
    const char* scheme = smtp ? (s == Security::Tls ? "smtps" : "smtp") : (s == Security::Tls ? "imaps" : "imap");
    QString h = host.trimmed();
    // A colon is taken as the sign of an IPv6 address, which a URL needs in brackets to tell it
    // from the port.
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')))
        h = QLatin1Char('[') + h + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3/")
        .arg(QLatin1String(scheme), h)
        .arg(port > 0 ? port : defaultPort(smtp, s))
        .toUtf8();
}

// Reduces curl's many codes to the module's own error numbers. A code not listed becomes
// err::Failure, and the text from curlFailure still tells the exact cause.
int errorNumberOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return err::Unreachable;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return err::LoginFailed;
    case CURLE_READ_ERROR:
        return err::AttachmentNotFound;
    default:
        return err::Failure;
    }
}

// Joins curl's general text for the code with the detail in errorBuffer. Callers zero the buffer
// first, because an empty string is how a missing detail is recognised.
Status curlFailure(CURLcode code, const char* errorBuffer, const QByteArray& url)
{
    QString text = QStringLiteral("The mail server %1 failed: %2").arg(QString::fromUtf8(url), QString::fromUtf8(curl_easy_strerror(code)));
    if (errorBuffer && *errorBuffer)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(errorBuffer).trimmed());
    return Status::failure(errorNumberOf(code), text);
}

// Options both protocols share: timeouts, certificate checks, no signals,
// and only the mail protocols.
void commonOptions(CURL* c, const TransportConfig& cfg, const QByteArray& url, const QString& user,
                   const QByteArray& password, Security security, char* errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps,imap,imaps");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Zero or a negative setting falls back to 30 seconds. The limit applies to connecting and to
    // each wait for a server response, not to the whole transfer, so a large message may take
    // longer.
    const long timeout = cfg.timeoutSeconds > 0 ? cfg.timeoutSeconds : 30;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // CURLUSESSL_ALL makes the attempt fail when the server offers no STARTTLS, instead of going
    // on in plain text.
    if (security == Security::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, cfg.verifyPeer ? 1L : 0L);
    // 2 demands that the certificate's name match the host; verifyPeer switches this and the chain
    // check together.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, cfg.verifyPeer ? 2L : 0L);
    if (!cfg.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, cfg.caFile.toUtf8().constData());
    // Without a user name neither option is set, so curl attempts no login and the password stays
    // unused.
    if (!user.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.trimmed().toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
}

// The read position in an outgoing message. It only points at the bytes, so they must outlive the
// transfer.
struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// curl calls this for the next piece until it returns 0, the end of the data. With 20000 bytes and
// room for 16384 it returns 16384, then 3616, then 0.
size_t readUpload(char* buffer, size_t size, size_t items, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min<size_t>(size * items, size_t(up->data->size() - up->offset));
    std::memcpy(buffer, up->data->constData() + up->offset, n);
    up->offset += qsizetype(n);
    return n;
}

// Makes an IMAP quoted string. Backslashes are doubled before quotes are escaped; in the other
// order the backslashes added for the quotes would be doubled too.
QByteArray quoted(const QString& text)
{
    QByteArray q = text.toUtf8();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

// INTERNALDATE: "17-Jul-1996 02:44:25 -0700" (the day may be blank-padded).
QDateTime parseInternalDate(const QByteArray& text)
{
    // Text that does not fit gives an invalid QDateTime rather than an error, so an odd date never
    // costs the message itself.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})-([A-Za-z]{3})-(\d{4}) (\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$)"));
    const auto m = re.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return {};
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // An unknown month name gives index -1 and so month 0, which the next test turns away; "Jul"
    // has index 6 and gives 7.
    const int month = int(months.indexOf(m.captured(2).toLower())) + 1;
    if (month <= 0)
        return {};
    // Seconds east of UTC: "-0700" gives -(7 * 3600 + 0 * 60) = -25200.
    const int offset = (m.captured(7) == QLatin1String("-") ? -1 : 1)
        * (m.captured(8).toInt() * 3600 + m.captured(9).toInt() * 60);
    return QDateTime(QDate(m.captured(3).toInt(), month, m.captured(1).toInt()),
                     QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()),
                     QTimeZone(offset));
}

} // namespace

// The password is kept for the object's lifetime, because each SMTP connection and each IMAP
// reconnect logs in again.
CurlTransport::CurlTransport(TransportConfig config, QByteArray password)
    : m_config(std::move(config))
    , m_password(std::move(password))
{
    ensureCurl();
}

// Closing talks to the server when IMAP is connected, so destruction can block for the configured
// timeout.
CurlTransport::~CurlTransport()
{
    close();
}

// Tests SMTP first and then, if an IMAP host is set, leaves that connection open for later reads.
// With no IMAP host, a working SMTP login is enough.
Status CurlTransport::open()
{
    if (Status st = checkSmtp(); !st.ok())
        return st;
    if (m_config.imapHost.trimmed().isEmpty())
        return Status::success();
    return connectImap();
}

// The LOGOUT result is ignored, as the handle goes either way. If the command fails on the wire,
// imapCommand has already dropped the handle, and the second dropImap does no harm.
void CurlTransport::close()
{
    if (m_imap) {
        imapCommand("LOGOUT");
        dropImap();
    }
}

// Frees the handle without a word to the server. Clearing m_buffer matters: leftover bytes would
// otherwise be read as the next connection's first answers.
void CurlTransport::dropImap()
{
    if (m_imap)
        curl_easy_cleanup(m_imap);
    m_imap = nullptr;
    m_buffer.clear();
}

// Connects, greets, secures and logs in without sending: a refused login or
// a bad server shows at sign-on rather than at the first message.
Status CurlTransport::checkSmtp()
{
    const QByteArray url = serverUrl(true, m_config.smtpHost, m_config.smtpPort, m_config.smtpSecurity);
    CURL* c = curl_easy_init();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    commonOptions(c, m_config, url, m_config.smtpUser, m_password, m_config.smtpSecurity, errorBuffer);
    // With this option curl_easy_perform returns once the connection is set up and logged in, so
    // no mail command follows.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return code == CURLE_OK ? Status::success() : curlFailure(code, errorBuffer, url);
}

// Submits one finished message over its own connection. The envelope addresses are given
// separately from the message headers, and by curl's default one refused recipient fails the whole
// send.
Status CurlTransport::send(const QByteArray& wire, const QString& envelopeFrom, const QStringList& recipients)
{
    if (recipients.isEmpty())
        return Status::failure(err::NoRecipients, QStringLiteral("The message has no recipient."));
    const QByteArray url = serverUrl(true, m_config.smtpHost, m_config.smtpPort, m_config.smtpSecurity);
    CURL* c = curl_easy_init();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    commonOptions(c, m_config, url, m_config.smtpUser, m_password, m_config.smtpSecurity, errorBuffer);
    const QByteArray from = '<' + envelopeFrom.trimmed().toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // curl_slist_append copies each string, so the temporaries may go, but curl keeps only a
    // pointer to the list; it is freed after the transfer.
    curl_slist* rcpt = nullptr;
    for (const QString& r : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.trimmed().toUtf8() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    Upload up{&wire};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(wire.size()));
    const CURLcode code = curl_easy_perform(c);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(c);
    return code == CURLE_OK ? Status::success() : curlFailure(code, errorBuffer, url);
}

// Replaces any present connection with a fresh one that is logged in and has the mailbox selected.
// On failure m_imap is null again, so a non-null handle outside this method has passed SELECT.
Status CurlTransport::connectImap()
{
    dropImap();
    const QByteArray url = serverUrl(false, m_config.imapHost, m_config.imapPort, m_config.imapSecurity);
    const QString user = m_config.imapUser.isEmpty() ? m_config.smtpUser : m_config.imapUser;
    m_imap = curl_easy_init();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    commonOptions(m_imap, m_config, url, user, m_password, m_config.imapSecurity, errorBuffer);
    curl_easy_setopt(m_imap, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = curl_easy_perform(m_imap);
    // The handle outlives this call but errorBuffer is on the stack, so curl must forget it before
    // the method returns.
    curl_easy_setopt(m_imap, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) {
        dropImap();
        return curlFailure(code, errorBuffer, url);
    }
    Reply r = imapCommand("SELECT " + quoted(m_config.imapMailbox));
    if (!r.status.ok()) {
        dropImap();
        return r.status;
    }
    return Status::success();
}

// Tests only that a handle exists, not that the server still answers. A connection lost while idle
// shows at the next command.
Status CurlTransport::ensureImap()
{
    if (m_config.imapHost.trimmed().isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No IMAP server is set for reading mail."));
    if (m_imap)
        return Status::success();
    return connectImap();
}

// Adds at least one byte to m_buffer or fails. It reads before it polls, because TLS may hold
// decrypted bytes that the socket no longer signals. The timeout counts for each wait, not for a
// whole answer.
Status CurlTransport::fillBuffer()
{
    char chunk[16384];
    const int waitMs = (m_config.timeoutSeconds > 0 ? m_config.timeoutSeconds : 30) * 1000;
    for (;;) {
        size_t n = 0;
        const CURLcode code = curl_easy_recv(m_imap, chunk, sizeof chunk, &n);
        if (code == CURLE_OK) {
            // Success with zero bytes is how curl_easy_recv reports that the peer has closed.
            if (n == 0)
                return Status::failure(err::Failure, QStringLiteral("The IMAP server closed the connection."));
            m_buffer.append(chunk, qsizetype(n));
            return Status::success();
        }
        if (code != CURLE_AGAIN)
            return Status::failure(err::Failure, QStringLiteral("The IMAP connection failed: %1")
                                                     .arg(QString::fromUtf8(curl_easy_strerror(code))));
        curl_socket_t socket = CURL_SOCKET_BAD;
        curl_easy_getinfo(m_imap, CURLINFO_ACTIVESOCKET, &socket);
        pollfd p{int(socket), POLLIN, 0};
        if (socket == CURL_SOCKET_BAD || ::poll(&p, 1, waitMs) <= 0)
            return Status::failure(err::Unreachable, QStringLiteral("The IMAP server did not answer in time."));
    }
}

// Takes one line without its CRLF and leaves the bytes after it in m_buffer for the next read.
Status CurlTransport::readLine(QByteArray& line)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end >= 0) {
            line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            return Status::success();
        }
        if (Status st = fillBuffer(); !st.ok())
            return st;
    }
}

// Appends exactly n bytes to what `into` already holds, line ends included. On failure `into` is
// unchanged.
Status CurlTransport::readBytes(qsizetype n, QByteArray& into)
{
    while (m_buffer.size() < n) {
        if (Status st = fillBuffer(); !st.ok())
            return st;
    }
    into.append(m_buffer.left(n));
    m_buffer.remove(0, n);
    return Status::success();
}

// curl_easy_send may take only part of the data, so the loop goes on from `sent`: if 4 of 10 bytes
// were taken, the next call starts at byte 4.
Status CurlTransport::sendAll(const QByteArray& data)
{
    qsizetype sent = 0;
    const int waitMs = (m_config.timeoutSeconds > 0 ? m_config.timeoutSeconds : 30) * 1000;
    while (sent < data.size()) {
        size_t n = 0;
        const CURLcode code = curl_easy_send(m_imap, data.constData() + sent, size_t(data.size() - sent), &n);
        if (code == CURLE_OK) {
            sent += qsizetype(n);
            continue;
        }
        if (code != CURLE_AGAIN)
            return Status::failure(err::Failure, QStringLiteral("The IMAP connection failed: %1")
                                                     .arg(QString::fromUtf8(curl_easy_strerror(code))));
        curl_socket_t socket = CURL_SOCKET_BAD;
        curl_easy_getinfo(m_imap, CURLINFO_ACTIVESOCKET, &socket);
        pollfd p{int(socket), POLLOUT, 0};
        if (socket == CURL_SOCKET_BAD || ::poll(&p, 1, waitMs) <= 0)
            return Status::failure(err::Unreachable, QStringLiteral("The IMAP server did not answer in time."));
    }
    return Status::success();
}

// Sends one tagged command and gathers the untagged answers until its tagged
// completion. A literal "{n}" at a line's end is read whole into the answer.
CurlTransport::Reply CurlTransport::imapCommand(const QByteArray& command)
{
    Reply reply;
    if (!m_imap) {
        reply.status = Status::failure(err::NotSignedOn, QStringLiteral("The IMAP connection is closed."));
        return reply;
    }
    // A new tag for each command, M1, M2 and so on, tells its completion line from other answers.
    // The count runs on across reconnects.
    const QByteArray tag = "M" + QByteArray::number(++m_tag);
    if (Status st = sendAll(tag + ' ' + command + "\r\n"); !st.ok()) {
        // After a failed send or read, the place in the answer stream is unknown, so the
        // connection is given up. A refusal by the server, further down, keeps it.
        dropImap();
        reply.status = st;
        return reply;
    }
    static const QRegularExpression literal(QStringLiteral(R"(\{(\d+)\}$)"));
    QByteArray current;
    for (;;) {
        QByteArray line;
        if (Status st = readLine(line); !st.ok()) {
            dropImap();
            reply.status = st;
            return reply;
        }
        current += line;
        const auto m = literal.match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            // readLine removed this CRLF; it is put back so that fetchUnread can find where the
            // literal begins.
            current += "\r\n";
            if (Status st = readBytes(m.captured(1).toLongLong(), current); !st.ok()) {
                dropImap();
                reply.status = st;
                return reply;
            }
            continue;   // the response goes on after the literal
        }
        // The blank after the tag keeps "M1" from matching "M12". From "M3 OK done" the rest is
        // "OK done"; NO and BAD both count as refusals.
        if (current.startsWith(tag + ' ')) {
            const QByteArray rest = current.mid(tag.size() + 1);
            if (!rest.startsWith("OK")) {
                const int number = command.startsWith("LOGIN") ? err::LoginFailed : err::Failure;
                // Name the command, never its arguments (a LOGIN carries the password).
                QList<QByteArray> words = command.split(' ');
                const QByteArray verb = words.value(0) == "UID" ? "UID " + words.value(1) : words.value(0);
                reply.status = Status::failure(number, QStringLiteral("The IMAP server refused %1: %2")
                                                           .arg(QString::fromLatin1(verb), QString::fromUtf8(rest)));
            }
            return reply;
        }
        // Other lines, such as a "+" continuation, are dropped.
        if (current.startsWith("* "))
            reply.untagged.append(current.mid(2));
        current.clear();
    }
}

// Lists the unread UIDs, then fetches each message whole. If a fetch fails midway, the error is
// returned while `out` keeps the messages read so far, still unsorted.
Status CurlTransport::fetchUnread(QList<RawMessage>& out)
{
    out.clear();
    if (Status st = ensureImap(); !st.ok())
        return st;
    Reply search = imapCommand("UID SEARCH UNSEEN");
    // A null m_imap tells a lost connection from a refused search, and only the former is worth a
    // reconnect.
    if (!search.status.ok() && !m_imap) {
        // The kept connection had dropped: one fresh try.
        if (Status st = connectImap(); !st.ok())
            return st;
        search = imapCommand("UID SEARCH UNSEEN");
    }
    if (!search.status.ok())
        return search.status;
    QList<QByteArray> uids;
    for (const QByteArray& u : search.untagged) {
        // "SEARCH 4 7 9" gives 4, 7 and 9. A bare "SEARCH" splits into one empty entry, removed
        // below.
        if (u.startsWith("SEARCH"))
            uids += u.mid(6).simplified().split(' ');
    }
    uids.removeAll(QByteArray());
    static const QRegularExpression dateRe(QStringLiteral("INTERNALDATE \"([^\"]*)\""));
    for (const QByteArray& uid : uids) {
        // PEEK leaves the message unread on the server; that changes only through markRead.
        Reply r = imapCommand("UID FETCH " + uid + " (INTERNALDATE BODY.PEEK[])");
        if (!r.status.ok())
            return r.status;
        for (const QByteArray& u : r.untagged) {
            // Answers without a body, such as flag updates, are passed over. A UID that yields no
            // body is left out without an error.
            const qsizetype open = u.indexOf("BODY[] {");
            if (open < 0)
                continue;
            const qsizetype close = u.indexOf("}\r\n", open);
            if (close < 0)
                continue;
            // "BODY[] {" is 8 characters long, so for "BODY[] {5}" this reads 5. The message
            // starts 3 past the brace, after CRLF, and the size keeps the closing parenthesis out
            // of it.
            const qsizetype size = u.mid(open + 8, close - open - 8).toLongLong();
            RawMessage m;
            m.id = QString::fromLatin1(uid);
            m.wire = u.mid(close + 3, size);
            // Searches only the part before the body, so that similar text inside the message is
            // not taken for its date.
            const auto dm = dateRe.match(QString::fromLatin1(u.left(open)));
            if (dm.hasMatch())
                m.dateReceived = parseInternalDate(dm.captured(1).toLatin1());
            out.append(m);
            break;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const RawMessage& a, const RawMessage& b) {
        return a.dateReceived.isValid() && b.dateReceived.isValid() && a.dateReceived < b.dateReceived;
    });
    return Status::success();
}

// Sets the \Seen flag for a UID that fetchUnread gave as the message id. There is no retry here: a
// lost connection returns its error, and the next call reconnects.
Status CurlTransport::markRead(const QString& id)
{
    bool isNumber = false;
    id.toULongLong(&isNumber);
    // The id becomes part of the command line, so anything but a number is refused before a
    // connection is made.
    if (!isNumber)
        return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
    if (Status st = ensureImap(); !st.ok())
        return st;
    // SILENT asks the server not to send the new flags back.
    return imapCommand("UID STORE " + id.toLatin1() + " +FLAGS.SILENT (\\Seen)").status;
}

} // namespace mail
