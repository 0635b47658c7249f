#pragma once

#include "config.h"
#include "result.h"

#include <QByteArray>
#include <QString>

#include <array>

// The two binary settings files: "mlx30x.dt1" in the DataFolder (settings shared by every installation that
// uses the folder) and "mlx30x.dt2" in the ProgramFolder (settings of this installation). Each holds one
// fixed-size record: little-endian, no padding, two-index arrays with the first index varying fastest.
namespace storage {

inline constexpr int kGeneralSettingsSize = 22;
inline constexpr int kInstallationSettingsSize = 3946;
inline constexpr int kStoredClasses = 8; // the arrays have room for 8 classes; 3 are used
inline constexpr int kHistoryColumns = 8;
inline constexpr int kExtendedColumns = 11;
inline constexpr int kExchangeNameBytes = 480;
inline constexpr float kMinimumColumnWidth = 2.61f;
// Wider than any screen; a stored width beyond it (an infinity too) is read as this.
inline constexpr float kMaximumColumnWidth = 255.0f;

QString generalSettingsFileName();      // "mlx30x.dt1"
QString installationSettingsFileName(); // "mlx30x.dt2"

struct GeneralSettings
{
    qint32 frozenColumns = 1;  // 「一覧選択」固定列数, 0..12
    qint32 jumpStep = 50;      // 顧客間ジャンプ移動量, 1..1000
    qint32 startScreen = 1;    // 入力開始画面: 1 basic, 2 history, 3 image, 4 extended
    qint16 findImeOn = -1;     // 漢字入力オン (−1 yes, 0 no)
    qint16 addPrefecture = -1; // 都道府県名付加
    qint16 fullWidthZip = -1;  // 全角の郵便番号
    qint32 noticeDays = 0;     // 事前お知らせ日, 0..7

    bool operator==(const GeneralSettings &) const = default;
};

template<typename T, int Keys>
using PerClass = std::array<std::array<T, Keys>, kStoredClasses>; // [class − 1][key − 1]

struct InstallationSettings
{
    qint32 imageSizeStep = 4;               // 1..7
    qint32 masterLearning = 1;              // 1 on, 0 off
    QString exchangeFileName;               // stored as CP932 padded with spaces; read back without trailing spaces
    qint32 exchangeDelimiter = 1;           // 1 ",", 2 ";", 3 TAB
    qint32 exchangeQualifier = 3;           // 1 double quote, 2 single quote, 3 none
    std::array<qint16, 72> exchangeItems{}; // per basic item number 1..72: 1 selected, 0 not
    PerClass<qint32, 2> listSortKeys{};
    PerClass<qint32, 2> listSortOrders{}; // 1 ascending, 2 descending
    PerClass<qint32, 2> historySortKeys{};
    PerClass<qint32, 2> historySortOrders{};
    PerClass<float, kListColumns> listWidths{};
    PerClass<float, kHistoryColumns> historyWidths{};
    PerClass<float, kExtendedColumns> extendedWidths{};
    qint32 printOutputKind = 3;          // 1..14
    qint32 previewZoom = 0;              // 0..6
    qint16 ignoreIndividualSettings = 0; // 個別の設定値を無視 (−1 yes, 0 no)

    bool operator==(const InstallationSettings &) const = default;
};

GeneralSettings defaultGeneralSettings();
InstallationSettings defaultInstallationSettings();

// The exact bytes of a record.
QByteArray encodeGeneralSettings(const GeneralSettings &settings);
QByteArray encodeInstallationSettings(const InstallationSettings &settings);

// Reads a record from the first byte and replaces every value outside its range by its substitute. A file
// shorter than the record keeps the values it holds completely and the defaults for the rest.
GeneralSettings decodeGeneralSettings(const QByteArray &bytes);
InstallationSettings decodeInstallationSettings(const QByteArray &bytes);

// File access without any dialog: failed, with the system's description, when the file cannot be opened,
// read or written completely; a failed load leaves the settings as they were. Saving writes a temporary
// file beside the target and renames it, so a failed save keeps the old file. privateFile: the file is
// readable and writable by its owner only (the DataFolder's rule); else a new file takes the user's
// umask and an existing one keeps its permissions.
Result loadGeneralSettings(const QString &path, GeneralSettings *settings);
Result saveGeneralSettings(const QString &path, const GeneralSettings &settings, bool privateFile = true);
Result loadInstallationSettings(const QString &path, InstallationSettings *settings);
Result saveInstallationSettings(const QString &path, const InstallationSettings &settings, bool privateFile = true);

} // namespace storage
