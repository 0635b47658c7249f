/*
 * Holds the table of commands, with their menu places, shortcuts, toolbar buttons and the screens
 * they are enabled on, and runs a command by its code. The rows of kRows are converted once into
 * CommandInfo records, which the lookups and the list of codes then read. A CommandDispatcher
 * accepts handlers only for codes that the table gives the kind Command. The codes tie the parts
 * together: what screenCode returns is also the code of the five OtherScreen rows, and the
 * enabling test relies on that match.
 */
#include "commands.h"

#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// Marks a row without a shortcut. A default QKeyCombination holds Qt::Key_unknown rather than 0,
// so a test for "no key" has to compare with that value.
constexpr QKeyCombination kNoKey{};

// A row of the table in short form.
struct Row
{
    // The texts are plain UTF-16 literals, so a row holds no QString; text() makes the strings
    // when the table is built. Codes have to be unique: findCommand returns the first row that
    // matches, and a second row with the same code would never be found.
    const char16_t *code;
    // Rows of one menu need not stand together: "sl2" continues the File menu after "del" of the
    // Edit menu. Since the table order serves menus and toolbars alike, moving a row can shift
    // both its item and its button.
    MenuId menu;
    bool menuSeparator;
    const char16_t *menuCaption;
    // A plain key converts to a combination by itself. The Delete key stands only in the row of
    // "fdl", enabled on the list; "del", enabled on the other screens, names no key, as the
    // focused control handles it there.
    QKeyCombination shortcut;
    ToolbarId toolbar;
    bool toolSeparator;
    // A short caption or tooltip does not mean that there is a button: "aas" has both with
    // NoToolbar, and the move commands have a tooltip alone. The toolbar field decides.
    const char16_t *shortCaption;
    const char16_t *tooltip;
    // The last field without a default. Most rows end here and so become ordinary commands that do
    // not keep the focus and have no inWindow text.
    Enabling enabling;
    CommandKind kind = CommandKind::Command;
    bool keepsFocus = false;
    // Says why a window runs the command itself; nullptr for the other rows. It changes nothing in
    // the checks below: "slh", "scs" and "scx" are still of kind Command, so isCommandCode is true
    // for them.
    const char16_t *inWindow = nullptr;
};

using enum MenuId;
using enum ToolbarId;
using enum Enabling;
// One-letter names keep the table's columns narrow. Rows are filled by position, and the two
// separators are both bool, as the captions and the tooltip are all pointers, so exchanging two
// such values still compiles.
constexpr auto T = true;
constexpr auto F = false;
// The kinds get names of their own because Edit already means the menu here: a "using enum" for
// CommandKind would clash with MenuId::Edit.
constexpr auto EditKey = CommandKind::Edit;
constexpr auto InertKey = CommandKind::Inert;
constexpr auto Cmd = CommandKind::Command;

