#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// Keeps the mail password out of the settings file in clear. A password is
// sealed with libsodium's secretbox under a random key held in a key file
// that only the server's account may read (mode 0600, made at the first
// seal). The sealed form is "sbx1:" and base64 of nonce and cipher text.
// A value without that prefix (typed into the settings file by hand) reads
// as it stands. Not thread-safe; the server has one thread.
class PasswordVault {
public:
    explicit PasswordVault(QString keyFile);

    const QString& KeyFile() const { return m_keyFile; }

    // Seals a password ("" stays ""). Makes the key file when it is missing.
    // False with a reason fit to show when the key cannot be made or read.
    bool Protect(const QString& password, QString& sealed, QString* error = nullptr);
    // Opens a sealed value; a value not in the sealed form is returned as
    // it is. False (and an empty password) when the key is missing, may be
    // read by others, or does not open the value.
    bool Reveal(const QString& stored, QString& password, QString* error = nullptr) const;

    static bool IsProtected(const QString& stored);

private:
    bool ReadKey(QByteArray& key, QString* error) const;
    bool MakeKey(QByteArray& key, QString* error);

    QString m_keyFile;
};

} // namespace orvane
