#include "vcard.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

constexpr int kFoldOctets = 75;

using Words = std::span<const char16_t *const>;

const std::array<const char16_t *, 2> kKanaWords = {u"かな", u"カナ"};
// The headings of a company or organisation item ("会社名", "勤務先", "団体名", "屋号").
const std::array<const char16_t *, 12> kOrgWords = {u"会社", u"社名",    u"企業",     u"法人",
                                                    u"団体", u"組織",    u"勤務先",   u"事業所",
                                                    u"屋号", u"company", u"organiza", u"organisa"};

bool headingHas(const QString &heading, Words words)
{
    return std::any_of(words.begin(), words.end(), [&heading](const char16_t *w) {
        return heading.contains(QString::fromUtf16(w), Qt::CaseInsensitive);
    });
}

// Items count from 1, list positions from 0. An unset item (0) or a row too short for the item
// gives an empty text, so callers need no check of their own.
QString cell(const QStringList &cells, int item)
{
    return item >= 1 && item <= cells.size() ? cells.at(item - 1) : QString();
}

QStringList values(const QStringList &cells, const QList<int> &itemNumbers)
{
    QStringList parts;
    for (int item : itemNumbers) {
        const QString v = cell(cells, item).trimmed();
        if (!v.isEmpty())
            parts.append(v);
    }
    return parts;
}

// Half- and full-width spaces, which Japanese names and addresses are typed with.
bool isSpace(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

const std::array<const char16_t *, 47> kPrefectures = {
    u"北海道", u"青森県", u"岩手県", u"宮城県",   u"秋田県", u"山形県",   u"福島県", u"茨城県", u"栃木県", u"群馬県",
    u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県",   u"石川県", u"福井県", u"山梨県", u"長野県",
    u"岐阜県", u"静岡県", u"愛知県", u"三重県",   u"滋賀県", u"京都府",   u"大阪府", u"兵庫県", u"奈良県", u"和歌山県",
    u"鳥取県", u"島根県", u"岡山県", u"広島県",   u"山口県", u"徳島県",   u"香川県", u"愛媛県", u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県",   u"宮崎県", u"鹿児島県", u"沖縄県"};

// The characters a municipality's name is written with: not a space, digit, Latin letter or other
// single-byte character, nor a full-width digit, letter or sign, nor a dash.
bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || isSpace(c) || (u >= 0xFF01 && u <= 0xFF5E) || (u >= 0xFF61 && u <= 0xFF9F))
        return false;
    return u != u'‐' && u != u'−' && u != u'―';
}

// The length of the municipality at the start of an address below its prefecture, 0 when none can be
// told. A municipality ends in 市, 区, 町 or 村, but these also stand inside names (市川市, 四日市市,
// 大町市, 東村山市, 蒲郡市, 余市郡余市町), so the end is found by the shapes names take: the first marker
// after at least one character; a town or village marker followed closely by 市 or 区 belongs to the
// city's name; a city takes a doubled 市 and its ward (札幌市中央区, 横浜市保土ケ谷区); a district (郡)
// with a name of two to five characters goes on to its town or village.
qsizetype municipalityLength(QStringView rest)
{
    qsizetype limit = 0;
    while (limit < rest.size() && limit < 14 && isNameCharacter(rest[limit]))
        ++limit;
    const QStringView head = rest.first(limit);
    const auto is = [&head](qsizetype i, QStringView markers) { return i < head.size() && markers.contains(head[i]); };

    for (qsizetype district = 2; district <= 5 && district < head.size(); ++district) {
        if (head[district] != u'郡')
            continue;
        // A 市 or 区 earlier in the name ends a city or ward first, and the 郡 is part of the town after
        // it; 余市郡 has its 市 right before.
        bool municipalityBefore = false;
        for (qsizetype k = 0; k + 1 < district; ++k)
            municipalityBefore = municipalityBefore || is(k, u"市区");
        if (municipalityBefore)
            break;
        for (qsizetype t = district + 2; t < head.size(); ++t) {
            if (is(t, u"町村"))
                return t + 1;
            if (is(t, u"市")) // 大和郡山市; 余市郡余市町 is a town with 市 in its name
                return is(t + 1, u"町村") ? t + 2 : t + 1;
        }
        break;
    }

    qsizetype end = -1;
    for (qsizetype i = 1; i < head.size() && end < 0; ++i)
        if (is(i, u"市区町村"))
            end = i;
    if (end < 0)
        return 0;
    if (is(end, u"町村")) {
        for (qsizetype k = end + 1; k <= end + 2; ++k)
            if (is(k, u"市区")) {
                end = k;
                break;
            }
    }
    if (is(end, u"市")) {
        if (is(end + 1, u"市"))
            ++end;
        for (qsizetype k = end + 2; k <= end + 5; ++k)
            if (is(k, u"区")) {
                end = k;
                break;
            }
    }
    return end + 1;
}

} // namespace

