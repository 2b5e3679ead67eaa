/*
 * Gives the mail tests their peers on the loopback address: a TCP server thread, an IMAP dialogue
 * on top of it, and an SMTP server run as a Python child process. The thread accepts a socket and
 * passes it to the serve callback; the IMAP callback reads a line, splits it into words and writes
 * the answer until the client leaves. The test thread and the server thread share the message list
 * and the command log, so each access to them takes the mutex. The SMTP side shares no memory with
 * the test: its messages are read back as numbered files from a spool directory.
 */
#include "TestServers.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// socket is bound but not yet listening, and the caller owns the descriptor.
int listenLoopback(quint16& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return s;
}

// IMAP words: atoms split at blanks, quoted strings with \" and \\ escapes.
QList<QByteArray> imapWords(const QByteArray& line)
{
    QList<QByteArray> out;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        QByteArray word;
        if (line[i] == '"') {
            // Starts after the opening quote and stops at the closing one. A backslash is stepped
            // over and the next character taken as it is, so "a\"b" gives a"b. An empty pair of
            // quotes still yields a word, an empty one, which keeps later words at their index.
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += line[i];
            }
            // Steps over the closing quote. If the quote was never closed, i ends one past the
            // size, which the outer loop's comparison also takes as the end.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ')
                word += line[i++];
        }
        out.append(word);
    }
    return out;
}

} // namespace

// The number is not reserved once the socket is closed, so use it soon after the call.
quint16 unusedPort()
{
    quint16 port = 0;
    const int s = listenLoopback(port);
    ::close(s);
    return port;
}

LoopbackServer::LoopbackServer(std::function<void(Connection)> serve)
    : m_serve(std::move(serve))
{
    // Binding and listening happen before the thread starts, so a client can connect as soon as
    // the constructor returns; the backlog holds it until accept runs.
    m_listen = listenLoopback(m_port);
    ::listen(m_listen, 8);
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms limit lets the loop notice m_stop even when no client ever connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            // The callback runs to its end before the next accept. The socket is closed here, so
            // the callback must leave it open.
            m_serve(c);
            ::close(c);
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    // The order matters: set the flag, wait for the thread, then close, so the thread never polls
    // a closed descriptor. The join also waits for a callback that is still serving a client.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

bool LoopbackServer::readLine(Connection c, QByteArray& line)
{
    // Reading byte by byte takes nothing beyond the line feed from the socket, so no buffer has to
    // live between calls. The 5 s limit applies to each byte; on silence, hang-up or error the
    // result is false and line holds whatever had arrived.
    line.clear();
    char ch = 0;
    for (;;) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0 || ::recv(c, &ch, 1, 0) != 1)
            return false;
        if (ch == '\n') {
            if (line.endsWith('\r'))
                line.chop(1);
            return true;
        }
        line += ch;
    }
}

