/*
 * Edits one print layout in grids whose rows follow the lines of its stored header and element
 * texts. The constructor builds the tabs, fill spreads the stored texts over the cells, and
 * headerText and elementText join the cells again in the same order, so row and column numbers are
 * part of the storage format. decide saves both texts through the save seam, while preview sends
 * them out as a print job without saving. One edit state records changes from all tabs; fill works
 * under its guard so that loading does not count as one.
 */
#include "layoutdialog.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/inputmethod.h"
#include "platform/message.h"
#include "platform/settingkeys.h"
#include "platform/settingsstore.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>

#include <optional>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using storage::LayoutKind;

namespace shell {

namespace {

// The type of a row decides its cell kind in buildGeneral and how fill treats the stored value.
// Count rows are also the ones decide raises to at least 1.
enum class ValueType { Text, Paper, Line, Switch, Real, Count };

// The caption points to a string literal, which lasts as long as the program, so the plain pointer
// needs no owner.
struct HeaderRow
{
    const char16_t *caption;
    ValueType type;
};

// The order of the rows is the order of the values in the stored header. A row put in between
// would shift the meaning of all values after it, and applySheet and countRows rely on the
// positions too. The lists are static, so the returned reference stays valid.
const std::vector<HeaderRow> &headerRows(LayoutKind kind)
{
    using enum ValueType;
    static const std::vector<HeaderRow> list = {
        {u"メモ", Text},
        {u"用紙", Paper},
        {u"印字開始位置・左（mm）", Real},
        {u"印字開始位置・上（mm）", Real},
        {u"顧客間の行間隔（mm）", Real},
        {u"１頁の顧客数", Count},
        {u"外側の罫線の太さ", Line},
        {u"内側の罫線の太さ", Line},
    };
    static const std::vector<HeaderRow> info = {
        {u"メモ", Text},
        {u"用紙", Paper},
        {u"印字開始位置・左（mm）", Real},
        {u"印字開始位置・上（mm）", Real},
        {u"「履歴入力」頁の印刷", Switch},
        {u"「拡張入力」頁の印刷", Switch},
        {u"覚書の行間隔（mm）", Real},
        {u"「履歴入力」の行間隔（mm）", Real},
        {u"「履歴入力」の１頁の行数", Count},
        {u"「拡張入力」の行間隔（mm）", Real},
        {u"「拡張入力」の１頁の行数", Count},
        {u"外側の罫線の太さ", Line},
        {u"内側の罫線の太さ", Line},
        {u"「基本入力」の見出しの印刷", Switch},
        {u"「拡張入力」の見出しの印刷", Switch},
        {u"見出しと値の間の文字", Text},
        {u"画像の印刷倍率（1＝100％）", Real},
    };
    static const std::vector<HeaderRow> label = {
        {u"メモ", Text},
        {u"用紙", Paper},
        {u"印字開始位置・左（mm）", Real},
        {u"印字開始位置・上（mm）", Real},
        {u"横の枚数", Count},
        {u"縦の枚数", Count},
        {u"１枚の幅（mm）", Real},
        {u"１枚の高さ（mm）", Real},
        {u"横の間隔（mm）", Real},
        {u"縦の間隔（mm）", Real},
        {u"郵便番号枠の左の調整（mm）", Real},
        {u"郵便番号枠の上の調整（mm）", Real},
    };
    // Whatever is neither a list nor an information layout is treated as a label.
    return kind == LayoutKind::List ? list : kind == LayoutKind::Information ? info : label;
}

// Shifts each digit by the distance between the two zeros, so 12 becomes １２. A minus sign would be
// shifted into some other character, so the number must not be negative.
QString fullWidthNumber(int n)
{
    QString s = QString::number(n);
    for (QChar &c : s)
        c = QChar(c.unicode() - u'0' + u'０');
    return s;
}

// Numbers from 1: prefix 最初の, stem 文字 and count 2 give 最初の文字１ and 最初の文字２. A count of 0 adds
// nothing.
void appendNumbered(QStringList &list, const QString &prefix, const QString &stem, int count,
                    const QString &suffix = {})
{
    for (int i = 1; i <= count; ++i)
        list << prefix + stem + fullWidthNumber(i) + suffix;
}

// Strings, numbers, dates and checks in this order form one block of 72 rows in each kind of
// layout. buildElements counts on both the order and the length when it sets the items' headings
// beside them.
void appendItems(QStringList &list, const QString &prefix)
{
    appendNumbered(list, prefix, u"文字"_s, storage::kStringItems);
    appendNumbered(list, prefix, u"数値"_s, storage::kNumberItems);
    appendNumbered(list, prefix, u"日付"_s, storage::kNumberItems);
    appendNumbered(list, prefix, u"チェック"_s, storage::kNumberItems);
}

QString raw(const grid::Grid *g, int col, int row)
{
    return g->gridModel()->rawText(col, row);
}

// The elements of a text with their fields as written: lines end at CR, LF is ignored, fields split at TAB.
std::vector<QStringList> elementFields(const QString &text, int count)
{
    // There is one entry per expected row, whatever the text holds: missing lines stay empty lists
    // and surplus lines are dropped. With count 2, the lines "a TAB b" and "c", each ended by CR
    // LF, give [a, b] and [c]; the empty piece after the last CR is not used.
    std::vector<QStringList> rows(count);
    QString t = text;
    t.remove(u'\n');
    const QStringList lines = t.split(u'\r');
    for (int i = 0; i < count && i < lines.size(); ++i)
        rows[i] = lines[i].split(u'\t');
    return rows;
}

// Red is in the lowest byte, then green, then blue: 255 is pure red, 65280 pure green and 16711680
// pure blue. chooseColour packs the number the same way.
QColor colourOf(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// A text item chosen by number, shown as the item tab names it with the class's heading beside it
// ("文字９（かな）"); the lowest value names none (the special value text). Typing the number alone, in
// half- or full-width digits, chooses the item.
class ItemSpinBox : public QSpinBox
{
public:
    explicit ItemSpinBox(QStringList headings) : m_headings(std::move(headings))
    {
        // The number typed becomes the item's full text once the typing ends, the same item or not.
        connect(this, &QSpinBox::editingFinished, this, [this] {
            // At the minimum the box shows the special text and not textFromValue, so the two
            // cases are told apart before comparing.
            const QString shown = value() == minimum() ? specialValueText() : textFromValue(value());
            if (lineEdit()->text() != shown)
                lineEdit()->setText(shown);
        });
    }

    // Wide enough for the longest of its texts, which Qt measures only at the two ends of the range.
    QSize sizeHint() const override { return widened(QSpinBox::sizeHint()); }
    // The minimum is widened as well, or a layout could shrink the box until the heading is cut.
    QSize minimumSizeHint() const override { return widened(QSpinBox::minimumSizeHint()); }

protected:
    // Headings are stored from index 0, so item 9 reads index 8. QStringList::value returns an
    // empty string outside the list, and then the brackets are left out.
    QString textFromValue(int value) const override
    {
        QString text = u"文字"_s + fullWidthNumber(value);
        if (const QString heading = m_headings.value(value - 1).trimmed(); !heading.isEmpty())
            text += u"（"_s + heading + u"）"_s;
        return text;
    }

    // A text without digits, such as the special value text, gives the minimum, which stands for
    // no item.
    int valueFromText(const QString &text) const override { return numberIn(text).value_or(minimum()); }

    // The full text with its heading is accepted as it stands. Text without a number counts as
    // unfinished, which lets the user clear the field and type; a number outside the range is
    // refused at the keystroke.
    QValidator::State validate(QString &input, int &) const override
    {
        if (input == specialValueText() || input == textFromValue(value()))
            return QValidator::Acceptable;
        const std::optional<int> n = numberIn(input);
        if (!n)
            return QValidator::Intermediate;
        return *n >= minimum() && *n <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
    }

private:
    // The first number of the text (the item's, before its heading), in either width of digits.
    static std::optional<int> numberIn(const QString &text)
    {
        // Collecting stops at the first character after the first run of digits, so digits in a
        // heading do not matter: 文字１２（電話２） gives 12. No digits, or a number too large for int,
        // gives nothing.
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += QChar(u'0' + c.digitValue());
            else if (!digits.isEmpty())
                break;
        }
        bool ok = false;
        const int n = digits.toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }

    // Qt's size already holds the wider of the two end texts, so only the difference to the widest
    // text is added, plus one full-width blank. With ends 60, widest 95 and a blank of 12 pixels,
    // the box grows by 47.
    QSize widened(QSize size) const
    {
        const QFontMetrics metrics(font());
        const int ends = qMax(metrics.horizontalAdvance(textFromValue(maximum())),
                              metrics.horizontalAdvance(specialValueText()));
        int widest = ends;
        // The loop starts one above the minimum because the minimum shows the special text,
        // measured above.
        for (int v = minimum() + 1; v <= maximum(); ++v)
            widest = qMax(widest, metrics.horizontalAdvance(textFromValue(v)));
        // A little room after the text, so that its last character never touches the arrows.
        size.rwidth() += widest - ends + metrics.horizontalAdvance(u'　');
        return size;
    }

    QStringList m_headings;
};

constexpr int kMinWidthTwips = 9000;
constexpr int kMinHeightTwips = 6000;
// The information rows of images 4..9 of the image screen, which has only three.
constexpr int kFirstImageRowHidden = 84;
constexpr int kLastImageRowHidden = 89;

} // namespace

// The place of a caption is the row of its element in the grid and its line in the stored element
// text. The order is therefore fixed, and so are the row numbers used in buildElements.
QStringList elementCaptions(LayoutKind kind)
{
    QStringList c;
    switch (kind) {
    case LayoutKind::List:
        c << u"タイトル"_s << u"ページ"_s << u"最初の罫線"_s << u"見出し"_s << u"最初の【行】"_s;
        appendItems(c, u"最初の"_s);
        c << u"更新日"_s << u"履歴行数"_s << u"履歴数値合計"_s;
        break;
    case LayoutKind::Information:
        c << u"タイトル"_s << u"ページ"_s << u"「基本入力」最初の罫線"_s;
        appendItems(c, u"「基本入力」"_s);
        c << u"更新日"_s << u"「履歴入力」行数"_s << u"「履歴入力」数値合計"_s << u"「基本入力」覚書"_s
          << u"「基本入力」画像"_s;
        // Three captions, 72 items and five more come before these, so images 1 to 9 are rows 81
        // to 89 and images 4 to 9 are rows 84 to 89.
        appendNumbered(c, u"「画像表示」"_s, u"画像"_s, 9);
        c << u"「基本入力」最後の罫線"_s << u"「履歴入力」最初の罫線"_s << u"「履歴入力」見出し"_s
          << u"最初の「履歴入力」《行》"_s << u"最初の「履歴入力」チェック"_s << u"最初の「履歴入力」日付"_s;
        appendNumbered(c, u"最初の「履歴入力」"_s, u"文字"_s, 4);
        c << u"最初の「履歴入力」数値"_s << u"「拡張入力」最初の罫線"_s << u"最初の「拡張入力」文字"_s
          << u"最初の「拡張入力」数値"_s << u"最初の「拡張入力」日付"_s << u"最初の「拡張入力」チェック"_s;
        break;
    case LayoutKind::Label:
        c << u"【行】"_s;
        appendItems(c, QString());
        c << u"更新日"_s << u"履歴行数"_s << u"履歴数値合計"_s;
        break;
    }
    return c;
}

// The layout's kind follows from its slot and decides titles, rows and which extra widgets exist:
// the preview rows are missing for information layouts, and the postcard tab is there for labels
// only. Grids, labels and buttons start without a parent and get one when the tabs and layouts
// take them in.
LayoutDialog::LayoutDialog(const LayoutDialogContext &context, PrintDialogSeams seams, QWidget *parent)
    : ModalWindow(parent), m_context(context), m_seams(std::move(seams)), m_kind(storage::layoutKind(context.slot)),
      m_edits(new grid::EditState(this)), m_general(new grid::Grid), m_elements(new grid::Grid), m_name(new QLabel),
      m_status(new QLabel), m_tabs(new QTabWidget), m_decide(platform::makeButton(u"決定"_s, u"decide"_s)),
      m_cancel(platform::makeButton(u"取消"_s, u"cancel"_s)),
      m_previewButton(platform::makeButton(u"プレビュ(&V)"_s, u"preview"_s)),
      m_help(platform::makeButton(u"ヘルプ(&H)"_s, u"help"_s))
{
    m_title = m_kind == LayoutKind::List          ? u"印刷値一覧設定"_s
              : m_kind == LayoutKind::Information ? u"印刷値情報設定"_s
                                                  : u"印刷値書式設定"_s;
    setTitle(m_title);
    setHelpTopic(m_kind == LayoutKind::List          ? u"px1"_s
                 : m_kind == LayoutKind::Information ? u"px2"_s
                                                     : u"px3"_s);
    // The dialog's own question: it commits its grids itself and keeps the focus where it was.
    setCloseGuard([this] {
        // A cell still being typed in is not yet counted as changed, so both grids commit before
        // the question is decided.
        m_general->commitEdit();
        m_elements->commitEdit();
        return !isChanged() || platform::confirmClose(m_title, u"印刷値"_s);
    });
    setSizeGripEnabled(true);
    // Made without a parent (not with makeDecideButton and the others): they join the window through the
    // layout, after the name and the preview rows, which keeps their place in the Tab order.
    m_decide->setDefault(true);
    m_name->setObjectName(u"layoutName"_s);
    m_status->setObjectName(u"statusLine"_s);

    buildGeneral();
    buildElements();
    for (grid::Grid *g : {m_general, m_elements}) {
        // Both grids report to the same edit state, so a change on either tab makes isChanged
        // true.
        g->setEditState(m_edits);
        grid::attachConventions(g);
        grid::dressGrid(*g, grid::DressMode::PerCell);
    }

    auto *top = new QHBoxLayout;
    QFont nameFont = m_name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.2);
    m_name->setFont(nameFont);
    top->addWidget(m_name);
    top->addStretch(1);
    if (m_kind != LayoutKind::Information) {
        // The customer rows a preview shows; not part of the settings, so no edit of them counts.
        const int customers = qMax(1, m_context.customers);
        // With customers raised to at least 1 the bounds are in order even when there is no
        // customer; a current row of 0 then becomes 1.
        const int current = qBound(1, m_context.currentRow, customers);
        m_preview = new grid::Grid;
        m_preview->setObjectName(u"previewRows"_s);
        m_preview->setMaxCols(2);
        m_preview->setMaxRows(1);
        m_preview->setText(0, 1, u"プレビュ表示行"_s);
        m_preview->setText(1, 0, u"から"_s);
        m_preview->setText(2, 0, u"まで"_s);
        // Whole numbers from 0 to the number of customers; previewJob raises a 0 to row 1.
        m_preview->setNumberCell(-1, -1, 0, false, 0, customers);
        m_preview->setText(1, 1, QString::number(current));
        m_preview->setText(2, 1, QString::number(current));
        m_preview->setColWidth(0, 14);
        m_preview->setColWidth(1, 7);
        m_preview->setColWidth(2, 7);
        m_preview->setRowHeadersShown(true);
        m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid::attachConventions(m_preview);
        grid::dressGrid(*m_preview, grid::DressMode::PerCell);
        // The fixed size has to match the column widths 14, 7 and 7 set above and the two rows.
        // Both scroll bars are off, so anything outside it could not be reached; a change of the
        // widths must be made in both places.
        const int frame = 2 * m_preview->frameWidth() + 2;
        m_preview->setFixedSize(m_preview->charsToPixels(14) + 2 * m_preview->charsToPixels(7) + frame,
                                grid::Grid::pointsToPixels(m_preview->rowHeight(0))
                                    + grid::Grid::pointsToPixels(m_preview->rowHeight(1)) + frame);
        m_hint = new QLabel(u"（1～"_s + QString::number(m_context.customers) + u"）"_s);
        m_hint->setObjectName(u"previewHint"_s);
        top->addWidget(m_preview);
        top->addWidget(m_hint);
    }
    top->addSpacing(16);
    for (QPushButton *b : {m_decide, m_cancel, m_previewButton, m_help})
        top->addWidget(b);

