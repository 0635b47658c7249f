#include "settingsfiles.h"

#include "cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// Appends little-endian values to a record.
class Writer
{
public:
    void long32(qint32 v) { put(v); }
    void integer16(qint16 v) { put(v); }
    void single(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        put(bits);
    }
    void bytes(const QByteArray &b) { m_out.append(b); }
    QByteArray result() const { return m_out; }

private:
    template<typename T>
    void put(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        m_out.append(buf, sizeof(T));
    }
    QByteArray m_out;
};

// Reads little-endian values; a value that is not completely in the data leaves the target unchanged.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    void long32(qint32 &v) { get(v); }
    void integer16(qint16 &v) { get(v); }
    void single(float &v)
    {
        quint32 bits;
        if (get(bits))
            std::memcpy(&v, &bits, 4);
    }
    QByteArray bytes(int n, bool *complete)
    {
        *complete = m_pos + n <= m_data.size();
        const QByteArray b = *complete ? m_data.mid(m_pos, n) : QByteArray();
        m_pos += n;
        return b;
    }

private:
    template<typename T>
    bool get(T &v)
    {
        const bool complete = m_pos + qsizetype(sizeof(T)) <= m_data.size();
        if (complete)
            v = qFromLittleEndian<T>(m_data.constData() + m_pos);
        m_pos += sizeof(T);
        return complete;
    }
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

template<typename T>
void substitute(T &value, T low, T high, T replacement)
{
    if (value < low || value > high)
        value = replacement;
}

void substituteFlag(qint16 &value, qint16 replacement)
{
    if (value != -1 && value != 0)
        value = replacement;
}

// Text in CP932, cut at a character boundary to fit and padded with spaces.
QByteArray paddedCp932(const QString &text, int width)
{
    const QByteArray bytes = cp932::encode(cp932::truncateToBytes(text, width));
    return bytes + QByteArray(width - bytes.size(), ' ');
}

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
    if (column == 1 || column == 75)
        return 4.35f;
    if (column >= 62 && column <= 73)
        return 6.09f;
    if (column == 76)
        return 11.31f;
    return 9.57f;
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

bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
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

QByteArray encodeGeneralSettings(const GeneralSettings &s)
{
    Writer w;
    w.long32(s.frozenColumns);
    w.long32(s.jumpStep);
    w.long32(s.startScreen);
    w.integer16(s.findImeOn);
    w.integer16(s.addPrefecture);
    w.integer16(s.fullWidthZip);
    w.long32(s.noticeDays);
    return w.result();
}

GeneralSettings decodeGeneralSettings(const QByteArray &bytes)
{
    GeneralSettings s = defaultGeneralSettings();
    Reader r(bytes);
    r.long32(s.frozenColumns);
    r.long32(s.jumpStep);
    r.long32(s.startScreen);
    r.integer16(s.findImeOn);
    r.integer16(s.addPrefecture);
    r.integer16(s.fullWidthZip);
    r.long32(s.noticeDays);
    substitute(s.frozenColumns, 0, 12, 1);
    substitute(s.jumpStep, 1, 1000, 10);
    substitute(s.startScreen, 1, 4, 1);
    substituteFlag(s.findImeOn, -1);
    substituteFlag(s.addPrefecture, -1);
    substituteFlag(s.fullWidthZip, -1);
    substitute(s.noticeDays, 0, 7, 0);
    return s;
}

QByteArray encodeInstallationSettings(const InstallationSettings &s)
{
    Writer w;
    w.long32(s.imageSizeStep);
    w.long32(s.masterLearning);
    w.bytes(paddedCp932(s.exchangeFileName, kExchangeNameBytes));
    w.long32(s.exchangeDelimiter);
    w.long32(s.exchangeQualifier);
    for (qint16 v : s.exchangeItems)
        w.integer16(v);
    for (const auto *array : {&s.listSortKeys, &s.listSortOrders, &s.historySortKeys, &s.historySortOrders})
        forEachClassFirst(*array, [&](qint32 v, int, int) { w.long32(v); });
    forEachClassFirst(s.listWidths, [&](float v, int, int) { w.single(v); });
    forEachClassFirst(s.historyWidths, [&](float v, int, int) { w.single(v); });
    forEachClassFirst(s.extendedWidths, [&](float v, int, int) { w.single(v); });
    w.long32(s.printOutputKind);
    w.long32(s.previewZoom);
    w.integer16(s.ignoreIndividualSettings);
    return w.result();
}

