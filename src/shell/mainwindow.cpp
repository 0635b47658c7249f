#include "mainwindow.h"

#include "commands.h"
#include "limits.h"
#include "versionwindow.h"

#include "platform/twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

// When a menu item or button is enabled, by the visible screen: L list, B basic, H history, I image,
// E extended.
enum class MainWindow::Rule { Always, Never, OtherScreen, NotL, L, H, NotI, LorH, B, I, BorHorE };

namespace {

const char16_t *kStripNames[] = {u"選択", u"基本", u"履歴", u"画像", u"拡張"};
const char16_t *kStripTips[] = {u"「一覧選択」画面", u"「基本入力」画面", u"「履歴入力」画面", u"「画像表示」画面",
                                u"「拡張入力」画面"};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"mainWindow"_s);
    setWindowTitle(productTitle());
    setWindowIcon(programIcon());
    // Never smaller than 9000 × 6000 twips.
    setMinimumSize(platform::pixelsFromTwips(9000), platform::pixelsFromTwips(6000));

    buildMenus();
    // The thin progress bar sits on a line of its own between the file toolbar and the status bar (lines of
    // the bottom area stack upwards, so it is added first).
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    auto *progressLine = new QToolBar(u"progress"_s, this);
    progressLine->setObjectName(u"progressLine"_s);
    progressLine->setMovable(false);
    progressLine->setFloatable(false);
    progressLine->addWidget(m_progress);
    addToolBar(Qt::BottomToolBarArea, progressLine);
    buildToolbars();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildScreenStrip());
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName(u"screens"_s);
    for (const QString &code : screenCodes()) {
        auto *page = new QWidget(m_stack);
        page->setObjectName(code);
        m_screens.insert(code, page);
        m_stack->addWidget(page);
    }
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(u"statusBar"_s);
    statusBar()->setSizeGripEnabled(true);

    raiseScreen(u"aas"_s);
}

MainWindow::~MainWindow() = default;

QAction *MainWindow::addCommand(QMenu *menu, const QString &caption, const QString &code, const QKeySequence &shortcut)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(u"menu_"_s + code);
    action->setShortcut(shortcut);
    if (!code.isEmpty()) {
        m_byCode.insert(code, action);
        connect(action, &QAction::triggered, this, [this, code] { runCommandFromMainWindow(code); });
    }
    return action;
}

QAction *MainWindow::addToolCommand(QToolBar *bar, const QString &caption, const QString &code, const QString &tooltip)
{
    auto *action = bar->addAction(caption);
    action->setObjectName(u"tool_"_s + code);
    action->setToolTip(tooltip);
    m_byCode.insert(code, action);
    static const QStringList editButtons = {u"cut"_s, u"cpy"_s, u"pst"_s, u"del"_s};
    if (editButtons.contains(code))
        connect(action, &QAction::triggered, this, [this, code] { applyEdit(code); });
    else
        connect(action, &QAction::triggered, this, [this, code] { runCommandFromMainWindow(code); });
    return action;
}