    m_tabs->addTab(m_general, u"一般設定(&1)"_s);
    m_tabs->addTab(m_elements, u"項目設定(&2)"_s);
    // For the other kinds the lists of switches and sender fields stay empty, and headerText and
    // decide test for that.
    if (m_kind == LayoutKind::Label)
        buildPostcard();
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);

    connect(m_decide, &QPushButton::clicked, this, &LayoutDialog::decide);
    connect(m_cancel, &QPushButton::clicked, this, &ModalWindow::reject);
    connect(m_previewButton, &QPushButton::clicked, this, &LayoutDialog::preview);
    connect(m_help, &QPushButton::clicked, this, &ModalWindow::requestHelp);
    connect(m_elements, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (col == ColourButtonCol)
            chooseColour(row);
        else if (col == FontButtonCol)
            chooseFont(row);
    });

    // Filling comes after all tabs are built, because it also sets the switches and item boxes of
    // the postcard tab.
    fill();
    setMinimumSize(platform::pixelsFromTwips(kMinWidthTwips), platform::pixelsFromTwips(kMinHeightTwips));
    const QRect area = platform::workArea();
    // The window takes 95 percent of the work area but not less than its minimum: 1920 by 1040
    // gives 1824 by 988.
    resize(qMax(minimumWidth(), area.width() * 95 / 100), qMax(minimumHeight(), area.height() * 95 / 100));
    platform::centreWindow(this);
}

