// Keys: a password becomes the raw key SQLCipher is given, derived with the salt kept in the file's
// header, so that the slow derivation is ours (and remembered) rather than SQLCipher's on every open.

#include "engineprivate.h"
#include "keyderivation.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace storage::detail {

QByteArray rawKeyText(const QByteArray &key, const QByteArray &salt)
{
    return "x'" + key.toHex() + salt.toHex() + "'";
}

std::optional<QByteArray> rawKeyOfFile(const QString &path, const QString &password)
{
    if (password.isEmpty())
        return QByteArray();
    const auto salt = keys::fileSalt(path);
    if (!salt)
        return std::nullopt;
    return rawKeyText(keys::fileKey(password.toUtf8(), *salt));
}

bool libraryIsSqlcipher4OrLater(sqlite3 *db)
{
    Statement version(db, u"PRAGMA cipher_version"_s);
    if (!version.prepared() || version.step() != SQLITE_ROW)
        return false;
    const QString text = version.text(0);
    const qsizetype dot = text.indexOf(u'.');
    bool number = false;
    const int major = text.left(dot).toInt(&number);
    return number && major >= 4;
}

int keepSqlcipher3Format(sqlite3 *db, CipherFormatFor what)
{
    if (!libraryIsSqlcipher4OrLater(db))
        return SQLITE_OK;
    // ATTACH reads the attached file at once, with SQLCipher's defaults: those must say the format
    // before; the main file takes the setting of its own connection.
    const char *pragma = what == CipherFormatFor::Attach ? "PRAGMA cipher_default_compatibility = 3"
                                                         : "PRAGMA main.cipher_compatibility = 3";
    return sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
}

int attachWithKey(sqlite3 *db, const QString &path, const QString &schemaName, QByteArray &rawKey)
{
    Statement attach(db, u"ATTACH DATABASE ?1 AS "_s + schemaName + u" KEY ?2"_s);
    if (!attach.prepared()) {
        rawKey.fill('\0');
        return attach.prepareResult();
    }
    attach.bind(1, QString::fromLocal8Bit(QFile::encodeName(path)));
    attach.bind(2, QString::fromLatin1(rawKey));
    const bool keyed = !rawKey.isEmpty();
    rawKey.fill('\0');
    if (keyed)
        if (const int format = keepSqlcipher3Format(db, CipherFormatFor::Attach); format != SQLITE_OK)
            return format;
    return attach.step();
}

} // namespace storage::detail
