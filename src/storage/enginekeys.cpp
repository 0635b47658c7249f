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

int attachWithKey(sqlite3 *db, const QString &path, const QString &schemaName, QByteArray &rawKey)
{
    Statement attach(db, u"ATTACH DATABASE ?1 AS "_s + schemaName + u" KEY ?2"_s);
    if (!attach.prepared()) {
        rawKey.fill('\0');
        return attach.prepareResult();
    }
    attach.bind(1, QString::fromLocal8Bit(QFile::encodeName(path)));
    attach.bind(2, QString::fromLatin1(rawKey));
    rawKey.fill('\0');
    return attach.step();
}

} // namespace storage::detail
