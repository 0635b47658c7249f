/*
 * Shows the first window of the program and turns the user's choice into one start request. The
 * constructor builds the buttons from a table and keeps them in a map by name, through which the
 * connections and the enabling reach them. A probe of the CommonDatabase decides which buttons are
 * usable, and runs again after whatever may have changed the data folder. Start, conversion, exit
 * and closing the window all end in requestStart(), which lets the first request through and emits
 * startRequested; the receiver does the work while this window shows the status texts.
 */
#include "initialmenu.h"

#include "shell/commands.h"
#include "shell/gradient.h"
#include "shell/help.h"
#include "shell/limits.h"
#include "maintenance.h"
#include "paths.h"
#include "platformcheck.h"
#include "shell/state.h"
#include "shell/versionwindow.h"

#include "platform/files.h"
#include "platform/message.h"
#include "platform/version.h"
#include "platform/widgets.h"
#include "storage/datastore.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

// The green title panel with the three embossed texts.
class InitialMenu::TitlePanel : public QWidget
{
public:
    explicit TitlePanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"titlePanel"_s);
        // The height fits the icon drawn below: 64 pixels at y 27 leave 27 above and 27 below.
        setFixedHeight(118);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintGradient(p, rect(), kTitleGradient);
        p.drawPixmap(20, 27, programIcon().pixmap(64, 64));
        QFont f = font();
        f.setPointSize(12);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        // The left inset of 100 clears the icon, which ends at x 84. All three texts share this
        // rectangle and are kept apart by their alignment alone: top left, centre and bottom
        // right.
        const QRect textArea = rect().adjusted(100, 14, -16, -10);
        drawEmbossedText(p, textArea, Qt::AlignLeft | Qt::AlignTop, u"汎用顧客管理ソフト"_s, Qt::black);
        // Only the first line is italic; bold stays set for the two that follow.
        f.setItalic(false);
        f.setPointSize(30);
        p.setFont(f);
        drawEmbossedText(p, textArea, Qt::AlignHCenter | Qt::AlignVCenter, productTitle(), Qt::black);
        f.setPointSize(13);
        p.setFont(f);
        drawEmbossedText(p, textArea, Qt::AlignRight | Qt::AlignBottom, u"【初期メニュ】"_s, QColor(0, 0, 192));
    }
};

// The buttons in three rows and four columns, separated by thin vertical lines. While work starts the
// panel is painted with the inactive gradient.
class InitialMenu::ButtonPanel : public QWidget
{
public:
    explicit ButtonPanel(QWidget *parent) : QWidget(parent) { setObjectName(u"buttonPanel"_s); }
    // Set by showStarting(). While it is false the panel paints no background, and the menu's own
    // gradient shows through.
    bool inactive = false;
    // Filled by InitialMenu::paintEvent(). The values are in this panel's coordinates, because
    // they come from the panel's own grid.
    QList<int> separators; // x positions of the column lines

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (inactive)
            paintGradient(p, rect(), kInactiveGradient);
        p.setPen(QColor(96, 128, 96));
        for (int x : separators)
            p.drawLine(x, 4, x, height() - 4);
    }
};