// The label layout's third tab: the label sheets sold for printers, whose geometry fills the general tab's
// values (they stay editable there), and the switches of the postcard's address, stored after them.
void LayoutDialog::buildPostcard()
{
    auto *page = new QWidget;
    page->setObjectName(u"postcardTab"_s);
    auto *layout = new QVBoxLayout(page);

    auto *sheetBox = new QGroupBox(u"市販のラベル用紙（Ａ４縦）"_s);
    auto *sheetRow = new QHBoxLayout(sheetBox);
    m_sheets = new QComboBox;
    m_sheets->setObjectName(u"labelSheets"_s);
    // The entries keep the order of labelSheets(), since applySheet uses the box's index to find
    // the sheet again.
    for (const storage::LabelSheet &sheet : storage::labelSheets())
        m_sheets->addItem(sheet.name);
    m_sheetButton = platform::makeButton(u"一般設定に反映(&R)"_s, u"applySheet"_s);
    sheetRow->addWidget(m_sheets, 1);
    sheetRow->addWidget(m_sheetButton);
    connect(m_sheetButton, &QPushButton::clicked, this, &LayoutDialog::applySheet);
    layout->addWidget(sheetBox);

    auto *cardBox = new QGroupBox(u"葉書の宛名"_s);
    auto *form = new QVBoxLayout(cardBox);
    // The order of these captions must match the arrays named on in fill and headerText; the three
    // are tied together by index alone.
    const char16_t *captions[] = {u"縦書きにする(&T)", u"住所の数字を漢数字にする(&K)", u"漢数字の１０～９９に「十」を使う(&J)",
                                  u"縦書きで英字を１文字ずつ立てる(&E)", u"縦書きで２桁の数字を横に並べる（縦中横）(&Y)",
                                  u"差出人を左下に印字する(&P)"};
    for (const char16_t *caption : captions) {
        auto *box = new QCheckBox(QString::fromUtf16(caption));
        connect(box, &QCheckBox::toggled, this, [this] {
            // toggled is also emitted when fill sets the box, and the guard keeps that from
            // counting as an edit.
            if (!m_edits->isGuarded())
                m_edits->markModified();
        });
        m_switches.push_back(box);
        form->addWidget(box);
    }
    auto *itemRow = new QFormLayout;
    // A text item chosen by number; the lowest value names none.
    QStringList headings;
    for (int item = 1; item <= storage::kStringItems; ++item)
        headings << m_context.items.heading(item);
    // Makes a box for the numbers 0 to kStringItems, where 0 shows the given text for no item. The
    // headings are captured by copy and each box keeps its own list.
    const auto itemChoice = [this, headings](const QString &name, const QString &none) {
        auto *box = new ItemSpinBox(headings);
        box->setObjectName(name);
        box->setRange(0, storage::kStringItems);
        box->setSpecialValueText(none);
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_edits->isGuarded())
                m_edits->markModified();
        });
        return box;
    };
    m_honorificItem = itemChoice(u"honorificItem"_s, u"なし"_s);
    auto *itemLabel = new QLabel(u"敬称を取る項目(&S)"_s);
    itemLabel->setBuddy(m_honorificItem);
    // The boxes keep the width their sizeHint asks for instead of stretching across the form.
    itemRow->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    itemRow->addRow(itemLabel, m_honorificItem);
    form->addLayout(itemRow);
    layout->addWidget(cardBox);

    // Joint names: for each, the item of the given name and the item of its honorific.
    auto *jointBox = new QGroupBox(u"連名（名前の下にそろえて印字）"_s);
    // In columns, so that the three rows line up: caption, item of the name, caption, item of the honorific.
    auto *jointGrid = new QGridLayout(jointBox);
    const char16_t *nameCaptions[] = {u"連名１の名(&M)", u"連名２の名(&O)", u"連名３の名(&Q)"};
    const char16_t *honorificCaptions[] = {u"敬称(&U)", u"敬称(&W)", u"敬称(&X)"};
    for (int i = 0; i < 3; ++i) {
        QSpinBox *name = itemChoice(u"jointName%1"_s.arg(i + 1), u"なし"_s);
        // Here 0 is shown as "the same as the addressee" and not as "none", though the stored
        // number is 0 in both kinds of box.
        QSpinBox *honorific = itemChoice(u"jointHonorific%1"_s.arg(i + 1), u"宛名と同じ"_s);
        auto *nameLabel = new QLabel(QString::fromUtf16(nameCaptions[i]));
        nameLabel->setBuddy(name);
        auto *honorificLabel = new QLabel(QString::fromUtf16(honorificCaptions[i]));
        honorificLabel->setBuddy(honorific);
        honorificLabel->setContentsMargins(12, 0, 0, 0);
        jointGrid->addWidget(nameLabel, i, 0);
        jointGrid->addWidget(name, i, 1);
        jointGrid->addWidget(honorificLabel, i, 2);
        jointGrid->addWidget(honorific, i, 3);
        m_jointNames.push_back(name);
        m_jointHonorifics.push_back(honorific);
    }
    // An empty fifth column takes up the spare width, so the four used columns stay together on
    // the left.
    jointGrid->setColumnStretch(4, 1);
    layout->addWidget(jointBox);

    auto *senderBox = new QGroupBox(u"差出人（すべての書式に共通）"_s);
    auto *senderForm = new QFormLayout(senderBox);
    const char16_t *senderCaptions[] = {u"郵便番号(&Z)", u"住所(&A)", u"氏名(&N)", u"電話番号(&L)"};
    const char *senderNames[] = {"senderZip", "senderAddress", "senderName", "senderPhone"};
    // Captions, object names, keys, input modes and hints are matched by index, and decide lists
    // the same keys in the same order to write the fields back.
    const platform::TextSetting *keys[] = {&platform::userkeys::kSenderZip, &platform::userkeys::kSenderAddress,
                                           &platform::userkeys::kSenderName, &platform::userkeys::kSenderPhone};
    // The address and the name are typed in Japanese; the postal code and the phone number straight from
    // the keyboard, as everywhere in the program.
    const platform::InputMode modes[] = {platform::InputMode::Direct, platform::InputMode::Japanese,
                                         platform::InputMode::Japanese, platform::InputMode::Direct};
    const Qt::InputMethodHints hints[] = {Qt::ImhPreferNumbers, Qt::ImhNone, Qt::ImhNone,
                                          Qt::ImhDialableCharactersOnly};
    for (int i = 0; i < 4; ++i) {
        // The sender belongs to the user's settings and not to the layout, so it is read here and
        // not in fill.
        auto *field = new QLineEdit(platform::readSetting(*keys[i]));
        field->setObjectName(QString::fromLatin1(senderNames[i]));
        platform::setInputMode(field, modes[i], hints[i]);
        // textEdited comes from the user's typing and not from setText, so no test of the guard is
        // needed.
        connect(field, &QLineEdit::textEdited, this, [this] { m_edits->markModified(); });
        auto *label = new QLabel(QString::fromUtf16(senderCaptions[i]));
        label->setBuddy(field);
        senderForm->addRow(label, field);
        m_sender.push_back(field);
    }
    layout->addWidget(senderBox);
    layout->addStretch(1);
    m_tabs->addTab(page, u"用紙と葉書(&3)"_s);
}

