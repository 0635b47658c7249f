/*
 * Turns customer rows into vCard text in two steps. vcardItemsOf settles which item number feeds
 * each card line, and vcardBytes reads every customer's cells through that mapping and appends
 * card after card to one byte array. A value goes through vcardEscaped before the separators are
 * put around it, and the finished line then goes through vcardFolded, so the order is escape,
 * assemble, fold. Item number 0 means no source and reads as an empty cell.
 */
#include "vcard.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

constexpr int kFoldOctets = 75;

bool headingHas(const QString &heading, std::initializer_list<const char16_t *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&heading](const char16_t *w) { return heading.contains(QString::fromUtf16(w)); });
}

// Items count from 1, list positions from 0. An unset item (0) or a row too short for the item
// gives an empty text, so callers need no check of their own.
QString cell(const QStringList &cells, int item)
{
    return item >= 1 && item <= cells.size() ? cells.at(item - 1) : QString();
}

QString joined(const QStringList &cells, const QList<int> &itemNumbers)
{
    QStringList parts;
    for (int item : itemNumbers) {
        const QString v = cell(cells, item).trimmed();
        if (!v.isEmpty())
            parts.append(v);
    }
    return parts.join(u' ');
}

} // namespace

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
        // The neighbour is tested for range before its heading is read, so an address in the last
        // text item simply has no second part.
        const int next = items.addressItem + 1;
        if (valid(next) && items.heading(items.addressItem).startsWith(u"住所")
            && items.heading(next).startsWith(u"住所"))
            f.address.append(next);
    }
    f.mail = valid(items.mailItem);
    f.url = valid(items.urlItem);
    QList<int> used = f.names + f.address;
    used << f.zip << f.mail << f.url;
    // Takes the lowest-numbered free item whose heading contains one of the words and marks it
    // used, so no later search can take it again. Unset zeros in the used list are harmless
    // because items start at 1.
    const auto find = [&](std::initializer_list<const char16_t *> words) {
        for (int item = 1; item <= storage::kStringItems; ++item)
            if (!used.contains(item) && headingHas(items.heading(item), words)) {
                used.append(item);
                return item;
            }
        return 0;
    };
    f.kana = find({u"かな", u"カナ"});
    // Mobile and fax are searched before the telephone: a heading such as "携帯電話" also contains
    // "電話" and would otherwise be taken as the voice number.
    f.mobile = find({u"携帯"});
    f.fax = find({u"ＦＡＸ", u"FAX", u"ファクス", u"ファックス"});
    f.phone = find({u"電話"});
    // The name items need not be in ascending order, hence the minimum. Without a name item this
    // is 1 and the note stays empty.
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

QByteArray vcardBytes(const QList<QStringList> &customers, const VCardItems &f, const storage::ItemDefinitions &items)
{
    QByteArray out;
    const auto line = [&out](const QString &text) { out.append(vcardFolded(text)); };
    const auto add = [&](const QString &name, const QString &value) {
        if (!value.trimmed().isEmpty())
            line(name + u':' + vcardEscaped(value.trimmed()));
    };
    for (const QStringList &cells : customers) {
        line(u"BEGIN:VCARD"_s);
        line(u"VERSION:3.0"_s);
        const QString fullName = joined(cells, f.names);
        const QString family = f.names.isEmpty() ? QString() : cell(cells, f.names.first()).trimmed();
        // FN and N are written even when empty, since vCard 3.0 requires both; the other values go
        // through add, which drops blank ones.
        line(u"FN:"_s + vcardEscaped(fullName));
        // The semicolons separate the parts of N and must stay outside the escaping. The whole
        // first name item goes into the family part, the other four stay empty.
        line(u"N:"_s + vcardEscaped(family) + u";;;;"_s);
        add(u"SORT-STRING"_s, cell(cells, f.kana));
        const QString street = joined(cells, f.address);
        const QString zip = cell(cells, f.zip).trimmed();
        // Street is the third of the seven ADR parts and the postal code the sixth; either one is
        // enough for the line to be written.
        if (!street.isEmpty() || !zip.isEmpty())
            line(u"ADR;TYPE=POSTAL:;;"_s + vcardEscaped(street) + u";;;"_s + vcardEscaped(zip) + u';');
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
        // The line breaks between notes are escaped by add, so all notes form one NOTE line.
        add(u"NOTE"_s, notes.join(u'\n'));
        line(u"END:VCARD"_s);
    }
    return out;
}

} // namespace exchange