void MainWindow::registerRule(QAction *action, Rule rule, const QString &screen)
{
    m_rules.append({action, rule, screen});
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    const auto rule = [this](QAction *a, Rule r) { registerRule(a, r); };

    QMenu *screens = bar->addMenu(u"画面(&A)"_s);
    const QStringList captions = {u"一覧選択(&S)"_s, u"基本入力(&B)"_s, u"履歴入力(&H)"_s, u"画像表示(&I)"_s,
                                  u"拡張入力(&E)"_s};
    const QList<QKeySequence> keys = {QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_F12),
                                      QKeySequence(Qt::SHIFT | Qt::Key_F12), QKeySequence(Qt::CTRL | Qt::Key_I),
                                      QKeySequence(Qt::CTRL | Qt::Key_E)};
    for (int i = 0; i < 5; ++i) {
        registerRule(addCommand(screens, captions[i], screenCodes()[i], keys[i]), Rule::OtherScreen, screenCodes()[i]);
        if (i == 0)
            screens->addSeparator();
    }
    screens->addSeparator();
    QAction *quit = screens->addAction(u"終了(&X)"_s);
    quit->setObjectName(u"menu_quit"_s);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *file = bar->addMenu(u"ファイル(&F)"_s);
    rule(addCommand(file, u"保存(&S)"_s, u"sve"_s, QKeySequence(Qt::CTRL | Qt::Key_S)), Rule::NotL);
    file->addSeparator();
    addCommand(file, u"印刷(&P)..."_s, u"prn"_s, QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(file, u"印刷プレビュ(&V)..."_s, u"prv"_s);
    file->addSeparator();
    rule(addCommand(file, u"グループ変更(&G)..."_s, u"sl2"_s, QKeySequence(Qt::Key_F2)), Rule::L);
    file->addSeparator();
    addCommand(file, u"顧客ファイル新規作成(&N)"_s, u"fnw"_s, QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    rule(addCommand(file, u"顧客ファイルコピー(&C)..."_s, u"fcp"_s), Rule::L);
    rule(addCommand(file, u"顧客ファイル移動(&M)..."_s, u"fmv"_s), Rule::L);
    rule(addCommand(file, u"顧客ファイル削除(&D)..."_s, u"fdl"_s, QKeySequence(Qt::Key_Delete)), Rule::L);
    file->addSeparator();
    rule(addCommand(file, u"顧客ファイル複数コピー(&Y)..."_s, u"fcx"_s), Rule::L);
    rule(addCommand(file, u"顧客ファイル複数移動(&E)..."_s, u"fmx"_s), Rule::L);
    rule(addCommand(file, u"顧客ファイル複数削除(&L)..."_s, u"fdx"_s), Rule::L);
    file->addSeparator();
    rule(addCommand(file, u"「一覧選択」テキスト入力(&I)..."_s, u"io1"_s), Rule::L);
    rule(addCommand(file, u"「一覧選択」テキスト出力(&O)..."_s, u"io2"_s), Rule::L);
    rule(addCommand(file, u"「履歴入力」テキスト入力(&H)..."_s, u"io3"_s), Rule::H);
    rule(addCommand(file, u"「履歴入力」テキスト出力(&T)..."_s, u"io4"_s), Rule::H);

    // The six standard edit items only show their keys; the focused grid or text box handles the keys.
    m_editMenu = bar->addMenu(u"編集(&E)"_s);
    m_editMenu->setObjectName(u"menu_edit"_s);
    const auto inert = [this](const QString &caption, const QString &name, const QKeySequence &key) {
        QAction *a = m_editMenu->addAction(caption);
        a->setObjectName(u"menu_"_s + name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut); // never takes the key from the focused control
        registerRule(a, Rule::Never);
    };
    inert(u"元に戻す(&U)"_s, u"undo"_s, QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_editMenu->addSeparator();
    inert(u"切り取り(&T)"_s, u"cut"_s, QKeySequence(Qt::CTRL | Qt::Key_X));
    inert(u"コピー(&C)"_s, u"copy"_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    inert(u"貼り付け(&P)"_s, u"paste"_s, QKeySequence(Qt::CTRL | Qt::Key_V));
    inert(u"削除(&D)"_s, u"delete"_s, QKeySequence());
    m_editMenu->addSeparator();
    inert(u"すべて選択(&A)"_s, u"selectAll"_s, QKeySequence(Qt::CTRL | Qt::Key_A));
    m_editMenu->addSeparator();
    rule(addCommand(m_editMenu, u"検索(&F)..."_s, u"fnd"_s, QKeySequence(Qt::CTRL | Qt::Key_F)), Rule::LorH);
    rule(addCommand(m_editMenu, u"次を検索(&N)"_s, u"fnx"_s, QKeySequence(Qt::Key_F3)), Rule::LorH);

    QMenu *view = bar->addMenu(u"表示(&V)"_s);
    rule(addCommand(view, u"並べ替え(&S)..."_s, u"srt"_s), Rule::LorH);
    view->addSeparator();
    rule(addCommand(view, u"最新の情報に更新(&R)"_s, u"upd"_s, QKeySequence(Qt::Key_F5)), Rule::L);
    view->addSeparator();
    addCommand(view, u"グループ情報表示(&G)..."_s, u"grp"_s);
    view->addSeparator();
    rule(addCommand(view, u"「基本入力」画像設定(&I)..."_s, u"bi1"_s), Rule::B);
    rule(addCommand(view, u"「基本入力」画像消去(&C)"_s, u"bi2"_s), Rule::B);
    view->addSeparator();
    const QStringList sizes = {u"サイズ１（小）(&1)"_s, u"サイズ２(&2)"_s, u"サイズ３(&3)"_s,
                               u"サイズ４（中）(&4)"_s, u"サイズ５(&5)"_s, u"サイズ６(&6)"_s,
                               u"サイズ７（大）(&7)"_s};
    for (int i = 0; i < sizes.size(); ++i)
        rule(addCommand(view, u"「画像表示」"_s + sizes[i], u"is%1"_s.arg(i + 1)), Rule::I);

    m_functionMenu = bar->addMenu(u"機能(&U)"_s);
    m_functionMenu->setObjectName(u"menu_function"_s);
    QMenu *fn = m_functionMenu;
    rule(addCommand(fn, u"条件検索(&S)..."_s, u"sch"_s, QKeySequence(Qt::Key_F6)), Rule::L);
    rule(addCommand(fn, u"条件抽出(&F)..."_s, u"scf"_s, QKeySequence(Qt::SHIFT | Qt::Key_F6)), Rule::L);
    fn->addSeparator();
    rule(addCommand(fn, u"一覧変更(&C)..."_s, u"chg"_s), Rule::L);
    fn->addSeparator();
    rule(addCommand(fn, u"マスタ呼出(&C)..."_s, u"msc"_s, QKeySequence(Qt::Key_F4)), Rule::BorHorE);
    rule(addCommand(fn, u"マスタ登録(&R)"_s, u"msr"_s, QKeySequence(Qt::SHIFT | Qt::Key_F4)), Rule::BorHorE);
    rule(addCommand(fn, u"マスタ編集(&E)..."_s, u"mse"_s, QKeySequence(Qt::CTRL | Qt::Key_M)), Rule::BorHorE);
    fn->addSeparator();
    rule(addCommand(fn, u"郵便番号→住所変換(&Z)"_s, u"zp1"_s, QKeySequence(Qt::CTRL | Qt::Key_F5)), Rule::B);
    rule(addCommand(fn, u"住所→郵便番号変換(&A)"_s, u"zp2"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5)),
         Rule::B);
    fn->addSeparator();
    rule(addCommand(fn, u"メーラ起動(&M)..."_s, u"mil"_s), Rule::B);
    rule(addCommand(fn, u"ブラウザ起動(&B)..."_s, u"brw"_s), Rule::B);

    QMenu *move = bar->addMenu(u"移動(&M)"_s);
    addCommand(move, u"最初の顧客に移動(&F)"_s, u"m01"_s);
    addCommand(move, u"前の顧客にジャンプ移動(&B)"_s, u"m02"_s);
    addCommand(move, u"前の顧客に移動(&P)"_s, u"m03"_s);
    move->addSeparator();
    addCommand(move, u"後の顧客に移動(&N)"_s, u"m11"_s);
    addCommand(move, u"後の顧客にジャンプ移動(&A)"_s, u"m12"_s);
    addCommand(move, u"最後の顧客に移動(&L)"_s, u"m13"_s);
    move->addSeparator();
    addCommand(move, u"前の条件検索に合致した顧客に移動(&M)"_s, u"m21"_s);
    addCommand(move, u"後の条件検索に合致した顧客に移動(&U)"_s, u"m22"_s);

    m_historyMenu = bar->addMenu(u"履歴(&R)"_s);
    m_historyMenu->setObjectName(u"menu_history"_s);
    addCommand(m_historyMenu, u"現在の履歴行の前に行挿入(&I)"_s, u"rin"_s);
    m_historyMenu->addSeparator();
    addCommand(m_historyMenu, u"現在の履歴行を削除(&D)"_s, u"rdl"_s);
    m_historyMenu->addSeparator();
    addCommand(m_historyMenu, u"現在の履歴行を上に移動(&U)"_s, u"rup"_s);
    addCommand(m_historyMenu, u"現在の履歴行を下に移動(&W)"_s, u"rdn"_s);
    m_historyMenu->addSeparator();
    addCommand(m_historyMenu, u"最後の履歴行の次行に移動(&L)"_s, u"rls"_s);

    QMenu *settings = bar->addMenu(u"設定(&S)"_s);
    addCommand(settings, u"初期値設定(&I)..."_s, u"ini"_s);
    settings->addSeparator();
    addCommand(settings, u"項目設定(&H)..."_s, u"hed"_s);
    rule(addCommand(settings, u"項目移動(&M)..."_s, u"hdm"_s), Rule::L);
    settings->addSeparator();
    addCommand(settings, u"印刷値設定(&P)..."_s, u"prs"_s);

    QMenu *help = bar->addMenu(u"ヘルプ(&H)"_s);
    QAction *hlp = help->addAction(u"『クラマス』 ヘルプ(&H)..."_s);
    hlp->setObjectName(u"menu_hlp"_s);
    hlp->setShortcut(QKeySequence(Qt::Key_F1));
    m_byCode.insert(u"hlp"_s, hlp);
    // Help keeps the focus where it is, so that the visible screen stays the context of the help.
    connect(hlp, &QAction::triggered, this, [] { dispatchCommand(u"hlp"_s); });
    help->addSeparator();
    addCommand(help, u"ハルカ工房Ｗｅｂサイト（ホームページ）表示(&W)..."_s, u"web"_s);
    help->addSeparator();
    addCommand(help, u"バージョン情報(&A)..."_s, u"ver"_s);
}

void MainWindow::buildToolbars()
{
    QToolBar *main = addToolBar(u"main"_s);
    main->setObjectName(u"mainToolbar"_s);
    main->setMovable(false);
    main->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Tool
    {
        const char16_t *caption, *code, *tooltip;
        Rule rule;
    };
    const Tool mainTools[] = {
        {u"保存", u"sve", u"保存", Rule::NotL},
        {u"印刷", u"prn", u"印刷", Rule::Always},
        {u"プレ", u"prv", u"印刷プレビュ", Rule::Always},
        {u"切取", u"cut", u"切り取り", Rule::NotL},
        {u"複写", u"cpy", u"コピー", Rule::NotL},
        {u"貼付", u"pst", u"貼り付け", Rule::NotL},
        {u"削除", u"del", u"削除", Rule::NotL},
        {u"検索", u"fnd", u"検索", Rule::LorH},
        {u"次検", u"fnx", u"次を検索", Rule::LorH},
        {u"並替", u"srt", u"並べ替え", Rule::LorH},
        {u"グル", u"grp", u"グループ情報表示", Rule::Always},
        {u"条件", u"sch", u"条件検索", Rule::L},
        {u"抽出", u"scf", u"条件抽出", Rule::L},
        {u"変更", u"chg", u"一覧変更", Rule::L},
        {u"マ呼", u"msc", u"マスタ呼出", Rule::BorHorE},
        {u"マ登", u"msr", u"マスタ登録", Rule::BorHorE},
        {u"マ編", u"mse", u"マスタ編集", Rule::BorHorE},
        {u"初設", u"ini", u"初期値設定", Rule::Always},
        {u"項設", u"hed", u"項目設定", Rule::Always},
        {u"項移", u"hdm", u"項目移動", Rule::L},
        {u"印設", u"prs", u"印刷値設定", Rule::Always},
        {u"Web", u"web", u"ハルカ工房Ｗｅｂサイト表示", Rule::Always},
    };
    const QStringList separatorsBefore = {u"prn"_s, u"cut"_s, u"fnd"_s, u"grp"_s,
                                          u"sch"_s, u"msc"_s, u"ini"_s, u"web"_s};
    for (const Tool &t : mainTools) {
        const QString code = QString::fromUtf16(t.code);
        if (separatorsBefore.contains(code))
            main->addSeparator();
        registerRule(addToolCommand(main, QString::fromUtf16(t.caption), code, QString::fromUtf16(t.tooltip)), t.rule);
    }

    QToolBar *files = new QToolBar(u"files"_s, this);
    files->setObjectName(u"fileToolbar"_s);
    files->setMovable(false);
    files->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBarBreak(Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, files);
    const Tool fileTools[] = {
        {u"フ新", u"fnw", u"顧客ファイル新規作成", Rule::Always},
        {u"フ複", u"fcp", u"顧客ファイルコピー", Rule::L},
        {u"フ移", u"fmv", u"顧客ファイル移動", Rule::L},
        {u"フ削", u"fdl", u"顧客ファイル削除", Rule::L},
        {u"複複", u"fcx", u"顧客ファイル複数コピー", Rule::L},
        {u"複移", u"fmx", u"顧客ファイル複数移動", Rule::L},
        {u"複削", u"fdx", u"顧客ファイル複数削除", Rule::L},
        {u"行挿", u"rin", u"現在の履歴行の前に行挿入", Rule::H},
        {u"行削", u"rdl", u"現在の履歴行を削除", Rule::H},
        {u"行上", u"rup", u"現在の履歴行を上に移動", Rule::H},
        {u"行下", u"rdn", u"現在の履歴行を下に移動", Rule::H},
        {u"後移", u"rls", u"最後の履歴行の次行に移動", Rule::H},
    };
    for (const Tool &t : fileTools) {
        const QString code = QString::fromUtf16(t.code);
        if (code == u"fcp" || code == u"fcx" || code == u"rin")
            files->addSeparator();
        registerRule(addToolCommand(files, QString::fromUtf16(t.caption), code, QString::fromUtf16(t.tooltip)), t.rule);
    }
}

QWidget *MainWindow::buildScreenStrip()
{
    m_strip = new QWidget(this);
    m_strip->setObjectName(u"screenStrip"_s);
    // The strip takes the focus while a command runs, so that the visible screen commits its edit. It is
    // never given the focus by a click: a click on a navigation button must leave the focus where it was.
    m_strip->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(m_strip);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        const QString code = screenCodes()[i];
        auto *button = new QToolButton(m_strip);
        button->setObjectName(u"strip_"_s + code);
        button->setFixedSize(32, 32);
        button->setToolTip(QString::fromUtf16(kStripTips[i]));
        button->setIcon(
            style()->standardIcon(i == 0 ? QStyle::SP_FileDialogListView : QStyle::SP_FileDialogDetailedView));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, code] { runCommandFromMainWindow(code); });
        auto *label =
            new QLabel(QString::fromUtf16(kStripNames[i]).split(QString(), Qt::SkipEmptyParts).join(u'\n'), m_strip);
        label->setObjectName(u"stripLabel_"_s + code);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(16, 32);
        label->setAutoFillBackground(true);
        QFont f = label->font();
        f.setPointSize(8);
        f.setBold(true);
        label->setFont(f);
        m_stripLabels.insert(code, label);
        m_stripButtons.insert(code, button);
        row->addWidget(button);
        row->addWidget(label);
        row->addSpacing(4);
    }
    row->addSpacing(12);
    struct Nav
    {
        const char16_t *code, *tooltip;
        QStyle::StandardPixmap icon;
    };
    const Nav navs[] = {{u"m01", u"最初の顧客に移動", QStyle::SP_MediaSkipBackward},
                        {u"m02", u"前の顧客にジャンプ移動", QStyle::SP_MediaSeekBackward},
                        {u"m03", u"前の顧客に移動", QStyle::SP_ArrowLeft},
                        {u"m11", u"後の顧客に移動", QStyle::SP_ArrowRight},
                        {u"m12", u"後の顧客にジャンプ移動", QStyle::SP_MediaSeekForward},
                        {u"m13", u"最後の顧客に移動", QStyle::SP_MediaSkipForward},
                        {u"m21", u"前の条件検索に合致した顧客に移動", QStyle::SP_ArrowUp},
                        {u"m22", u"後の条件検索に合致した顧客に移動", QStyle::SP_ArrowDown}};
    for (int i = 0; i < 8; ++i) {
        const QString code = QString::fromUtf16(navs[i].code);
        if (i == 3) {
            m_position = new QLabel(m_strip);
            m_position->setObjectName(u"position"_s);
            m_position->setMinimumWidth(110);
            m_position->setAlignment(Qt::AlignCenter);
            m_position->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            row->addWidget(m_position);
        }
        if (i == 6)
            row->addSpacing(8);
        auto *button = new QToolButton(m_strip);
        button->setObjectName(u"nav_"_s + code);
        button->setToolTip(QString::fromUtf16(navs[i].tooltip));
        button->setIcon(style()->standardIcon(navs[i].icon));
        button->setFixedSize(28, 28);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, code] { runCommandFromMainWindow(code); });
        row->addWidget(button);
    }
    row->addStretch();
    outer->addLayout(row);
    m_sort = new QLabel(m_strip);
    m_sort->setObjectName(u"sortLabel"_s);
    m_sort->setAutoFillBackground(true);
    QPalette sp = m_sort->palette();
    sp.setColor(QPalette::Window, QColor(192, 192, 192));
    m_sort->setPalette(sp);
    m_sort->setIndent(6);
    outer->addWidget(m_sort);
    return m_strip;
}

