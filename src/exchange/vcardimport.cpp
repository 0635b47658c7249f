/*
 * Turns parsed vCards into customer cells and stores them, largely reversing what vcardBytes
 * writes. vcardValuesOf lays one card out as the 72 basic cell texts plus a memo, vcardDuplicates
 * looks those cells up among existing customers, and importVCardValues takes both lists with the
 * caller's choice and writes through one CustomerWriter. A duplicate names its card by index, so
 * the storing step needs the same card list, in the same order, that the search was given. Cards
 * are matched in their cell form, after trimming and cutting, and not by the raw vCard text.
 */
#include "vcardimport.h"

#include "storage/customerstore.h"
#include "storage/values.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

// The first of the values whose types hold the type, else the first (none when there are none).
QString preferred(const QList<VCardTyped> &values)
{
    for (const VCardTyped &v : values)
        if (v.has(u"PREF"))
            return v.value;
    return values.isEmpty() ? QString() : values.first().value;
}

// The name items' values: the first name item as the card's full name shows it (its own space between
// family and given name), the words after it in FN for the further name items that the export joined.
QStringList namesOf(const VCardContact &card, qsizetype nameItems)
{
    QStringList names;
    const QString &fn = card.formattedName;
    QString first;
    QString rest;
    if (card.family.isEmpty() && card.given.isEmpty()) {
        // A company's card is shown by the company's name, which is no person's name.
        first = fn == card.organization ? QString() : fn;
    } else if (card.given.isEmpty() || card.family.isEmpty()) {
        // One part is empty, so this is whichever one is present. The rest of FN counts as further
        // names only after a half-width space, the joiner vcardBytes uses. The index is reached
        // only when FN is longer than first.
        first = card.family + card.given;
        if (fn.startsWith(first) && (fn.size() == first.size() || fn[first.size()] == u' '))
            rest = fn.sliced(first.size()).trimmed();
    } else {
        const qsizetype f = card.family.size();
        const bool spaced = fn.startsWith(card.family) && fn.size() > f && isSpace(fn[f])
                            && QStringView(fn).sliced(f + 1).startsWith(card.given);
        if (spaced) {
            first = fn.first(f + 1 + card.given.size());
            rest = fn.sliced(first.size()).trimmed();
        } else {
            // FN is in another order or form, such as "太郎 山田", so the name is rebuilt from N and
            // FN yields no further names.
            first = card.family + QChar(0x3000) + card.given;
        }
    }
    // Appended even when empty, so the list has at least one entry and later names keep their
    // positions; an empty first entry tells vcardValuesOf that the card has no person's name.
    names << first;
    if (nameItems > 1 && !rest.isEmpty()) {
        // With three name items and rest "A B C D", two places remain: D joins C, then "C D" joins
        // B, giving "A" and "B C D". nameItems is above 1 here, so the loop stops with at least
        // one word left.
        QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
        while (words.size() > nameItems - 1) { // the last name item takes what is left
            const QString last = words.takeLast();
            words.last() += u' ' + last;
        }
        names << words;
    }
    return names;
}

// Half-width katakana and Latin readings are joined by a half-width space, others by a full-width one.
QString joinedReading(const QString &family, const QString &given)
{
    // With one half missing there is nothing to separate, and a joiner would leave a stray space.
    if (family.isEmpty() || given.isEmpty())
        return family + given;
    const auto narrow = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F); });
    };
    return family + (narrow(family) && narrow(given) ? QChar(u' ') : QChar(0x3000)) + given;
}

// Reduces a telephone number to ASCII digits so that differently written numbers compare equal:
// full-width digits are converted and punctuation dropped. A leading "+" with 81 becomes the
// domestic 0, so "+81 3-1234" gives "031234"; without the plus, 81 stays as it is.
QString digitsOf(const QString &number)
{
    QString digits;
    for (const QChar c : number)
        if (c.isDigit())
            digits.append(QChar(u'0' + c.digitValue()));
    if (number.trimmed().startsWith(u'+') && digits.startsWith(u"81"))
        digits = u'0' + digits.sliced(2);
    return digits;
}

