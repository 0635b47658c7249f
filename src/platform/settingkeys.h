#pragma once

#include <QString>
#include <QStringView>

// Every key the program keeps in a settings file, each with its default and its meaning, written once here.
// The program, kuramasu-zipdb and the tests read and write the keys through these names only. A key's
// section and name are part of the stored file: renaming one loses what users have stored under the old one.
//
// Two files hold them:
// - the installation file "kuramasu.ini" in the ProgramFolder: the administrator's values for the whole
//   installation (read with QSettings' INI format; created with the defaults when it is missing);
// - the per-user settings store (application "mlx30", every key in the section "zzz"; see settingsstore.h).
namespace platform {

// A key of a settings file: its section, its name and what it stands for when the file does not hold it.
struct SettingKey
{
    QStringView section;
    QStringView name;

    // "section/name", the key as QSettings addresses it.
    QString path() const { return section.toString() + u'/' + name.toString(); }
};

template<typename T>
struct Setting : SettingKey
{
    T defaultValue;

    constexpr Setting(QStringView sectionName, QStringView keyName, T fallback)
        : SettingKey{sectionName, keyName}, defaultValue(fallback)
    {}
};

using TextSetting = Setting<QStringView>;
using NumberSetting = Setting<int>;

// The installation file, kuramasu.ini in the ProgramFolder. It holds the passwords, so it is written
// readable by its owner only. A key that is missing reads as its default; an empty value is a value.
namespace inikeys {

inline constexpr QStringView kFileName = u"kuramasu.ini";

// "Standalone": one user, the data beside the program. "Network" (any case): the data in the shared folder
// the per-user key "net" names, several users at once.
inline constexpr QStringView kStandalone = u"Standalone";
inline constexpr QStringView kNetwork = u"Network";
inline constexpr TextSetting kOperatingMode{u"installation", u"OperatingMode", kStandalone};

// The password of the program's own database files; empty: files without a password.
inline constexpr TextSetting kDatabasePassword{u"installation", u"DatabasePassword", u"tzq58vne"};
// The password of the postal-code file zip23.mde (the program reads it, kuramasu-zipdb writes it).
inline constexpr TextSetting kPostalPassword{u"installation", u"PostalPassword", u"fcy92tuk"};
// The password of the previous version's data files (read into the installation's values; the conversion
// reads those files through libmdb without it).
inline constexpr TextSetting kPreviousVersionPassword{u"installation", u"PreviousVersionPassword", u"hrw47dma"};
// The maker's web site that the program opens (ハルカ工房Ｗｅｂサイト); an empty value keeps the default.
inline constexpr TextSetting kWebSite{u"installation", u"WebSite", u"https://www.harukakobo.jp/"};
// Every print goes to this PDF file without asking (automation), relative to the ProgramFolder unless
// absolute; empty prints where the user chooses. Not written with the defaults.
inline constexpr TextSetting kPrintToFile{u"installation", u"PrintToFile", {}};

// The character set of text imports and exports: "UTF-8" (any case), anything else Shift_JIS (CP932).
// Written when the user chooses, not with the defaults.
inline constexpr QStringView kUtf8 = u"UTF-8";
inline constexpr QStringView kShiftJis = u"Shift_JIS";
inline constexpr TextSetting kTextEncoding{u"exchange", u"TextEncoding", kShiftJis};
// The Becky2 address book file the extraction window writes; empty: "tmp.bab" in the user's documents
// folder.
inline constexpr TextSetting kAddressBookFile{u"exchange", u"AddressBookFile", {}};

} // namespace inikeys

// The per-user settings store: application "mlx30", section "zzz", text values. A key that is missing or
// unreadable reads as the empty text; the callers apply the defaults below.
namespace userkeys {

inline constexpr QStringView kApplication = u"mlx30";
inline constexpr QStringView kSection = u"zzz";

// The ProgramFolder of the last start, written at every start; the program itself does not read it back.
inline constexpr TextSetting kProgramFolder{kSection, u"app", {}};
// The shared data folder of network operation; empty: the ProgramFolder.
inline constexpr TextSetting kNetworkFolder{kSection, u"net", {}};
// The group shown at the last exit, 1..10; anything else starts with the default.
inline constexpr NumberSetting kGroup{kSection, u"grp", 1};
// The main window's state at the last exit, written 0 normal, 1 minimised or 2 maximised; it opens normal
// on 0 and maximised on anything else.
inline constexpr NumberSetting kWindowState{kSection, u"win", 2};
// The main window's normal placement in twips, written only when it closes in the normal state. An empty
// left or top centres the window in the work area; a width or height that is not positive takes the default.
inline constexpr TextSetting kWindowLeft{kSection, u"lft", {}};
inline constexpr TextSetting kWindowTop{kSection, u"top", {}};
inline constexpr NumberSetting kWindowWidth{kSection, u"wid", 9600};
inline constexpr NumberSetting kWindowHeight{kSection, u"hei", 6800};
// The print destination chosen last: a printer's name, or kPdfPrinter for the PDF file; empty, or a printer
// that is gone: the system's default printer, else the PDF file.
inline constexpr QStringView kPdfPrinter = u"PDF";
inline constexpr TextSetting kPrinter{kSection, u"printer", {}};
// The sender (差出人) a postcard layout prints when it asks for it: the user's own postal code, address,
// name and phone, kept once for every layout; empty: nothing of it is printed.
inline constexpr TextSetting kSenderZip{kSection, u"sndzip", {}};
inline constexpr TextSetting kSenderAddress{kSection, u"sndadr", {}};
inline constexpr TextSetting kSenderName{kSection, u"sndnme", {}};
inline constexpr TextSetting kSenderPhone{kSection, u"sndtel", {}};
// 初期値設定's "郵便番号入力" switch: typing the seventh digit of a postal code into the class's postal-code
// item fills its empty address item from the postal-code file. "1" on, anything else off (the default, so
// typing only types). Kept here, not in mlx30x.dt1, whose 22 bytes are all taken and are read as they are
// by every installation sharing the data folder.
inline constexpr NumberSetting kAddressWhileTyping{kSection, u"zipadr", 0};

} // namespace userkeys

} // namespace platform