QString vcardUid(const QString &recordId)
{
    static const QUuid ns{QLatin1StringView(kVCardUidNamespace)};
    return u"urn:uuid:"_s + QUuid::createUuidV5(ns, recordId).toString(QUuid::WithoutBraces);
}

VCardName vcardName(const QString &name)
{
    const QString text = name.trimmed();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isSpace(text[i]))
            return {text.first(i), QStringView(text).sliced(i + 1).trimmed().toString()};
    return {text, QString()};
}

VCardAddress vcardAddress(const QStringList &parts)
{
    VCardAddress a;
    QStringList rest;
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            rest.append(p);
    }
    if (rest.isEmpty())
        return a;
    QString first = rest.takeFirst();
    for (const char16_t *prefecture : kPrefectures) {
        const QString name = QString::fromUtf16(prefecture);
        if (first.startsWith(name)) {
            a.region = name;
            first = QStringView(first).sliced(name.size()).trimmed().toString();
            break;
        }
    }
    const qsizetype municipality = municipalityLength(first);
    a.locality = first.first(municipality);
    first = QStringView(first).sliced(municipality).trimmed().toString();
    if (!first.isEmpty())
        rest.prepend(first);
    a.street = rest.join(u' ');
    return a;
}

VCardItems vcardItemsOf(const storage::ItemDefinitions &items)
{
    VCardItems f;
    const auto valid = [](int item) { return item >= 1 && item <= storage::kStringItems ? item : 0; };
    for (int item : items.honorificItems)
        if (valid(item) && !f.names.contains(item))
            f.names.append(item);
    f.zip = valid(items.zipItem);
    if (valid(items.addressItem)) {
        f.address.append(items.addressItem);
        const int next = items.addressItem + 1;
        if (valid(next) && items.heading(items.addressItem).startsWith(u"住所")
            && items.heading(next).startsWith(u"住所"))
            f.address.append(next);
    }
    f.mail = valid(items.mailItem);
    f.url = valid(items.urlItem);
    QList<int> used = f.names + f.address;
    used << f.zip << f.mail << f.url;
    // The first item not taken whose heading has one of the words and none of the others; the company may
    // be one of the name items, which then leaves the names.
    const auto find = [&](Words words, Words unless = {}, bool fromNames = false) {
        for (int item = 1; item <= storage::kStringItems; ++item) {
            const QString heading = items.heading(item);
            const bool free = !used.contains(item) || (fromNames && f.names.contains(item));
            if (free && headingHas(heading, words) && !headingHas(heading, unless)) {
                used.append(item);
                return item;
            }
        }
        return 0;
    };
    static constexpr std::array<const char16_t *, 1> kMobile = {u"携帯"};
    static constexpr std::array<const char16_t *, 4> kFax = {u"ＦＡＸ", u"FAX", u"ファクス", u"ファックス"};
    static constexpr std::array<const char16_t *, 1> kPhone = {u"電話"};
    f.org = find(kOrgWords, kKanaWords, true);
    f.names.removeAll(f.org);
    f.kana = find(kKanaWords, kOrgWords);
    f.mobile = find(kMobile);
    f.fax = find(kFax);
    f.phone = find(kPhone);
    const int firstName = f.names.isEmpty() ? 1 : *std::min_element(f.names.begin(), f.names.end());
    for (int item = 1; item < firstName; ++item)
        if (!used.contains(item))
            f.notes.append(item);
    return f;
}

