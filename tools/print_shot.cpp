// Renders the print start dialog (printer and preview), the preview window (whole page and 100 %, a list
// and a postcard with its postal-code frame), the progress window, and writes a postcard PDF, a label
// sheet PDF and PDFs of a list, labels and postcards with long values (drawn smaller and wrapped to keep
// to their places), the postcards of the address kinds Japanese users send (a long address with its
// building, a company and its contact person, joint names, an honorific of the customer's own, the sender)
// vertically and across, and one page of every label sheet sold for printers filled with customers, so
// that their look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/print_shot OUTDIR
#include "print/pdfengine.h"
#include "print/printjob.h"
#include "print/recordingengine.h"
#include "features/printing/printpreview.h"
#include "features/printing/printprogress.h"
#include "features/printing/printstartdialog.h"
#include "storage/customer.h"
#include "storage/printlayout.h"
#include "storage/values.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {

// The window stays shown afterwards, so a caller can change it and save it again. The result is
// false when the file can't be written.
bool save(QWidget *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    return w->grab().save(path);
}

print::PrintData customers()
{
    const QStringList names = {u"佐藤 太郎"_s, u"鈴木 花子"_s, u"高橋 一郎"_s, u"田中 美咲"_s, u"伊藤 健太"_s};
    print::PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.groupName = u"本店"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (int n = 0; n < 15; ++n) {
        // Creates the full number of empty cells, so that the fixed indexes below are valid and
        // items not filled in stay blank.
        QStringList cells(storage::kBasicItems);
        cells[0] = QString::number(n + 1);
        // The two numbers vary with the row: for n = 12 they are 2 and 22. The first wraps after
        // ten rows, the second keeps rising and so keeps the codes distinct.
        cells[2] = u"〒１６%1－００%2"_s.arg(storage::fullWidthDigits(n % 10)).arg(storage::fullWidthDigits(10 + n));
        cells[3] = u"東京都新宿区西新宿２－８－１"_s;
        cells[4] = u"新宿ビル%1階"_s.arg(n + 1);
        cells[5] = u"株式会社みどり商事"_s;
        cells[6] = u"営業部"_s;
        // Five names serve fifteen rows, so row 6 starts again with the first name.
        cells[7] = names[n % names.size()];
        cells[36] = QString::number(1000 * n);
        data.rows.push_back(storage::buildListLine(cells, 20241201, n, QString()));
    }
    return data;
}

// Every text item long, as a user's real addresses and company names can be.
print::PrintData longCustomers()
{
    print::PrintData data = customers();
    for (QString &line : data.rows) {
        QStringList cells = storage::splitClip(line, storage::ClipForm::Row, 75).cells.mid(0, storage::kBasicItems);
        for (int i = 3; i < storage::kStringItems; ++i)
            cells[i] = cells[i].repeated(i % 3 + 2);
        cells[3] = u"東京都新宿区西新宿二丁目八番一号新宿ＮＳビルディング南館三十五階"_s;
        cells[5] = u"株式会社みどり商事ホールディングス関東支社営業本部第二営業部"_s;
        line = storage::buildListLine(cells, 20241201, 12, QString());
    }
    return data;
}

// The postcards: text items 3 postal code, 4 and 5 the address, 6 company, 7 department, 8 person,
// 9 the customer's own honorific, 10..12 joint names and 13..15 their honorifics.
struct Addressee
{
    QString zip;
    QString address;
    QString building;
    QString company;
    QString department;
    QString person;
    QString honorific = {};
    QStringList joint = {};
    QStringList jointOwn = {};
};

