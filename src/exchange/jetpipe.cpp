/*
 * Carries table rows as a byte stream: a magic text, then frames that each hold a tag, a four-byte
 * payload length and the payload. The encode functions keep no state, so their caller must send
 * the start first, then the rows, then one end or failure. The decoder accepts the same bytes in
 * pieces of any size, buffers what is incomplete and moves through its states as frames are taken.
 * Rows count as a whole table only once finish() returns true; a broken stream or a reported
 * failure discards them.
 */
#include "jetpipe.h"

#include "jetrows.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace exchange::jetpipe {
namespace {

constexpr qsizetype kFrameHead = 5; // tag and length
// The largest head a value can have: numbers and yes/no values spend only one byte before their
// data.
constexpr qsizetype kValueHead = 5; // kind and a text's length

// Writes the lowest byte first whatever the machine's own order: 300 in four bytes becomes 2C 01
// 00 00.
void putNumber(QByteArray &out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Counterpart of putNumber, built from the highest byte down. The caller must have checked that
// `count` bytes exist at `at`; the quint8 cast keeps bytes from 0x80 up from being sign-extended.
quint64 number(QByteArrayView bytes, qsizetype at, int count)
{
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

// Whether the bytes were valid UTF-8: the decoder puts a replacement character for what is not, and a
// sequence cut short at the end, so the text does not encode back to them.
bool isUtf8Of(const QString &text, QByteArrayView bytes)
{
    return QByteArrayView(text.toUtf8()) == bytes;
}

// The length counts the payload alone: a four-byte payload makes a nine-byte frame.
QByteArray frame(char tag, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(kFrameHead + payload.size());
    out.append(tag);
    putNumber(out, quint64(payload.size()), 4);
    out.append(payload);
    return out;
}

} // namespace

QByteArray encodeStart(int columns)
{
    QByteArray payload;
    putNumber(payload, quint64(columns), 4);
    return QByteArray(kMagic) + frame('H', payload);
}

// The variant's type chooses the kind, and the decoder demands one kind per column, so a column
// must keep its type over all rows. An invalid variant goes out as an empty text.
QByteArray encodeRow(const QVariantList &row)
{
    QByteArray payload;
    for (const QVariant &v : row) {
        switch (v.typeId()) {
        case QMetaType::Bool:
            payload.append('B');
            payload.append(v.toBool() ? '\1' : '\0');
            break;
        case QMetaType::Double: {
            const double d = v.toDouble();
            quint64 bits = 0;
            // Copying the bits brings the exact value across, with no rounding through text.
            std::memcpy(&bits, &d, 8);
            payload.append('D');
            putNumber(payload, bits, 8);
            break;
        }
        case QMetaType::LongLong:
        case QMetaType::Int:
            payload.append('I');
            // An Int is widened, so it comes back as a qint64; −1 travels as eight FF bytes.
            putNumber(payload, quint64(v.toLongLong()), 8);
            break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            payload.append('T');
            // The length is in UTF-8 bytes, not characters: "顧客" has length 6 and takes 11 bytes
            // with its head.
            putNumber(payload, quint64(text.size()), 4);
            payload.append(text);
            break;
        }
        }
    }
    return frame('R', payload);
}

QByteArray encodeEnd(qint64 rows)
{
    QByteArray payload;
    putNumber(payload, quint64(rows), 8);
    return frame('E', payload);
}

QByteArray encodeFailure(const QString &why)
{
    return frame('F', why.toUtf8());
}

Decoder::Decoder(int columns) : m_columns(columns) {}

// Final state: later calls of feed() and finish() return false. It empties m_pending, into which
// feed() and takeFrame() hold views, so callers must return at once and read nothing more from
// them.
bool Decoder::broken(const QString &why)
{
    m_state = State::Broken;
    m_error = why;
    m_pending.clear();
    m_used = 0;
    m_rows.clear();
    return false;
}

// True means only that nothing is wrong so far, not that the table is complete; it is also
// returned when the reader's own failure arrives, which finish() then reports as false.
bool Decoder::feed(QByteArrayView bytes)
{
    if (m_state == State::Broken)
        return false;
    if (bytes.isEmpty())
        return true;
    if (m_state == State::Ended || m_state == State::ReaderFailed)
        return broken(u"data after the end of the stream"_s);
    m_pending.append(bytes);
    // Taken after the append, which may move the buffer; m_pending must stay unchanged while the
    // loop uses this view.
    const QByteArrayView all(m_pending);
    // The longest frame a table of this many columns can need: every value a text of the longest length.
    const qsizetype longest = qsizetype(m_columns) * (kValueHead + kJetTextLimit) + 8;
    while (m_state != State::Broken) {
        const QByteArrayView rest = all.sliced(m_used);
        if (m_state == State::Magic) {
            const qsizetype magic = qsizetype(std::strlen(kMagic));
            if (rest.size() < magic)
                break;
            if (rest.first(magic) != QByteArrayView(kMagic))
                return broken(u"the stream does not start as one of kuramasu-jetread"_s);
            m_used += magic;
            m_state = State::Header;
            continue;
        }
        if (rest.size() < kFrameHead)
            break;
        const quint64 length = number(rest, 1, 4);
        // Checked before waiting for the payload, so a wrong length is refused at once instead of
        // buffering up to 4 GB. A failure text is held to the same bound.
        if (length > quint64(longest))
            return broken(u"a frame of %1 bytes is longer than any row can be"_s.arg(length));
        // An incomplete frame leaves m_used at its start, so the next call reads its head again
        // with more bytes behind it.
        if (quint64(rest.size() - kFrameHead) < length)
            break;
        m_used += kFrameHead + qsizetype(length);
        if (!takeFrame(rest[0], rest.sliced(kFrameHead, qsizetype(length))))
            return false;
        if (m_state == State::Ended || m_state == State::ReaderFailed) {
            if (m_used != m_pending.size())
                return broken(u"data after the end of the stream"_s);
            break;
        }
    }
    // Keep only what is not taken yet; dropping the front once it is large keeps the copying linear.
    if (m_used == m_pending.size()) {
        m_pending.clear();
        // What is moved to the front is always shorter than what is dropped: with 3 MiB pending, 1
        // MiB used stays put, while 2 MiB used is dropped and 1 MiB moved.
        m_used = 0;
    } else if (m_used > 1024 * 1024 && m_used * 2 > m_pending.size()) {
        m_pending.remove(0, m_used);
        m_used = 0;
    }
    return true;
}

bool Decoder::takeFrame(char tag, QByteArrayView payload)
{
    switch (tag) {
    case 'H':
        if (m_state != State::Header)
            return broken(u"a second header"_s);
        if (payload.size() != 4 || number(payload, 0, 4) != quint64(m_columns))
            return broken(u"the header does not announce %1 columns"_s.arg(m_columns));
        m_state = State::Rows;
        return true;
    case 'R':
        if (m_state != State::Rows)
            return broken(u"a row before the header"_s);
        return takeRow(payload);
    case 'E':
        if (m_state != State::Rows)
            return broken(u"the end before the header"_s);
        // The count reveals missing rows: an end announcing 3 after 2 rows breaks the stream.
        if (payload.size() != 8 || number(payload, 0, 8) != quint64(m_rows.size()))
            return broken(u"the end counts other rows than the %1 received"_s.arg(m_rows.size()));
        m_state = State::Ended;
        return true;
    case 'F': {
        if (m_state != State::Rows && m_state != State::Header)
            return broken(u"a failure before the stream started"_s);
        const QString why = QString::fromUtf8(payload);
        if (!isUtf8Of(why, payload))
            return broken(u"the reader's failure is not UTF-8"_s);
        // The frame itself is well formed, hence true, but the rows before it are no complete
        // table and are dropped.
        m_rows.clear();
        m_error = why.isEmpty() ? u"the reader failed without saying why"_s : why;
        m_state = State::ReaderFailed;
        return true;
    }
    default:
        return broken(u"a frame of unknown kind %1"_s.arg(quint8(tag)));
    }
}

// Builds the row aside and appends it only when the payload is used up exactly, so m_rows never
// holds a partial row.
bool Decoder::takeRow(QByteArrayView p)
{
    QVariantList row;
    row.reserve(m_columns);
    qsizetype at = 0;
    const bool first = m_rows.isEmpty();
    for (int c = 0; c < m_columns; ++c) {
        if (at >= p.size())
            return broken(u"row %1 has fewer values than columns"_s.arg(m_rows.size() + 1));
        const char kind = p[at++];
        // The first row fixes each column's kind: if column 2 starts as 'I', a 'T' there in a
        // later row is refused.
        if (first)
            m_kinds.append(kind);
        else if (m_kinds[c] != kind)
            return broken(u"row %1 holds a value of another kind in column %2"_s.arg(m_rows.size() + 1).arg(c + 1));
        // Captures `at` by reference, so it measures from the current position each time.
        auto need = [&](qsizetype bytes) { return p.size() - at >= bytes; };
        switch (kind) {
        case 'B':
            if (!need(1) || quint8(p[at]) > 1)
                return broken(u"row %1: a yes/no value that is neither"_s.arg(m_rows.size() + 1));
            row.append(p[at] == '\1');
            at += 1;
            break;
        case 'I':
            if (!need(8))
                return broken(u"row %1: a number cut short"_s.arg(m_rows.size() + 1));
            row.append(qint64(number(p, at, 8)));
            at += 8;
            break;
        case 'D': {
            if (!need(8))
                return broken(u"row %1: a number cut short"_s.arg(m_rows.size() + 1));
            const quint64 bits = number(p, at, 8);
            double d = 0;
            std::memcpy(&d, &bits, 8);
            row.append(d);
            at += 8;
            break;
        }
        case 'T': {
            if (!need(4))
                return broken(u"row %1: a text cut short"_s.arg(m_rows.size() + 1));
            const quint64 length = number(p, at, 4);
            at += 4;
            // The limit is tested first, so the cast sees only a small length.
            if (length > quint64(kJetTextLimit) || !need(qsizetype(length)))
                return broken(u"row %1: a text longer than its frame or the limit"_s.arg(m_rows.size() + 1));
            // Made as the reader in the program made it, so that an empty text is the same value as before.
            QString text = QString::fromUtf8(p.data() + at, qsizetype(length));
            if (!isUtf8Of(text, p.sliced(at, qsizetype(length))))
                return broken(u"row %1: a text that is not UTF-8"_s.arg(m_rows.size() + 1));
            row.append(std::move(text));
            at += qsizetype(length);
            break;
        }
        default:
            return broken(u"row %1: a value of unknown kind"_s.arg(m_rows.size() + 1));
        }
    }
    if (at != p.size())
        return broken(u"row %1 has more values than columns"_s.arg(m_rows.size() + 1));
    m_rows.append(std::move(row));
    return true;
}

// To be called after the last bytes. Only a stream that reached its end frame succeeds; a reader's
// failure keeps its own error text, and an empty stream counts as lacking the end frame.
bool Decoder::finish()
{
    if (m_state == State::Ended)
        return true;
    if (m_state == State::Broken || m_state == State::ReaderFailed)
        return false;
    return broken(m_pending.size() > m_used ? u"the stream ends inside a frame"_s
                                            : u"the stream ends before its end frame"_s);
}

} // namespace exchange::jetpipe
