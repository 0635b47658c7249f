/*
 * Converts the fixed settings record to a PreviousSettings value and back. Both directions run the
 * same walk, which hands each field to the overload of a Reader or a Writer for its type, so the
 * order of the calls in walk is the byte layout. Neither class seeks or checks bounds: the read
 * position just advances by each field's width, which is why decoding compares the total size
 * before it starts.
 */
#include "conversionsettings.h"

#include "storage/cp932.h"

using namespace Qt::StringLiterals;

namespace exchange {
namespace {

// Reads and writes the record with one walk over its fields, so that the two directions cannot disagree.
class Reader
{
public:
    explicit Reader(const QByteArray &b) : m_b(b) {}
    qint32 longValue()
    {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(m_b[m_at + i]);
        m_at += 4;
        return qint32(v);
    }
    // The final cast restores the sign: the bytes FF FF give 0xFFFF and then −1.
    qint16 integer()
    {
        const quint16 v = quint16(quint8(m_b[m_at]) | (quint8(m_b[m_at + 1]) << 8));
        m_at += 2;
        return qint16(v);
    }
    QString text()
    {
        QByteArray bytes = m_b.mid(m_at, kPreviousHeadingBytes);
        // The position moves by the full field width even when a NUL ends the text early, so that
        // the next field starts in the right place.
        m_at += kPreviousHeadingBytes;
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        // A double-byte character cut in two at the end of the field is dropped, not decoded as junk.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const quint8 c = quint8(bytes[i]);
            // Lead bytes of two-byte characters; A1 to DF, between the two ranges, are single
            // half-width katakana. With 15 single bytes followed by 0x83, the text is cut to 15
            // bytes.
            if ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) {
                if (i + 1 >= bytes.size()) {
                    bytes.truncate(i);
                    break;
                }
                ++i;
            }
        }
        QString s = storage::cp932::decode(bytes);
        while (s.endsWith(u' ') || s.endsWith(QChar(0x3000)))
            s.chop(1);
        return s;
    }
    void field(qint32 &v) { v = longValue(); }
    void field(bool &v) { v = integer() != 0; }
    void field(QString &v) { v = text(); }

private:
    const QByteArray &m_b;
    int m_at = 0;
};

class Writer
{
public:
    void field(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_b.append(char((quint32(v) >> (8 * i)) & 0xff));
    }
    void field(bool v)
    {
        const quint16 n = v ? 0xffff : 0;
        m_b.append(char(n & 0xff)).append(char(n >> 8));
    }
    void field(const QString &v)
    {
        QByteArray bytes = storage::cp932::encode(storage::cp932::truncateToBytes(v, kPreviousHeadingBytes));
        // Truncating first keeps the pad count from going negative. A 6-byte heading gets 10
        // spaces, which text() strips again, together with trailing spaces of the heading itself.
        bytes.append(QByteArray(kPreviousHeadingBytes - bytes.size(), ' '));
        m_b += bytes;
    }
    QByteArray bytes() const { return m_b; }

private:
    QByteArray m_b;
};

// Settings is deduced const for writing and non-const for reading, and auto & carries that to the
// elements, so the Reader's reference overloads fill the record in place.
template<typename Settings, typename Io>
void walk(Settings &s, Io &io)
{
    io.field(s.frozenColumns);
    io.field(s.jumpStep);
    io.field(s.addPrefecture);
    for (auto &h : s.stringHeadings)
        io.field(h);
    for (auto &h : s.numberHeadings)
        io.field(h);
    for (auto &h : s.dateHeadings)
        io.field(h);
    for (auto &h : s.checkHeadings)
        io.field(h);
    for (auto &h : s.historyHeadings)
        io.field(h);
    for (auto &v : s.stringIme)
        io.field(v);
    for (auto &v : s.historyIme)
        io.field(v);
    for (auto &v : s.extendedIme)
        io.field(v);
    for (auto &v : s.numberSeparators)
        io.field(v);
    io.field(s.historySeparators);
    for (auto &v : s.extendedSeparators)
        io.field(v);
    for (auto &v : s.numberDecimals)
        io.field(v);
    io.field(s.historyDecimals);
    for (auto &v : s.extendedDecimals)
        io.field(v);
    for (auto &column : s.extendedHeadings)
        for (auto &h : column)
            io.field(h);
}

int places(int v)
{
    return v >= 0 && v <= 4 ? v : 0;
}

} // namespace

bool decodePreviousSettings(const QByteArray &bytes, PreviousSettings &settings)
{
    if (bytes.size() != kPreviousSettingsSize)
        return false;
    PreviousSettings s;
    Reader reader(bytes);
    walk(s, reader);
    // Only reading limits the places; the Writer stores them as given, so a 7 that is encoded
    // comes back as 0.
    for (int &d : s.numberDecimals)
        d = places(d);
    s.historyDecimals = places(s.historyDecimals);
    for (int &d : s.extendedDecimals)
        d = places(d);
    settings = std::move(s);
    return true;
}

QByteArray encodePreviousSettings(const PreviousSettings &settings)
{
    Writer writer;
    walk(settings, writer);
    return writer.bytes();
}

} // namespace exchange