QString vcardEscaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out.append(u'\\');
            out.append(c);
        } else if (c == u'\r') {
            // CR LF counts as one line break: the LF is skipped here, or it would add a second \n.
            out.append(u"\\n"_s);
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.append(u"\\n"_s);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray vcardFolded(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    bool first = true;
    while (true) {
        // A continuation line starts with a space, which counts towards its 75 octets.
        const qsizetype room = first ? kFoldOctets : kFoldOctets - 1;
        // Counted in UTF-8 bytes, not characters: 160 ASCII bytes give pieces of 75, 74 and 11.
        // For "NOTE:" followed by three-byte kanji, byte 75 lies inside a character, so the cut
        // moves back to 74.
        qsizetype end = std::min(bytes.size(), pos + room);
        // Never split a UTF-8 sequence: step back over continuation bytes (10xxxxxx).
        if (end < bytes.size())
            while (end > pos && (quint8(bytes[end]) & 0xC0) == 0x80)
                --end;
        if (!first)
            out.append(' ');
        out.append(bytes.mid(pos, end - pos));
        out.append("\r\n");
        pos = end;
        first = false;
        // Tested after writing, so an empty line still yields its CR LF.
        if (pos >= bytes.size())
            break;
    }
    return out;
}

QByteArray vcardBytes(const QList<VCardCustomer> &customers, const VCardItems &f, const storage::ItemDefinitions &items)
{
    QByteArray out;
    const auto line = [&out](const QString &text) { out.append(vcardFolded(text)); };
    const auto add = [&](const QString &name, const QString &value) {
        if (!value.trimmed().isEmpty())
            line(name + u':' + vcardEscaped(value.trimmed()));
    };
    for (const VCardCustomer &customer : customers) {
        const QStringList &cells = customer.cells;
        line(u"BEGIN:VCARD"_s);
        line(u"VERSION:3.0"_s);
        line(u"UID:"_s + vcardUid(customer.id));
        const QStringList names = values(cells, f.names);
        const QString org = cell(cells, f.org).trimmed();
        // A card of a company alone is shown by the company's name.
        line(u"FN:"_s + vcardEscaped(names.isEmpty() ? org : names.join(u' ')));
        const VCardName name = vcardName(names.value(0));
        line(u"N:"_s + vcardEscaped(name.family) + u';' + vcardEscaped(name.given) + u";;;"_s);
        const QString kana = cell(cells, f.kana);
        const VCardName phonetic = vcardName(kana);
        add(u"X-PHONETIC-LAST-NAME"_s, phonetic.family);
        add(u"X-PHONETIC-FIRST-NAME"_s, phonetic.given);
        add(u"SORT-STRING"_s, kana);
        add(u"ORG"_s, org);
        const VCardAddress address = vcardAddress(values(cells, f.address));
        const QString zip = cell(cells, f.zip).trimmed();
        if (!address.street.isEmpty() || !address.locality.isEmpty() || !address.region.isEmpty() || !zip.isEmpty())
            line(u"ADR;TYPE=POSTAL:;;"_s + vcardEscaped(address.street) + u';' + vcardEscaped(address.locality) + u';'
                 + vcardEscaped(address.region) + u';' + vcardEscaped(zip) + u';');
        add(u"TEL;TYPE=VOICE"_s, cell(cells, f.phone));
        add(u"TEL;TYPE=CELL"_s, cell(cells, f.mobile));
        add(u"TEL;TYPE=FAX"_s, cell(cells, f.fax));
        add(u"EMAIL;TYPE=INTERNET"_s, cell(cells, f.mail));
        add(u"URL"_s, cell(cells, f.url));
        QStringList notes;
        for (int item : f.notes) {
            const QString v = cell(cells, item).trimmed();
            if (!v.isEmpty())
                notes.append(items.heading(item) + u"："_s + v);
        }
        add(u"NOTE"_s, notes.join(u'\n'));
        line(u"END:VCARD"_s);
    }
    return out;
}

} // namespace exchange
