/*
 * Finds the help pages on disk and shows them in one reusable window with a searchable contents
 * list beside the page. A request goes through showHelp, which checks the folder and the page
 * before it reuses or creates the window and passes it the topic. The topic code ties everything
 * together: it builds the page's file name, is stored in the contents row and is remembered as the
 * current topic. Typing in the search field filters the contents by page text, while Enter steps
 * through the matches in the open page.
 */
#include "help.h"

#include "limits.h"
#include "versionwindow.h"

#include "platform/installdirs.h"
#include "platform/message.h"
#include "platform/widgets.h"
#include "storage/textcompare.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// Process-wide (platform/processwide.h): help is opened from every window, so the folder it looks in and
// its one window are the program's, not a session's.
QString &helpFolderOverride()
{
    static QString folder;
    return folder;
}

QString &helpProgramFolder()
{
    static QString folder;
    return folder;
}

// A QPointer, because the window deletes itself when closed; the pointer then becomes null and the
// next request creates a new window.
QPointer<HelpWindow> &currentWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

QString helpTitle()
{
    return u"ヘルプ"_s;
}

// A page that can't be opened reads as empty text, which the callers treat as a page without a
// title or any matching words.
QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Drops the markup, so that a search for "body" finds the word on the page and not the tag.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Help is searched as the program's find and conditions compare: regardless of width, kana type and case,
// so that "ＣＳＶ" finds what "csv" finds.
bool containsFolded(const QString &text, const QString &what)
{
    return storage::text::fold(text).contains(storage::text::fold(what));
}

// Where the text as folded starts and ends in the text as written: each character with the voicing or
// combining marks after it folds as one piece ("ｶﾞ" to "が"), so every folded character knows its piece.
struct FoldedText
{
    QString folded;
    QList<qsizetype> pieceStart; // per folded character
    QList<qsizetype> pieceEnd;
};

// Folds piece by piece and notes for each folded character where its piece lies in the source. In
// "aｶﾞb" the pieces span 0-1, 1-3 and 3-4; with "ｶﾞ" folding to "が", pieceStart is 0, 1, 3 and
// pieceEnd 1, 3, 4. The ends are exclusive, and both lists stay as long as the folded text.
FoldedText foldWithPositions(const QString &text)
{
    FoldedText out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i + 1;
        // A surrogate pair is one character and must not be split between two pieces.
        if (text[i].isHighSurrogate() && end < text.size() && text[end].isLowSurrogate())
            ++end;
        while (end < text.size()
               && (text[end].category() == QChar::Mark_NonSpacing || text[end] == u'\uFF9E' || text[end] == u'\uFF9F'))
            ++end;
        const QString piece = storage::text::fold(QStringView(text).mid(i, end - i));
        for (qsizetype k = 0; k < piece.size(); ++k) {
            out.pieceStart.append(i);
            out.pieceEnd.append(end);
        }
        out.folded += piece;
        i = end;
    }
    return out;
}

} // namespace

// The order here is the order of the contents list. The titles are fallbacks for pages that have
// no title of their own.
const QList<HelpTopic> &helpTopics()
{
    static const QList<HelpTopic> topics = {
        {u"fst"_s, u"初期メニュ"_s},
        {u"aas"_s, u"一覧選択"_s},
        {u"aab"_s, u"基本入力"_s},
        {u"aah"_s, u"履歴入力"_s},
        {u"aai"_s, u"画像表示"_s},
        {u"aae"_s, u"拡張入力"_s},
        {u"flx"_s, u"顧客ファイル複数選択"_s},
        {u"fnd"_s, u"検索"_s},
        {u"srt"_s, u"並べ替え"_s},
        {u"sch"_s, u"条件検索"_s},
        {u"scs"_s, u"条件検索設定"_s},
        {u"scf"_s, u"条件抽出"_s},
        {u"chg"_s, u"一覧変更"_s},
        {u"msc"_s, u"マスタ呼出"_s},
        {u"mse"_s, u"マスタ編集"_s},
        {u"ini"_s, u"初期値設定"_s},
        {u"hed"_s, u"項目設定"_s},
        {u"hdm"_s, u"項目移動"_s},
        {u"prs"_s, u"印刷値設定"_s},
        {u"px1"_s, u"印刷値一覧設定"_s},
        {u"px2"_s, u"印刷値情報設定"_s},
        {u"px3"_s, u"印刷値書式設定"_s},
        {u"pra"_s, u"印刷"_s},
        {u"prv"_s, u"印刷プレビュ"_s},
        {u"tio"_s, u"テキスト入出力"_s},
    };
    return topics;
}

