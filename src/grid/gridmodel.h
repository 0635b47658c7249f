#pragma once

#include "storage/values.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The data behind a Grid: cell texts, cell formats in four layers (whole grid, column, row, cell),
// headings and pictures. Rows and columns of the public functions count from 1, as the grid's cells do;
// the Qt model indexes underneath count from 0 (model row r is grid row r + 1).
namespace grid {

// Combo: a drop-down list of fixed entries; the cell holds the chosen entry's text.
enum class CellKind { Text, Number, Date, Check, Button, Picture, Label, Combo };

constexpr double kNumberMinimum = -9999999999.9999;
constexpr double kNumberMaximum = 9999999999.9999;
constexpr int kDateMinimum = storage::kFirstDate;
constexpr int kDateMaximum = storage::kLastDate;               // the last date an input cell takes
constexpr int kDisplayDateMaximum = storage::kLastDisplayDate; // display-only date cells reach one year further

// One layer of cell settings. Unset members fall through to the broader layer: cell, then row, then
// column, then the whole grid, then the defaults of CellStyle.
struct CellFormat
{
    std::optional<CellKind> kind;
    std::optional<int> maxBytes; // text: longest text in CP932 bytes, 0 = no limit
    std::optional<int> decimals; // number: 0..4
    std::optional<bool> thousands;
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<int> minDate; // date: yyyymmdd
    std::optional<int> maxDate;
    std::optional<QString> caption;     // button
    std::optional<QStringList> entries; // combo: the list, in the order shown
    std::optional<bool> locked;
    std::optional<QColor> background;
    std::optional<QColor> buttonColor;
    std::optional<bool> imeOn; // text: edited with the Japanese input method on
    std::optional<bool> bold;

    void overlay(const CellFormat &over); // takes every member that over sets
    void clear(const CellFormat &fields); // forgets every member that fields sets
    bool isEmpty() const;
};

// The settings that apply to one cell after the layers are combined.
struct CellStyle
{
    CellKind kind = CellKind::Text;
    int maxBytes = 0;
    int decimals = 0;
    bool thousands = false;
    double minimum = kNumberMinimum;
    double maximum = kNumberMaximum;
    int minDate = kDateMinimum;
    int maxDate = kDateMaximum;
    QString caption;
    QStringList entries;
    bool locked = false;
    QColor background;  // invalid: the row colour of the grid
    QColor buttonColor; // invalid: the palette's button colour
    bool imeOn = false;
    bool imeSet = false; // imeOn was set for the cell: it is a cell of an item, with or without kanji input
    bool bold = false;
};

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    // size (1-based counts)
    int maxCols() const { return m_cols; }
    int maxRows() const { return m_rowCount; }
    void setMaxCols(int cols);
    void setMaxRows(int rows);

    // Virtual mode: row data is a cache filled on demand by the source; setMaxRows forgets it.
    bool isVirtual() const { return m_virtual; }
    void setVirtual(bool on);
    // The source fills rows first..first+count-1 (1-based) and returns how many it filled.
    using RowSource = std::function<int(int first, int count)>;
    void setRowSource(RowSource source) { m_source = std::move(source); }
    // Asks the source for the rows of the range that are not filled yet (virtual mode only).
    void ensureFilled(int firstRow, int lastRow);
    bool isRowFilled(int row) const;
    // Most rows a virtual grid keeps before dropping the ones filled longest ago.
    void setVirtualBufferRows(int rows) { m_bufferRows = qMax(100, rows); }

    // Texts as stored: number cells hold a clean number text without separators, everything else the
    // text as written. Writing marks a virtual row as filled.
    QString rawText(int col, int row) const;
    void setRawText(int col, int row, const QString &text);
    // What the cell shows: number cells formatted with their decimals and separators.
    QString displayText(int col, int row) const;
    QString displayText(int col, int row, const CellStyle &style) const;

    QString heading(int col, int row) const; // row 0: column headings, column 0: row headings
    void setHeading(int col, int row, const QString &text);

    // Formats; col or row -1 address a whole row, a whole column or (both -1) the whole grid.
    void setFormat(int col, int row, const CellFormat &format);
    CellStyle style(int col, int row) const;
    // The captions of the button cells of column col.
    QStringList buttonCaptions(int col) const;

    // Alternating row colours; invalid colours switch the alternation off.
    void setRowColors(const QColor &odd, const QColor &even);
    QColor rowColor(int row) const;

    QPixmap picture(int col, int row) const { return m_pictures.value(key(col, row)); }
    void setPicture(int col, int row, const QPixmap &pixmap);

    // Rows move with their texts and pictures; formats stay with the row position.
    void insertBlankRow(int before, bool fixedCount);
    void deleteRowAndAppendBlank(int row);
    // Reorders the texts of columns col..col2 of rows row..row2 (1-based, inclusive) in the given order
    // of old row numbers.
    void permuteRows(int col, int col2, int row, int row2, const QList<int> &order);

    // Change notification off while many cells are written; notifyAll() repaints everything once.
    void setNotify(bool on) { m_notify = on; }
    bool notifies() const { return m_notify; }
    void notifyAll();
    void notifyCell(int col, int row);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void markFilled(int row);

    int m_cols = 0;
    int m_rowCount = 0;
    std::vector<QStringList> m_rows; // one list per row, empty until a cell of the row is written
    bool m_virtual = false;
    std::vector<char> m_filled;
    std::vector<int> m_fillOrder; // rows in the order they were filled, for dropping old ones
    int m_bufferRows = 2000;
    RowSource m_source;
    bool m_fetching = false;

    CellFormat m_all;
    std::vector<CellFormat> m_colFormats;
    QHash<int, CellFormat> m_rowFormats;
    QHash<quint64, CellFormat> m_cellFormats;

    QStringList m_colHeadings;
    QHash<int, QString> m_rowHeadings;
    QHash<quint64, QPixmap> m_pictures;
    QColor m_oddColor;
    QColor m_evenColor;
    bool m_notify = true;
};

// Column heading letters as a spreadsheet shows them before the program names them: A..Z, AA..
QString columnLetters(int col);

} // namespace grid