void LayoutDialog::applySheet()
{
    if (!m_sheets || m_sheets->currentIndex() < 0)
        return;
    // The starting point is what the cells hold now, not what is stored, so values the sheet does
    // not define keep the user's unsaved edits.
    const storage::LabelLayoutHeader h = storage::withLabelSheet(storage::parseLabelHeader(headerText()),
                                                                 storage::labelSheets()[size_t(m_sheets->currentIndex())]);
    const QStringList values = h.values();
    // The sheet's values go to rows 2..10 (paper to the vertical gap) as if typed.
    for (int row = 2; row <= 10; ++row)
        m_general->setText(1, row, values[row - 1]);
    m_edits->markModified();
}

void LayoutDialog::buildGeneral()
{
    const std::vector<HeaderRow> &rows = headerRows(m_kind);
    m_general->setObjectName(u"generalGrid"_s);
    m_general->setMaxCols(1);
    m_general->setMaxRows(int(rows.size()));
    m_general->setText(1, 0, u"設定値"_s);
    // Grid rows count from 1 because row 0 holds the heading, so row r shows rows[r - 1].
    for (int row = 1; row <= int(rows.size()); ++row) {
        m_general->setText(0, row, QString::fromUtf16(rows[row - 1].caption));
        switch (rows[row - 1].type) {
        case ValueType::Text:
            m_general->setTextCell(1, row);
            m_general->setImeOn(1, row, true);
            break;
        case ValueType::Paper:
            m_general->setComboCell(1, row, storage::paperNames());
            break;
        case ValueType::Line:
            m_general->setComboCell(1, row, storage::lineWidthNames());
            break;
        case ValueType::Switch:
            m_general->setCheckCell(1, row);
            break;
        case ValueType::Real:
            m_general->setNumberCell(1, row, 2, false, -9999.99, 9999.99);
            break;
        case ValueType::Count:
            // The cell itself accepts 0 and negative numbers; decide replaces them with 1.
            m_general->setNumberCell(1, row, 0, false, -9999, 9999);
            break;
        }
    }
    m_general->setColWidth(0, 34);
    m_general->setColWidth(1, 30);
}

