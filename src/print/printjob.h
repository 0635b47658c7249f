#pragma once

#include "engine.h"
#include "textroom.h"

#include "platform/message.h"
#include "platform/progress.h"
#include "storage/capacity.h"
#include "storage/config.h"
#include "storage/printlayout.h"
#include "storage/printsettings.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One print or preview request and its run: layout, paper, page count and limit, the document, the
// composition of the slot's pages and the page-count check.
namespace print {

struct InfoSheet;

enum class JobOutput { Printer, Preview };
enum class JobSource { CustomerList, Extraction };
enum class JobOrigin { MainWindow, PreviewWindow, LayoutDialog };

struct PrintJob
{
    bool continueFlag = true; // cleared by the progress window's cancel button
    JobOutput output = JobOutput::Preview;
    JobSource source = JobSource::CustomerList;
    JobOrigin origin = JobOrigin::MainWindow;
    int slot = 1;
    int firstRow = 1;
    int lastRow = 1;
    int copies = 1;
    int startPosition = 1;
    bool ignoreLayoutPaper = false; // keep the printer's paper and orientation
    QString headerText;
    QString elementText;
    int pageCount = 0;
};

// What a job prints from: the names in the title, the class's item definitions and one text per source
// row with its 75 values (the list line, or the extraction row's values joined the same way).
struct PrintData
{
    QString className;
    QString groupName;
    storage::ItemDefinitions items;
    std::vector<QString> rows;
    // The user's own postal code, address, name and phone, printed on postcards whose layout asks for it.
    struct Sender
    {
        QString zip;
        QString address;
        QString name;
        QString phone;
        bool isEmpty() const { return zip.isEmpty() && address.isEmpty() && name.isEmpty() && phone.isEmpty(); }
    } sender;
    // The information sheet (slot 2) prints this customer file and none of the rows.
    std::shared_ptr<const InfoSheet> infoSheet;
};

// How a job meets the user interface. yield lets the window paint and the cancel button work (never user
// input into the main window); progress drives the progress bar of printer output; pause waits.
struct JobHooks
{
    std::function<void()> yield;
    platform::ProgressCallback progress;
    std::function<void(int milliseconds)> pause;
    // 0: yield after every element. Otherwise yield after an element only when this many milliseconds
    // passed since the last yield: a window repaints and a click arrives as promptly, without paying for
    // an event-loop pass per element. The continue flag is read after every element either way.
    int yieldIntervalMs = 0;
    // The job's messages (the page limit, a printer error, a page count that came out differently), in the
    // order they arise; the user interface shows them (platform::askMessage). Without it they are dropped.
    platform::Ask notify;
};

// Runs a whole job on `engine`. Printer output is composed into a recording first and handed to the engine
// only when composition finished, so a cancelled job prints nothing, also when it is cancelled in the
// pause after the last page. A layout with nothing to print says so and begins no document. Unreadable layout texts are replaced
// by the slot's defaults in the job and in `settings`. Messages go to hooks.notify; the job shows nothing.
// Returns true when the document was completed (false: cancelled, printer error, or no such layout).
bool runPrintJob(PrintJob &job, PrintEngine &engine, const PrintData &data, storage::PrintSettings &settings,
                 const JobHooks &hooks = {});

inline constexpr int kMaxPrintPages = storage::kLimits.maxPrintPages;

// The messages of a job run.
QString pageLimitText(int limit);
QString pageCountWarningText();
QString printerErrorText();
// The layout of `layoutName` has no element set to print.
QString nothingToPrintText(const QString &layoutName);
// Whether any element of a layout of `kind` would draw something: a text set to print, or a rule or a
// picture that is not switched off.
bool layoutPrintsSomething(storage::LayoutKind kind, const std::vector<storage::PrintElement> &elements);

// The shared drawing primitives of every layout, in the layout's page coordinates.
class Composer
{
public:
    Composer(PrintEngine &engine, PrintJob &job, const JobHooks &hooks, const QString &commonFont);