QString helpFolderName()
{
    return u"mlx30-help"_s;
}

// "fnd" gives "mlx30fnd.htm". The link pattern in the HelpWindow constructor spells out the same
// form, so the two must change together.
QString helpPageName(const QString &topic)
{
    return u"mlx30"_s + topic + u".htm"_s;
}

// The folder name is appended without a separator, so programFolder has to end with its slash.
void setHelpProgramFolder(const QString &programFolder)
{
    helpProgramFolder() = programFolder;
}

QString helpFolder()
{
    // An override that is not a folder gives an empty result; the usual places are not tried
    // instead.
    if (!helpFolderOverride().isEmpty())
        return QFileInfo(helpFolderOverride()).isDir() ? helpFolderOverride() : QString();
    QStringList candidates;
    if (!helpProgramFolder().isEmpty())
        candidates << helpProgramFolder() + helpFolderName();
    // Beside the executable in a build tree, in share/kuramasu when installed.
    candidates << platform::installedDataFolder(QCoreApplication::applicationDirPath()) + helpFolderName();
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

QString helpPageTitle(const QString &path)
{
    // The lazy match stops at the first closing tag, and the dot also matches line breaks, so a
    // title spread over several lines is found.
    static const QRegularExpression title(u"<title>(.*?)</title>"_s,
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(readPage(path));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void showHelp(const QString &topic)
{
    const QString folder = helpFolder();
    if (folder.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, helpTitle(),
                      u"ヘルプファイル（「"_s + helpFolderName() + u"」）が見つかりません。\r\r"_s
                          + productVersionTitle() + u"を再インストールしてください。"_s);
        return;
    }
    // The file decides, not helpTopics: a page outside that list still opens, only without a row
    // in the contents.
    if (!QFileInfo(folder + u'/' + helpPageName(topic)).isFile()) {
        platform::ask(platform::MessageKind::Warning, helpTitle(),
                      u"ヘルプファイル（「"_s + helpFolderName() + u"」）に、トピック（「"_s + helpPageName(topic)
                          + u"」）が見つかりません。"_s);
        return;
    }
    // A window opened while a modal dialog runs would take no input, so the help then belongs to that
    // dialog; otherwise it stands on its own.
    QWidget *host = QApplication::activeModalWidget();
    QPointer<HelpWindow> &window = currentWindow();
    if (window && (window->parentWidget() != host || window->folder() != folder)) {
        // Without a modal dialog, a window that shows the right folder is kept even if its parent
        // differs.
        if (host || window->folder() != folder) {
            window->close();
            // Deletion on close is deferred, so the pointer would still be set here; clearing it
            // makes the block below create the replacement at once.
            window = nullptr;
        }
    }
    if (!window) {
        // The window the user asked from stays in sight: the help opens beside it.
        const QWidget *owner = host ? host : QApplication::activeWindow();
        window = new HelpWindow(folder, host);
        window->setAttribute(Qt::WA_DeleteOnClose);
        platform::placeBeside(window, owner);
    }
    window->showTopic(topic);
    window->show();
    // A reused window may be visible already but behind others, where show alone would not bring
    // it forward.
    window->raise();
    window->activateWindow();
}

HelpWindow::HelpWindow(const QString &folder, QWidget *parent) : QWidget(parent, Qt::Window), m_folder(folder)
{
    setObjectName(u"helpWindow"_s);
    setWindowTitle(platform::titled(productVersionTitle() + u" "_s + helpTitle()));
    setWindowIcon(programIcon());

    auto *splitter = new QSplitter(this);
    auto *side = new QWidget(splitter);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(u"キーワード検索(&K)"_s, side));
    m_search = new QLineEdit(side);
    m_search->setObjectName(u"helpSearch"_s);
    m_search->setClearButtonEnabled(true);
    // Relies on the search label being the first item of the layout; the cast is unchecked, so
    // nothing else may be added before it. The buddy makes the label's Alt+K reach the field.
    static_cast<QLabel *>(sideLayout->itemAt(0)->widget())->setBuddy(m_search);
    sideLayout->addWidget(m_search);
    sideLayout->addWidget(new QLabel(u"目次"_s, side));
    m_contents = new QListWidget(side);
    m_contents->setObjectName(u"helpContents"_s);
    sideLayout->addWidget(m_contents, 1);

    m_page = new QTextBrowser(splitter);
    m_page->setObjectName(u"helpPage"_s);
    m_page->setOpenExternalLinks(false);
    m_page->setOpenLinks(false);
    m_page->setSearchPaths({folder});
    splitter->addWidget(side);
    splitter->addWidget(m_page);
    // Extra width goes to the page; the contents keep theirs when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);

    // No topic is set yet, so no row becomes current; the first showTopic selects one.
    fillContents(QString());
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // showTopic itself changes the current row, which leads back here; comparing with m_topic
        // ends that circle.
        if (item && item->data(Qt::UserRole).toString() != m_topic)
            showTopic(item->data(Qt::UserRole).toString());
    });
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::search);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findInPage(m_search->text()); });
    // Links between the pages stay in the help window; the pages link to nothing else.
    connect(m_page, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        static const QRegularExpression page(u"^mlx30([a-z0-9]{3})\\.htm$"_s);
        const QRegularExpressionMatch m = page.match(url.fileName());
        if (url.isRelative() && m.hasMatch())
            showTopic(m.captured(1));
    });
    resize(780, 560);
    // Escape closes the help as it closes every window of the program.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setObjectName(u"closeHelp"_s);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::showTopic(const QString &topic)
{
    // Must be set before the row changes below, or the contents' handler would take the change for
    // a new choice and load the page again. A topic filtered out of the contents is still shown;
    // just no row is selected for it.
    m_topic = topic;
    const QString path = m_folder + u'/' + helpPageName(topic);
    m_page->setSource(QUrl::fromLocalFile(path));
    for (int i = 0; i < m_contents->count(); ++i) {
        if (m_contents->item(i)->data(Qt::UserRole).toString() == topic) {
            m_contents->setCurrentRow(i);
            break;
        }
    }
}

