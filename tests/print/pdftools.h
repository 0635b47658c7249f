/*
 * Runs a poppler command and turns its bounding-box output into words with page number and
 * position in millimetres, so that tests can compare a PDF with layout measurements. words() reads
 * through run(), where a tool that cannot start or takes over 60 seconds yields an empty string
 * and so no words.
 */
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Reading PDFs back with poppler's command-line tools.
namespace pdftools {

inline QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word
{
    QString text;
    double xMinMm = 0;
    double yMinMm = 0;
    double xMaxMm = 0;
    double yMaxMm = 0;
    int page = 0;
};

// The words of `pdftotext -bbox`, positions converted from points to millimetres.
inline std::vector<Word> words(const QString &pdftotext, const QString &pdf)
{
    const QString html = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<Word> out;
    int page = 0;
    static const QRegularExpression pageRe(QStringLiteral("<page "));
    static const QRegularExpression wordRe(QString::fromLatin1(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QStringList lines = html.split(u'\n');
    for (const QString &line : lines) {
        // Counted before the page's words are read, so pages start at 1.
        if (line.contains(pageRe))
            ++page;
        const auto m = wordRe.match(line);
        if (!m.hasMatch())
            continue;
        // A point is 1/72 inch and an inch is 25.4 mm: 36 points become 12.7 mm.
        const double k = 25.4 / 72;
        out.push_back({m.captured(5), m.captured(1).toDouble() * k, m.captured(2).toDouble() * k,
                       m.captured(3).toDouble() * k, m.captured(4).toDouble() * k, page});
    }
    return out;
}

} // namespace pdftools