print::PrintData addressees()
{
    const QList<Addressee> rows = {
        {u"157-0066"_s, u"東京都世田谷区成城3丁目12番25号"_s, u"成城グリーンハイツ203号室"_s, QString(), QString(),
         u"山田 太郎"_s},
        {u"530-0001"_s, u"大阪府大阪市北区梅田1-2-3"_s, u"梅田スカイビル　タワーウエスト35階"_s,
         u"株式会社みどり商事"_s, u"営業部"_s, u"鈴木 花子"_s},
        {u"060-0001"_s, u"北海道札幌市中央区北一条西10丁目1番地"_s, QString(), QString(), QString(), u"佐藤 一郎"_s,
         QString(), {u"花子"_s, u"佐藤 健太"_s, u"美咲"_s}, {QString(), u"くん"_s, u"ちゃん"_s}},
        {u"980-0811"_s, u"宮城県仙台市青葉区一番町4－1－25（東二番丁スクエア）"_s, u"ＡＢＣショッピングセンター〜別館…"_s,
         u"医療法人 さくら会"_s, QString(), u"伊藤 健一"_s, u"先生"_s},
        {u"100-0005"_s, u"東京都千代田区丸の内二丁目7-2"_s, QString(), u"株式会社ＫＲＭ"_s, QString(), QString()},
    };
    print::PrintData data;
    data.className = u"＜クラス－１＞"_s;
    data.items = storage::defaultItemDefinitions(1);
    for (const Addressee &a : rows) {
        QStringList cells(storage::kBasicItems);
        cells[2] = a.zip;
        cells[3] = a.address;
        cells[4] = a.building;
        cells[5] = a.company;
        cells[6] = a.department;
        cells[7] = a.person;
        cells[8] = a.honorific;
        for (qsizetype i = 0; i < a.joint.size(); ++i)
            cells[9 + i] = a.joint[i];
        for (qsizetype i = 0; i < a.jointOwn.size(); ++i)
            cells[12 + i] = a.jointOwn[i];
        data.rows.push_back(storage::buildListLine(cells, 20241201, 0, QString()));
    }
    data.sender = {u"160-0023"_s, u"東京都新宿区西新宿1丁目2番3号 クラマスビル5階"_s, u"クラマス商店 山本 一郎"_s,
                   u"03-1234-5678"_s};
    return data;
}

// The postcard slot in vertical type or across, with kanji numerals, the customer's own honorific (item 9),
// joint names (items 10..12, their honorifics 13..15) and the sender.
storage::LabelLayoutHeader addressHeader(bool vertical)
{
    storage::LabelLayoutHeader h = storage::parseLabelHeader(storage::defaultHeaderText(6));
    h.vertical = vertical ? 1 : 0;
    h.kanjiNumerals = vertical ? 1 : 0;
    h.tensWithJu = 1;
    h.honorificItem = 9;
    h.printSender = 1;
    h.jointName1 = 10;
    h.jointName2 = 11;
    h.jointName3 = 12;
    h.jointHonorific1 = 13;
    h.jointHonorific2 = 14;
    h.jointHonorific3 = 15;
    return h;
}

