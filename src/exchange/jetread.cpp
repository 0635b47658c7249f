// kuramasu-jetread: reads one table of a Jet file (the previous version's .mdb) for the program.
//
//   kuramasu-jetread FILE TABLE COLUMN...
//
// Writes the rows of the columns asked to standard output in the stream of jetpipe.h, row by row as
// libmdb reads them, and ends with the end frame (exit status 0) or a failure frame saying why (exit
// status 1); 2 for a wrong command line. The program runs it for every previous-version table it
// converts, so that a damaged file that crashes libmdb ends this process and not the program.
#include "jetpipe.h"
#include "jetreader.h"

#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool put(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fputs("使い方: kuramasu-jetread FILE TABLE COLUMN...\n", stderr);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QString table = QString::fromLocal8Bit(argv[2]);
    QStringList columns;
    for (int i = 3; i < argc; ++i)
        columns << QString::fromLocal8Bit(argv[i]);

    if (!put(exchange::jetpipe::encodeStart(int(columns.size()))))
        return 1;
    qint64 rows = 0;
    QString error;
    const bool read = exchange::readJetRows(
        path, table, columns,
        [&rows](QVariantList &&row) {
            ++rows;
            return put(exchange::jetpipe::encodeRow(row));
        },
        &error);
    const bool sent = put(read ? exchange::jetpipe::encodeEnd(rows) : exchange::jetpipe::encodeFailure(error));
    if (std::fflush(stdout) != 0 || !sent)
        return 1;
    return read ? 0 : 1;
}
