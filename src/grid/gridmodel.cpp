/*
 * Keeps the text, formats, headings and pictures of a grid and serves them to a table view through
 * Qt's model interface. Its own methods count columns and rows from 1, with 0 for a heading and,
 * in setFormat, -1 for all; only the Qt overrides and signals count from 0. A cell's look is
 * worked out on demand by laying the grid, column, row and cell formats over each other. In
 * virtual mode the text comes from a source function: ensureFilled must run for a range before its
 * rows are read, and it discards old rows beyond the buffer size. Bulk changes switch m_notify off
 * to hold back the signals for single cells.
 */
#include "gridmodel.h"

#include "storage/values.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

// Visits every format member with its counterpart in CellStyle, so that layering, clearing and the
// emptiness test can never disagree about the list of members.
template<typename F>
void forEachField(F &&f)
{
    // A new format member needs its line here; without it applyLayer, overlay, clear and isEmpty
    // would silently pass over it.
    f(&CellFormat::kind, &CellStyle::kind);
    f(&CellFormat::maxBytes, &CellStyle::maxBytes);
    f(&CellFormat::decimals, &CellStyle::decimals);
    f(&CellFormat::thousands, &CellStyle::thousands);
    f(&CellFormat::minimum, &CellStyle::minimum);
    f(&CellFormat::maximum, &CellStyle::maximum);
    f(&CellFormat::minDate, &CellStyle::minDate);
    f(&CellFormat::maxDate, &CellStyle::maxDate);
    f(&CellFormat::caption, &CellStyle::caption);
    f(&CellFormat::entries, &CellStyle::entries);
    f(&CellFormat::locked, &CellStyle::locked);
    f(&CellFormat::background, &CellStyle::background);
    f(&CellFormat::buttonColor, &CellStyle::buttonColor);
    f(&CellFormat::imeOn, &CellStyle::imeOn);
    f(&CellFormat::bold, &CellStyle::bold);
}

// Only members that the layer sets replace what is in the style, so layers must be applied from
// the most general to the most specific.
void applyLayer(CellStyle &style, const CellFormat &f)
{
    forEachField([&](auto formatMember, auto styleMember) {
        if (f.*formatMember)
            style.*styleMember = *(f.*formatMember);
    });
    // Records that some layer named imeOn, whatever value it gave, which the value alone could not
    // tell.
    if (f.imeOn)
        style.imeSet = true;
}

} // namespace

// Members unset in the other format keep their present value here.
void CellFormat::overlay(const CellFormat &o)
{
    forEachField([&](auto member, auto) {
        if (o.*member)
            this->*member = o.*member;
    });
}

// The values in f do not matter, only which members it sets: clearing with a format that sets
// decimals to 2 also removes decimals of 3, and leaves bold alone.
void CellFormat::clear(const CellFormat &f)
{
    forEachField([&](auto member, auto) {
        if (f.*member)
            (this->*member).reset();
    });
}

bool CellFormat::isEmpty() const
{
    bool empty = true;
    forEachField([&](auto member, auto) { empty = empty && !(this->*member); });
    return empty;
}

// Counts in base 26 without a zero digit, hence the n - 1 in both places. For 28, 27 % 26 gives B
// and 27 / 26 leaves 1, which gives A: "AB". For 26 the result is "Z", and for 0 or less it is
// empty.
QString columnLetters(int col)
{
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

// Growing leaves the stored rows as they are, because rawText reads a short row as empty and
// setRawText widens it when needed. Shrinking cuts them, so that old text does not reappear when
// the columns grow again. Qt requires the begin call before the count changes.
void GridModel::setMaxCols(int cols)
{
    cols = qMax(0, cols);
    if (cols == m_cols)
        return;
    if (cols > m_cols) {
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        m_colFormats.resize(size_t(cols));
        m_colHeadings.resize(cols);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, cols, m_cols - 1);
        m_cols = cols;
        m_colFormats.resize(size_t(cols));
        m_colHeadings.resize(cols);
        for (auto &row : m_rows)
            if (row.size() > cols)
                row.resize(cols);
        endRemoveColumns();
    }
}

// In virtual mode even an unchanged count has an effect: all rows are emptied and the closing
// notifyAll makes the views read them again.
void GridModel::setMaxRows(int rows)
{
    rows = qMax(0, rows);
    if (m_virtual) {
        // A new row count in virtual mode means the source's rows changed: ask for them again.
        for (auto &row : m_rows)
            row.clear();
        std::fill(m_filled.begin(), m_filled.end(), 0);
        m_fillOrder.clear();
    }
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        m_rows.resize(size_t(rows));
        m_filled.resize(size_t(rows), 0);
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows, m_rowCount - 1);
        m_rowCount = rows;
        m_rows.resize(size_t(rows));
        m_filled.resize(size_t(rows));
        // The fill order holds row numbers counted from 1, so the number equal to the new count is
        // still valid.
        std::erase_if(m_fillOrder, [rows](int r) { return r > rows; });
        endRemoveRows();
    }
    if (m_virtual)
        notifyAll();
}

