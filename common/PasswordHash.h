#pragma once

#include <QString>

namespace orvane {

// Login passwords are kept only as libsodium crypto_pwhash_str() strings
// (Argon2id, interactive limits, salted). Thread-safe.

// The stored form of a password; empty when hashing failed (out of memory).
QString HashPassword(const QString& password);

// True when given is the password that stored was made from. A stored value
// that is not such a hash never verifies.
bool VerifyPassword(const QString& stored, const QString& given);

// A new random password of the given length from letters and digits
// (libsodium's random source), for the set-up tool's administrator.
QString GeneratePassword(int length = 16);

} // namespace orvane
