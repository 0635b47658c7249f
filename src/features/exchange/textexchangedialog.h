#pragma once

#include "exchange/textimport.h"
#include "storage/config.h"

#include "platform/dialogkit.h"
#include <QString>

class QLabel;
class QPushButton;

namespace grid {
class Grid;
} // namespace grid

// The options dialog of the text import and export ("■ テキスト入出力 ■"): the file name with "参照",
// the field and text delimiters, the character set, for exports the row range, and for the customer
// operations the item switches. "決定" checks the entries, asks the file question and accepts; the caller
// then takes options() and, for exports, the range.
namespace shell {

struct TextExchangeSetup
{
    QString operationName; // "「一覧選択」テキスト入力", ...; the label at the top and the file dialog's title
    bool isImport = true;
    bool withItems = false; // the item grid ("io1", "io2", "sfo")
    int lastRow = 0;        // exports: the upper end of the row range
    storage::ItemDefinitions items;
};

class TextExchangeDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    // Rows of the option grid.
    enum Row { FileRow = 1, DelimiterRow, QualifierRow, EncodingRow, StartRow, EndRow };

    TextExchangeDialog(const TextExchangeSetup &setup, const exchange::TextExchangeOptions &options,
                       QWidget *parent = nullptr);

    exchange::TextExchangeOptions options() const;
    int startRow() const { return m_start; }
    int endRow() const { return m_end; }

    grid::Grid *optionGrid() const { return m_options; }
    grid::Grid *itemGrid() const { return m_itemGrid; }
    // The grid position of a basic item's switch (column, row).
    static QPoint switchCell(int basicItem);

    // The chosen entry of a list row (DelimiterRow, QualifierRow, EncodingRow), 1-based, and a choice made
    // by the program.
    int listIndex(int row) const;
    void setListIndex(int row, int index);

    // "決定": the checks and questions; accepts when they pass.
    void decide();
    void browse();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void moveTo(int row);

    TextExchangeSetup m_setup;
    grid::Grid *m_options;
    grid::Grid *m_itemGrid = nullptr;
    int m_start = 0;
    int m_end = 0;
};

} // namespace shell