void HelpWindow::findInPage(const QString &text)
{
    const QString what = storage::text::fold(text);
    if (what.isEmpty())
        return;
    QTextDocument *document = m_page->document();
    // The raw text has one character per cursor position, so the piece offsets can be passed to
    // the cursor directly.
    const FoldedText page = foldWithPositions(document->toRawText());
    // The next match after the selection, or from the top again.
    const qsizetype after = m_page->textCursor().selectionEnd();
    qsizetype from = 0;
    // Translates the cursor position into an index of the folded text. In "aｶﾞb" with "ｶﾞ"
    // selected, after is 3 and from becomes 2, the "b"; repeated Enter therefore moves on instead
    // of finding the same match. At the end of the page from equals the length, nothing is found
    // and the search starts over.
    while (from < page.pieceStart.size() && page.pieceStart[from] < after)
        ++from;
    qsizetype at = page.folded.indexOf(what, from);
    if (at < 0)
        at = page.folded.indexOf(what);
    if (at < 0)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(int(page.pieceStart[at]));
    // Ends the selection after the whole piece of the last matched character, so a voicing mark is
    // selected with its kana.
    cursor.setPosition(int(page.pieceEnd[at + what.size() - 1]), QTextCursor::KeepAnchor);
    m_page->setTextCursor(cursor);
}

void HelpWindow::search(const QString &text)
{
    // Runs on every change of the field; blanks alone count as no filter and list all pages again.
    fillContents(text.trimmed());
}

void HelpWindow::fillContents(const QString &filter)
{
    // Clearing and refilling changes the current row; with signals on, filtering could switch the
    // page being read.
    const QSignalBlocker blocker(m_contents);
    m_contents->clear();
    for (const HelpTopic &topic : helpTopics()) {
        const QString path = m_folder + u'/' + helpPageName(topic.code);
        if (!QFileInfo(path).isFile())
            continue;
        // Pages are read from disk anew for each filter, nothing is cached.
        if (!filter.isEmpty() && !containsFolded(plainText(readPage(path)), filter))
            continue;
        const QString title = helpPageTitle(path);
        auto *item = new QListWidgetItem(title.isEmpty() ? topic.title : title, m_contents);
        item->setData(Qt::UserRole, topic.code);
        // Keeps the open topic marked if its page passes the filter; otherwise the page stays open
        // with no row marked.
        if (topic.code == m_topic)
            m_contents->setCurrentItem(item);
    }
}

namespace testing {
// An empty folder lifts the override. An open window keeps its old folder until the next showHelp,
// which notices the difference and replaces it.
void setHelpFolder(const QString &folder)
{
    helpFolderOverride() = folder;
}
// Null until help is first shown and again once the closed window has been deleted.
HelpWindow *helpWindow()
{
    return currentWindow().data();
}
} // namespace testing

} // namespace shell
