#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Servers the mail tests talk to, all on 127.0.0.1 only.

// A port that nothing listens on (bound, then released).
quint16 unusedPort();

// A blocking TCP server in a thread of its own; each accepted connection is
// handed to `serve` in that thread, one at a time.
class LoopbackServer {
public:
    using Connection = int;   // socket descriptor
    explicit LoopbackServer(std::function<void(Connection)> serve);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    quint16 port() const { return m_port; }

    static bool readLine(Connection c, QByteArray& line);   // without CR LF
    static void write(Connection c, const QByteArray& data);

private:
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::function<void(Connection)> m_serve;
    std::thread m_thread;
};

// Just enough IMAP4rev1 for the transport: CAPABILITY, LOGIN, SELECT,
// UID SEARCH UNSEEN, UID FETCH (INTERNALDATE BODY.PEEK[]), UID STORE
// +FLAGS.SILENT (\Seen), NOOP, LOGOUT.
class FakeImapServer {
public:
    struct Message {
        int uid = 0;
        QByteArray wire;
        QDateTime internalDate;
        bool seen = false;
    };
    FakeImapServer(QString user, QString password);
    quint16 port() const { return m_server.port(); }
    void addMessage(const QByteArray& wire, const QDateTime& internalDate);
    QList<Message> messages() const;
    QStringList commands() const;   // every command received, LOGIN arguments masked

private:
    void serve(int connection);

    QString m_user;
    QString m_password;
    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    QStringList m_commands;
    int m_nextUid = 1;
    LoopbackServer m_server;
};

// aiosmtpd run by the system's Python; available() is false when it is not
// installed (the tests that need it then skip).
class SmtpProcess {
public:
    static bool available();
    // login empty: no AUTH required.
    bool start(const QString& spoolDir, const QString& user = {}, const QString& password = {});
    ~SmtpProcess();
    quint16 port() const { return m_port; }
    // The spooled messages in arrival order (waits briefly for the first).
    QList<QByteArray> received(int expected) const;

private:
    QProcess m_process;
    QString m_spool;
    quint16 m_port = 0;
};