void LayoutDialog::buildElements()
{
    const QStringList captions = elementCaptions(m_kind);
    grid::Grid *g = m_elements;
    g->setObjectName(u"elementGrid"_s);
    g->setMaxCols(HeadingCol);
    g->setMaxRows(int(captions.size()));
    // Column c takes headings[c - 1], and the widths further down are matched the same way, so
    // both arrays must follow the order of the column constants.
    const QString headings[HeadingCol] = {u"印字"_s,         u"１頁のみ"_s,     u"左座標（mm）"_s, u"上座標（mm）"_s,
                                          u"右座標（mm）"_s, u"下座標（mm）"_s, u"色"_s,           u"色設定"_s,
                                          u"色の値"_s,       u"フォント名"_s,   u"選択"_s,         u"サイズ"_s,
                                          u"太字"_s,         u"斜体"_s,         u"下線"_s,         u"項目名"_s};
    for (int col = 1; col <= HeadingCol; ++col)
        g->setText(col, 0, headings[col - 1]);
    for (int row = 1; row <= int(captions.size()); ++row)
        g->setText(0, row, captions[row - 1]);
    // A row of -1 sets the kind for the whole column. fill later asks for the kind of each cell to
    // recognise the check columns.
    for (int col : {PrintCol, FirstPageCol, BoldCol, ItalicCol, UnderlineCol})
        g->setCheckCell(col, -1);
    for (int col : {LeftCol, TopCol, RightCol, BottomCol})
        g->setNumberCell(col, -1, 2, false, -9999.99, 9999.99);
    // The sample shows its colour as the cell's background and holds no text; paintSample sets it
    // from the hidden colour value.
    g->setLabelCell(SampleCol, -1);
    g->setLocked(SampleCol, -1, true);
    g->setButtonCell(ColourButtonCol, -1, u"色設定"_s);
    g->setTextCell(ColourCol, -1);
    g->setTextCell(FontCol, -1);
    g->setImeOn(FontCol, -1, true);
    g->setButtonCell(FontButtonCol, -1, u"選択"_s);
    g->setNumberCell(SizeCol, -1, 1, false, -999.9, 999.9);
    g->setLabelCell(HeadingCol, -1);
    g->setLocked(HeadingCol, -1, true);
    // Hidden columns still pass through fill and elementText, so their stored values survive a
    // save although the user cannot see them.
    g->setColHidden(FirstPageCol, true);
    g->setColHidden(BottomCol, true);
    g->setColHidden(ColourCol, true);
    const double widths[HeadingCol] = {5, 5, 12, 12, 12, 12, 4, 7, 8, 18, 5, 6, 5, 5, 5, 20};
    g->setColWidth(0, m_kind == LayoutKind::Information ? 26 : 18);
    for (int col = 1; col <= HeadingCol; ++col)
        g->setColWidth(col, widths[col - 1]);
    g->setFrozenCols(0);

    // The class's heading of each row's item, for reading.
    const storage::ItemDefinitions &items = m_context.items;
    // The first item follows five captions in a list, three in an information layout and one in a
    // label, hence rows 6, 4 and 2. Item 72 of a list is then in row 77.
    const int firstItemRow = m_kind == LayoutKind::List ? 6 : m_kind == LayoutKind::Information ? 4 : 2;
    for (int item = 1; item <= 72; ++item)
        g->setText(HeadingCol, firstItemRow + item - 1, items.heading(item));
    if (m_kind == LayoutKind::Information) {
        // History check, date, texts 1..4 and number: rows 94..100; the headings skip the calendar column.
        const int headingIndex[7] = {0, 1, 3, 4, 5, 6, 7};
        // For i = 2 this is row 96, the first history text, with heading 3.
        for (int i = 0; i < 7; ++i)
            g->setText(HeadingCol, 94 + i, items.historyHeadings[headingIndex[i]]);
        // The rows are hidden and not left out, so that the later elements keep their line numbers
        // in the stored text.
        for (int row = kFirstImageRowHidden; row <= kLastImageRowHidden; ++row)
            g->setRowHidden(row, true);
    }
}

