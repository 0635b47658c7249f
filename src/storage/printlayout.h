#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The two packed texts of a print layout slot and their parsed forms.
//
// Header text: one value per line, lines joined by CR LF, no line end after the last value. Reading splits
// at CR, ignores LF, stops at the first TAB; missing values are empty and an empty or non-numeric number
// reads as 0.
//
// Element text: one line per element in the fixed order of the layout kind, 15 TAB-separated fields, every
// line ended by CR LF. An unset real (-1) and a flag other than 1 are written as an empty field. Every
// field but the font name reads as a number, empty or non-numeric giving 0.
namespace storage {

struct PrintSettings;

enum class LayoutKind { List, Information, Label };

LayoutKind layoutKind(int slot); // 1 list, 2 information, 3..14 label
int headerValueCount(LayoutKind kind);
// The label header's values after the twelve of every label layout: the postcard switches, written only
// up to the last one that is set.
int labelOptionCount();
int elementCount(LayoutKind kind);

struct ListLayoutHeader
{
    QString memo;
    QString paper;
    double originX = 0;
    double originY = 0;
    double rowPitch = 0;
    int customersPerPage = 0; // as stored; composition uses at least 1
    QString outerLine;
    QString innerLine;
    QStringList values() const;
    bool operator==(const ListLayoutHeader &) const = default;
};

struct InfoLayoutHeader
{
    QString memo;
    QString paper;
    double originX = 0;
    double originY = 0;
    int historyPages = 0;
    int extendedPages = 0;
    double memoPitch = 0;
    double historyPitch = 0;
    int historyRowsPerPage = 0;
    double extendedPitch = 0;
    int extendedRowsPerPage = 0;
    QString outerLine;
    QString innerLine;
    int basicHeadings = 0;
    int extendedHeadings = 0;
    QString headingSuffix;
    double imageScale = 0;
    QStringList values() const;
    bool operator==(const InfoLayoutHeader &) const = default;
};

struct LabelLayoutHeader
{
    QString memo;
    QString paper;
    double originX = 0;
    double originY = 0;
    int across = 0;
    int down = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    double gapX = 0;
    double gapY = 0;
    double zipFrameX = 0;
    double zipFrameY = 0;
    // Postcard switches, stored after the twelve values above and only when one is set, so that a layout
    // without them keeps its text: 1 = on.
    int vertical = 0;        // 縦書き: the address in columns from the right, the name in the centre
    int kanjiNumerals = 0;   // the address's numbers as kanji numerals
    int tensWithJu = 0;      // with kanji numerals: 10..99 written with 十 (十二, 二十)
    int latinUpright = 0;    // vertical: Latin letters upright one by one (0: turned with the column)
    int twoDigitsAcross = 0; // vertical: a number of two digits side by side in one place (縦中横)
    int honorificItem = 0;   // 1..36: the text item whose value, when not blank, is the name's honorific
    int printSender = 0;     // the sender of the settings at the card's lower left
    // Joint names (連名): 1..36, the text items of up to three further given names, printed under the
    // person's given name with the family name given once; and the text items of their honorifics (0 or a
    // blank value: the person's honorific).
    int jointName1 = 0;
    int jointName2 = 0;
    int jointName3 = 0;
    int jointHonorific1 = 0;
    int jointHonorific2 = 0;
    int jointHonorific3 = 0;
    std::array<int, 3> jointNames() const { return {jointName1, jointName2, jointName3}; }
    std::array<int, 3> jointHonorifics() const { return {jointHonorific1, jointHonorific2, jointHonorific3}; }
    QStringList values() const;
    bool operator==(const LabelLayoutHeader &) const = default;
};

// A sheet of labels sold for printers, by the geometry its makers publish: A4 portrait, label width and
// height, the margins to the first label (the print start) and the gaps between labels.
struct LabelSheet
{
    QString name; // by count and size: "１２面　86.4×42.3mm（2列×6段）"
    int across = 0;
    int down = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    double left = 0;
    double top = 0;
    double gapX = 0;
    double gapY = 0;
};
const std::vector<LabelSheet> &labelSheets();
// The header with the sheet's paper and geometry; the memo, the postal-code frame adjustments and the
// postcard switches stay as they were.
LabelLayoutHeader withLabelSheet(LabelLayoutHeader header, const LabelSheet &sheet);

// One element line. A default-constructed element is what an empty line reads as: nothing printed.
struct PrintElement
{
    int print = 0;         // 1: printed
    int firstPageOnly = 0; // 1: title and page number on page 1 only
    double left = 0;       // mm from the page origin (labels: from the label's corner); -1 = not set
    double top = 0;
    double right = 0;
    double bottom = 0; // kept and edited, not used by composition
    qint64 colour = 0; // red + 256 * green + 65536 * blue
    QString fontName;  // empty: the common font
    double size = 0;   // points; 0 or less prints at 10
    int bold = 0;
    int italic = 0;
    int underline = 0;
    bool operator==(const PrintElement &) const = default;
};

// The values of a header text after the reading rules, exactly `count` of them.
QStringList headerValues(const QString &text, int count);
ListLayoutHeader parseListHeader(const QString &text);
InfoLayoutHeader parseInfoHeader(const QString &text);
LabelLayoutHeader parseLabelHeader(const QString &text);
QString formatHeader(const QStringList &values);

std::vector<PrintElement> parseElements(const QString &text, int count);
QString formatElements(const std::vector<PrintElement> &elements);

// A number as the texts store it: plain decimal, "." as the decimal point, no separators (5, 35.5, -8).
QString formatLayoutNumber(double value);
// A stored number: empty or non-numeric reads as 0.
double readLayoutNumber(const QString &text);

QString defaultHeaderText(int slot);
QString defaultElementText(int slot);
std::vector<PrintElement> defaultElements(int slot);

// A text that cannot be parsed at all: an empty header or element text, or a header without a second
// line (the paper name). Such texts would print with no customers on a page; they get the slot's defaults.
bool headerTextUsable(const QString &text);
bool elementTextUsable(const QString &text);
// Puts the slot's default texts in place of unusable ones; returns whether anything was replaced.
bool repairLayoutTexts(int slot, QString &headerText, QString &elementText);
bool repairLayoutTexts(PrintSettings &settings, int slot);

// The five line width names in the order the dialogs offer them, and their widths ("普通" and any unknown
// name 0.3 mm).
QStringList lineWidthNames();
double lineWidthMm(const QString &name);

enum class PaperSize { A5, A4, A3, JisB5, JisB4, Postcard };
struct Paper
{
    PaperSize size = PaperSize::A4;
    bool landscape = false;
    bool operator==(const Paper &) const = default;
};
QStringList paperNames(); // the twelve names the dialogs offer
Paper paperFromName(const QString &name);

} // namespace storage