QString withoutSpaces(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!isSpace(c))
            out.append(c);
    return out;
}

// Item 0, meaning the class has no such item, gives an empty text like an item beyond the list, so
// callers need no check of their own.
QString cellOf(const QStringList &cells, int item)
{
    return item >= 1 && item <= cells.size() ? cells.at(item - 1).trimmed() : QString();
}

// The keys a customer's values are matched by.
struct Keys
{
    QString mail;
    QStringList phones;
    QString nameAndReading;
};

// Builds the keys the same way for cards and for stored customers, which is what makes them
// comparable. A key that cannot be formed stays empty and must be left out of any lookup, or
// customers lacking that value would match one another.
Keys keysOf(const QStringList &cells, const VCardItems &f)
{
    Keys k;
    k.mail = cellOf(cells, f.mail).toLower();
    for (int item : {f.phone, f.mobile}) {
        const QString d = digitsOf(cellOf(cells, item));
        if (!d.isEmpty())
            k.phones << d;
    }
    const QString name = withoutSpaces(cellOf(cells, f.names.value(0)));
    const QString reading = withoutSpaces(cellOf(cells, f.kana));
    // Both parts are required; a name without a reading gives no key. The TAB marks where the name
    // ends, and imported cell texts hold none.
    if (!name.isEmpty() && !reading.isEmpty())
        k.nameAndReading = name + u'\t' + reading;
    return k;
}

} // namespace

VCardValues vcardValuesOf(const VCardContact &card, const VCardItems &f, const storage::ItemDefinitions &items,
                          ValueAdjustments *adjusted)
{
    VCardValues v;
    // Full length from the start, so cells can be set by index in any order; put() fills text
    // items only, and the remaining ones stay empty.
    v.cells = QStringList(storage::kBasicItems);
    // Ignores item 0 and blank values, so the calls below can pass unset items and absent
    // properties, and a blank value does not clear a cell already filled.
    const auto put = [&](int item, const QString &value) {
        if (item < 1 || item > storage::kStringItems || value.trimmed().isEmpty())
            return;
        bool cut = false;
        bool lineBreaks = false;
        v.cells[item - 1] = importedText(value.trimmed(), kCellTextBytes, &cut, &lineBreaks);
        if (adjusted) {
            adjusted->cut += cut ? 1 : 0;
            adjusted->lineBreaks += lineBreaks ? 1 : 0;
        }
    };

    const QStringList names = namesOf(card, f.names.size());
    for (qsizetype i = 0; i < names.size() && i < f.names.size(); ++i)
        put(f.names.at(i), names.at(i));
    if (f.org)
        put(f.org, card.organization);
    else if (names.value(0).isEmpty() && !f.names.isEmpty())
        put(f.names.first(), card.organization); // no company item: the company's card is known by it
    // The export writes the whole kana cell as SORT-STRING, including its own space, while the
    // phonetic pair has lost it and needs a joiner chosen anew.
    put(f.kana, card.sortString.isEmpty() ? joinedReading(card.phoneticFamily, card.phoneticGiven) : card.sortString);

    if (!card.addresses.isEmpty()) {
        const VCardPostal *a = &card.addresses.first();
        for (const VCardPostal &candidate : card.addresses)
            if (candidate.types.contains(u"PREF"_s)) {
                a = &candidate;
                break;
            }
        put(f.zip, a->postalCode);
        // The export wrote the first address item's rest and the second item joined by a space.
        QString street = a->street;
        QString second;
        if (f.address.size() > 1) {
            // Splits at the first half-width space: "1-2-3 Aビル 5階" becomes "1-2-3" and "Aビル 5階". A
            // full-width space does not separate the items.
            const qsizetype space = street.indexOf(u' ');
            if (space >= 0) {
                second = street.sliced(space + 1);
                street = street.first(space);
            }
        }
        const QString extended = a->extended;
        if (!extended.isEmpty()) {
            if (f.address.size() > 1)
                second = second.isEmpty() ? extended : second + u' ' + extended;
            else
                street = street.isEmpty() ? extended : street + u' ' + extended;
        }
        // Joined without separators, because vcardAddress cut these three from one continuous
        // text. Without an address item, value(0) is 0 and put() ignores it.
        put(f.address.value(0), a->region + a->locality + street);
        if (f.address.size() > 1)
            put(f.address.at(1), second);
    }

    QString phone, mobile, fax;
    // The first number of a kind wins and later ones are dropped. FAX is tested before CELL, so a
    // number with both types is a fax; one with neither counts as the ordinary telephone.
    for (const VCardTyped &t : card.phones) {
        QString &target = t.has(u"FAX") ? fax : t.has(u"CELL") ? mobile : phone;
        if (target.isEmpty())
            target = t.value;
    }
    // A class without a mobile item would lose the number, so it takes the telephone's place if
    // that is free.
    if (!f.mobile && phone.isEmpty())
        phone = mobile;
    put(f.phone, phone);
    put(f.mobile, mobile);
    put(f.fax, fax);
    put(f.mail, preferred(card.mails));
    put(f.url, preferred(card.urls));

    // The note: "heading：value" lines of the export's note items go back to their items.
    QStringList memo;
    // CR LF is replaced before the single CR; the other way round, a pair would become two line
    // breaks.
    const QStringList lines = QString(card.note).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n');
    for (const QString &line : lines) {
        bool taken = false;
        for (int item : f.notes) {
            const QString prefix = items.heading(item) + u"："_s;
            // Runs after the other items are filled, since an occupied cell is not overwritten: a
            // second line with the same heading goes to the memo. An empty heading is excluded, or
            // any line starting with "：" would match it.
            if (!items.heading(item).isEmpty() && line.startsWith(prefix) && v.cells.at(item - 1).isEmpty()) {
                put(item, line.sliced(prefix.size()));
                taken = true;
                break;
            }
        }
        if (!taken)
            memo << line;
    }
    // An empty note splits into one empty line, which this removes, so the memo is then empty.
    // Blank lines before the last text are kept.
    while (!memo.isEmpty() && memo.last().trimmed().isEmpty())
        memo.removeLast();
    v.memo = memo.join(u"\r\n"_s);
    return v;
}