void LayoutDialog::fill()
{
    const storage::PrintSettings &settings = m_seams.current();
    // Slots count from 1, the layouts in the settings from 0.
    const storage::PrintLayout &layout = settings.layouts[m_context.slot - 1];
    // The guard lasts to the end of the function, so none of the values loaded below marks the
    // dialog as changed.
    grid::EditState::Guard guard(m_edits);
    m_name->setText(layout.name);
    m_status->setText(u" 項目設定タブのフォント名が空白の場合、＜共通フォント＞の「"_s + settings.commonFont
                      + u"」が使用されます。"_s);

    const std::vector<HeaderRow> &rows = headerRows(m_kind);
    const QStringList values = storage::headerValues(layout.headerText, int(rows.size()));
    for (int row = 1; row <= int(rows.size()); ++row) {
        const QString &v = values[row - 1];
        switch (rows[row - 1].type) {
        case ValueType::Switch:
            // A switch is on for 1 alone; a stored 2 is shown as off and would be saved as 0.
            m_general->setText(1, row, storage::readLayoutNumber(v) == 1 ? u"1"_s : u"0"_s);
            break;
        case ValueType::Paper:
        case ValueType::Line: {
            // A name the list does not offer stays as it was stored, as one more entry of this cell.
            QStringList entries = m_general->comboEntries(1, row);
            if (!v.isEmpty() && !entries.contains(v)) {
                entries << v;
                // Only this cell gets the longer list; the other paper and line cells keep theirs.
                m_general->setComboCell(1, row, entries);
            }
            m_general->setText(1, row, v);
            break;
        }
        default:
            m_general->setText(1, row, v);
            break;
        }
    }

    if (m_kind == LayoutKind::Label) {
        // The postcard's values stand behind the general ones in the same header, so the text is
        // parsed once more as a label header.
        const storage::LabelLayoutHeader h = storage::parseLabelHeader(layout.headerText);
        const int on[] = {h.vertical, h.kanjiNumerals, h.tensWithJu, h.latinUpright, h.twoDigitsAcross, h.printSender};
        for (size_t i = 0; i < m_switches.size(); ++i)
            m_switches[i]->setChecked(on[i] == 1);
        // A stored number outside the items is brought to the nearer end: -1 becomes 0, which
        // means none.
        m_honorificItem->setValue(qBound(0, h.honorificItem, storage::kStringItems));
        for (size_t i = 0; i < m_jointNames.size(); ++i) {
            m_jointNames[i]->setValue(qBound(0, h.jointNames()[i], storage::kStringItems));
            m_jointHonorifics[i]->setValue(qBound(0, h.jointHonorifics()[i], storage::kStringItems));
        }
    }

    const int count = m_elements->maxRows();
    const std::vector<QStringList> fields = elementFields(layout.elementText, count);
    for (int row = 1; row <= count; ++row) {
        const QStringList &f = fields[row - 1];
        for (int col = 1; col <= kFields; ++col) {
            // These columns hold no stored value, and writing to them would replace the sample and
            // the buttons' content.
            if (col == SampleCol || col == ColourButtonCol || col == FontButtonCol)
                continue;
            // A line may have fewer fields than the grid has columns; the missing ones are shown
            // empty.
            QString v = col - 1 < f.size() ? f[col - 1] : QString();
            const grid::CellKind k = m_elements->cellKind(col, row);
            if (k == grid::CellKind::Check)
                v = v == u"1"_s ? u"1"_s : QString();
            m_elements->setText(col, row, v);
        }
        // The sample is painted after the row's fields, because it reads the colour value from the
        // row.
        paintSample(row);
    }
    grid::setActiveCell(*m_general, 1, 1);
    grid::setActiveCell(*m_elements, PrintCol, 1);
}

