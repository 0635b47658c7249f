#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The file key of an encrypted database file, derived from the password and the file's salt exactly as
// SQLCipher 3 does for a passphrase (PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes). Deriving it here lets the
// engine hand SQLCipher the raw key, and remember it for the run, so that only the first open of a file
// pays for the derivation, while the `sqlcipher` shell still opens the file with the plain password.
//
// Keys stay in this process's memory only, for the run; they are never written or shown. Every function
// here may be called from any thread.
namespace storage::keys {

constexpr int saltSize = 16;
constexpr int keySize = 32;
constexpr int rounds = 64000;

// PBKDF2 with HMAC-SHA1 (libcrypto's). An empty result when the library refuses the request.
QByteArray pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int keyLength);

// The key for (password, salt), derived once per run and then taken from memory. When the same key is
// being derived in the background (prefetchFileKeys), waits for that derivation instead of starting a
// second one.
QByteArray fileKey(const QByteArray &password, const QByteArray &salt);

// A fresh random salt for a new file.
QByteArray newSalt();

// The salt at the head of an encrypted file; nothing when the file cannot be read or is too short.
std::optional<QByteArray> fileSalt(const QString &path);

// Starts deriving the keys of the files on a worker thread and returns at once; a later fileKey() for
// one of them takes the result (waiting for it if it is not ready yet). Files that are missing or too
// short are left out; an empty password derives nothing. The salts are read before this returns, so a
// file replaced afterwards simply misses the prepared key and derives its own.
void prefetchFileKeys(const QStringList &paths, const QByteArray &password);

namespace testing {
// Waits until the background derivations started so far are done.
void waitForPrefetches();
// Forgets every remembered key (after waiting for the worker threads).
void forgetKeys();
// How many derivations fileKey() and prefetchFileKeys() have run in this process.
int derivations();
} // namespace testing

} // namespace storage::keys