// Gives at most one match per card, in card order, trying mail first, then telephone, then name
// with reading. Cards are compared with stored customers, not with one another.
QList<VCardDuplicate> vcardDuplicates(const QList<VCardValues> &cards, const QList<storage::CustomerListEntry> &customers,
                                      const VCardItems &f)
{
    // One pass over the customers into maps of their keys, the first customer of a key kept.
    QHash<QString, QString> byMail, byPhone, byName;
    const auto keep = [](QHash<QString, QString> &map, const QString &key, const QString &id) {
        if (!map.contains(key))
            map.insert(key, id);
    };
    for (const storage::CustomerListEntry &c : customers) {
        const QStringList cells =
            storage::splitClip(c.listLine, storage::ClipForm::Row, storage::kBasicItems).cells;
        const Keys k = keysOf(cells, f);
        if (!k.mail.isEmpty())
            keep(byMail, k.mail, c.id);
        // Telephone and mobile numbers share one map, so a card's mobile number also finds a
        // customer who has it as the telephone.
        for (const QString &p : k.phones)
            keep(byPhone, p, c.id);
        if (!k.nameAndReading.isEmpty())
            keep(byName, k.nameAndReading, c.id);
    }
    QList<VCardDuplicate> found;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Keys k = keysOf(cards.at(i).cells, f);
        if (!k.mail.isEmpty() && byMail.contains(k.mail)) {
            found.append({int(i), byMail.value(k.mail), VCardMatch::Mail});
            continue;
        }
        const auto phone = std::find_if(k.phones.begin(), k.phones.end(), [&](const QString &p) { return byPhone.contains(p); });
        if (phone != k.phones.end()) {
            found.append({int(i), byPhone.value(*phone), VCardMatch::Phone});
            continue;
        }
        if (!k.nameAndReading.isEmpty() && byName.contains(k.nameAndReading))
            found.append({int(i), byName.value(k.nameAndReading), VCardMatch::NameAndReading});
    }
    return found;
}