// Forgets which rows are filled but leaves their text in place; in virtual mode the next
// ensureFilled asks the source for them again.
void GridModel::setVirtual(bool on)
{
    m_virtual = on;
    std::fill(m_filled.begin(), m_filled.end(), 0);
    m_fillOrder.clear();
}

bool GridModel::isRowFilled(int row) const
{
    return row >= 1 && row <= m_rowCount && m_filled[size_t(row - 1)];
}

// Expects a row already checked against the count. Each row enters the fill order once, so writing
// to it again does not make it younger.
void GridModel::markFilled(int row)
{
    char &filled = m_filled[size_t(row - 1)];
    if (!filled) {
        filled = 1;
        m_fillOrder.push_back(row);
    }
}

// Asks the source for the unfilled rows of a range, one call for each unbroken run, then trims the
// buffer. The source may write through setRawText; m_fetching turns away a nested call made while
// it does so.
void GridModel::ensureFilled(int firstRow, int lastRow)
{
    if (!m_virtual || !m_source || m_fetching)
        return;
    firstRow = qMax(1, firstRow);
    lastRow = qMin(m_rowCount, lastRow);
    QScopedValueRollback fetching(m_fetching, true);
    QScopedValueRollback notify(m_notify, false); // the caller is about to paint these rows anyway
    for (int row = firstRow; row <= lastRow; ++row) {
        if (m_filled[size_t(row - 1)])
            continue;
        int end = row;
        // Rows count from 1 and m_filled from 0, so m_filled[end] is the row after end. For rows 5
        // to 12 with 8 and 9 filled, the source is asked for 3 rows from 5 and 3 rows from 10.
        while (end < lastRow && !m_filled[size_t(end)])
            ++end;
        const int count = end - row + 1;
        // The source returns how many rows it supplied. Those are marked even if it wrote nothing
        // to them; the rest of a short answer is skipped now and asked for again on the next call.
        const int filled = qBound(0, m_source(row, count), count);
        for (int r = row; r < row + filled; ++r)
            markFilled(r);
        row = end;
    }
    if (int(m_fillOrder.size()) <= m_bufferRows)
        return;
    // Drop the rows filled longest ago, never the ones just asked for.
    int toDrop = int(m_fillOrder.size()) - m_bufferRows;
    std::vector<int> kept;
    kept.reserve(m_fillOrder.size());
    for (int row : m_fillOrder) {
        // The fill order runs from oldest to newest. With 120 rows filled and a buffer of 100, the
        // 20 oldest outside the range go; if the range itself exceeds the buffer, more than the
        // buffer size stays.
        if (toDrop > 0 && (row < firstRow || row > lastRow)) {
            m_rows[size_t(row - 1)].clear();
            m_filled[size_t(row - 1)] = 0;
            --toDrop;
        } else {
            kept.push_back(row);
        }
    }
    m_fillOrder.swap(kept);
}

// A stored row may be shorter than the column count, or empty, so the list size is checked as well
// as the grid's bounds.
QString GridModel::rawText(int col, int row) const
{
    if (col < 1 || col > m_cols || row < 1 || row > m_rowCount)
        return {};
    const QStringList &cells = m_rows[size_t(row - 1)];
    return col <= cells.size() ? cells.at(col - 1) : QString();
}

void GridModel::setRawText(int col, int row, const QString &text)
{
    if (col < 1 || col > m_cols || row < 1 || row > m_rowCount)
        return;
    QStringList &cells = m_rows[size_t(row - 1)];
    // Marked before the early returns below, so that a row whose cells are all empty still counts
    // as filled and is not fetched again.
    if (m_virtual)
        markFilled(row);
    // Empty text needs no storage in a short row, so blank rows stay empty lists. The first real
    // text widens the row to all columns at once.
    if (cells.size() < col) {
        if (text.isEmpty())
            return;
        cells.resize(m_cols);
    }
    if (cells.at(col - 1) == text)
        return;
    cells[col - 1] = text;
    notifyCell(col, row);
}

QString GridModel::displayText(int col, int row) const
{
    return displayText(col, row, style(col, row));
}

