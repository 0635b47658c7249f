// The print settings dialog and the detailed layout dialogs in the real main window: every value saved and
// read back through the stored texts, the counts corrected on saving, the preview job with the unsaved
// texts, the questions, the font and colour choices, and a failed save that leaves the settings as stored.
#include "shell/sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/beep.h"
#include "platform/settingsstore.h"
#include "features/printing/layoutdialog.h"
#include "features/printing/printsettingsdialog.h"
#include "shell/help.h"
#include "features/printing/printsettingscommands.h"
#include "shell/selectionwindows.h"
#include "storage/customerstore.h"
#include "storage/dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <deque>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using shell::LayoutDialog;
using shell::PrintSettingsDialog;

namespace {

const QString kSettingsTitle = u"■ 印刷値設定 ■"_s;

// Types into a cell as the user does and leaves the edit committed.
void type(grid::Grid *grid, int col, int row, const QString &text)
{
    grid::setActiveCell(*grid, col, row);
    grid->selectAllText();
    QTest::keyClicks(grid, text);
    grid->commitEdit();
}

// Japanese text as the input method commits it.
void typeIme(grid::Grid *grid, int col, int row, const QString &text)
{
    grid::setActiveCell(*grid, col, row);
    grid->selectAllText();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(grid, &event);
    grid->commitEdit();
}

// The settings as the stored row holds them (the settings in force are left as they are).
storage::PrintSettings storedSettings(const storage::DataFolder &data)
{
    storage::DataFolder fresh = data;
    fresh.print = storage::defaultPrintSettings();
    const bool ok = storage::load(fresh, u"prs"_s);
    const storage::PrintSettings stored = fresh.print;
    if (!ok)
        qWarning("print settings not read");
    return stored;
}

QString questionText(const QString &what)
{
    return what + u"が変更されています。\r\rこのまま終了してよろしいですか？"_s;
}

} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;
    // What to do with each modal window, in the order they open; a window nobody expects is closed.
    std::deque<std::function<void(QDialog *)>> m_windows;
    QStringList m_unexpected;
    QList<print::PrintJob> m_jobs;

    void expect(std::function<void(QDialog *)> handler) { m_windows.push_back(std::move(handler)); }

    template<typename Dialog>
    void expectDialog(std::function<void(Dialog *)> handler)
    {
        expect([handler](QDialog *window) {
            auto *d = qobject_cast<Dialog *>(window);
            QVERIFY2(d, qPrintable(window->windowTitle()));
            handler(d);
        });
    }

    // Answers the font selection with the row holding `name` (empty: cancel) and keeps what it offered.
    void expectFontChoice(const QString &name, QStringList *offered = nullptr)
    {
        expectDialog<SingleSelectWindow>([name, offered](SingleSelectWindow *w) {
            QCOMPARE(w->grid()->text(1, 0), u"フォント"_s);
            QCOMPARE(w->prompt(), u" フォントを選択してください。"_s);
            QStringList rows;
            for (int row = 1; row <= w->grid()->maxRows(); ++row)
                rows << w->grid()->text(1, row);
            if (offered)
                *offered = rows;
            const int row = int(rows.indexOf(name)) + 1;
            if (name.isEmpty() || row < 1) {
                w->reject();
                return;
            }
            w->grid()->setActiveCell(1, row);
            w->decide();
        });
    }

    // Runs a command and checks that every expected window came.
    void run(const QString &code)
    {
        QVERIFY(m_fx->run(code));
        QVERIFY2(m_windows.empty(), "an expected window did not open");
        QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(u", "_s)));
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const platform::Message &m : platform::testing::shownMessages())
            texts << m.text;
        return texts;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        m_windows.clear();
        m_unexpected.clear();
        m_jobs.clear();
        shell::testing::setModalWindowHook([this](QDialog *window) {
            if (m_windows.empty()) {
                m_unexpected << window->windowTitle();
                window->done(QDialog::Rejected);
                return;
            }
            const auto handler = m_windows.front();
            m_windows.pop_front();
            handler(window);
            // A handler that failed leaves its window open: close it so that the test can end.
            if (QTest::currentTestFailed() && window->isVisible())
                window->done(QDialog::Rejected);
        });
        shell::testing::setPrinterFonts(QStringList{u"ＭＳ Ｐゴシック"_s, u"IPAGothic"_s, u"A Rather Long Family"_s});
        shell::testing::setColourChooser({});
        setLayoutPreviewHandler([this](const print::PrintJob &job) { m_jobs << job; });
        QVERIFY(m_fx->open(true));
        platform::testing::reset();
        platform::testing::scriptAnswers();
    }

    void cleanup()
    {
        shell::testing::setModalWindowHook({});
        shell::testing::setPrinterFonts(std::nullopt);
        shell::testing::setColourChooser({});
        setLayoutPreviewHandler({});
        m_fx.reset();
    }

    // Both tabs of the print settings dialog: what it shows, every value edited, saved and read back.
    void settingsDialogSavesEveryValue()
    {
        const storage::PrintSettings before = m_fx->data().print;
        expectDialog<PrintSettingsDialog>([this](PrintSettingsDialog *d) {
            QCOMPARE(d->windowTitle(), kSettingsTitle);
            QCOMPARE(d->tabs()->currentIndex(), 1);
            QCOMPARE(d->tabs()->tabText(0), u"共通設定(&1)"_s);
            QCOMPARE(d->tabs()->tabText(1), u"個別設定(&2)"_s);
            grid::Grid *common = d->commonGrid();
            grid::Grid *layouts = d->layoutGrid();
            QCOMPARE(common->text(1, PrintSettingsDialog::FontRow), u"ＭＳ Ｐゴシック"_s);
            QCOMPARE(common->text(1, PrintSettingsDialog::ZipDigitsRow), u"1"_s);
            QCOMPARE(common->text(1, PrintSettingsDialog::Honorific3Row), u"様"_s);
            QCOMPARE(layouts->maxRows(), 10);
            QCOMPARE(layouts->text(0, 3), u"書式１"_s);
            QCOMPARE(layouts->text(1, 3), u"タックＡ４縦"_s);
            QVERIFY(!d->isChanged());

            // The font through its selection, which offers the printer's fonts whose names the field holds.
            QStringList offered;
            expectFontChoice(u"IPAGothic"_s, &offered);
            common->clickCell(2, PrintSettingsDialog::FontRow);
            QCOMPARE(offered, (QStringList{u"ＭＳ Ｐゴシック"_s, u"IPAGothic"_s}));
            QVERIFY(d->isChanged());
            common->clickCell(1, PrintSettingsDialog::TackRow);
            common->clickCell(1, PrintSettingsDialog::ZipDigitsRow);
            typeIme(common, 1, PrintSettingsDialog::Honorific2Row, u"殿"_s);
            typeIme(layouts, 1, 3, u"宛名ラベル"_s);
            typeIme(layouts, 1, 10, u"年賀状"_s);
            d->decideButton()->click();
        });
        run(u"prs"_s);

        storage::PrintSettings expected = before;
        expected.commonFont = u"IPAGothic"_s;
        expected.showTackFrame = 0;
        expected.zipDigitsOnly = 0;
        expected.honorifics[1] = u"殿"_s;
        expected.layouts[2].name = u"宛名ラベル"_s;
        expected.layouts[9].name = u"年賀状"_s;
        QCOMPARE(storedSettings(m_fx->data()), expected);
        QCOMPARE(m_fx->data().print, expected);
        QCOMPARE(shownTexts(), QStringList());
    }

    // Each kind of layout dialog: every header value and the fields of an element edited, saved and read
    // back; rows left alone keep their texts.
    void layoutDialogSavesEveryValue_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("help");
        QTest::newRow("list") << 1 << u"■ 印刷値一覧設定 ■"_s << u"px1"_s;
        QTest::newRow("information") << 2 << u"■ 印刷値情報設定 ■"_s << u"px2"_s;
        QTest::newRow("label") << 3 << u"■ 印刷値書式設定 ■"_s << u"px3"_s;
        QTest::newRow("free label format") << 9 << u"■ 印刷値書式設定 ■"_s << u"px3"_s;
    }
    void layoutDialogSavesEveryValue()
    {
        QFETCH(int, slot);
        QFETCH(QString, title);
        QFETCH(QString, help);
        const storage::LayoutKind kind = storage::layoutKind(slot);
        const int headerCount = storage::headerValueCount(kind);
        const int count = storage::elementCount(kind);
        const storage::PrintSettings before = m_fx->data().print;
        shell::testing::setHelpFolder(QStringLiteral(KURAMASU_HELP));
        shell::testing::setColourChooser([](const QColor &current) -> std::optional<QColor> {
            if (current != QColor(Qt::black))
                return std::nullopt;
            return QColor(0x10, 0x20, 0x30);
        });
        QStringList expectedHeader = storage::headerValues(before.layouts[slot - 1].headerText, headerCount);

        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            expectFontChoice(u"IPAGothic"_s);
            expectFontChoice(u"＜共通フォント＞"_s);
            QCOMPARE(d->windowTitle(), title);
            QCOMPARE(d->nameText(), before.layouts[slot - 1].name);
            QCOMPARE(d->statusText(),
                     u" 項目設定タブのフォント名が空白の場合、＜共通フォント＞の「ＭＳ Ｐゴシック」が使用されます。"_s);
            QCOMPARE(d->tabs()->tabText(0), u"一般設定(&1)"_s);
            QCOMPARE(d->tabs()->tabText(1), u"項目設定(&2)"_s);
            QCOMPARE(d->previewGrid() == nullptr, kind == storage::LayoutKind::Information);
            grid::Grid *general = d->generalGrid();
            grid::Grid *elements = d->elementGrid();
            QCOMPARE(general->maxRows(), headerCount);
            QCOMPARE(elements->maxRows(), count);
            for (int col :
                 {int(LayoutDialog::FirstPageCol), int(LayoutDialog::BottomCol), int(LayoutDialog::ColourCol)})
                QVERIFY(elements->isColHidden(col));
            for (int row = 1; row <= count; ++row)
                QCOMPARE(elements->isRowHidden(row),
                         kind == storage::LayoutKind::Information && row >= 84 && row <= 89);
            // The heading of the first text item beside its row.
            const int firstText = kind == storage::LayoutKind::List ? 6 : kind == storage::LayoutKind::Label ? 2 : 4;
            QCOMPARE(elements->text(LayoutDialog::HeadingCol, firstText),
                     m_fx->data().config.itemsOfClass(1).heading(1));

            // Every header value changed the way its cell is edited.
            for (int row = 1; row <= headerCount; ++row) {
                const grid::CellKind k = general->cellKind(1, row);
                if (k == grid::CellKind::Combo) {
                    const QStringList entries = general->comboEntries(1, row);
                    const QString other = entries.constFirst() == expectedHeader[row - 1] ? entries[1] : entries[0];
                    general->chooseComboEntry(1, row, int(entries.indexOf(other)) + 1);
                    expectedHeader[row - 1] = other;
                } else if (k == grid::CellKind::Check) {
                    general->clickCell(1, row);
                    expectedHeader[row - 1] = expectedHeader[row - 1] == u"1"_s ? u"0"_s : u"1"_s;
                } else if (k == grid::CellKind::Number) {
                    const QString value = general->gridModel()->style(1, row).decimals > 0 ? u"12.5"_s : u"3"_s;
                    type(general, 1, row, value);
                    expectedHeader[row - 1] = value;
                } else {
                    type(general, 1, row, u"memo "_s + QString::number(row));
                    expectedHeader[row - 1] = u"memo "_s + QString::number(row);
                }
            }
            // Element 1: switched, moved, coloured, in another font, bold; element 2 back to the common font.
            elements->clickCell(LayoutDialog::PrintCol, 1);
            type(elements, LayoutDialog::LeftCol, 1, u"7.5"_s);
            type(elements, LayoutDialog::RightCol, 1, u"-3"_s);
            elements->clickCell(LayoutDialog::ColourButtonCol, 1);
            QCOMPARE(elements->cellStyle(LayoutDialog::SampleCol, 1).background, QColor(0x10, 0x20, 0x30));
            elements->clickCell(LayoutDialog::FontButtonCol, 1);
            type(elements, LayoutDialog::SizeCol, 1, u"11.5"_s);
            elements->clickCell(LayoutDialog::BoldCol, 1);
            type(elements, LayoutDialog::FontCol, 2, u"Other"_s);
            elements->clickCell(LayoutDialog::FontButtonCol, 2);
            QCOMPARE(elements->text(LayoutDialog::FontCol, 2), QString());
            QVERIFY(d->isChanged());

            d->helpButton()->click();
            QVERIFY(shell::testing::helpWindow());
            QCOMPARE(shell::testing::helpWindow()->currentTopic(), help);
            d->decideButton()->click();
        });
        m_fx->window()->runCommandFromMainWindow(u"p"_s + QString::number(slot).rightJustified(2, u'0'));
        QVERIFY(m_windows.empty());
        QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(u", "_s)));
        shell::testing::setHelpFolder(QString());
        if (auto *w = shell::testing::helpWindow())
            w->close();

        const storage::PrintSettings stored = storedSettings(m_fx->data());
        QCOMPARE(m_fx->data().print, stored);
        QCOMPARE(storage::headerValues(stored.layouts[slot - 1].headerText, headerCount), expectedHeader);
        const auto saved = storage::parseElements(stored.layouts[slot - 1].elementText, count);
        auto expected = storage::parseElements(before.layouts[slot - 1].elementText, count);
        expected[0].print = expected[0].print == 1 ? 0 : 1;
        expected[0].left = 7.5;
        expected[0].right = -3;
        expected[0].colour = 0x10 + 256 * 0x20 + 65536 * 0x30;
        expected[0].fontName = u"IPAGothic"_s;
        expected[0].size = 11.5;
        expected[0].bold = expected[0].bold == 1 ? 0 : 1;
        expected[1].fontName.clear();
        for (int i = 0; i < count; ++i)
            QVERIFY2(saved[i] == expected[i], qPrintable(u"element "_s + QString::number(i + 1)));
        // The other slots are as they were.
        for (int s = 1; s <= storage::kPrintLayouts; ++s)
            if (s != slot)
                QCOMPARE(stored.layouts[s - 1], before.layouts[s - 1]);
    }

    // The counts that must be at least 1 are saved as 1; the preview before saving takes the grids' texts as
    // they stand, rows exchanged when the first is behind the last, and leaves the settings alone.
    void countsCorrectedPreviewUncorrected_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("rows");   // the count rows of the general tab
        QTest::addColumn<QStringList>("typed"); // what is typed into them ("" empties the cell)
        QTest::addColumn<int>("firstRow");      // the job's rows
        QTest::addColumn<int>("lastRow");
        QTest::newRow("list, customers per page 0") << 1 << QList<int>{6} << QStringList{u"0"_s} << 2 << 3;
        QTest::newRow("information, empty and -2")
            << 2 << QList<int>{9, 11} << QStringList{QString(), u"-2"_s} << 4 << 4;
        QTest::newRow("label, across and down 0") << 4 << QList<int>{5, 6} << QStringList{u"0"_s, u"0"_s} << 2 << 3;
    }
    void countsCorrectedPreviewUncorrected()
    {
        QFETCH(int, slot);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, typed);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        // Four customers, the fourth current.
        for (int i = 0; i < 3; ++i) {
            storage::CustomerRecord r;
            QVERIFY(storage::createCustomerFile(m_fx->data(), 1, r));
        }
        QVERIFY(m_fx->session().loadList());
        m_fx->session().moveCursor(4);
        const storage::PrintSettings before = m_fx->data().print;
        const int headerCount = storage::headerValueCount(storage::layoutKind(slot));

        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            grid::Grid *general = d->generalGrid();
            type(general, 1, 1, u"unsaved"_s);
            for (int i = 0; i < rows.size(); ++i) {
                grid::setActiveCell(*general, 1, rows[i]);
                if (typed[i].isEmpty())
                    QTest::keyClick(general, Qt::Key_Delete);
                else
                    QTest::keyClicks(general, typed[i]);
                general->commitEdit();
            }
            if (grid::Grid *preview = d->previewGrid()) {
                QCOMPARE(d->previewHint(), u"（1～4）"_s);
                QCOMPARE(preview->text(1, 1), u"4"_s);
                type(preview, 1, 1, u"3"_s);
                type(preview, 2, 1, u"2"_s);
            }
            d->previewButton()->click();
            QCOMPARE(m_fx->data().print, before);
            d->decideButton()->click();
        });
        m_fx->window()->runCommandFromMainWindow(u"p"_s + QString::number(slot).rightJustified(2, u'0'));
        QVERIFY(m_windows.empty());

        QCOMPARE(m_jobs.size(), 1);
        const print::PrintJob &job = m_jobs.constFirst();
        QCOMPARE(job.origin, print::JobOrigin::LayoutDialog);
        QCOMPARE(job.output, print::JobOutput::Preview);
        QVERIFY(job.continueFlag);
        QCOMPARE(job.slot, slot);
        QCOMPARE(job.copies, 1);
        QCOMPARE(job.startPosition, 1);
        QCOMPARE(job.firstRow, firstRow);
        QCOMPARE(job.lastRow, lastRow);
        const QStringList previewed = storage::headerValues(job.headerText, headerCount);
        QCOMPARE(previewed[0], u"unsaved"_s);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(previewed[rows[i] - 1], typed[i]);
        QCOMPARE(job.elementText, m_fx->data().print.layouts[slot - 1].elementText);

        const QStringList saved =
            storage::headerValues(storedSettings(m_fx->data()).layouts[slot - 1].headerText, headerCount);
        QCOMPARE(saved[0], u"unsaved"_s);
        for (int row : rows)
            QCOMPARE(saved[row - 1], u"1"_s);
    }

    // The label dialog offers the sheets sold for printers: choosing one fills the general values, which
    // stay editable; the postcard's switches are stored after them, and a layout without them keeps its text.
    void labelSheetAndPostcardSwitches()
    {
        const int slot = 7;
        const QString slot8 = m_fx->data().print.layouts[7].headerText;
        const auto &sheets = storage::labelSheets();
        const int chosen = 5; // 44 labels
        QCOMPARE(sheets[chosen].across * sheets[chosen].down, 44);
        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            QVERIFY(d->sheetChoice());
            QCOMPARE(d->sheetChoice()->count(), int(sheets.size()));
            d->sheetChoice()->setCurrentIndex(chosen);
            d->sheetButton()->click();
            grid::Grid *general = d->generalGrid();
            QCOMPARE(general->text(1, 5), u"4"_s);
            QCOMPARE(general->text(1, 6), u"11"_s);
            type(general, 1, 8, u"25"_s); // the label height edited after the choice
            d->postcardSwitches()[0]->setChecked(true);
            d->postcardSwitches()[1]->setChecked(true);
            d->honorificItemChoice()->setValue(9);
            d->jointNameChoices()[0]->setValue(10);
            d->jointNameChoices()[2]->setValue(12);
            d->jointHonorificChoices()[2]->setValue(15);
            QCOMPARE(d->senderFields().size(), size_t(4));
            QInputMethodEvent typed;
            typed.setCommitString(u"山本花子"_s);
            d->senderFields()[2]->setFocus();
            QCoreApplication::sendEvent(d->senderFields()[2], &typed);
            d->decideButton()->click();
        });
        m_fx->window()->runCommandFromMainWindow(u"p07"_s);
        QVERIFY(m_windows.empty());
        const storage::LabelLayoutHeader h =
            storage::parseLabelHeader(storedSettings(m_fx->data()).layouts[slot - 1].headerText);
        QCOMPARE(h.paper, u"Ａ４縦"_s);
        QCOMPARE(h.across, 4);
        QCOMPARE(h.down, 11);
        QCOMPARE(h.labelWidth, sheets[chosen].labelWidth);
        QCOMPARE(h.originX, sheets[chosen].left);
        QCOMPARE(h.originY, sheets[chosen].top);
        QCOMPARE(h.labelHeight, 25.0);
        QCOMPARE(h.vertical, 1);
        QCOMPARE(h.kanjiNumerals, 1);
        QCOMPARE(h.tensWithJu, 0);
        QCOMPARE(h.honorificItem, 9);
        QCOMPARE(h.jointNames(), (std::array<int, 3>{10, 0, 12}));
        QCOMPARE(h.jointHonorifics(), (std::array<int, 3>{0, 0, 15}));
        // Opened again, the tab shows what was stored.
        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            QCOMPARE(d->honorificItemChoice()->value(), 9);
            QCOMPARE(d->jointNameChoices()[2]->value(), 12);
            QCOMPARE(d->jointHonorificChoices()[2]->value(), 15);
            QCOMPARE(d->jointHonorificChoices()[0]->value(), 0);
            QVERIFY(!d->isChanged());
            d->cancelButton()->click();
        });
        m_fx->window()->runCommandFromMainWindow(u"p07"_s);
        QVERIFY(m_windows.empty());
        // The sender is kept once, in the user's settings, for every layout.
        QCOMPARE(platform::readSetting(platform::userkeys::kSenderName), u"山本花子"_s);

        // Another slot decided with only its memo typed keeps the rest of its text exactly: no switch written.
        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            type(d->generalGrid(), 1, 1, u"memo"_s);
            d->decideButton()->click();
        });
        m_fx->window()->runCommandFromMainWindow(u"p08"_s);
        QVERIFY(m_windows.empty());
        QVERIFY(slot8.startsWith(u"\r\n"_s)); // its memo was empty
        QCOMPARE(storedSettings(m_fx->data()).layouts[7].headerText, u"memo"_s + slot8);
    }

    // The postcard tab read and typed as a user does: an item is named by its heading beside its number,
    // typing its number (in either width) chooses it, no item text is cut, the joint names' boxes stand in
    // columns, and the sender's address and name take Japanese while its postal code and phone do not.
    void postcardTabReadsAndTypes()
    {
        expectDialog<LayoutDialog>([&](LayoutDialog *d) {
            d->show(); // the hook stands for the window's own loop, so the window is shown here
            QVERIFY(QTest::qWaitForWindowExposed(d));
            d->tabs()->setCurrentIndex(2);
            QSpinBox *item = d->honorificItemChoice();
            QCOMPARE(item->text(), u"なし"_s);
            item->setValue(9);
            QCOMPARE(item->text(), u"文字９（かな）"_s);
            const std::pair<QString, int> typed[] = {{u"12"_s, 12}, {u"１３"_s, 13}, {u"文字２"_s, 2}};
            for (const auto &[keys, value] : typed) {
                item->selectAll();
                for (const QChar c : keys) // full-width too, as the keyboard sends it with the input method off
                    QTest::sendKeyEvent(QTest::Click, item, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QCOMPARE(item->value(), value);
            }
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason); // Tab to the next control
            QCoreApplication::sendEvent(item, &leave);
            QCOMPARE(item->text(), u"文字２（登録形態）"_s);

            std::vector<QSpinBox *> boxes{item};
            boxes.insert(boxes.end(), d->jointNameChoices().begin(), d->jointNameChoices().end());
            boxes.insert(boxes.end(), d->jointHonorificChoices().begin(), d->jointHonorificChoices().end());
            for (QSpinBox *box : boxes) {
                const QLineEdit *line = box->findChild<QLineEdit *>();
                QVERIFY(line);
                for (int v = box->minimum(); v <= box->maximum(); ++v) {
                    box->setValue(v);
                    QVERIFY2(line->width() >= line->fontMetrics().horizontalAdvance(box->text()),
                             qPrintable(box->objectName() + u": "_s + box->text()));
                }
            }
            for (const std::vector<QSpinBox *> *column : {&d->jointNameChoices(), &d->jointHonorificChoices()})
                for (QSpinBox *box : *column)
                    QCOMPARE(box->mapTo(d, QPoint()).x(), column->front()->mapTo(d, QPoint()).x());

            const bool japanese[] = {false, true, true, false}; // postal code, address, name, phone
            for (size_t i = 0; i < d->senderFields().size(); ++i)
                QCOMPARE(d->senderFields()[i]->testAttribute(Qt::WA_InputMethodEnabled), japanese[i]);
            d->done(QDialog::Rejected);
        });
        m_fx->window()->runCommandFromMainWindow(u"p07"_s);
        QVERIFY(m_windows.empty());
    }

    // A save that fails (another program holds the file) keeps the dialog open with the user's values and
    // the settings in force as stored; 取消 then leaves them so.
    void failedSaveKeepsStoredSettings()
    {
        const storage::PrintSettings before = m_fx->data().print;
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER),
                     {m_fx->data().databasePath(0), m_fx->data().password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        expectDialog<PrintSettingsDialog>([this, &before](PrintSettingsDialog *d) {
            expectDialog<LayoutDialog>([this, &before](LayoutDialog *l) {
                type(l->generalGrid(), 1, 1, u"layout memo"_s);
                platform::testing::queueAnswer(Answer::No); // no retry
                l->decideButton()->click();
                QVERIFY(l->isVisible());
                QCOMPARE(m_fx->data().print, before);
                platform::testing::queueAnswer(Answer::Yes); // close without saving
                l->cancelButton()->click();
                QVERIFY(!l->isVisible());
            });
            d->layoutGrid()->clickCell(2, 1);
            d->commonGrid()->clickCell(1, PrintSettingsDialog::ZipDigitsRow);
            platform::testing::queueAnswer(Answer::No); // no retry
            d->decideButton()->click();
            QVERIFY(d->isVisible());
            QCOMPARE(d->commonGrid()->text(1, PrintSettingsDialog::ZipDigitsRow), u"0"_s);
            QCOMPARE(m_fx->data().print, before);
            platform::testing::queueAnswer(Answer::Yes);
            d->cancelButton()->click();
            QVERIFY(!d->isVisible());
        });
        run(u"prs"_s);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));

        QCOMPARE(m_fx->data().print, before);
        QCOMPARE(storedSettings(m_fx->data()), before);
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].text, platform::fileErrorText(u"保存"_s));
        QCOMPARE(shown[1].title, u"■ 印刷値一覧設定 ■"_s);
        QCOMPARE(shown[1].text, questionText(u"印刷値"_s));
        QCOMPARE(shown[2].text, platform::fileErrorText(u"保存"_s));
        QCOMPARE(shown[3].title, kSettingsTitle);
        QCOMPARE(shown[3].text, questionText(u"印刷値データ"_s));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // The closing question after only a switch was toggled, and the question before the detailed settings
    // with its three answers.
    void questions()
    {
        const storage::PrintSettings before = m_fx->data().print;
        expectDialog<PrintSettingsDialog>([this, &before](PrintSettingsDialog *d) {
            d->commonGrid()->clickCell(1, PrintSettingsDialog::ZipDigitsRow);
            platform::testing::queueAnswer(Answer::No);
            d->cancelButton()->click();
            QVERIFY(d->isVisible());

            // Cancel: no detailed dialog.
            platform::testing::queueAnswer(Answer::Cancel);
            d->layoutGrid()->clickCell(2, 2);
            // No: the detailed dialog of the row, the common values neither saved nor in force.
            expectDialog<LayoutDialog>([](LayoutDialog *l) {
                QCOMPARE(l->slot(), 2);
                l->cancelButton()->click();
            });
            platform::testing::queueAnswer(Answer::No);
            d->layoutGrid()->clickCell(2, 2);
            QCOMPARE(m_fx->data().print, before);
            QVERIFY(d->isChanged());
            // Yes: saved first, then the detailed dialog.
            expectDialog<LayoutDialog>([](LayoutDialog *l) {
                QCOMPARE(l->slot(), 5);
                l->cancelButton()->click();
            });
            platform::testing::queueAnswer(Answer::Yes);
            d->layoutGrid()->clickCell(2, 5);
            QVERIFY(!d->isChanged());
            QCOMPARE(m_fx->data().print.zipDigitsOnly, qint16(0));
            d->cancelButton()->click(); // nothing changed since: no question
            QVERIFY(!d->isVisible());
        });
        run(u"prs"_s);

        QCOMPARE(storedSettings(m_fx->data()).zipDigitsOnly, qint16(0));
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].title, kSettingsTitle);
        QCOMPARE(shown[0].text, questionText(u"印刷値データ"_s));
        QCOMPARE(shown[0].buttons, platform::Buttons::YesNo);
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(shown[i].title, kSettingsTitle);
            QCOMPARE(shown[i].kind, platform::MessageKind::Question);
            QCOMPARE(shown[i].text, u"印刷値が変更されています。\r\r詳細設定前に保存しますか？"_s);
            QCOMPARE(shown[i].buttons, platform::Buttons::YesNoCancel);
        }
    }

    // Unsaved edits of the current customer file are asked about first: Cancel opens nothing, No opens the
    // dialog and keeps the edits unsaved. Help shows the dialog's page.
    void unsavedCustomerAskedFirst()
    {
        m_fx->session().editState().setModified(true);
        platform::testing::queueAnswer(Answer::Cancel);
        run(u"prs"_s);
        expectDialog<PrintSettingsDialog>([](PrintSettingsDialog *d) {
            d->helpButton()->click();
            QVERIFY(shell::testing::helpWindow());
            QCOMPARE(shell::testing::helpWindow()->currentTopic(), u"prs"_s);
            d->cancelButton()->click();
        });
        platform::testing::queueAnswer(Answer::No);
        shell::testing::setHelpFolder(QStringLiteral(KURAMASU_HELP));
        run(u"prs"_s);
        shell::testing::setHelpFolder(QString());
        if (auto *w = shell::testing::helpWindow())
            w->close();
        QVERIFY(m_fx->session().editState().isModified());
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        for (const platform::Message &m : shown) {
            QCOMPARE(m.title, u"■ 保存 ■"_s);
            QCOMPARE(m.text, u"保存されていません。\r保存しますか？"_s);
        }
    }

    // A common font name longer than the stored field is refused with a message and the name before stays;
    // the elements' fonts may be any of the printer's; no printer font is the printer error.
    void fontNames()
    {
        QStringList offered;
        expectDialog<PrintSettingsDialog>([this, &offered](PrintSettingsDialog *d) {
            grid::Grid *common = d->commonGrid();
            type(common, 1, PrintSettingsDialog::FontRow, u"A Rather Long Family"_s);
            QCOMPARE(common->text(1, PrintSettingsDialog::FontRow), u"ＭＳ Ｐゴシック"_s);
            type(common, 1, PrintSettingsDialog::FontRow, u"Twelve chars"_s);
            QCOMPARE(common->text(1, PrintSettingsDialog::FontRow), u"Twelve chars"_s);
            // Honorifics and names hold 40 characters.
            type(common, 1, PrintSettingsDialog::Honorific1Row, QString(45, u'x'));
            QCOMPARE(common->text(1, PrintSettingsDialog::Honorific1Row), QString(40, u'x'));

            expectDialog<LayoutDialog>([this, &offered](LayoutDialog *l) {
                grid::Grid *elements = l->elementGrid();
                shell::testing::setPrinterFonts(QStringList{u"IPAGothic"_s, u"A Rather Long Family"_s});
                expectFontChoice(u"A Rather Long Family"_s, &offered);
                elements->clickCell(LayoutDialog::FontButtonCol, 3);
                QCOMPARE(elements->text(LayoutDialog::FontCol, 3), u"A Rather Long Family"_s);
                shell::testing::setPrinterFonts(QStringList());
                elements->clickCell(LayoutDialog::FontButtonCol, 4);
                QCOMPARE(elements->text(LayoutDialog::FontCol, 4), QString());
                platform::testing::queueAnswer(Answer::Yes);
                l->cancelButton()->click();
            });
            platform::testing::queueAnswer(Answer::No);
            d->layoutGrid()->clickCell(2, 3);
            d->decideButton()->click();
        });
        run(u"prs"_s);

        QCOMPARE(offered, (QStringList{u"IPAGothic"_s, u"A Rather Long Family"_s, u"＜共通フォント＞"_s}));
        QCOMPARE(storedSettings(m_fx->data()).commonFont, u"Twelve chars"_s);
        QCOMPARE(storedSettings(m_fx->data()).honorifics[0], QString(40, u'x'));
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[0].title, kSettingsTitle);
        QCOMPARE(shown[0].text,
                 u"共通フォント名は１２文字以内で指定してください。\r\r「A Rather Long Family」は使用できません。"_s);
        QCOMPARE(shown[2].kind, platform::MessageKind::Error);
        QCOMPARE(shown[2].title, u"■ プリンタエラー ■"_s);
        QCOMPARE(shown[2].text,
                 u"プリンタエラーが発生しました。\r\rプリンタの設定及びプリンタの状態等をご確認ください。"_s);
        QCOMPARE(shown[3].text, questionText(u"印刷値"_s));
    }
};

QTEST_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