void MainWindow::setScreen(const QString &code, QWidget *screen)
{
    QWidget *old = m_screens.value(code);
    if (!old || !screen)
        return;
    screen->setObjectName(code);
    const int index = m_stack->indexOf(old);
    m_stack->insertWidget(index, screen);
    m_stack->removeWidget(old);
    old->deleteLater();
    m_screens.insert(code, screen);
    if (m_visible == code)
        m_stack->setCurrentWidget(screen);
}

QWidget *MainWindow::screen(const QString &code) const
{
    return m_screens.value(code);
}

void MainWindow::raiseScreen(const QString &code)
{
    if (!m_screens.contains(code))
        return;
    m_visible = code;
    setEnablingForScreen(code);
    m_stack->setCurrentWidget(m_screens.value(code));
    emit screenShown(code);
}

void MainWindow::setEnablingForScreen(const QString &code)
{
    const bool L = code == u"aas", B = code == u"aab", H = code == u"aah", I = code == u"aai", E = code == u"aae";
    for (const RuleEntry &entry : std::as_const(m_rules)) {
        if (!entry.action)
            continue;
        bool on = true;
        switch (entry.rule) {
        case Rule::Always:
            on = true;
            break;
        case Rule::Never:
            on = false;
            break;
        case Rule::OtherScreen:
            on = entry.screen != code;
            break;
        case Rule::NotL:
            on = !L;
            break;
        case Rule::L:
            on = L;
            break;
        case Rule::H:
            on = H;
            break;
        case Rule::NotI:
            on = !I;
            break;
        case Rule::LorH:
            on = L || H;
            break;
        case Rule::B:
            on = B;
            break;
        case Rule::I:
            on = I;
            break;
        case Rule::BorHorE:
            on = B || H || E;
            break;
        }
        entry.action->setEnabled(on);
    }
    m_editMenu->setEnabled(!I);
    m_functionMenu->setEnabled(!I);
    m_historyMenu->setEnabled(H);
    // A disabled menu must also silence the shortcuts of its items.
    for (QMenu *menu : {m_editMenu, m_functionMenu, m_historyMenu})
        for (QAction *a : menu->actions())
            if (!menu->isEnabled())
                a->setEnabled(false);
    if (H)
        for (QAction *a : m_historyMenu->actions())
            a->setEnabled(true);
    updateStrip();
}

