#include "keyderivation.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

namespace storage::keys {
namespace {

class HmacSha1
{
public:
    explicit HmacSha1(const QByteArray &key)
    {
        QByteArray k = key.size() > 64 ? QCryptographicHash::hash(key, QCryptographicHash::Sha1) : key;
        k.resize(64, '\0');
        m_inner = k;
        m_outer = k;
        for (int i = 0; i < 64; ++i) {
            m_inner[i] = char(m_inner[i] ^ 0x36);
            m_outer[i] = char(m_outer[i] ^ 0x5c);
        }
    }

    QByteArray mac(QByteArrayView message)
    {
        m_hash.reset();
        m_hash.addData(m_inner);
        m_hash.addData(message);
        const QByteArray inner = m_hash.result();
        m_hash.reset();
        m_hash.addData(m_outer);
        m_hash.addData(inner);
        return m_hash.result();
    }

private:
    QByteArray m_inner;
    QByteArray m_outer;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
};

} // namespace

QByteArray pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int keyLength)
{
    HmacSha1 hmac(password);
    QByteArray out;
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        QByteArray u = hmac.mac(salt + counter);
        QByteArray t = u;
        for (int i = 1; i < rounds; ++i) {
            u = hmac.mac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    out.truncate(keyLength);
    return out;
}

QByteArray fileKey(const QByteArray &password, const QByteArray &salt)
{
    // Keys stay in this process's memory only, for the run; they are never written or shown.
    static QHash<QByteArray, QByteArray> cache;
    const QByteArray id = QCryptographicHash::hash(password + '\0' + salt, QCryptographicHash::Sha256);
    auto it = cache.constFind(id);
    if (it != cache.cend())
        return *it;
    const QByteArray key = pbkdf2Sha1(password, salt, rounds, keySize);
    cache.insert(id, key);
    return key;
}

QByteArray newSalt()
{
    QByteArray salt(saltSize, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltSize / 4);
    return salt;
}

} // namespace storage::keys