// Order matters here: the button panel must exist before addMenuButton() creates its children, and
// the map must be filled before the connections look buttons up by name. The CommonDatabase is not
// probed here; runProgram() does that before it executes the menu.
InitialMenu::InitialMenu(AppSession &app, CommandDispatcher &commands, QWidget *parent)
    : ModalWindow(parent, platform::WindowFrame::CloseOnly), m_app(app), m_commands(commands)
{
    setObjectName(u"fst"_s);
    // The program's own title, not the "■ … ■" of the other windows.
    setWindowTitle(productVersionTitle() + u" 初期メニュ"_s);
    setWindowIcon(programIcon());
    setHelpTopic(u"fst"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TitlePanel(this));

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 8);

    auto *groupRow = new QHBoxLayout;
    m_groupButton = new QPushButton(u"グループ選択(&G)"_s, body);
    m_groupButton->setObjectName(u"sl1"_s);
    m_groupButton->setMinimumHeight(30);
    m_groupLabel = new QLabel(u"＜前回終了時のグループ＞"_s, body);
    m_groupLabel->setObjectName(u"lastGroup"_s);
    m_groupLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label does not fill its background by itself, so the white palette colour set below needs
    // this. showStarting() switches it off again.
    m_groupLabel->setAutoFillBackground(true);
    m_groupLabel->setMinimumHeight(30);
    m_groupLabel->setIndent(8);
    QPalette lp = m_groupLabel->palette();
    lp.setColor(QPalette::Window, Qt::white);
    m_groupLabel->setPalette(lp);
    groupRow->addWidget(m_groupButton);
    groupRow->addWidget(m_groupLabel, 1);
    bodyLayout->addLayout(groupRow);

    m_buttonPanel = new ButtonPanel(body);
    auto *grid = new QGridLayout(m_buttonPanel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    struct MenuButton
    {
        // The name serves as object name and as key in m_buttons; for "ver" and "wef" it is also
        // the command code that is dispatched. Renaming an entry means changing the lookups as
        // well.
        const char16_t *name, *caption, *tooltip;
        int row, column;
        QStyle::StandardPixmap icon;
    };
    // The two numbers are row and column, counted from 0. Columns 0 and 1 have no button in the
    // middle row, so "start" at 0, 0 and "exit" at 2, 0 stand apart.
    const MenuButton buttons[] = {
        {u"start", u"『クラマス』稼動(&S)", u"『クラマス』を稼動します", 0, 0, QStyle::SP_MediaPlay},
        {u"exit", u"『クラマス』終了(&X)", u"『クラマス』を稼動せずに終了します", 2, 0, QStyle::SP_DialogCloseButton},
        {u"network", u"ネットワーク設定(&N)", u"ネットワークのパスを設定及び変更します", 0, 1, QStyle::SP_DriveNetIcon},
        {u"conversion", u"コンバージョン(&V)",
         u"『クラマス 2.0』のデータを『クラマス " KURAMASU_VERSION_TITLE
         "』のデータに変換して取り込み、その後『クラマス』を稼動します",
         2, 1, QStyle::SP_BrowserReload},
        {u"compact", u"ＤＢ最適化(&C)", u"ＤＢ（データベース）ファイルのパフォーマンスを向上させるよう最適化します", 0,
         2, QStyle::SP_DriveHDIcon},
        {u"backup", u"一括バックアップ(&B)",
         u"『クラマス』に関するデータファイルを外部メディアに一括バックアップします", 1, 2,
         QStyle::SP_DialogSaveButton},
        {u"restore", u"一括リストア(&R)",
         u"外部メディアにバックアップしてあったデータファイルを一括リストア（復元）します", 2, 2,
         QStyle::SP_DialogOpenButton},
        {u"wef", u"Ｗｅｂサイト表示(&W)", u"ハルカ工房Ｗｅｂサイト（ホームページ）を表示します", 0, 3,
         QStyle::SP_ComputerIcon},
        {u"help", u"ヘルプ(&H)", u"「初期メニュ」のヘルプを表示します", 1, 3, QStyle::SP_DialogHelpButton},
        {u"ver", u"バージョン情報(&A)", u"『クラマス』のバージョン情報を表示します", 2, 3,
         QStyle::SP_MessageBoxInformation},
    };
    for (const MenuButton &s : buttons) {
        QToolButton *b = addMenuButton(QString::fromUtf16(s.name), QString::fromUtf16(s.caption),
                                       QString::fromUtf16(s.tooltip), s.icon);
        grid->addWidget(b, s.row, s.column);
    }
    // Equal stretch shares spare width evenly, whatever the length of the captions.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    bodyLayout->addWidget(m_buttonPanel, 1);
    outer->addWidget(body, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"statusBar"_s);
    m_statusBar->setSizeGripEnabled(false);
    outer->addWidget(m_statusBar);

    connect(m_buttons.value(u"start"_s), &QToolButton::clicked, this, [this] { requestStart(StartMode::Start); });
    connect(m_buttons.value(u"exit"_s), &QToolButton::clicked, this, [this] { requestStart(StartMode::Exit); });
    connect(m_buttons.value(u"network"_s), &QToolButton::clicked, this, &InitialMenu::onNetwork);
    connect(m_buttons.value(u"conversion"_s), &QToolButton::clicked, this, &InitialMenu::onConversion);
    for (const char16_t *code : {u"ver", u"wef"})
        connect(m_buttons.value(QString::fromUtf16(code)), &QToolButton::clicked, this,
                [this, c = QString::fromUtf16(code)] { m_commands.dispatch(c, {this}); });
    connect(m_buttons.value(u"help"_s), &QToolButton::clicked, this, &ModalWindow::requestHelp);
    // The lambdas below capture this by value, since the local is gone by the time a button is
    // clicked.
    const StatusText status = [this](const QString &text) { setStatusText(text); };
    connect(m_buttons.value(u"compact"_s), &QToolButton::clicked, this,
            [this, status] { optimiseDatabases(m_app, status); });
    connect(m_buttons.value(u"backup"_s), &QToolButton::clicked, this,
            [this, status] { backupOrRestore(m_app, this, status, MaintenanceMode::Backup); });
    connect(m_buttons.value(u"restore"_s), &QToolButton::clicked, this, [this, status] {
        backupOrRestore(m_app, this, status, MaintenanceMode::Restore);
        // The restored files may bring the CommonDatabase (back): the enabling follows.
        probeCommonDatabase();
    });
    // The choice comes back through the callback, not as a result of dispatch(): numberChosen
    // receives the group number and passes it to onGroupChosen().
    connect(m_groupButton, &QPushButton::clicked, this, [this] {
        CommandContext context;
        context.origin = this;
        context.numberChosen = [this](int group) { onGroupChosen(group); };
        m_commands.dispatch(u"sl1"_s, context);
    });

    // The network folder can be changed in network mode only. The mode is fixed before the menu is
    // built, so probeCommonDatabase() leaves this button alone.
    m_buttons.value(u"network"_s)->setEnabled(m_app.installation.mode == OperatingMode::Network);
    setFixedSize(660, 500);
}