InstallationSettings decodeInstallationSettings(const QByteArray &bytes)
{
    InstallationSettings s = defaultInstallationSettings();
    Reader r(bytes);
    r.long32(s.imageSizeStep);
    r.long32(s.masterLearning);
    bool complete = false;
    const QByteArray name = r.bytes(kExchangeNameBytes, &complete);
    if (complete) {
        s.exchangeFileName = cp932::decode(name);
        while (s.exchangeFileName.endsWith(u' '))
            s.exchangeFileName.chop(1);
    }
    r.long32(s.exchangeDelimiter);
    r.long32(s.exchangeQualifier);
    for (qint16 &v : s.exchangeItems)
        r.integer16(v);
    for (auto *array : {&s.listSortKeys, &s.listSortOrders, &s.historySortKeys, &s.historySortOrders})
        forEachClassFirst(*array, [&](qint32 &v, int, int) { r.long32(v); });
    forEachClassFirst(s.listWidths, [&](float &v, int, int) { r.single(v); });
    forEachClassFirst(s.historyWidths, [&](float &v, int, int) { r.single(v); });
    forEachClassFirst(s.extendedWidths, [&](float &v, int, int) { r.single(v); });
    r.long32(s.printOutputKind);
    r.long32(s.previewZoom);
    r.integer16(s.ignoreIndividualSettings);

    substitute(s.imageSizeStep, 1, 7, 4);
    substitute(s.masterLearning, 0, 1, 1);
    substitute(s.exchangeDelimiter, 1, 3, 1);
    substitute(s.exchangeQualifier, 1, 3, 3);
    for (qint16 &v : s.exchangeItems)
        substitute<qint16>(v, 0, 1, 1);
    forEachClassFirst(s.listSortKeys, [](qint32 &v, int, int key) { substitute(v, 1, 76, key + 1); });
    forEachClassFirst(s.listSortOrders, [](qint32 &v, int, int) { substitute(v, 1, 2, 1); });
    forEachClassFirst(s.historySortKeys, [](qint32 &v, int, int key) { substitute(v, 1, 7, key + 2); });
    forEachClassFirst(s.historySortOrders, [](qint32 &v, int, int) { substitute(v, 1, 2, 1); });
    // A width below the minimum, or one that is not a number at all, becomes the minimum.
    const auto minimumWidth = [](float &v, int, int) {
        if (!(v >= kMinimumColumnWidth))
            v = kMinimumColumnWidth;
    };
    forEachClassFirst(s.listWidths, minimumWidth);
    forEachClassFirst(s.historyWidths, minimumWidth);
    forEachClassFirst(s.extendedWidths, minimumWidth);
    substitute(s.printOutputKind, 1, 14, 3);
    substitute(s.previewZoom, 0, 6, 0);
    substituteFlag(s.ignoreIndividualSettings, 0);
    return s;
}

bool loadGeneralSettings(const QString &path, GeneralSettings *settings)
{
    QByteArray bytes;
    if (!readFile(path, &bytes))
        return false;
    *settings = decodeGeneralSettings(bytes);
    return true;
}

bool saveGeneralSettings(const QString &path, const GeneralSettings &settings)
{
    return writeFile(path, encodeGeneralSettings(settings));
}

bool loadInstallationSettings(const QString &path, InstallationSettings *settings)
{
    QByteArray bytes;
    if (!readFile(path, &bytes))
        return false;
    *settings = decodeInstallationSettings(bytes);
    return true;
}

bool saveInstallationSettings(const QString &path, const InstallationSettings &settings)
{
    return writeFile(path, encodeInstallationSettings(settings));
}

} // namespace storage