// A button shows its caption and not the cell's text, and a picture cell shows no text. An empty
// number stays empty without going through the formatter.
QString GridModel::displayText(int col, int row, const CellStyle &style) const
{
    const QString raw = rawText(col, row);
    switch (style.kind) {
    case CellKind::Number:
        return raw.isEmpty() ? raw
                             : storage::formatNumber(raw, storage::screenNumberFormat(style.decimals, style.thousands));
    case CellKind::Button:
        return style.caption;
    case CellKind::Picture:
        return {};
    default:
        return raw;
    }
}

QString GridModel::heading(int col, int row) const
{
    if (row == 0 && col >= 1 && col <= m_cols) {
        const QString &text = m_colHeadings.at(col - 1);
        // A null string means that no heading was set and gives the default letters; an empty one
        // is a heading of its own.
        return text.isNull() ? columnLetters(col) : text;
    }
    if (col == 0 && row >= 1 && row <= m_rowCount) {
        const auto it = m_rowHeadings.constFind(row);
        return it == m_rowHeadings.constEnd() ? QString::number(row) : *it;
    }
    return {};
}

void GridModel::setHeading(int col, int row, const QString &text)
{
    // An empty heading stays empty (QString{} would bring the default back).
    const QString value = text.isNull() ? u""_s : text;
    if (row == 0 && col >= 1 && col <= m_cols) {
        m_colHeadings[col - 1] = value;
        if (m_notify)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row >= 1 && row <= m_rowCount) {
        m_rowHeadings.insert(row, value);
        if (m_notify)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    }
}

// The latest call wins over narrower settings made before it: the members it sets are removed from
// the cell formats it covers, and for the whole grid from the column and row formats too. Other
// members there survive.
void GridModel::setFormat(int col, int row, const CellFormat &format)
{
    if (col == -1 && row == -1) {
        m_all.overlay(format);
        for (auto &f : m_colFormats)
            f.clear(format);
        for (auto &f : m_rowFormats)
            f.clear(format);
        for (auto &f : m_cellFormats)
            f.clear(format);
    } else if (row == -1) {
        if (col < 1 || col > m_cols)
            return;
        m_colFormats[size_t(col - 1)].overlay(format);
        for (auto it = m_cellFormats.begin(); it != m_cellFormats.end(); ++it)
            if (int(it.key() & 0xffffffffu) == col)
                it->clear(format);
    } else if (col == -1) {
        if (row < 1 || row > m_rowCount)
            return;
        m_rowFormats[row].overlay(format);
        for (auto it = m_cellFormats.begin(); it != m_cellFormats.end(); ++it)
            if (int(it.key() >> 32) == row)
                it->clear(format);
    } else {
        if (col < 1 || col > m_cols || row < 1 || row > m_rowCount)
            return;
        m_cellFormats[key(col, row)].overlay(format);
    }
    notifyAll();
}

// The order of the layers is their rank: where a column and a row set the same member, the row
// wins, and a cell format beats both.
CellStyle GridModel::style(int col, int row) const
{
    CellStyle s;
    applyLayer(s, m_all);
    if (col >= 1 && col <= m_cols)
        applyLayer(s, m_colFormats[size_t(col - 1)]);
    if (!m_rowFormats.isEmpty()) {
        const auto it = m_rowFormats.constFind(row);
        if (it != m_rowFormats.constEnd())
            applyLayer(s, *it);
    }
    if (!m_cellFormats.isEmpty()) {
        const auto it = m_cellFormats.constFind(key(col, row));
        if (it != m_cellFormats.constEnd())
            applyLayer(s, *it);
    }
    // Comes after all layers, so no format can unlock a label.
    if (s.kind == CellKind::Label)
        s.locked = true;
    return s;
}

QStringList GridModel::buttonCaptions(int col) const
{
    // Only the rows that some layer names can differ from the column's first row; the rest share its look.
    QList<int> rows;
    // Row 1 stands for all rows without a format of their own. A row may be listed twice, which
    // does no harm, as captions are gathered without repeats.
    if (m_rowCount >= 1)
        rows.append(1);
    for (auto it = m_rowFormats.constBegin(); it != m_rowFormats.constEnd(); ++it)
        rows.append(it.key());
    for (auto it = m_cellFormats.constBegin(); it != m_cellFormats.constEnd(); ++it)
        if (int(it.key() & 0xFFFFFFFFu) == col)
            rows.append(int(it.key() >> 32));
    QStringList captions;
    for (const int row : std::as_const(rows)) {
        const CellStyle s = style(col, row);
        if (s.kind == CellKind::Button && !s.caption.isEmpty() && !captions.contains(s.caption))
            captions.append(s.caption);
    }
    return captions;
}

void GridModel::setRowColors(const QColor &odd, const QColor &even)
{
    m_oddColor = odd;
    m_evenColor = even;
    notifyAll();
}

