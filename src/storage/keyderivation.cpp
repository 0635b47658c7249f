#include "keyderivation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace storage::keys {
namespace {

// The keys of the run by a hash of (password, salt), each a future so that a key still being derived on
// a worker thread is waited for rather than derived twice.
class KeyCache
{
public:
    ~KeyCache() { waitForWorkers(); }

    // The key's future, and whether the caller has to derive it (it was not there yet: the caller's
    // promise now stands for it).
    std::shared_future<QByteArray> claim(const QByteArray &id, std::promise<QByteArray> &promise, bool *mine)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_keys.constFind(id); it != m_keys.cend()) {
            *mine = false;
            return *it;
        }
        *mine = true;
        const std::shared_future<QByteArray> key = promise.get_future().share();
        m_keys.insert(id, key);
        return key;
    }

    void drop(const QByteArray &id)
    {
        std::lock_guard lock(m_mutex);
        m_keys.remove(id);
    }

    void addWorker(std::future<void> worker)
    {
        std::lock_guard lock(m_mutex);
        // Finished workers go, so that the list stays as short as the work under way.
        std::erase_if(m_workers, [](const std::future<void> &w) {
            return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        m_workers.push_back(std::move(worker));
    }

    void waitForWorkers()
    {
        std::vector<std::future<void>> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (std::future<void> &w : workers)
            w.wait();
    }

    void clear()
    {
        waitForWorkers();
        std::lock_guard lock(m_mutex);
        m_keys.clear();
    }

    std::atomic<int> derivations{0};

private:
    std::mutex m_mutex;
    QHash<QByteArray, std::shared_future<QByteArray>> m_keys;
    std::vector<std::future<void>> m_workers;
};

KeyCache &cache()
{
    // libcrypto is set up (with its configuration) on the thread that makes the cache, before the cache:
    // its clean-up at exit then runs after the cache's destructor has waited for the derivations under
    // way, and no worker does the one-time set-up. A command that ended early (a wrong option found after
    // the folder was opened) left the set-up's error state of a worker behind.
    static const bool cryptoReady = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    Q_UNUSED(cryptoReady);
    static KeyCache c;
    return c;
}

QByteArray cacheId(const QByteArray &password, const QByteArray &salt)
{
    return QCryptographicHash::hash(password + '\0' + salt, QCryptographicHash::Sha256);
}

QByteArray derive(const QByteArray &password, const QByteArray &salt)
{
    ++cache().derivations;
    return pbkdf2Sha1(password, salt, rounds, keySize);
}

} // namespace

QByteArray pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int keyLength)
{
    QByteArray out(keyLength, '\0');
    const int ok = PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                          rounds, keyLength, reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

QByteArray fileKey(const QByteArray &password, const QByteArray &salt)
{
    const QByteArray id = cacheId(password, salt);
    std::promise<QByteArray> promise;
    bool mine = false;
    const std::shared_future<QByteArray> key = cache().claim(id, promise, &mine);
    if (mine)
        promise.set_value(derive(password, salt));
    try {
        return key.get();
    } catch (const std::future_error &) {
        // A background derivation that never ran (its thread could not start): derive here instead.
        cache().drop(id);
        return fileKey(password, salt);
    }
}

QByteArray newSalt()
{
    QByteArray salt(saltSize, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltSize / 4);
    return salt;
}

std::optional<QByteArray> fileSalt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray salt = f.read(saltSize);
    if (salt.size() != saltSize)
        return std::nullopt;
    return salt;
}

void prefetchFileKeys(const QStringList &paths, const QByteArray &password)
{
    if (password.isEmpty())
        return;
    struct Job
    {
        QByteArray id;
        QByteArray salt;
        std::promise<QByteArray> promise;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const QString &path : paths) {
        const std::optional<QByteArray> salt = fileSalt(path);
        if (!salt)
            continue;
        Job job{cacheId(password, *salt), *salt, {}};
        bool mine = false;
        cache().claim(job.id, job.promise, &mine);
        if (mine)
            jobs->push_back(std::move(job));
    }
    if (jobs->empty())
        return;
    try {
        cache().addWorker(std::async(std::launch::async, [jobs, password] {
            for (Job &job : *jobs)
                job.promise.set_value(derive(password, job.salt));
        }));
    } catch (const std::system_error &) {
        // No thread to be had: the keys are derived when first needed, as without a prefetch.
        for (const Job &job : *jobs)
            cache().drop(job.id);
    }
}

namespace testing {

void waitForPrefetches()
{
    cache().waitForWorkers();
}

void forgetKeys()
{
    cache().clear();
}

int derivations()
{
    return cache().derivations.load();
}

} // namespace testing

} // namespace storage::keys
