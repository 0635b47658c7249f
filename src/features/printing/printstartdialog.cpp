/*
 * Asks what to print and how before a print or preview job starts, then passes the answers into
 * the job. The list holds one row per layout, and its position gives the slot number. Typed
 * settings go through a delegate that asks the dialog for the corrected value as the editor
 * closes, so the grid shows numbers within range. Deciding commits an open edit, confirms the
 * single-customer layout and records the slot; fillJob() reads that slot and the grid and
 * therefore belongs after an accepted dialog.
 */
#include "printstartdialog.h"

#include "platform/message.h"
#include "storage/config.h"
#include "usecases/customerprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

const QString kTitle = u"印刷前"_s;

// The small pictures beside the output label: a printer for printer jobs, a page under a magnifier for
// previews.
QPixmap outputPicture(bool preview)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (!preview) {
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10); // the sheet going in
        p.setBrush(QColor(192, 192, 192));
        // The parts are drawn from back to front: the body covers the lower edge of the upper
        // sheet, and the printed sheet then covers the lower edge of the body.
        p.drawRoundedRect(3, 12, 26, 11, 2, 2); // the body
        p.setBrush(Qt::white);
        p.drawRect(8, 20, 16, 9); // the printed sheet
        p.setPen(QColor(255, 0, 0));
        p.drawLine(11, 23, 21, 23);
        p.drawLine(11, 26, 19, 26);
    } else {
        p.setBrush(Qt::white);
        p.drawRect(3, 2, 18, 24);
        p.setPen(QColor(128, 128, 128));
        // Draws four lines of text, at 7, 11, 15 and 19.
        for (int y = 7; y <= 19; y += 4)
            p.drawLine(6, y, 17, y);
        p.setPen(QPen(QColor(0, 0, 255), 2));
        // Slightly transparent, so the page lines still show through the lens.
        p.setBrush(QColor(224, 240, 255, 200));
        p.drawEllipse(QPointF(19, 18), 7, 7);
        // The handle starts 5 right of and 5 below the lens centre, about 7.07 away, which is just
        // at the rim of radius 7.
        p.drawLine(QPointF(24, 23), QPointF(29, 29));
    }
    return pixmap;
}

QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Enabled alone leaves out the editable and selectable flags, so the cell looks normal but
    // cannot be changed.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QString withThousands(int value)
{
    // The C locale makes the text independent of the user's system, but it omits the separator by
    // default. With the options cleared, 12345 becomes "12,345".
    QLocale c = QLocale::c();
    c.setNumberOptions({}); // with the group separator
    return c.toString(value);
}

// Hands what the user typed to the dialog's correction as the editor closes, so that the cell shows the
// value that will be printed.
class CorrectingDelegate : public QStyledItemDelegate
{
public:
    CorrectingDelegate(const PrintStartDialog *dialog, QObject *parent) : QStyledItemDelegate(parent), m_dialog(dialog)
    {}

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The base class stores the typed text first, so the correction works on what the model
        // really holds.
        QStyledItemDelegate::setModelData(editor, model, index);
        const QString typed = index.data(Qt::EditRole).toString();
        const QString shown = m_dialog->correctedSetting(index.row(), typed);
        // Written a second time only if the correction differs: "250" copies becomes "99", while
        // "5" is left alone.
        if (shown != typed)
            model->setData(index, shown, Qt::EditRole);
    }

private:
    const PrintStartDialog *m_dialog;
};

} // namespace

QString informationSheetQuestion(const QString &layoutName, int currentRow)
{
    // The row is shown with separators, so row 1234 reads "1,234".
    return layoutName + u"の印刷の場合、現在の顧客行（"_s + withThousands(currentRow)
           + u"）のみを対象といたしますので、印刷開始行／終了行は無視されます。"_s;
}