    double originX = 0;
    double originY = 0;

    enum class Part { Font, Text, Both };
    // Draws `text` in the element's box: the first character of the alignment decides x ("左", "右",
    // otherwise centred), the last one y ("上", "下", otherwise centred). Page 0: not bound to a page.
    // With a room (textRooms, in the layout's coordinates and moved as the element is moved) the text keeps
    // inside it: one wider than the room is drawn smaller, down to kSmallestTextPt, and only then wrapped
    // within the room's height, the last line that fits ending in "…" when even that is not enough. A text
    // whose element lies off the paper is not drawn; it counts as spilling onto a further page.
    // Returns the continue flag.
    bool drawElementText(const storage::PrintElement &e, const QString &text, const QString &alignment, int page,
                         Part part = Part::Both, const QRectF *room = nullptr);
    // The element as textRooms sees it: used when set to print, one line in its own font.
    TextSlot textSlot(const storage::PrintElement &e, bool alignRight);
    // The paper in the layout's coordinates.
    QRectF paperArea() const;
    bool drawRule(const storage::PrintElement &e, const QString &lineWidthName, double y);
    void drawBox(double x1, double y1, double x2, double y2, const QColor &pen, const QColor &fill, bool filled,
                 double penWidth);
    bool drawElementPicture(const storage::PrintElement &e, const QString &file, double scale, int page);
    void setElementFont(const storage::PrintElement &e);

    bool yieldAndContinue();
    // The progress of printer output: the job's pages and one more for handing them to the printer, a step
    // per page, and the end after a short pause so that the last step shows. Nothing for other output.
    void progressStart();
    void progressPage();
    void progressEnd();
    PrintEngine &engine() { return m_engine; }
    PrintJob &job() { return m_job; }
    const JobHooks &hooks() const { return m_hooks; }

private:
    // The text's width as the job places it (bold 5 % wider).
    double placedWidth(const QString &text) const;
    QStringList wrapped(const QString &text, double width) const;
    void drawFitted(const QString &text, const QSizeF &measured, const QString &alignment, double x1, double x2,
                    double y1, double y2, const QRectF &room, const QColor &colour);

    PrintEngine &m_engine;
    PrintJob &m_job;
    const JobHooks &m_hooks;
    QString m_commonFont;
    QElapsedTimer m_sinceYield;
};

// The printed form of field `field` of a source row (0: the row number, 1..75 the list line's fields),
// and its alignment.
struct PrintedValue
{
    QString text;
    QString alignment;
};
PrintedValue printValueText(int field, const QString &raw, const storage::ItemDefinitions &items);
// The heading of field 1..75: the class's item heading, or the list screen's heading of the update date,
// the history row count and the history total.
QString printFieldHeading(int field, const storage::ItemDefinitions &items);

// The list print of slot 1 on a begun document. Returns true when every page was composed.
bool composeList(Composer &composer, const storage::ListLayoutHeader &header,
                 const std::vector<storage::PrintElement> &elements, const PrintData &data);

// Labels and postcards (slots 3..14): labels per sheet (across × down, each at least 1), the start position
// a job uses (one beyond the sheet starts at 1 again) and the number of sheets for `rows` rows.
int labelsPerSheet(const storage::LabelLayoutHeader &header);
int labelStartPosition(int startPosition, const storage::LabelLayoutHeader &header);
int labelPageCount(int rows, int startPosition, const storage::LabelLayoutHeader &header);
// Where a postcard prints its sender, in the card's millimetres: the lower left, clear of the address.
inline constexpr QRectF kSenderArea{6, 96, 38, 46};
// Composes the job's rows label by label from its start position on a begun document. Previews draw the
// label outlines and, on postcard paper, the postal-code frame when the settings ask for them.
bool composeLabels(Composer &composer, const storage::LabelLayoutHeader &header,
                   const std::vector<storage::PrintElement> &elements, const PrintData &data,
                   const storage::PrintSettings &settings);

} // namespace print