void LoopbackServer::write(Connection c, const QByteArray& data)
{
    // send may accept part of the data, so the loop goes on from the offset reached. MSG_NOSIGNAL
    // turns a vanished client into an error return instead of a SIGPIPE that would end the test
    // program.
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(c, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// m_server is the last member declared, so the mutex, lists and login data exist before its thread
// can call serve(). On destruction it goes first and joins the thread while they are still alive.
FakeImapServer::FakeImapServer(QString user, QString password)
    : m_user(std::move(user))
    , m_password(std::move(password))
    , m_server([this](int c) { serve(c); })
{
}

void FakeImapServer::addMessage(const QByteArray& wire, const QDateTime& internalDate)
{
    std::lock_guard lock(m_mutex);
    // UIDs run 10, 20, 30 while sequence numbers run 1, 2, 3, so with a few messages a client that
    // confuses the two finds nothing.
    m_messages.append(Message{m_nextUid++ * 10, wire, internalDate, false});
}

QList<FakeImapServer::Message> FakeImapServer::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QStringList FakeImapServer::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void FakeImapServer::serve(int c)
{
    LoopbackServer::write(c, "* OK fake IMAP ready\r\n");
    // The login belongs to one connection, whereas the seen flags live in m_messages and outlast
    // it.
    bool loggedIn = false;
    QByteArray line;
    while (LoopbackServer::readLine(c, line)) {
        const QList<QByteArray> words = imapWords(line);
        // value() gives an empty array for a missing word, so a short or empty line ends in a BAD
        // answer instead of an index out of range.
        const QByteArray tag = words.value(0);
        const QByteArray verb = words.value(1).toUpper();
        {
            std::lock_guard lock(m_mutex);
            m_commands.append(QString::fromLatin1(verb == "LOGIN" ? tag + " LOGIN ***" : line));
        }
        if (verb == "CAPABILITY") {
            LoopbackServer::write(c, "* CAPABILITY IMAP4rev1\r\n" + tag + " OK done\r\n");
        } else if (verb == "LOGIN") {
            // A failed LOGIN also undoes an earlier successful one on the same connection.
            const bool ok = words.value(2) == m_user.toUtf8() && words.value(3) == m_password.toUtf8();
            loggedIn = ok;
            LoopbackServer::write(c, tag + (ok ? " OK logged in\r\n" : " NO [AUTHENTICATIONFAILED] bad login\r\n"));
        } else if (!loggedIn && verb != "LOGOUT" && verb != "NOOP") {
            LoopbackServer::write(c, tag + " BAD log in first\r\n");
        } else if (verb == "SELECT" || verb == "EXAMINE") {
            std::lock_guard lock(m_mutex);
            LoopbackServer::write(c, "* " + QByteArray::number(m_messages.size()) + " EXISTS\r\n" + tag
                                         + " OK [READ-WRITE] selected\r\n");
        } else if (verb == "UID" && words.value(2).toUpper() == "SEARCH") {
            // The search criteria are not read: the answer lists the unseen messages whatever was
            // asked, and is a bare "* SEARCH" when there are none.
            QByteArray out = "* SEARCH";
            std::lock_guard lock(m_mutex);
            for (const Message& m : m_messages) {
                if (!m.seen)
                    out += ' ' + QByteArray::number(m.uid);
            }
            LoopbackServer::write(c, out + "\r\n" + tag + " OK search done\r\n");
        } else if (verb == "UID" && words.value(2).toUpper() == "FETCH") {
            const int uid = words.value(3).toInt();
            std::lock_guard lock(m_mutex);
            for (qsizetype i = 0; i < m_messages.size(); ++i) {
                const Message& m = m_messages[i];
                if (m.uid != uid)
                    continue;
                // The C locale gives the English month names that IMAP requires. The offset is
                // appended without converting the time, so internalDate has to be in UTC.
                const QByteArray date =
                    QLocale::c().toString(m.internalDate, QStringLiteral("dd-MMM-yyyy hh:mm:ss")).toLatin1() + " +0000";
                // The number in braces is the byte count of the message that follows, so the
                // client reads by length and not by line. Fetching leaves the seen flag alone;
                // that takes a STORE.
                LoopbackServer::write(c, "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(uid)
                                             + " INTERNALDATE \"" + date + "\" BODY[] {"
                                             + QByteArray::number(m.wire.size()) + "}\r\n" + m.wire + ")\r\n");
            }
            LoopbackServer::write(c, tag + " OK fetch done\r\n");
        } else if (verb == "UID" && words.value(2).toUpper() == "STORE") {
            const int uid = words.value(3).toInt();
            std::lock_guard lock(m_mutex);
            for (Message& m : m_messages) {
                // Adding \Seen is the one change with an effect; other STORE commands, and unknown
                // UIDs, are still answered OK. The test for +FLAGS matches +FLAGS.SILENT too.
                if (m.uid == uid && line.contains("+FLAGS") && line.contains("\\Seen"))
                    m.seen = true;
            }
            LoopbackServer::write(c, tag + " OK store done\r\n");
        } else if (verb == "NOOP") {
            LoopbackServer::write(c, tag + " OK\r\n");
        } else if (verb == "LOGOUT") {
            LoopbackServer::write(c, "* BYE\r\n" + tag + " OK bye\r\n");
            return;
        } else {
            LoopbackServer::write(c, tag + " BAD unknown command\r\n");
        }
    }
}

bool SmtpProcess::available()
{
    // The static makes the import run once per test program, with later calls reusing the answer.
    // A missing interpreter and a missing module both give false.
    static const bool ok = [] {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return ok;
}

bool SmtpProcess::start(const QString& spoolDir, const QString& user, const QString& password)
{
    m_spool = spoolDir;
    m_port = unusedPort();
    QStringList args{QStringLiteral(MAIL_TEST_SMTP_SCRIPT), spoolDir, QString::number(m_port)};
    if (!user.isEmpty())
        args << user << password;
    // Standard error goes straight to the test's own output, so a Python traceback is visible and
    // standard output carries just the lines read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000))
        return false;
    // Skips lines until READY appears. canReadLine comes first because one chunk may hold several
    // lines, and waiting for new data would then stall. A child that exits, or stays silent for 20
    // s, gives false.
    while (m_process.state() == QProcess::Running) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(20000)) {
            if (m_process.readLine().trimmed() == "READY")
                return true;
        } else {
            return false;
        }
    }
    return false;
}

SmtpProcess::~SmtpProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Closes the child's standard input and allows it 5 s to end by itself before it is
        // killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QList<QByteArray> SmtpProcess::received(int expected) const
{
    QList<QByteArray> out;
    // Up to 100 tries 50 ms apart, about 5 s in all. Each try reads 1.eml, 2.eml and so on up to
    // the first gap and rebuilds the list. After the last try the result may be shorter than
    // expected, so callers must check its size.
    for (int tries = 0; tries < 100; ++tries) {
        out.clear();
        for (int n = 1;; ++n) {
            QFile f(QDir(m_spool).filePath(QStringLiteral("%1.eml").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            out.append(f.readAll());
        }
        if (out.size() >= expected)
            break;
        QThread::msleep(50);
    }
    return out;
}