// Walks the cards once, adding, updating or skipping, and commits at the end. result is cleared
// first and filled only after the commit succeeds, so a failure leaves it empty.
storage::Result importVCardValues(const storage::DataFolder &data, int group, const QList<VCardValues> &cards,
                                  const QList<VCardDuplicate> &duplicates, VCardDuplicateChoice choice, int room,
                                  VCardImport &result, const platform::ProgressCallback &progress)
{
    result = VCardImport();
    QHash<int, QString> duplicateOf;
    for (const VCardDuplicate &d : duplicates)
        duplicateOf.insert(d.card, d.customerId);
    storage::CustomerWriter writer;
    if (!writer.open(data, group))
        return writer.definitionsChanged() ? storage::Result::definitionsChanged(writer.errorText())
                                           : storage::Result::failed(writer.errorText(), writer.failureCause());
    const qsizetype total = cards.size();
    if (progress)
        progress(platform::ProgressStep::Start, int(total));
    // Progress is reported in steps of about one percent: 350 cards give steps of 3. The lower
    // bound of 1 keeps the remainder below from dividing by zero with fewer than 100 cards.
    const qsizetype step = std::max<qsizetype>(1, total / 100);
    const auto failed = [&] {
        if (progress)
            progress(platform::ProgressStep::End, 0);
        return storage::Result::failed(writer.errorText(), writer.failureCause());
    };
    VCardImport done;
    done.added.reserve(total);
    // Made once and copied for each new customer, so that all of them carry the same date.
    const storage::CustomerRecord blank = storage::newCustomerRecord(QString());
    for (qsizetype i = 0; i < total; ++i) {
        const VCardValues &card = cards.at(i);
        const auto duplicate = duplicateOf.constFind(int(i));
        if (duplicate != duplicateOf.cend() && choice != VCardDuplicateChoice::ImportAnyway) {
            if (choice == VCardDuplicateChoice::Skip) {
                ++done.skipped;
            } else {
                storage::CustomerRecord changed;
                bool found = false;
                // Fills gaps only: a cell the customer already has wins over the card's. The loop
                // stops at the text items because a card supplies no others.
                const bool ok = writer.change(*duplicate, [&card](storage::CustomerRecord &r) {
                    QStringList cells = storage::basicCellTexts(r);
                    for (qsizetype c = 0; c < storage::kStringItems; ++c)
                        if (cells.at(c).isEmpty() && !card.cells.at(c).isEmpty())
                            cells[c] = card.cells.at(c);
                    // Read before r is rebuilt from the cells, so the test below rests on the memo
                    // as stored.
                    const QString memo = r.qOboe;
                    r = customerOfCells(cells, r);
                    if (memo.isEmpty())
                        r.qOboe = card.memo;
                }, changed, &found);
                if (!ok)
                    return failed();
                if (found)
                    done.updated.append({changed.qIdu, storage::ConditionMark::Unmarked, changed.qClpAas});
                else
                    ++done.skipped; // deleted meanwhile by another installation
            }
        } else if (done.added.size() >= room) {
            // room limits new customers, not updates: with room 3 and five new cards, three are
            // added and two counted here, together with the skipped duplicates.
            ++done.skipped;
        } else {
            storage::CustomerRecord record = customerOfCells(card.cells, blank);
            record.qOboe = card.memo;
            if (!writer.add(record))
                return failed();
            // Built after add(), because customerOfCells makes a record without an identifier.
            done.added.append({record.qIdu, storage::ConditionMark::Unmarked, record.qClpAas});
        }
        if (progress && (i + 1) % step == 0)
            progress(platform::ProgressStep::Advance, int(step));
    }
    // Progress is ended whether or not the commit succeeds, so Start has its End on both ways out.
    const bool ok = writer.commit();
    if (progress)
        progress(platform::ProgressStep::End, 0);
    if (!ok)
        return storage::Result::failed(writer.errorText(), writer.failureCause());
    result = std::move(done);
    return storage::Result::done();
}

} // namespace exchange