// The widgets are filled from the options once, here. The output list is created for printer jobs
// only, so code that uses m_destination must allow for its absence in a preview.
PrintStartDialog::PrintStartDialog(const PrintStartOptions &options, QWidget *parent)
    : ModalWindow(parent), m_options(options), m_outputLabel(new QLabel(this)), m_kinds(new QListWidget(this)),
      m_settings(new QTableWidget(SettingRows, 2, this)), m_paper(new QCheckBox(u"個別の設定値を無視"_s)),
      m_decide(new QPushButton(u"決定"_s, this)), m_cancel(new QPushButton(u"取消"_s, this)),
      m_help(new QPushButton(u"ヘルプ(&H)"_s, this))
{
    setObjectName(u"pra"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"pra"_s);

    // Which output: red for the printer, blue for the preview.
    m_outputLabel->setObjectName(u"outputLabel"_s);
    m_outputLabel->setAlignment(Qt::AlignCenter);
    m_outputLabel->setMinimumHeight(32);
    QFont big = m_outputLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_outputLabel->setFont(big);
    m_outputLabel->setText(options.preview ? u"印刷プレビュ"_s : u"印 刷"_s);
    m_outputLabel->setStyleSheet(options.preview ? u"color: rgb(0, 0, 255); background: rgb(208, 224, 255);"_s
                                                 : u"color: rgb(255, 0, 0); background: rgb(255, 216, 216);"_s);
    auto *picture = new QLabel(this);
    picture->setObjectName(u"outputPicture"_s);
    picture->setPixmap(outputPicture(options.preview));
    auto *top = new QHBoxLayout;
    top->addWidget(m_outputLabel, 1);
    top->addWidget(picture);

    // The output kinds: one row per registered layout.
    auto *kindCaption = new QLabel(u"出力種類"_s, this);
    m_kinds->setObjectName(u"kinds"_s);
    // Slots count from 1 and the names from 0, so slot 3 shows layoutNames[2].
    for (int slot = 1; slot <= options.layoutNames.size(); ++slot) {
        auto *item = new QListWidgetItem(options.layoutNames[slot - 1], m_kinds);
        // The first two layouts have colours of their own; from slot 3 on, light grey for odd
        // slots alternates with a darker grey for even ones.
        const QColor ground = slot == 1   ? QColor(208, 255, 208)
                              : slot == 2 ? QColor(208, 255, 255)
                              : slot % 2  ? QColor(240, 240, 240)
                                          : QColor(224, 224, 224);
        item->setBackground(ground);
        item->setForeground(Qt::black);
        // Hidden and not left out, because decide() takes the row plus one as the slot. Without
        // these rows, slot 3 would be read as slot 1.
        if (options.fromExtraction && slot <= 2)
            item->setHidden(true);
    }
    // A remembered kind that is not a row of the list, or one the extraction does not offer, gives the
    // first label format.
    int kind = options.rememberedKind;
    // With an extraction, a remembered 2 becomes 3; without one it stays 2.
    if (kind < 1 || kind > options.layoutNames.size() || (options.fromExtraction && kind <= 2))
        kind = 3;
    // Kept within the list: kind 3 selects index 2, but with only two names it selects index 1. An
    // empty list gives -1, so nothing is selected and decide() does nothing.
    m_kinds->setCurrentRow(qMin(kind, int(options.layoutNames.size())) - 1);
    m_kinds->setMinimumWidth(220);
    connect(m_kinds, &QListWidget::itemDoubleClicked, this, [this] { decide(); });

    // The settings grid: value and its range.
    m_settings->setObjectName(u"settings"_s);
    m_settings->setHorizontalHeaderLabels({u"設定値"_s, u"範囲"_s});
    m_settings->setVerticalHeaderLabels(
        {u"印刷開始行"_s, u"印刷終了行"_s, u"印刷部数"_s, u"印刷開始位置"_s, u"用紙"_s});
    const QString rows = u"（1～"_s + QString::number(options.rowCount) + u"）"_s;
    // An extraction starts at its first row; otherwise printing starts at the row the user is on.
    // The end is the last row in both cases.
    const int firstRow = options.fromExtraction ? 1 : options.currentRow;
    m_settings->setItem(FirstRow, 0, new QTableWidgetItem(QString::number(firstRow)));
    m_settings->setItem(FirstRow, 1, readOnly(rows));
    m_settings->setItem(LastRow, 0, new QTableWidgetItem(QString::number(options.rowCount)));
    m_settings->setItem(LastRow, 1, readOnly(rows));
    m_settings->setItem(Copies, 0, new QTableWidgetItem(u"1"_s));
    m_settings->setItem(Copies, 1, readOnly(u"（1～99）"_s));
    m_settings->setItem(StartPosition, 0, new QTableWidgetItem(u"1"_s));
    m_settings->setItem(StartPosition, 1, readOnly(u"（1～999）"_s));
    for (int row = FirstRow; row <= StartPosition; ++row)
        m_settings->item(row, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The view does not take ownership of a delegate, so the grid is given as its parent. The
    // delegate's pointer to the dialog stays valid because the grid is itself a child of the
    // dialog.
    m_settings->setItemDelegateForColumn(0, new CorrectingDelegate(this, m_settings));
    // A read-only item lies under the check box, so the cell cannot be opened for editing behind
    // it.
    m_settings->setItem(Paper, 0, readOnly(QString()));
    m_paper->setChecked(options.ignorePaper);
    m_paper->setObjectName(u"ignorePaper"_s);
    // The grid takes ownership of the check box, which was created without a parent.
    m_settings->setCellWidget(Paper, 0, m_paper);
    m_settings->setItem(Paper, 1, readOnly(u"（通常はオフ）"_s));
    m_settings->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_settings->horizontalHeader()->setStretchLastSection(true);
    m_settings->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_settings->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move between the settings; Tab goes on to the window's buttons.
    m_settings->setTabKeyNavigation(false);
    m_settings->setMinimumWidth(360);
    // Tall enough for the header and all setting rows. The sum relies on the fixed row height set
    // above.
    m_settings->setFixedHeight(m_settings->horizontalHeader()->sizeHint().height()
                               + SettingRows * m_settings->verticalHeader()->defaultSectionSize() + 4);

    auto *right = new QVBoxLayout;
    right->addWidget(m_settings);
    if (!options.preview) {
        m_destination = new QComboBox(this);
        m_destination->setObjectName(u"destination"_s);
        m_destination->addItems(options.destinations);
        // With no destination at all (no printer is set up) the list stays empty and nothing is chosen.
        if (!options.destinations.isEmpty())
            m_destination->setCurrentIndex(qBound(0, options.destination, int(options.destinations.size()) - 1));
        // With a single destination there is nothing to choose, so it is shown but locked.
        m_destination->setEnabled(options.destinations.size() > 1);
        auto *caption = new QLabel(u"出力先(&O)："_s, this);
        caption->setBuddy(m_destination);
        auto *line = new QHBoxLayout;
        line->addWidget(caption);
        line->addWidget(m_destination, 1);
        right->addLayout(line);
    }
    right->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_decide);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    right->addLayout(buttons);

    auto *left = new QVBoxLayout;
    left->addWidget(kindCaption);
    left->addWidget(m_kinds, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    m_decide->setDefault(true);
    connect(m_decide, &QPushButton::clicked, this, [this] { decide(); });
    connect(m_cancel, &QPushButton::clicked, this, &ModalWindow::reject);
    connect(m_help, &QPushButton::clicked, this, &ModalWindow::requestHelp);
    m_kinds->setFocus();
}

bool PrintStartDialog::ignorePaper() const
{
    return m_paper->isChecked();
}

int PrintStartDialog::destination() const
{
    // A preview has no list and gives -1. A printer job without any destination gives -1 too, as
    // that is the current index of an empty list.
    return m_destination ? m_destination->currentIndex() : -1;
}

int PrintStartDialog::cellNumber(int row) const
{
    const QTableWidgetItem *item = m_settings->item(row, 0);
    bool ok = false;
    // A missing item or text that is not a number gives 0, a value correctedSetting() never
    // produces for the numeric rows, since it starts at 1.
    const int value = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok ? value : 0;
}

// Serves the button and a double click in the list alike. Moving the focus away first makes the
// delegate store and correct the open cell before the dialog is accepted.
void PrintStartDialog::decide()
{
    // An edit in progress counts: the cell editor commits when it loses the focus.
    if (m_settings->isAncestorOf(QApplication::focusWidget()))
        m_decide->setFocus(Qt::OtherFocusReason);
    const QListWidgetItem *item = m_kinds->currentItem();
    // A hidden row can still be the current one, for example when an extraction offers no third
    // layout. It must not be accepted.
    if (!item || item->isHidden())
        return;
    const int slot = m_kinds->row(item) + 1;
    if (slot == 2
        && platform::ask(platform::MessageKind::Information, kTitle,
                         informationSheetQuestion(m_options.layoutNames.value(1), m_options.currentRow),
                         platform::Buttons::OkCancel)
               != platform::Answer::Ok)
        return;
    // Recorded only after the question is confirmed, so a refusal leaves the dialog open with no
    // new choice.
    m_chosen = slot;
    accept();
}

// Changes nothing in the grid; the delegate writes the result back. For a numeric row the result
// is always a plain number from 1 to the limit of that row.
QString PrintStartDialog::correctedSetting(int row, const QString &text) const
{
    int last = 0;
    switch (row) {
    case FirstRow:
    case LastRow:
        // At least 1 even without any rows, because qBound() needs an upper bound not below the
        // lower one.
        last = qMax(m_options.rowCount, 1);
        break;
    case Copies:
        last = 99;
        break;
    case StartPosition:
        last = 999;
        break;
    default:
        // The paper row holds a check box and no number, so its text passes through as it is.
        return text;
    }
    // Digits typed full-width are the same number.
    QString digits = text.trimmed();
    for (QChar &c : digits)
        if (c >= u'０' && c <= u'９')
            c = QChar(u'0' + (c.unicode() - u'０'));
    bool ok = false;
    // Read in 64 bits so that a large entry is limited and not rejected: 3000000000 does not fit
    // an int, but here it becomes the last row. Text that is empty or no number gives 1.
    const qlonglong value = digits.toLongLong(&ok);
    return QString::number(ok ? qBound(qlonglong(1), value, qlonglong(last)) : 1);
}

// Reads the grid as it stands, so it relies on decide() having committed the last edit and set
// m_chosen. The row count goes along with the choice to fillPrintJob(), which does the actual
// filling.
void PrintStartDialog::fillJob(print::PrintJob &job) const
{
    usecases::PrintChoice choice;
    choice.slot = m_chosen;
    choice.firstRow = cellNumber(FirstRow);
    choice.lastRow = cellNumber(LastRow);
    choice.copies = cellNumber(Copies);
    choice.startPosition = cellNumber(StartPosition);
    choice.ignorePaper = ignorePaper();
    usecases::fillPrintJob(job, choice, m_options.rowCount);
}

} // namespace shell
