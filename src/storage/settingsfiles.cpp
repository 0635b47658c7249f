#include "settingsfiles.h"

#include "cp932.h"

#include "platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// The byte layout of a record is one list of fields, visited by the writer and by the reader. Each field
// names the range a stored value must lie in and the value that replaces one outside it; the writer
// ignores the ranges.
class Writer
{
public:
    template<typename T, typename... Range>
    void field(const T &v, Range...)
    {
        char buf[sizeof(T)];
        if constexpr (std::is_same_v<T, float>) {
            quint32 bits;
            std::memcpy(&bits, &v, 4);
            qToLittleEndian(bits, buf);
        } else {
            qToLittleEndian(v, buf);
        }
        m_out.append(buf, sizeof(T));
    }
    // A yes/no flag: -1 or 0.
    void flag(const qint16 &v, qint16 = 0) { field(v); }
    // A width of a grid column: at least the minimum, at most the maximum.
    void width(const float &v) { field(v); }
    // Text in CP932, cut at a character boundary to fit and padded with spaces.
    void text(const QString &v, int bytes)
    {
        const QByteArray encoded = cp932::encode(cp932::truncateToBytes(v, bytes));
        m_out.append(encoded + QByteArray(bytes - encoded.size(), ' '));
    }
    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
};

// Reads what Writer writes. A value that is not completely in the data keeps its default; a value outside
// its range is replaced.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    template<typename T>
    void field(T &v, std::type_identity_t<T> low, std::type_identity_t<T> high, std::type_identity_t<T> replacement)
    {
        if (!get(v))
            return;
        if (v < low || v > high)
            v = replacement;
    }
    void flag(qint16 &v, qint16 replacement)
    {
        if (get(v) && v != -1 && v != 0)
            v = replacement;
    }
    // A width below the minimum, or one that is not a number at all, becomes the minimum; one beyond
    // the maximum (an infinity too) becomes the maximum.
    void width(float &v)
    {
        if (!get(v))
            return;
        if (!(v >= kMinimumColumnWidth))
            v = kMinimumColumnWidth;
        else if (v > kMaximumColumnWidth)
            v = kMaximumColumnWidth;
    }
    void text(QString &v, int bytes)
    {
        const bool complete = m_pos + bytes <= m_data.size();
        if (complete) {
            v = cp932::decode(m_data.mid(m_pos, bytes));
            while (v.endsWith(u' '))
                v.chop(1);
        }
        m_pos += bytes;
    }

private:
    template<typename T>
    bool get(T &v)
    {
        const bool complete = m_pos + qsizetype(sizeof(T)) <= m_data.size();
        if (complete) {
            if constexpr (std::is_same_v<T, float>) {
                const quint32 bits = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
                std::memcpy(&v, &bits, 4);
            } else {
                v = qFromLittleEndian<T>(m_data.constData() + m_pos);
            }
        }
        m_pos += sizeof(T);
        return complete;
    }
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Visits a [class][key] array in stored order: the first index (the class) varies fastest.
template<typename Array, typename F>
void forEachClassFirst(Array &array, F &&f)
{
    const int keys = int(array[0].size());
    for (int key = 0; key < keys; ++key)
        for (int cls = 0; cls < kStoredClasses; ++cls)
            f(array[cls][key], cls, key);
}

float defaultListWidth(int column)
{
    const ListColumn c = listColumn(column);
    switch (c.kind) {
    case ListColumnKind::CreationOrder:
    case ListColumnKind::HistoryRows:
        return 4.35f;
    case ListColumnKind::HistoryTotal:
        return 11.31f;
    case ListColumnKind::Item:
        return c.item.kind == ItemKind::Check ? 6.09f : 9.57f;
    default:
        return 9.57f;
    }
}

float defaultHistoryWidth(int column)
{
    if (column == 1 || column == 3)
        return 6.09f;
    if (column == 2 || column == 8)
        return 9.57f;
    return 21.75f;
}

float defaultExtendedWidth(int column)
{
    switch (column) {
    case 2:
        return 21.75f;
    case 3:
    case 4:
        return 5.22f;
    case 6:
    case 8:
        return 9.57f;
    case 9:
    case 11:
        return 6.09f;
    default:
        return 14.79f;
    }
}

Result readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failed(file.errorString());
    *bytes = file.readAll();
    return Result::of(file.error() == QFileDevice::NoError, file.errorString());
}

// The file is replaced only once the whole record is on disk. Every step is checked and the buffer is
// flushed before the commit: a commit alone has reported success for data a full disk never took, and
// the file was left empty.
Result writeFile(const QString &path, const QByteArray &bytes, bool privateFile)
{
    constexpr auto kPrivate = QFile::ReadOwner | QFile::WriteOwner;
    // The replacement takes the permissions of the file it replaces.
    if (privateFile && QFileInfo::exists(path))
        QFile::setPermissions(path, kPrivate);
    QSaveFile file(path);
    // The system's error number of the step that failed names the cause (a full disk, a read-only folder).
    errno = 0;
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
              && file.error() == QFileDevice::NoError;
    int error = errno;
    if (ok) {
        errno = 0;
        ok = file.commit();
        error = errno;
    } else {
        file.cancelWriting();
    }
    if (ok && privateFile)
        QFile::setPermissions(path, kPrivate); // a new file
    if (ok)
        return Result::done();
    platform::logFailure(u"settings file"_s, path, file.errorString());
    return Result::failed(file.errorString(), platform::fileCauseOfErrno(error));
}

} // namespace