// Menus in menu order. The buttons of a toolbar follow the table order too.
const Row kRows[] = {
    // code, menu, separator, caption, key, toolbar, separator, short caption, tooltip, enabling[, kind]
    {u"aas", Screens, F, u"一覧選択(&S)", Qt::Key_F11, NoToolbar, F, u"選択", u"「一覧選択」画面", OtherScreen},
    {u"aab", Screens, T, u"基本入力(&B)", Qt::Key_F12, NoToolbar, F, u"基本", u"「基本入力」画面", OtherScreen},
    {u"aah", Screens, F, u"履歴入力(&H)", Qt::SHIFT | Qt::Key_F12, NoToolbar, F, u"履歴", u"「履歴入力」画面",
     OtherScreen},
    {u"aai", Screens, F, u"画像表示(&I)", Qt::CTRL | Qt::Key_I, NoToolbar, F, u"画像", u"「画像表示」画面",
     OtherScreen},
    {u"aae", Screens, F, u"拡張入力(&E)", Qt::CTRL | Qt::Key_E, NoToolbar, F, u"拡張", u"「拡張入力」画面",
     OtherScreen},

    {u"sve", File, F, u"保存(&S)", Qt::CTRL | Qt::Key_S, Main, F, u"保存", u"保存", NotList},
    {u"prn", File, T, u"印刷(&P)...", Qt::CTRL | Qt::Key_P, Main, T, u"印刷", u"印刷", Always},
    {u"prv", File, F, u"印刷プレビュ(&V)...", kNoKey, Main, F, u"プレ", u"印刷プレビュ", Always},
    // The standard edit items only show their keys: the focused grid or text box handles the keys. The
    // buttons of cut, copy, paste and delete send those keys to the focused control.
    {u"undo", Edit, F, u"元に戻す(&U)", Qt::CTRL | Qt::Key_Z, NoToolbar, F, nullptr, nullptr, Never, InertKey},
    {u"cut", Edit, T, u"切り取り(&T)", Qt::CTRL | Qt::Key_X, Main, T, u"切取", u"切り取り", NotList, EditKey},
    {u"cpy", Edit, F, u"コピー(&C)", Qt::CTRL | Qt::Key_C, Main, F, u"複写", u"コピー", NotList, EditKey},
    {u"pst", Edit, F, u"貼り付け(&P)", Qt::CTRL | Qt::Key_V, Main, F, u"貼付", u"貼り付け", NotList, EditKey},
    {u"del", Edit, F, u"削除(&D)", kNoKey, Main, F, u"削除", u"削除", NotList, EditKey},
    {u"sl2", File, T, u"グループ変更(&G)...", Qt::Key_F2, NoToolbar, F, nullptr, nullptr, OnList},
    {u"fnw", File, T, u"顧客ファイル新規作成(&N)", Qt::CTRL | Qt::Key_N, Files, F, u"フ新", u"顧客ファイル新規作成",
     Always},
    {u"fcp", File, T, u"顧客ファイルコピー(&C)...", kNoKey, Files, T, u"フ複", u"顧客ファイルコピー", OnList},
    {u"fmv", File, F, u"顧客ファイル移動(&M)...", kNoKey, Files, F, u"フ移", u"顧客ファイル移動", OnList},
    {u"fdl", File, F, u"顧客ファイル削除(&D)...", Qt::Key_Delete, Files, F, u"フ削", u"顧客ファイル削除", OnList},
    {u"fcx", File, T, u"顧客ファイル複数コピー(&Y)...", kNoKey, Files, T, u"複複", u"顧客ファイル複数コピー", OnList},
    {u"fmx", File, F, u"顧客ファイル複数移動(&E)...", kNoKey, Files, F, u"複移", u"顧客ファイル複数移動", OnList},
    {u"fdx", File, F, u"顧客ファイル複数削除(&L)...", kNoKey, Files, F, u"複削", u"顧客ファイル複数削除", OnList},
    {u"io1", File, T, u"「一覧選択」テキスト入力(&I)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnList},
    {u"io2", File, F, u"「一覧選択」テキスト出力(&O)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnList},
    {u"vci", File, F, u"「一覧選択」vCard入力(&R)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnList},
    {u"io3", File, F, u"「履歴入力」テキスト入力(&H)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnHistory},
    {u"io4", File, F, u"「履歴入力」テキスト出力(&T)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnHistory},

    {u"selectAll", Edit, T, u"すべて選択(&A)", Qt::CTRL | Qt::Key_A, NoToolbar, F, nullptr, nullptr, Never, InertKey},
    {u"fnd", Edit, T, u"検索(&F)...", Qt::CTRL | Qt::Key_F, Main, T, u"検索", u"検索", OnListOrHistory},
    {u"fnx", Edit, F, u"次を検索(&N)", Qt::Key_F3, Main, F, u"次検", u"次を検索", OnListOrHistory},

    {u"srt", View, F, u"並べ替え(&S)...", kNoKey, Main, F, u"並替", u"並べ替え", OnListOrHistory},
    {u"upd", View, T, u"最新の情報に更新(&R)", Qt::Key_F5, NoToolbar, F, nullptr, nullptr, OnList},
    {u"grp", View, T, u"グループ情報表示(&G)...", kNoKey, Main, T, u"グル", u"グループ情報表示", Always},
    {u"bi1", View, T, u"「基本入力」画像設定(&I)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnBasic},
    {u"bi2", View, F, u"「基本入力」画像消去(&C)", kNoKey, NoToolbar, F, nullptr, nullptr, OnBasic},
    {u"is1", View, T, u"「画像表示」サイズ１（小）(&1)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is2", View, F, u"「画像表示」サイズ２(&2)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is3", View, F, u"「画像表示」サイズ３(&3)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is4", View, F, u"「画像表示」サイズ４（中）(&4)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is5", View, F, u"「画像表示」サイズ５(&5)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is6", View, F, u"「画像表示」サイズ６(&6)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},
    {u"is7", View, F, u"「画像表示」サイズ７（大）(&7)", kNoKey, NoToolbar, F, nullptr, nullptr, OnImage},

    {u"sch", Function, F, u"条件検索(&S)...", Qt::Key_F6, MainSecond, T, u"条件", u"条件検索", OnList},
    {u"scf", Function, F, u"条件抽出(&F)...", Qt::SHIFT | Qt::Key_F6, MainSecond, F, u"抽出", u"条件抽出", OnList},
    {u"chg", Function, T, u"一覧変更(&C)...", kNoKey, MainSecond, F, u"変更", u"一覧変更", OnList},
    {u"msc", Function, T, u"マスタ呼出(&C)...", Qt::Key_F4, MainSecond, T, u"マ呼", u"マスタ呼出", OnInputNotImage},
    {u"msr", Function, F, u"マスタ登録(&R)", Qt::SHIFT | Qt::Key_F4, MainSecond, F, u"マ登", u"マスタ登録",
     OnInputNotImage},
    {u"mse", Function, F, u"マスタ編集(&E)...", Qt::CTRL | Qt::Key_M, MainSecond, F, u"マ編", u"マスタ編集",
     OnInputNotImage},
    {u"zp1", Function, T, u"郵便番号→住所変換(&Z)", Qt::CTRL | Qt::Key_F5, NoToolbar, F, nullptr, nullptr, OnBasic},
    {u"zp2", Function, F, u"住所→郵便番号変換(&A)", Qt::CTRL | Qt::SHIFT | Qt::Key_F5, NoToolbar, F, nullptr, nullptr,
     OnBasic},
    {u"mil", Function, T, u"メーラ起動(&M)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnBasic},
    {u"brw", Function, F, u"ブラウザ起動(&B)...", kNoKey, NoToolbar, F, nullptr, nullptr, OnBasic},

    {u"m01", Move, F, u"最初の顧客に移動(&F)", kNoKey, NoToolbar, F, nullptr, u"最初の顧客に移動", Always},
    {u"m02", Move, F, u"前の顧客にジャンプ移動(&B)", kNoKey, NoToolbar, F, nullptr, u"前の顧客にジャンプ移動", Always},
    {u"m03", Move, F, u"前の顧客に移動(&P)", kNoKey, NoToolbar, F, nullptr, u"前の顧客に移動", Always},
    {u"m11", Move, T, u"後の顧客に移動(&N)", kNoKey, NoToolbar, F, nullptr, u"後の顧客に移動", Always},
    {u"m12", Move, F, u"後の顧客にジャンプ移動(&A)", kNoKey, NoToolbar, F, nullptr, u"後の顧客にジャンプ移動", Always},
    {u"m13", Move, F, u"最後の顧客に移動(&L)", kNoKey, NoToolbar, F, nullptr, u"最後の顧客に移動", Always},
    {u"m21", Move, T, u"前の条件検索に合致した顧客に移動(&M)", kNoKey, NoToolbar, F, nullptr,
     u"前の条件検索に合致した顧客に移動", Always},
    {u"m22", Move, F, u"後の条件検索に合致した顧客に移動(&U)", kNoKey, NoToolbar, F, nullptr,
     u"後の条件検索に合致した顧客に移動", Always},

    {u"rin", HistoryMenu, F, u"現在の履歴行の前に行挿入(&I)", kNoKey, Files, T, u"行挿", u"現在の履歴行の前に行挿入",
     OnHistory},
    {u"rdl", HistoryMenu, T, u"現在の履歴行を削除(&D)", kNoKey, Files, F, u"行削", u"現在の履歴行を削除", OnHistory},
    {u"rup", HistoryMenu, T, u"現在の履歴行を上に移動(&U)", kNoKey, Files, F, u"行上", u"現在の履歴行を上に移動",
     OnHistory},
    {u"rdn", HistoryMenu, F, u"現在の履歴行を下に移動(&W)", kNoKey, Files, F, u"行下", u"現在の履歴行を下に移動",
     OnHistory},
    {u"rls", HistoryMenu, T, u"最後の履歴行の次行に移動(&L)", kNoKey, Files, F, u"後移", u"最後の履歴行の次行に移動",
     OnHistory},

    {u"ini", Settings, F, u"初期値設定(&I)...", kNoKey, MainSecond, T, u"初設", u"初期値設定", Always},
    {u"hed", Settings, T, u"項目設定(&H)...", kNoKey, MainSecond, F, u"項設", u"項目設定", Always},
    {u"hdm", Settings, F, u"項目移動(&M)...", kNoKey, MainSecond, F, u"項移", u"項目移動", OnList},
    {u"prs", Settings, T, u"印刷値設定(&P)...", kNoKey, MainSecond, F, u"印設", u"印刷値設定", Always},

    // Help runs with the focus where it is: the visible screen stays the context of the help.
    {u"hlp", Help, F, u"『クラマス』 ヘルプ(&H)...", Qt::Key_F1, NoToolbar, F, nullptr, nullptr, Always,
     CommandKind::Command, true},
    {u"web", Help, T, u"ハルカ工房Ｗｅｂサイト（ホームページ）表示(&W)...", kNoKey, MainSecond, T, u"Web",
     u"ハルカ工房Ｗｅｂサイト表示", Always},
    {u"ver", Help, T, u"バージョン情報(&A)...", kNoKey, NoToolbar, F, nullptr, nullptr, Always},

    // Commands of screens, dialogs and the program itself, with no menu item of their own.
    {u"stt", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"cal", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"prz", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"prx", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sl1", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"slc", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    // The condition window's own operations ("slh", "scs", "scx") work on its rows and cells, which only the
    // window has: it runs them itself from its buttons.
    {u"slh", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always, Cmd, F,
     u"the condition window's item chooser fills the row whose button was pressed"},
    {u"slf", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"mxi", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"mxo", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"scs", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always, Cmd, F,
     u"the condition window's editor edits the row whose button was pressed"},
    {u"scx", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always, Cmd, F,
     u"the editor's master call fills the editor's own text cell"},
    {u"sfp", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sfv", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sfc", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sfo", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sfa", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"sfd", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"chx", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p01", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p02", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p03", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p04", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p05", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p06", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p07", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p08", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p09", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p10", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p11", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p12", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p13", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"p14", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
    {u"wef", NoMenu, F, nullptr, kNoKey, NoToolbar, F, nullptr, nullptr, Always},
};

// A missing text (nullptr) becomes an empty QString, so readers of CommandInfo test for empty and
// never meet a null pointer.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

std::vector<CommandInfo> buildTable()
{
    std::vector<CommandInfo> table;
    table.reserve(std::size(kRows));
    for (const Row &r : kRows) {
        // Copied field by field, by name: a field added to Row reaches the rest of the program
        // only when it is copied here too. The row order is kept, since menus and toolbars depend
        // on it.
        CommandInfo c;
        c.code = text(r.code);
        c.kind = r.kind;
        c.menu = r.menu;
        c.menuSeparator = r.menuSeparator;
        c.menuCaption = text(r.menuCaption);
        c.shortcut = r.shortcut;
        c.toolbar = r.toolbar;
        c.toolSeparator = r.toolSeparator;
        c.shortCaption = text(r.shortCaption);
        c.tooltip = text(r.tooltip);
        c.enabling = r.enabling;
        c.keepsFocus = r.keepsFocus;
        c.inWindow = text(r.inWindow);
        table.push_back(std::move(c));
    }
    return table;
}

const std::vector<CommandInfo> &table()
{
    // Built on the first call and constant from then on. The pointers of findCommand and the span
    // of commandTable point into this vector, and they stay valid because it is never changed or
    // rebuilt.
    static const std::vector<CommandInfo> t = buildTable();
    return t;
}

} // namespace

// These codes have to equal the codes of the screen rows in kRows. If one differed, isEnabledOn
// would leave the command of the visible screen enabled.
QString screenCode(Screen screen)
{
    switch (screen) {
    case Screen::List:
        return u"aas"_s;
    case Screen::Basic:
        return u"aab"_s;
    case Screen::History:
        return u"aah"_s;
    case Screen::Image:
        return u"aai"_s;
    case Screen::Extended:
        return u"aae"_s;
    }
    // Reached only by a value outside the enumerators. The empty code matches no row of the table.
    return QString();
}

// The inverse of screenCode, found by trying each screen, so the pairs are written down in one
// place only. "aab" gives Screen::Basic; "sve", a command but no screen, gives nullopt. A new
// screen has to be in kScreens to be found here.
std::optional<Screen> screenOfCode(const QString &code)
{
    for (Screen s : kScreens)
        if (screenCode(s) == code)
            return s;
    return std::nullopt;
}

std::span<const CommandInfo> commandTable()
{
    return table();
}

// Searches from the first row and compares exactly, including letter case. The result is nullptr
// for an unknown code; otherwise it points into the shared table, so the caller must not delete
// it.
const CommandInfo *findCommand(const QString &code)
{
    for (const CommandInfo &c : table())
        if (c.code == code)
            return &c;
    return nullptr;
}

// The codes that can have a handler, in table order, collected once. The edit keys ("cut", "cpy",
// "pst", "del") and the inert items ("undo", "selectAll") are left out; commands without a menu
// item are included.
const QStringList &commandCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const CommandInfo &c : table())
            if (c.kind == CommandKind::Command)
                list << c.code;
        return list;
    }();
    return codes;
}

bool isCommandCode(const QString &code)
{
    const CommandInfo *c = findCommand(code);
    // The pointer is tested first because an unknown code has no row. "cpy" is found but has the
    // kind Edit, so the answer is false, as it is for an unknown code.
    return c && c->kind == CommandKind::Command;
}

// Looks only at the visible screen and the row's rule, not at the kind or at whether a handler is
// set.
bool isEnabledOn(const CommandInfo &command, Screen visible)
{
    // The image screen is what separates this from NotList: there "sve" (NotList) is enabled,
    // while "msc" (OnInputNotImage) is not.
    const bool inputNotImage = visible == Screen::Basic || visible == Screen::History || visible == Screen::Extended;
    switch (command.enabling) {
    case Enabling::Always:
        return true;
    case Enabling::Never:
        return false;
    case Enabling::OtherScreen:
        // A screen's own command is disabled while that screen is visible: on Screen::Basic "aab"
        // gives false and "aas" gives true.
        return screenCode(visible) != command.code;
    case Enabling::NotList:
        return visible != Screen::List;
    case Enabling::OnList:
        return visible == Screen::List;
    case Enabling::OnHistory:
        return visible == Screen::History;
    case Enabling::OnListOrHistory:
        return visible == Screen::List || visible == Screen::History;
    case Enabling::OnBasic:
        return visible == Screen::Basic;
    case Enabling::OnImage:
        return visible == Screen::Image;
    case Enabling::OnInputNotImage:
        return inputNotImage;
    }
    // The switch has no default, so a compiler can warn when a new Enabling value lacks a case.
    // Until it gets one, such a value counts as enabled on every screen.
    return true;
}

void CommandDispatcher::setHandler(const QString &code, CommandHandler handler)
{
    // Any other code is ignored without a message, so a mistyped code shows only in that its
    // command does nothing. Setting a handler again for the same code replaces the earlier one.
    if (isCommandCode(code))
        m_handlers.insert(code, std::move(handler));
}

// Does not ask isEnabledOn: a handler runs whatever screen is visible, so a caller that has to
// respect the enabling tests it beforehand.
void CommandDispatcher::dispatch(const QString &code, const CommandContext &context)
{
    const auto it = m_handlers.constFind(code);
    // An empty std::function can be stored too, and calling it would throw std::bad_function_call.
    // A code without a handler and one with an empty handler therefore both do nothing.
    if (it != m_handlers.constEnd() && *it)
        (*it)(context);
}

} // namespace shell
