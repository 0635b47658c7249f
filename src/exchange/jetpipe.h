#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

// The stream in which kuramasu-jetread hands the rows of one Jet table to the program over a pipe.
//
// The stream starts with the four bytes "KJR1"; then come frames, each one tag byte, the payload's length
// as 4 bytes little-endian and the payload:
//   'H'  header, first and once: the number of columns (4 bytes)
//   'R'  one row: per column a kind byte and its value: 'T' text (4-byte length, UTF-8), 'I' integer
//        (8 bytes), 'D' double (its 8 bytes), 'B' yes/no (one byte, 0 or 1)
//   'E'  the end, last: the number of rows sent (8 bytes)
//   'F'  the reader failed, last: why, in UTF-8
// Integers are little-endian. The reader is code we do not trust with a damaged file, so the program takes
// nothing it has not checked: every frame complete and of a known tag, as many values as columns, each
// column of one kind in every row, texts valid UTF-8 within kJetTextLimit, the count at the end equal to
// the rows received, nothing after the last frame.
namespace exchange::jetpipe {

inline constexpr char kMagic[] = "KJR1";

QByteArray encodeStart(int columns);
QByteArray encodeRow(const QVariantList &row);
QByteArray encodeEnd(qint64 rows);
QByteArray encodeFailure(const QString &why);

// Reads a stream as it arrives, in pieces of any size.
class Decoder
{
public:
    explicit Decoder(int columns);

    // Takes the next bytes; false once the stream is wrong (error() says how) or more comes after its end.
    bool feed(QByteArrayView bytes);
    // After the last byte: true when the stream ended with its end frame and every check held.
    bool finish();

    bool ended() const { return m_state == State::Ended; }
    // The reader's own failure ('F'): the stream is well formed but holds no table.
    bool readerFailed() const { return m_state == State::ReaderFailed; }
    const QString &error() const { return m_error; }
    // The rows received; the whole table once finish() returned true.
    QList<QVariantList> &rows() { return m_rows; }

private:
    enum class State { Magic, Header, Rows, Ended, ReaderFailed, Broken };
    bool broken(const QString &why);
    bool takeFrame(char tag, QByteArrayView payload);
    bool takeRow(QByteArrayView payload);

    int m_columns;
    State m_state = State::Magic;
    QByteArray m_pending;
    qsizetype m_used = 0; // bytes of m_pending already taken
    QList<QVariantList> m_rows;
    QList<char> m_kinds; // the kind of each column, fixed by the first row
    QString m_error;
};

} // namespace exchange::jetpipe
