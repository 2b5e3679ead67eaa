#pragma once

#include <QString>

namespace orvane {

// Login passwords are kept only as libsodium crypto_pwhash_str() strings
// (Argon2id, interactive limits, salted). Thread-safe.

// The longest password the login box takes; the set-up tool refuses longer.
constexpr int kMaxPasswordLength = 32767;

// The stored form of a password; empty when hashing failed (out of memory).
QString HashPassword(const QString& password);

// True when given is the password that stored was made from. A stored value
// that is not such a hash never verifies.
bool VerifyPassword(const QString& stored, const QString& given);

// Whether stored is a hash that HashPassword made (any other value is a
// password kept in clear by an older database, or none).
bool IsPasswordHash(const QString& stored);

// The login's check of a typed password against an account's stored value.
// A hash is verified; any other stored value (clear text, or Null taken as
// "") must equal given character for character, letter case included, and
// when it does, upgrade holds the hash to store in its place so that the
// clear value is gone after the first good login. Used by the login and by
// the editors of System Users.
struct PasswordCheck {
    bool ok = false;
    QString upgrade;   // the hash to store; empty when nothing changes
};
PasswordCheck CheckStoredPassword(const QString& stored, const QString& given);

// A new random password of the given length from letters and digits
// (libsodium's random source), for the set-up tool's administrator.
QString GeneratePassword(int length = 16);

} // namespace orvane