QColor GridModel::rowColor(int row) const
{
    const QColor &c = (row % 2 == 1) ? m_oddColor : m_evenColor;
    return c.isValid() ? c : QColor(Qt::white);
}

// A null pixmap removes the cell's picture.
void GridModel::setPicture(int col, int row, const QPixmap &pixmap)
{
    if (pixmap.isNull())
        m_pictures.remove(key(col, row));
    else
        m_pictures.insert(key(col, row), pixmap);
    notifyCell(col, row);
}

// With fixedCount the last row drops off and the count stays; otherwise the grid grows, and a
// position one past the last row appends. Text and pictures move down, while formats and row
// headings keep their row numbers.
void GridModel::insertBlankRow(int before, bool fixedCount)
{
    if (before < 1 || before > m_rowCount + (fixedCount ? 0 : 1))
        return;
    if (!fixedCount) {
        beginInsertRows({}, before - 1, before - 1);
        m_rows.insert(m_rows.begin() + before - 1, QStringList());
        m_filled.insert(m_filled.begin() + before - 1, 0);
        ++m_rowCount;
    } else {
        m_rows.insert(m_rows.begin() + before - 1, QStringList());
        m_rows.pop_back();
        m_filled.insert(m_filled.begin() + before - 1, 0);
        m_filled.pop_back();
    }
    // Pictures are keyed by row, so they are rebuilt into a new hash; moving them in place could
    // overwrite one not yet moved. Inserting before 3 in a fixed grid of 5 keeps row 2, moves 4 to
    // 5 and drops 5. When the grid grows, m_rowCount already includes the new row, so nothing is
    // lost.
    QHash<quint64, QPixmap> moved;
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        const int row = int(it.key() >> 32);
        const int col = int(it.key() & 0xffffffffu);
        if (row < before)
            moved.insert(it.key(), *it);
        else if (row + 1 <= m_rowCount)
            moved.insert(key(col, row + 1), *it);
    }
    m_pictures.swap(moved);
    if (!fixedCount)
        endInsertRows();
    notifyAll();
}

void GridModel::deleteRowAndAppendBlank(int row)
{
    if (row < 1 || row > m_rowCount)
        return;
    m_rows.erase(m_rows.begin() + row - 1);
    m_rows.push_back(QStringList());
    m_filled.erase(m_filled.begin() + row - 1);
    m_filled.push_back(0);
    // A picture in the deleted row matches neither branch below and is dropped; those under it
    // move up by one.
    QHash<quint64, QPixmap> moved;
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int col = int(it.key() & 0xffffffffu);
        if (r < row)
            moved.insert(it.key(), *it);
        else if (r > row)
            moved.insert(key(col, r - 1), *it);
    }
    m_pictures.swap(moved);
    notifyAll();
}

// Each entry of order is the old number of the row that goes to the next place: with row 5 and
// order 7, 5, 6, row 5 gets the text of 7, row 6 that of 5 and row 7 that of 6. Entries must lie
// between row and row2, as they index the copy unchecked. Cells outside col to col2 stay.
void GridModel::permuteRows(int col, int col2, int row, int row2, const QList<int> &order)
{
    std::vector<QStringList> old;
    old.reserve(size_t(row2 - row + 1));
    for (int r = row; r <= row2; ++r) {
        QStringList part;
        for (int c = col; c <= col2; ++c)
            part.append(rawText(c, r));
        old.push_back(part);
    }
    // The earlier setting is put back afterwards, not simply true, so a caller that had already
    // silenced the model stays silent.
    const bool notify = m_notify;
    m_notify = false;
    for (int i = 0; i < order.size(); ++i) {
        const QStringList &part = old[size_t(order.at(i) - row)];
        for (int c = col; c <= col2; ++c)
            setRawText(c, row + i, part.at(c - col));
    }
    m_notify = notify;
    notifyAll();
}

void GridModel::notifyAll()
{
    // An empty grid has no valid corner indexes to report.
    if (m_notify && m_rowCount > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_cols - 1));
}

void GridModel::notifyCell(int col, int row)
{
    if (m_notify) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    }
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(col, row);
    case Qt::EditRole:
        return rawText(col, row);
    case Qt::BackgroundRole: {
        const CellStyle s = style(col, row);
        // A background set by any format layer comes before the alternating row colours.
        return s.background.isValid() ? s.background : rowColor(row);
    }
    case Qt::TextAlignmentRole:
        return style(col, row).kind == CellKind::Number ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                        : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? heading(section + 1, 0) : heading(0, section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag the view opens no editor of its own; editing is left to the
    // grid's.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace grid