// Builds a job for rows 1 to the given count, both included, with the default texts of the slot.
// The start position keeps its default, and label jobs set it afterwards.
print::PrintJob job(int slot, int rows, print::JobOutput output)
{
    print::PrintJob j;
    j.slot = slot;
    j.output = output;
    j.firstRow = 1;
    j.lastRow = rows;
    j.headerText = storage::defaultHeaderText(slot);
    j.elementText = storage::defaultElementText(slot);
    return j;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    storage::PrintSettings settings = storage::defaultPrintSettings();
    const print::PrintData data = customers();

    shell::PrintStartOptions o;
    for (int slot = 1; slot <= 10; ++slot)
        o.layoutNames << settings.layouts[size_t(slot - 1)].name;
    o.rowCount = 1234;
    o.currentRow = 17;
    o.destinations = {u"事務所のプリンタ"_s, u"PDFファイル"_s};
    shell::PrintStartDialog printer(o);
    bool ok = save(&printer, out.filePath(u"start_printer.png"_s));
    o.preview = true;
    o.fromExtraction = true;
    o.rememberedKind = 6;
    shell::PrintStartDialog preview(o);
    ok = save(&preview, out.filePath(u"start_preview.png"_s)) && ok;

    print::RecordingEngine list;
    print::PrintJob listJob = job(1, 15, print::JobOutput::Preview);
    ok = print::runPrintJob(listJob, list, data, settings) && ok;
    shell::PrintPreviewWindow whole(&list, true, 0);
    whole.resize(1100, 760);
    ok = save(&whole, out.filePath(u"preview_whole.png"_s)) && ok;
    whole.setZoomIndex(5);
    whole.pageButton(u"p11"_s);
    ok = save(&whole, out.filePath(u"preview_100.png"_s)) && ok;

    print::RecordingEngine card;
    print::PrintJob cardJob = job(6, 1, print::JobOutput::Preview);
    ok = print::runPrintJob(cardJob, card, data, settings) && ok;
    shell::PrintPreviewWindow postcard(&card, true, 0);
    postcard.resize(800, 700);
    ok = save(&postcard, out.filePath(u"preview_postcard.png"_s)) && ok;

    print::RecordingEngine labels;
    print::PrintJob labelJob = job(3, 9, print::JobOutput::Preview);
    labelJob.startPosition = 3;
    ok = print::runPrintJob(labelJob, labels, data, settings) && ok;
    shell::PrintPreviewWindow sheet(&labels, true, 0);
    sheet.resize(800, 900);
    ok = save(&sheet, out.filePath(u"preview_labels.png"_s)) && ok;

    print::PrintJob progressJob;
    shell::PrintProgressWindow progress(progressJob);
    progress.progressBar()->setRange(0, 10);
    progress.progressBar()->setValue(4);
    ok = save(&progress, out.filePath(u"progress.png"_s)) && ok;

    print::PdfEngine cardPdf(out.filePath(u"postcards.pdf"_s));
    print::PrintJob cardPrint = job(6, 3, print::JobOutput::Printer);
    ok = print::runPrintJob(cardPrint, cardPdf, data, settings) && ok;
    print::PdfEngine labelPdf(out.filePath(u"labels.pdf"_s));
    print::PrintJob labelPrint = job(3, 15, print::JobOutput::Printer);
    labelPrint.startPosition = 3;
    ok = print::runPrintJob(labelPrint, labelPdf, data, settings) && ok;

    const print::PrintData longData = longCustomers();
    for (const int slot : {1, 3, 6}) {
        print::PdfEngine longPdf(out.filePath(u"long_values_%1.pdf"_s.arg(slot)));
        print::PrintJob longPrint = job(slot, slot == 6 ? 2 : 4, print::JobOutput::Printer);
        ok = print::runPrintJob(longPrint, longPdf, longData, settings) && ok;
    }

    const print::PrintData cards = addressees();
    // As printed, and as the preview shows them: with the card's postal-code frame. The third kind keeps
    // the numbers' digits, two of them side by side (縦中横), and sets Latin letters upright.
    storage::LabelLayoutHeader digits = addressHeader(true);
    digits.kanjiNumerals = 0;
    digits.twoDigitsAcross = 1;
    digits.latinUpright = 1;
    const std::pair<QString, storage::LabelLayoutHeader> kinds[] = {
        {u"vertical"_s, addressHeader(true)}, {u"across"_s, addressHeader(false)}, {u"vertical_digits"_s, digits}};
    for (const auto &[kind, header] : kinds) {
        for (const auto output : {print::JobOutput::Printer, print::JobOutput::Preview}) {
            const QString name =
                u"address_%1%2.pdf"_s.arg(kind, output == print::JobOutput::Preview ? u"_frame"_s : QString());
            print::PdfEngine pdf(out.filePath(name));
            print::PrintJob cardsJob = job(6, int(cards.rows.size()), output);
            cardsJob.headerText = storage::formatHeader(header.values());
            ok = print::runPrintJob(cardsJob, pdf, cards, settings) && ok;
        }
    }
    // One sheet of each kind, every label filled with the customers again and again, with the label outlines
    // the preview draws.
    print::PrintData many = customers();
    while (many.rows.size() < 44)
        many.rows.insert(many.rows.end(), data.rows.begin(), data.rows.end());
    for (const storage::LabelSheet &kind : storage::labelSheets()) {
        const storage::LabelLayoutHeader h =
            storage::withLabelSheet(storage::parseLabelHeader(storage::defaultHeaderText(3)), kind);
        print::PdfEngine pdf(out.filePath(u"sheet_%1.pdf"_s.arg(h.across * h.down)));
        print::PrintJob sheetJob = job(3, h.across * h.down, print::JobOutput::Preview);
        sheetJob.headerText = storage::formatHeader(h.values());
        ok = print::runPrintJob(sheetJob, pdf, many, settings) && ok;
    }
    return ok ? 0 : 1;
}
