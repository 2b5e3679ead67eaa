/*
 * Seals and opens the mail password with a key kept in a file of its own. Protect makes the key on
 * first use through MakeKey and reads it afterwards through ReadKey; Reveal only reads it, since a
 * new key could not open an old value. The key is loaded for each call and wiped from memory after
 * use, so the object holds just the file's path. Failures come back as false with a text in the
 * optional error.
 */
#include "PasswordVault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

const QString kPrefix = QStringLiteral("sbx1:");

bool SodiumReady()
{
    // Runs once per process. sodium_init gives 1 when the library was already started, so anything
    // from 0 up is success.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

PasswordVault::PasswordVault(QString keyFile)
    : m_keyFile(std::move(keyFile))
{
}

bool PasswordVault::IsProtected(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

bool PasswordVault::ReadKey(QByteArray& key, QString* error) const
{
    const QByteArray path = QFile::encodeName(m_keyFile);
    // O_NOFOLLOW makes the open fail when the key file's own name is a symbolic link.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        SetError(error, QStringLiteral("The key file %1 cannot be read.").arg(m_keyFile));
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor and not the path, so the file that is checked is the file
    // that is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The mask 077 covers the group's and others' rights: mode 0640 leaves 040 and is refused,
    // mode 0600 leaves 0 and passes. The file must also belong to the account the server runs as.
    if (ok && ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid())) {
        SetError(error, QStringLiteral("The key file %1 may be read by other users.").arg(m_keyFile));
        ::close(fd);
        return false;
    }
    key.resize(crypto_secretbox_KEYBYTES);
    // A file shorter than the key gives a short read and is reported as damaged.
    ok = ok && ::read(fd, key.data(), key.size()) == key.size();
    ::close(fd);
    if (!ok) {
        SetError(error, QStringLiteral("The key file %1 is damaged.").arg(m_keyFile));
        sodium_memzero(key.data(), key.size());
        key.clear();
    }
    return ok;
}

bool PasswordVault::MakeKey(QByteArray& key, QString* error)
{
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    const QByteArray path = QFile::encodeName(m_keyFile);
    // O_EXCL lets one creator win. A process that comes second gets EEXIST and reads the existing
    // key instead of overwriting it, which would make values sealed under it unreadable.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return ReadKey(key, error);
        SetError(error, QStringLiteral("The key file %1 cannot be made: %2")
                            .arg(m_keyFile, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), key.size());
    // The key must reach the disk before anything is sealed with it, or a crash could leave a
    // sealed password without its key.
    const bool ok = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written key is removed, as later calls would find the file and fail on it instead
    // of making a new one.
    if (!ok) {
        ::unlink(path.constData());
        SetError(error, QStringLiteral("The key file %1 cannot be written.").arg(m_keyFile));
        return false;
    }
    return true;
}

bool PasswordVault::Protect(const QString& password, QString& sealed, QString* error)
{
    sealed.clear();
    if (password.isEmpty())
        return true;
    if (!SodiumReady()) {
        SetError(error, QStringLiteral("The encryption library cannot be started."));
        return false;
    }
    QByteArray key;
    if (!QFileInfo::exists(m_keyFile) ? !MakeKey(key, error) : !ReadKey(key, error))
        return false;
    const QByteArray plain = password.toUtf8();
    // The box holds nonce (24 bytes), authenticator (16) and cipher text, in that order. A
    // password of 8 bytes gives 48 bytes, 64 characters of base64 and 69 with the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under the same key, so each seal draws a new one; the same password
    // thus seals to a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), key.size());
    sealed = kPrefix
        + QString::fromLatin1(box.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return true;
}

bool PasswordVault::Reveal(const QString& stored, QString& password, QString* error) const
{
    password.clear();
    if (!IsProtected(stored)) {
        password = stored;
        return true;
    }
    if (!SodiumReady()) {
        SetError(error, QStringLiteral("The encryption library cannot be started."));
        return false;
    }
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1(),
                                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Anything under 40 bytes cannot hold nonce and authenticator, and would make the plain text's
    // size below negative.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        SetError(error, QStringLiteral("The stored password is damaged."));
        return false;
    }
    QByteArray key;
    if (!ReadKey(key, error))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // Opening also checks the authenticator, so a changed byte or another key fails here and the
    // password stays empty.
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                               nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                               reinterpret_cast<const unsigned char*>(key.constData()))
        == 0;
    sodium_memzero(key.data(), key.size());
    if (!ok) {
        SetError(error, QStringLiteral("The stored password does not open with the key file %1.").arg(m_keyFile));
        return false;
    }
    password = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), plain.size());
    return true;
}

} // namespace orvane