QString generalSettingsFileName()
{
    return u"mlx30x.dt1"_s;
}

QString installationSettingsFileName()
{
    return u"mlx30x.dt2"_s;
}

GeneralSettings defaultGeneralSettings()
{
    return GeneralSettings{};
}

InstallationSettings defaultInstallationSettings()
{
    InstallationSettings s;
    s.exchangeItems.fill(1);
    for (int cls = 0; cls < kStoredClasses; ++cls) {
        s.listSortKeys[cls] = {1, 2};
        s.listSortOrders[cls] = {1, 1};
        s.historySortKeys[cls] = {2, 3};
        s.historySortOrders[cls] = {1, 1};
        for (int c = 0; c < kListColumns; ++c)
            s.listWidths[cls][c] = defaultListWidth(c + 1);
        for (int c = 0; c < kHistoryColumns; ++c)
            s.historyWidths[cls][c] = defaultHistoryWidth(c + 1);
        for (int c = 0; c < kExtendedColumns; ++c)
            s.extendedWidths[cls][c] = defaultExtendedWidth(c + 1);
    }
    return s;
}

// The fields of the general settings file in stored order.
template<typename Settings, typename Visitor>
void visitGeneralSettings(Settings &s, Visitor &v)
{
    v.field(s.frozenColumns, 0, 12, 1);
    v.field(s.jumpStep, 1, 1000, 10);
    v.field(s.startScreen, 1, 4, 1);
    v.flag(s.findImeOn, -1);
    v.flag(s.addPrefecture, -1);
    v.flag(s.fullWidthZip, -1);
    v.field(s.noticeDays, 0, 7, 0);
}

// The fields of the installation settings file in stored order.
template<typename Settings, typename Visitor>
void visitInstallationSettings(Settings &s, Visitor &v)
{
    v.field(s.imageSizeStep, 1, 7, 4);
    v.field(s.masterLearning, 0, 1, 1);
    v.text(s.exchangeFileName, kExchangeNameBytes);
    v.field(s.exchangeDelimiter, 1, 3, 1);
    v.field(s.exchangeQualifier, 1, 3, 3);
    for (auto &item : s.exchangeItems)
        v.field(item, 0, 1, 1);
    forEachClassFirst(s.listSortKeys, [&](auto &key, int, int k) { v.field(key, 1, kListColumns, k + 1); });
    forEachClassFirst(s.listSortOrders, [&](auto &order, int, int) { v.field(order, 1, 2, 1); });
    forEachClassFirst(s.historySortKeys, [&](auto &key, int, int k) { v.field(key, 1, 7, k + 2); });
    forEachClassFirst(s.historySortOrders, [&](auto &order, int, int) { v.field(order, 1, 2, 1); });
    forEachClassFirst(s.listWidths, [&](auto &w, int, int) { v.width(w); });
    forEachClassFirst(s.historyWidths, [&](auto &w, int, int) { v.width(w); });
    forEachClassFirst(s.extendedWidths, [&](auto &w, int, int) { v.width(w); });
    v.field(s.printOutputKind, 1, 14, 3);
    v.field(s.previewZoom, 0, 6, 0);
    v.flag(s.ignoreIndividualSettings, 0);
}

QByteArray encodeGeneralSettings(const GeneralSettings &s)
{
    Writer w;
    visitGeneralSettings(s, w);
    return w.result();
}

GeneralSettings decodeGeneralSettings(const QByteArray &bytes)
{
    GeneralSettings s = defaultGeneralSettings();
    Reader r(bytes);
    visitGeneralSettings(s, r);
    return s;
}

QByteArray encodeInstallationSettings(const InstallationSettings &s)
{
    Writer w;
    visitInstallationSettings(s, w);
    return w.result();
}

InstallationSettings decodeInstallationSettings(const QByteArray &bytes)
{
    InstallationSettings s = defaultInstallationSettings();
    Reader r(bytes);
    visitInstallationSettings(s, r);
    return s;
}

Result loadGeneralSettings(const QString &path, GeneralSettings *settings)
{
    QByteArray bytes;
    Result read = readFile(path, &bytes);
    if (read)
        *settings = decodeGeneralSettings(bytes);
    return read;
}

Result saveGeneralSettings(const QString &path, const GeneralSettings &settings, bool privateFile)
{
    return writeFile(path, encodeGeneralSettings(settings), privateFile);
}

Result loadInstallationSettings(const QString &path, InstallationSettings *settings)
{
    QByteArray bytes;
    Result read = readFile(path, &bytes);
    if (read)
        *settings = decodeInstallationSettings(bytes);
    return read;
}

Result saveInstallationSettings(const QString &path, const InstallationSettings &settings, bool privateFile)
{
    return writeFile(path, encodeInstallationSettings(settings), privateFile);
}

} // namespace storage