// The value -1 stands for no colour of its own and leaves the background untouched. Any other
// value is split into its three bytes, so 255 paints the sample red.
void LayoutDialog::paintSample(int row)
{
    const QString value = raw(m_elements, ColourCol, row).trimmed();
    if (value == u"-1"_s)
        return;
    m_elements->setBackground(SampleCol, row, colourOf(qint64(storage::readLayoutNumber(value))));
}

// Information layouts have no preview rows and no hint; the text is then empty.
QString LayoutDialog::previewHint() const
{
    return m_hint ? m_hint->text() : QString();
}

QString LayoutDialog::nameText() const
{
    return m_name->text();
}

QString LayoutDialog::statusText() const
{
    return m_status->text();
}

bool LayoutDialog::isChanged() const
{
    return m_edits->isModified();
}

// The reverse of the first half of fill. It reads the cells as committed, so a caller that wants
// the text being typed must commit the grids first, as decide and preview do.
QString LayoutDialog::headerText() const
{
    QStringList values;
    for (int row = 1; row <= m_general->maxRows(); ++row)
        values << raw(m_general, 1, row);
    if (m_kind == LayoutKind::Label && !m_switches.empty()) {
        // The postcard's switches after the general values, as the header stores them: none when none is set.
        storage::LabelLayoutHeader h;
        // The pointers follow the order of the captions in buildPostcard, so switch i lands in the
        // field fill read it from.
        int *on[] = {&h.vertical, &h.kanjiNumerals, &h.tensWithJu, &h.latinUpright, &h.twoDigitsAcross,
                     &h.printSender};
        for (size_t i = 0; i < m_switches.size(); ++i)
            *on[i] = m_switches[i]->isChecked() ? 1 : 0;
        h.honorificItem = m_honorificItem->value();
        int *joint[] = {&h.jointName1, &h.jointName2, &h.jointName3};
        int *jointHonorific[] = {&h.jointHonorific1, &h.jointHonorific2, &h.jointHonorific3};
        for (size_t i = 0; i < m_jointNames.size(); ++i) {
            *joint[i] = m_jointNames[i]->value();
            *jointHonorific[i] = m_jointHonorifics[i]->value();
        }
        // Only the postcard fields of this fresh header were set. Its general values are cut off
        // here, since the cells have already supplied them.
        values += h.values().mid(storage::headerValueCount(LayoutKind::Label));
    }
    return storage::formatHeader(values);
}

// Writes what elementFields reads: one line per row, fields split by TAB, CR LF after each line
// and after the last one too. Hidden rows are included, which keeps the line numbers.
QString LayoutDialog::elementText() const
{
    QString text;
    for (int row = 1; row <= m_elements->maxRows(); ++row) {
        QStringList fields;
        for (int col = 1; col <= kFields; ++col) {
            // The sample and the two buttons stand in reserved fields, which stay empty.
            const bool reserved = col == SampleCol || col == ColourButtonCol || col == FontButtonCol;
            fields << (reserved ? QString() : raw(m_elements, col, row));
        }
        text += fields.join(u'\t') + u"\r\n"_s;
    }
    return text;
}