void MainWindow::updateStrip()
{
    for (const QString &code : screenCodes()) {
        QLabel *label = m_stripLabels.value(code);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, code == m_visible ? QColor(255, 0, 0) : QColor(64, 0, 0));
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
        label->setPalette(p);
        m_stripButtons.value(code)->setEnabled(code != m_visible);
    }
}

QList<QAction *> MainWindow::actionsFor(const QString &code) const
{
    return m_byCode.values(code);
}

QPointer<QWidget> MainWindow::commitEdits()
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    m_strip->setFocus(Qt::OtherFocusReason);
    // Focus changes are delivered at once when the window is active; when it is not (a minimised window,
    // tests without a window manager) the focused editor is told directly to finish its edit.
    if (focused && focused != m_strip && QApplication::focusWidget() == focused) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focused, &out);
    }
    QCoreApplication::processEvents();
    return focused;
}

void MainWindow::restoreFocus(QWidget *control)
{
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void MainWindow::runCommandFromMainWindow(const QString &code)
{
    const QPointer<QWidget> focused = commitEdits();
    try {
        dispatchCommand(code);
    } catch (...) {
        // Every operation reports its own failures; nothing may escape into the event loop.
    }
    restoreFocus(focused);
}

void MainWindow::applyEdit(const QString &which)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        static const QHash<QString, QKeyCombination> keys = {{u"cut"_s, Qt::CTRL | Qt::Key_X},
                                                             {u"cpy"_s, Qt::CTRL | Qt::Key_C},
                                                             {u"pst"_s, Qt::CTRL | Qt::Key_V},
                                                             {u"del"_s, QKeyCombination(Qt::Key_Delete)}};
        const QKeyCombination k = keys.value(which);
        QKeyEvent press(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        QCoreApplication::sendEvent(view, &press);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (which == u"cut")
            line->cut();
        else if (which == u"cpy")
            line->copy();
        else if (which == u"pst")
            line->paste();
        else if (line->hasSelectedText())
            line->del();
        return;
    }
    const auto textEdit = [&](auto *edit) {
        if (which == u"cut")
            edit->cut();
        else if (which == u"cpy")
            edit->copy();
        else if (which == u"pst")
            edit->paste();
        else
            edit->textCursor().removeSelectedText();
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        textEdit(plain);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        textEdit(rich);
}

void MainWindow::setStatusText(StatusMode mode, const QString &text)
{
    QApplication::restoreOverrideCursor();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (mode == StatusMode::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (mode == StatusMode::Working)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    statusBar()->showMessage(text);
    statusBar()->repaint();
}

void MainWindow::showWaitMessage(bool on, const QString &text)
{
    if (on)
        setStatusText(StatusMode::Busy, text);
    else
        setStatusText(StatusMode::Normal, QString());
}

QString MainWindow::statusText() const
{
    return statusBar()->currentMessage();
}

void MainWindow::progress(const QString &action, int amount)
{
    if (action == u"stt") {
        // A range of 0..0 would turn the bar into a busy indicator that never clears.
        m_progress->setRange(0, std::max(amount, 1));
        m_progress->setValue(0);
    } else if (action == u"ing") {
        m_progress->setValue(std::min(m_progress->value() + amount, m_progress->maximum()));
    } else if (action == u"max") {
        m_progress->setValue(m_progress->maximum());
    } else if (action == u"end") {
        m_progress->setValue(0);
    }
}

void MainWindow::setPositionText(const QString &text)
{
    m_position->setText(text);
}

void MainWindow::setSortText(const QString &text)
{
    m_sort->setText(text);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace shell
