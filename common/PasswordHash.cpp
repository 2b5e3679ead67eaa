/*
 * Hashes, verifies and generates login passwords with libsodium. The functions that call the
 * library first pass through ready(), and failures come back as false or an empty string.
 * CheckStoredPassword ties them together: IsPasswordHash decides between verifying a hash and
 * comparing clear text, and a clear match also yields a new hash.
 */
#include "common/PasswordHash.h"

#include <QByteArray>
#include <sodium.h>

namespace orvane {

namespace {

bool ready()
{
    // sodium_init gives 0 at first, 1 when already initialised and -1 on failure. The static runs
    // it once, even with several threads calling, and a failure is remembered.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QString HashPassword(const QString& password)
{
    if (!ready())
        return {};
    // VerifyPassword encodes as UTF-8 too; changing only one of them would make passwords with
    // accented letters fail.
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& stored, const QString& given)
{
    if (!ready())
        return false;
    const QByteArray hash = stored.toLatin1();
    // crypto_pwhash_STRBYTES includes the closing zero, so a readable hash is at least one byte
    // shorter.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = given.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size()))
        == 0;
}

bool IsPasswordHash(const QString& stored)
{
    if (!ready())
        return false;
    const QByteArray hash = stored.toLatin1();
    // toLatin1 replaces characters it cannot hold. Converting back and comparing keeps such a
    // value from passing as a hash in its altered form.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || QString::fromLatin1(hash) != stored)
        return false;
    // -1: no hash string this library can read.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

PasswordCheck CheckStoredPassword(const QString& stored, const QString& given)
{
    PasswordCheck out;
    if (IsPasswordHash(stored)) {
        out.ok = VerifyPassword(stored, given);
        return out;
    }
    out.ok = stored == given;
    // When hashing fails upgrade stays empty, yet ok remains true, so the login is not refused for
    // it.
    if (out.ok)
        out.upgrade = HashPassword(given);
    return out;
}

QString GeneratePassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Leaves out the closing zero, giving 57 characters and indexes 0 to 56. I, O, l, 0 and 1 are
    // absent, as they are easily misread.
    constexpr uint32_t size = sizeof(alphabet) - 1;
    if (!ready())
        return {};
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return out;
}

} // namespace orvane