// Gives row 6 for a list, rows 9 and 11 for an information layout and rows 5 and 6 for a label.
QList<int> LayoutDialog::countRows() const
{
    QList<int> rows;
    const std::vector<HeaderRow> &r = headerRows(m_kind);
    for (int row = 1; row <= int(r.size()); ++row)
        if (r[row - 1].type == ValueType::Count)
            rows << row;
    return rows;
}

print::PrintJob LayoutDialog::previewJob() const
{
    print::PrintJob job;
    job.continueFlag = true;
    job.output = print::JobOutput::Preview;
    job.origin = print::JobOrigin::LayoutDialog;
    job.slot = m_context.slot;
    job.copies = 1;
    job.startPosition = 1;
    if (m_preview) {
        // The rows may be typed in either order and below 1: from 5 to 2 is printed as 2 to 5, and
        // 0 counts as 1.
        int first = qMax(1, int(storage::readLayoutNumber(raw(m_preview, 1, 1))));
        int last = qMax(1, int(storage::readLayoutNumber(raw(m_preview, 2, 1))));
        if (first > last)
            std::swap(first, last);
        job.firstRow = first;
        job.lastRow = last;
    } else {
        // Without preview rows the job covers one customer, the current one, or row 1 when there
        // is none.
        job.firstRow = job.lastRow = qMax(1, m_context.currentRow);
    }
    // The texts come from the cells and not from the settings, so the preview shows changes that
    // are not saved yet.
    job.headerText = headerText();
    job.elementText = elementText();
    return job;
}

void LayoutDialog::chooseColour(int row)
{
    m_elements->commitEdit();
    // An unset seam makes the button do nothing.
    if (!m_seams.chooseColour)
        return;
    const QColor start = m_elements->cellStyle(SampleCol, row).background;
    const std::optional<QColor> chosen = m_seams.chooseColour(start.isValid() ? start : QColor(Qt::black));
    if (!chosen)
        return;
    // Packs the bytes in the order colourOf unpacks them: red 255, green 128 and blue 0 give 255 +
    // 32768 = 33023.
    const qint64 value = chosen->red() + 256 * chosen->green() + 65536 * qint64(chosen->blue());
    {
        grid::EditState::Guard guard(m_edits);
        m_elements->setText(ColourCol, row, QString::number(value));
        paintSample(row);
    }
    // The guard has hidden the two cell changes, so the edit is recorded here. A cancelled choice
    // returns earlier and leaves the mark as it was.
    m_edits->setModified(true);
}

void LayoutDialog::chooseFont(int row)
{
    m_elements->commitEdit();
    if (!m_seams.chooseFont)
        return;
    const std::optional<QString> chosen = m_seams.chooseFont(m_elements->text(FontCol, row), true);
    // The test is for a choice having been made, not for its text, so an empty name is written
    // too; a blank cell stands for the common font, as the status line says.
    if (!chosen)
        return;
    {
        grid::EditState::Guard guard(m_edits);
        m_elements->setText(FontCol, row, *chosen);
    }
    m_edits->setModified(true);
}

void LayoutDialog::decide()
{
    m_general->commitEdit();
    m_elements->commitEdit();
    {
        grid::EditState::Guard guard(m_edits);
        // An empty cell, 0 and -3 all become 1, so no count below 1 is saved. The correction is
        // made in the cells, before headerText reads them, and stays visible if the save fails.
        for (int row : countRows())
            if (raw(m_general, 1, row).isEmpty() || storage::readLayoutNumber(raw(m_general, 1, row)) < 1)
                m_general->setText(1, row, u"1"_s);
    }
    // This is a copy of the settings as they are now, not as they were when the dialog opened;
    // only this slot's two texts are replaced before it is saved.
    storage::PrintSettings settings = m_seams.current();
    settings.layouts[m_context.slot - 1].headerText = headerText();
    settings.layouts[m_context.slot - 1].elementText = elementText();
    // A failed save keeps the dialog open with the user's values; the settings in force stay as stored.
    if (!m_seams.save(settings))
        return;
    if (!m_sender.empty()) {
        const platform::TextSetting *keys[] = {&platform::userkeys::kSenderZip, &platform::userkeys::kSenderAddress,
                                               &platform::userkeys::kSenderName, &platform::userkeys::kSenderPhone};
        // The sender is written after the layout has been saved, so a failed save leaves it
        // unchanged, and only fields that differ from the stored setting are written.
        for (size_t i = 0; i < m_sender.size(); ++i)
            if (m_sender[i]->text() != platform::readSetting(*keys[i]))
                platform::writeSetting(*keys[i], m_sender[i]->text());
    }
    // The mark is cleared before closing, so isChanged is already false when the window goes.
    m_edits->setModified(false);
    accept();
}

// All open cells are committed, the preview rows included, so that the job holds what the user
// sees. The dialog stays open and the mark for unsaved changes is kept.
void LayoutDialog::preview()
{
    m_general->commitEdit();
    m_elements->commitEdit();
    if (m_preview)
        m_preview->commitEdit();
    emit previewRequested(previewJob());
}


} // namespace shell