// Creates one button, registers it under its name and routes its events through eventFilter(),
// which handles the mnemonics. The caller places it in the grid.
QToolButton *InitialMenu::addMenuButton(const QString &name, const QString &caption, const QString &tooltip, int icon)
{
    auto *b = new QToolButton(m_buttonPanel);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(tooltip);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumSize(136, 72);
    b->installEventFilter(this);
    m_buttons.insert(name, b);
    return b;
}

bool InitialMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A button's mnemonic (Alt+S for 稼動) would show the button pressed for 100 ms before acting: the
    // menu acts at once, as for a click. A mnemonic two buttons share keeps Qt's way (the focus moves).
    if (event->type() == QEvent::Shortcut) {
        auto *button = qobject_cast<QToolButton *>(watched);
        // key() gives an empty string for a button that is not in the map, so such a button keeps
        // the default handling, as does an ambiguous mnemonic.
        if (button && m_buttons.key(button).size() > 0 && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
            // For a disabled button the event is still consumed, but nothing is clicked.
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

// Probes until the answer is definite. Found and NotFound both return true and differ only in what
// is enabled; a missing file is no error, and restore stays available to bring it back. Only a
// failed probe leads to the folder reset. Returns false when the menu has asked for the exit, so
// the caller must not go on to show it.
bool InitialMenu::probeCommonDatabase()
{
    for (;;) {
        const platform::Probe probe = platform::probeFile(m_app.data.databasePath(0));
        if (probe.result != platform::ProbeResult::Failed) {
            const bool exists = probe.result == platform::ProbeResult::Found;
            for (const char16_t *name : {u"compact", u"backup"})
                m_buttons.value(QString::fromUtf16(name))->setEnabled(exists);
            m_groupButton->setEnabled(exists);
            m_groupLabel->setEnabled(exists);
            // While the user looks at the menu, the keys that starting work needs are derived.
            if (exists)
                storage::prefetchStartupKeys(m_app.data, m_app.currentGroup);
            return true;
        }
        // A successful reset goes round the loop again, because the new folder has to be probed as
        // well.
        if (!forceNetworkFolderReset(m_app.data)) {
            requestStart(StartMode::Exit);
            return false;
        }
    }
}

// Puts the menu into its waiting state. It has to run before startRequested is emitted, as the
// work is done inside that signal's handler.
void InitialMenu::showStarting(StartMode mode)
{
    m_statusBar->showMessage(mode == StartMode::ConvertThenStart
                                 ? u"コンバージョン準備中です。しばらくお待ちください…"_s
                                 : productTitle() + u"を稼働中です。しばらくお待ちください…"_s);
    m_groupLabel->setAutoFillBackground(false);
    m_buttonPanel->inactive = true;
    m_buttonPanel->update();
    setEnabled(false);
    // repaint() draws at once. An update() would wait for the event loop, which is not reached
    // before the work begins.
    repaint();
}

QString InitialMenu::statusText() const
{
    return m_statusBar->currentMessage();
}

// Called in the middle of long work, so the bar is repainted directly instead of waiting for the
// event loop.
void InitialMenu::setStatusText(const QString &text)
{
    m_statusBar->showMessage(text);
    m_statusBar->repaint();
}

// Returns the folder with its trailing separator, or an empty string when the user cancels,
// declines either question or the probe fails. Only a folder without the expected file offers
// another choice.
QString InitialMenu::askConversionFolder()
{
    const QString previous = u"『クラマス 2.0』（旧『クラマス』）"_s;
    for (;;) {
        const QString chosen = platform::pickFolder(
            previous
            + u"の存在するフォルダを指定してください。\r（コンバージョンは、通常は一番最初に一回のみ実行します）"_s);
        if (chosen.isEmpty())
            return QString();
        // The separator lets the file name be appended directly: "/old" becomes "/old/" and the
        // probe looks for "/old/mlx20_00.mdb". The message below shows the folder as it was
        // chosen.
        const QString folder = platform::ensureTrailingSeparator(chosen);
        const platform::Probe probe = platform::probeFile(folder + u"mlx20_00.mdb"_s);
        if (probe.result == platform::ProbeResult::Failed)
            return QString();
        if (probe.result == platform::ProbeResult::NotFound) {
            const platform::Answer again = platform::ask(platform::MessageKind::Warning, u"コンバージョン"_s,
                                                         u"指定したフォルダ（「"_s + chosen + u"」）には、"_s + previous
                                                             + u"のファイルが存在しません。\r\r"_s + u"もう一度、"_s
                                                             + previous + u"の存在するフォルダを指定しますか？"_s,
                                                         platform::Buttons::YesNo);
            if (again == platform::Answer::Yes)
                continue;
            return QString();
        }
        const platform::Answer go =
            platform::ask(platform::MessageKind::Question, u"コンバージョン"_s,
                          u"コンバージョン実行後、"_s + productTitle() + u"を稼動します。\r\rよろしいですか？"_s,
                          platform::Buttons::YesNo);
        return go == platform::Answer::Yes ? folder : QString();
    }
}

// The keys derived by probeCommonDatabase() were for the group current at that time, so they are
// prefetched again for the new one.
void InitialMenu::onGroupChosen(int group)
{
    m_groupLabel->setText(storage::trimSpacesRight(m_app.data.config.group(group).name));
    storage::prefetchStartupKeys(m_app.data, group);
}

void InitialMenu::onNetwork()
{
    // A new folder may or may not hold the CommonDatabase, so the buttons are enabled afresh; an
    // unchanged one needs no probe.
    if (changeNetworkFolder(m_app.data))
        probeCommonDatabase();
}

void InitialMenu::onConversion()
{
    const QString folder = askConversionFolder();
    // An empty folder means the user backed out, and the menu simply stays open.
    if (!folder.isEmpty())
        requestStart(StartMode::ConvertThenStart, folder);
}

// The single way out of the menu. The mode and folder are stored before the signal goes out, and
// m_ending makes every later request a no-op, for example the one from closing the window after
// the exit button.
void InitialMenu::requestStart(StartMode mode, const QString &folder)
{
    if (m_ending)
        return;
    m_outcome = mode;
    m_conversionFolder = folder;
    if (mode != StartMode::Exit)
        showStarting(mode);
    m_ending = true;
    emit startRequested(mode, folder);
    // For an exit the menu closes itself. For the other modes the receiver closes it with done()
    // once it knows whether work has started.
    if (mode == StartMode::Exit)
        reject();
}

void InitialMenu::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    // A window can be shown more than once; the checks below belong to the first time only.
    if (!m_versionChecked) {
        m_versionChecked = true;
        // The platform check waits until the menu has been painted.
        QTimer::singleShot(1, this, [this] {
            // Checked first: on an unsuitable platform the exit is requested and no restore is
            // offered.
            if (!checkRunningPlatform()) {
                requestStart(StartMode::Exit);
                return;
            }
            // A restore cut off at the last run left the data folder part old, part new.
            if (offerUnfinishedRestore(m_app, this, [this](const QString &text) { setStatusText(text); }))
                probeCommonDatabase();
        });
    }
}

void InitialMenu::closeEvent(QCloseEvent *event)
{
    // Closing the menu ends the program like the exit button.
    if (!m_ending)
        requestStart(StartMode::Exit);
    event->accept();
}

// Paints the background and works out the column lines for the button panel. This happens at paint
// time because the cell rectangles are known only after the layout has run, and the menu is
// painted before its child panel.
void InitialMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintGradient(p, rect(), kBackgroundGradient);
    QList<int> lines;
    auto *grid = static_cast<QGridLayout *>(m_buttonPanel->layout());
    for (int c = 1; c < 4; ++c) {
        const QRect left = grid->cellRect(0, c - 1);
        const QRect right = grid->cellRect(0, c);
        // The middle of the gap between two columns: with one cell ending at 149 and the next
        // starting at 164, the line stands at 156. Four columns give three lines.
        lines.append((left.right() + right.left()) / 2);
    }
    m_buttonPanel->separators = lines;
}

} // namespace shell
