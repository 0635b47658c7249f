#pragma once

#include <QByteArray>

// The file key of an encrypted database file, derived from the password and the file's salt exactly as
// SQLCipher 3 does for a passphrase (PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes). Deriving it here lets the
// engine hand SQLCipher the raw key, and remember it for the run, so that only the first open of a file
// pays for the derivation, while the `sqlcipher` shell still opens the file with the plain password.
namespace storage::keys {

constexpr int saltSize = 16;
constexpr int keySize = 32;
constexpr int rounds = 64000;

QByteArray pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int keyLength);

// The key for (password, salt), derived once per run and then taken from memory.
QByteArray fileKey(const QByteArray &password, const QByteArray &salt);

// A fresh random salt for a new file.
QByteArray newSalt();

} // namespace storage::keys
