#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a read of a previous-version Jet table gives, whether libmdb reads it in this process (jetreader.h,
// the helper and the tests) or the helper reads it for the program (jetprocess.h).
namespace exchange {

// The rows of a table: one value per asked column, in the order asked. Text and Memo read as QString
// (empty for a null), Byte, Integer and Long as qint64, Single and Double as double, Boolean as bool; a
// null number reads as 0, a null yes/no as false.
struct JetRows
{
    QStringList columns;
    QList<QVariantList> rows;
};

// The longest text (in UTF-8 bytes) a value may have; a longer one fails the read rather than being cut.
inline constexpr qsizetype kJetTextLimit = 1024 * 1024 - 1;

// The path of the file named `name` in the folder, the name compared ignoring case (files copied from
// Windows media are often upper case); empty when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

} // namespace exchange
