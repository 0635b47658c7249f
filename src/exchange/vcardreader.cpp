/*
 * Turns the bytes of a vCard file into contacts plus a list of the cards that had to be left out.
 * Bytes are cut into physical lines, folds are joined into logical lines, and each line inside a
 * card becomes a property whose transfer encoding is undone first, then its character set, and
 * last its backslash escapes. That order matters, because a fold or an encoded byte may fall
 * inside a multi-byte character, and separators can only be told from escaped ones before the
 * escapes are resolved. readVCards drives this with one card under construction and hands the card
 * over only at its END line.
 */
#include "vcardreader.h"

#include "storage/cp932.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// One property after unfolding: its physical line, the bytes before the value and the value's bytes.
struct LogicalLine
{
    int line = 0;
    QByteArray head;  // group.NAME;params
    QByteArray value; // still encoded
    // False when no colon was found; head then holds the whole line and value stays empty, which
    // readVCards reports as a fault of the card.
    bool colon = true;
};

// The position of the ":" that ends a property's name and parameters, outside double quotes (4.0 quotes
// parameter values), or -1.
qsizetype colonOf(QByteArrayView text)
{
    // Each double quote flips the state, so in ADR;LABEL="a:b":x the colon between a and b is
    // passed over and the one after the closing quote is returned.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isQuotedPrintable(QByteArrayView head)
{
    // Searches the whole head, so both the bare 2.1 parameter and ENCODING=QUOTED-PRINTABLE are
    // recognised, in upper or lower case.
    return head.toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

// The physical lines of a file, each with its 1-based number, without line ends (CR LF, LF or CR).
struct Physical
{
    int line;
    // A view into the caller's bytes, not a copy, so those bytes must outlive the list.
    QByteArrayView text;
};

QList<Physical> physicalLines(QByteArrayView bytes)
{
    QList<Physical> lines;
    qsizetype start = 0;
    int number = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append({number++, bytes.sliced(start, i - start)});
        // CR LF counts as one line end. Taken as two, it would put an empty line after every line,
        // which would close the property and cut it off from its folded continuation, and the line
        // numbers would run double.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end; a file that does end in one gets no extra empty
    // line.
    if (start < bytes.size())
        lines.append({number, bytes.sliced(start)});
    return lines;
}

// Joins folded lines: a line that starts with a space or TAB continues the one before, without that one
// character (the bytes come together even where the fold fell inside a character); a QUOTED-PRINTABLE
// value that ends in "=" (a soft line break) goes on in the next line whatever it starts with.
QList<LogicalLine> logicalLines(QByteArrayView bytes)
{
    QList<LogicalLine> out;
    QByteArray current;
    int currentLine = 0;
    bool open = false;
    // Closes the property being collected and does nothing when none is open, so it can be called
    // before every new line and once more at the end of the input.
    const auto finish = [&] {
        if (!open)
            return;
        LogicalLine l;
        l.line = currentLine;
        const qsizetype colon = colonOf(current);
        if (colon < 0) {
            l.head = current;
            l.colon = false;
        } else {
            l.head = current.first(colon);
            l.value = current.sliced(colon + 1);
        }
        out.append(std::move(l));
        open = false;
    };
    bool softBreak = false;
    for (const Physical &p : physicalLines(bytes)) {
        // Tested before the fold rule: after a soft line break a leading space belongs to the
        // value and must be kept, where the fold rule would drop it.
        if (open && softBreak) {
            current.chop(1); // the "=" of the soft line break
            current.append(p.text);
        } else if (open && !p.text.isEmpty() && (p.text[0] == ' ' || p.text[0] == '\t')) {
            current.append(p.text.sliced(1));
        } else {
            finish();
            if (p.text.trimmed().isEmpty()) {
                softBreak = false;
                continue;
            }
            current = p.text.toByteArray();
            // The number of the first physical line is kept for the whole joined property, so a
            // reported fault points to where the property starts.
            currentLine = p.line;
            open = true;
        }
        // Worked out again on the joined text after every line, so a value can run over many soft
        // breaks. The check of the head keeps a BASE64 value that ends in "=" padding from
        // swallowing the next line.
        const qsizetype colon = colonOf(current);
        softBreak = colon >= 0 && current.endsWith('=') && isQuotedPrintable(QByteArrayView(current).first(colon));
    }
    finish();
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// QUOTED-PRINTABLE: "=XX" is one byte; an "=" not followed by two hex digits stays as it is.
QByteArray fromQuotedPrintable(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Two more bytes must follow the "=", so a cut-off "=E" at the end is copied as it stands.
        // "=E5" gives 14 * 16 + 5 = 229, one byte of what may be a longer character.
        if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QString decodedText(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray cs = charset.toUpper();
    if (cs == "SHIFT_JIS" || cs == "SHIFT-JIS" || cs == "SJIS" || cs == "CP932" || cs == "WINDOWS-31J"
        || cs == "MS_KANJI" || cs == "X-SJIS")
        return storage::cp932::decode(bytes);
    // A character set the decoder doesn't know falls through to UTF-8 below, and that result is
    // returned even with errors, because a set was named. Only text without any CHARSET can fall
    // back to code page 932.
    if (!cs.isEmpty() && cs != "UTF-8" && cs != "UTF8") {
        QStringDecoder decoder(cs.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion runs when the result is stored as a QString, so hasError() means something
    // only after this line. Stateless makes a character cut off at the end count as an error too.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() || !cs.isEmpty())
        return text;
    return storage::cp932::decode(bytes);
}

// A property: its name in capitals (without its group), its parameters and its decoded value text.
struct Property
{
    QString name;
    QStringList types;
    // Quotes are removed but escapes are still in place; takeProperty resolves them.
    QString sortAs;
    // Decoded to text, with the backslash escapes left in so that structured values can still be
    // split correctly.
    QString value;
};

QStringList splitOutsideQuotes(const QByteArray &text, char separator)
{
    QStringList parts;
    QByteArray part;
    bool quoted = false;
    for (char c : text) {
        // The quote itself is kept in the part, and unquoted() removes it later. The last part is
        // added even when empty, so the list has at least one entry.
        if (c == '"')
            quoted = !quoted;
        else if (c == separator && !quoted) {
            parts.append(QString::fromUtf8(part));
            part.clear();
            continue;
        }
        part.append(c);
    }
    parts.append(QString::fromUtf8(part));
    return parts;
}

QString unquoted(QString text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

Property propertyOf(const LogicalLine &l)
{
    Property p;
    const QStringList parts = splitOutsideQuotes(l.head, ';');
    QString name = parts.value(0).trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf(u'.'); // item1.TEL
    if (dot >= 0)
        name = name.sliced(dot + 1);
    p.name = name;
    QByteArray encoding, charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf(u'=');
        // A parameter without "=" is the 2.1 short form and counts as a type: TEL;CELL gives the
        // same types as TEL;TYPE=CELL. The bare encoding names are picked out before that.
        const QString key = eq < 0 ? u"TYPE"_s : param.first(eq).trimmed().toUpper();
        const QString value = unquoted(eq < 0 ? param : param.sliced(eq + 1).trimmed());
        if (key == u"ENCODING" || (eq < 0 && (value.toUpper() == u"QUOTED-PRINTABLE" || value.toUpper() == u"BASE64")))
            encoding = value.toUpper().toLatin1();
        else if (key == u"CHARSET")
            charset = value.toLatin1();
        else if (key == u"SORT-AS")
            p.sortAs = value;
        else if (key == u"TYPE")
            for (const QString &t : value.split(u',', Qt::SkipEmptyParts))
                p.types.append(t.trimmed().toUpper());
        else if (key == u"PREF")
            p.types.append(u"PREF"_s);
    }
    // The encoded bytes are restored before the character set is applied, since one character may
    // be spread over several "=XX" groups.
    if (encoding == "QUOTED-PRINTABLE")
        p.value = decodedText(fromQuotedPrintable(l.value), charset);
    else if (encoding == "B" || encoding == "BASE64")
        p.value.clear(); // pictures and sounds: nothing the customer file holds
    else
        p.value = decodedText(l.value, charset);
    return p;
}

// The parts of a structured value (N, ADR, ORG, X-IRMC-N) split at the semicolons not escaped, each with
// its escapes resolved: "\," ",", "\;" ";", "\\" "\", "\n" and "\N" a line break.
QStringList unescapedParts(QStringView value, bool structured)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has no partner and is kept as text. Taking the next
        // character here as well means that "a\;b;c" splits into "a;b" and "c".
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            if (next == u'n' || next == u'N')
                part.append(u'\n');
            else if (next == u',' || next == u';' || next == u'\\' || next == u':')
                part.append(next);
            else {
                // An unknown escape keeps its backslash, so text such as "C:\temp" comes through
                // whole.
                part.append(c);
                part.append(next);
            }
        } else if (c == u';' && structured) {
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part);
    return parts;
}

QString unescaped(QStringView value)
{
    return unescapedParts(value, false).value(0);
}

// The reading's parts from X-IRMC-N or SOUND;X-IRMC-N, which are laid out as N.
void takeReading(VCardContact &card, const QString &value, bool replace)
{
    const QStringList parts = unescapedParts(value, true);
    // SOUND only fills a reading that is still empty, while X-IRMC-N replaces one already there,
    // whichever of the two comes first in the card.
    if (!replace && (!card.phoneticFamily.isEmpty() || !card.phoneticGiven.isEmpty()))
        return;
    card.phoneticFamily = parts.value(0).trimmed();
    card.phoneticGiven = parts.value(1).trimmed();
}

// Single values such as FN or N are overwritten when the property repeats; addresses, phones,
// mails and URLs are collected, and notes are joined with a line break. Names not listed here are
// ignored.
void takeProperty(VCardContact &card, const Property &p)
{
    const QString &n = p.name;
    if (n == u"VERSION") {
        card.version = p.value.trimmed();
    } else if (n == u"FN") {
        card.formattedName = unescaped(p.value).trimmed();
    } else if (n == u"N") {
        const QStringList parts = unescapedParts(p.value, true);
        card.family = parts.value(0).trimmed();
        card.given = parts.value(1).trimmed();
        if (!p.sortAs.isEmpty() && card.phoneticFamily.isEmpty() && card.phoneticGiven.isEmpty()) {
            // SORT-AS separates family and given name with a comma, not a semicolon, hence the
            // second split. It never replaces a reading that is already set.
            const QStringList sort = unescapedParts(p.sortAs, false).value(0).split(u',');
            card.phoneticFamily = sort.value(0).trimmed();
            card.phoneticGiven = sort.value(1).trimmed();
        }
    } else if (n == u"X-PHONETIC-LAST-NAME") {
        card.phoneticFamily = unescaped(p.value).trimmed();
    } else if (n == u"X-PHONETIC-FIRST-NAME") {
        card.phoneticGiven = unescaped(p.value).trimmed();
    } else if (n == u"X-IRMC-N" || (n == u"SOUND" && p.types.contains(u"X-IRMC-N"))) {
        takeReading(card, p.value, n == u"X-IRMC-N");
    } else if (n == u"SORT-STRING") {
        card.sortString = unescaped(p.value).trimmed();
    } else if (n == u"ORG") {
        QStringList parts = unescapedParts(p.value, true);
        for (QString &part : parts)
            part = part.trimmed();
        // Dropping the empty parts avoids double spaces: "A;;B" becomes "A B".
        parts.removeAll(QString());
        card.organization = parts.join(u' ');
    } else if (n == u"ADR") {
        const QStringList parts = unescapedParts(p.value, true);
        // value() gives an empty string for a missing part, so a short ADR is accepted. The order
        // must match the declaration order of VCardPostal's members, as they are filled by
        // position.
        VCardPostal a{parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed(),
                      parts.value(3).trimmed(), parts.value(4).trimmed(), parts.value(5).trimmed(),
                      parts.value(6).trimmed(), p.types};
        card.addresses.append(a);
    } else if (n == u"TEL") {
        QString number = unescaped(p.value).trimmed();
        if (number.startsWith(u"tel:", Qt::CaseInsensitive)) // 4.0's VALUE=uri
            number = number.sliced(4);
        if (!number.isEmpty())
            card.phones.append({number, p.types});
    } else if (n == u"EMAIL") {
        QString mail = unescaped(p.value).trimmed();
        if (mail.startsWith(u"mailto:", Qt::CaseInsensitive))
            mail = mail.sliced(7);
        if (!mail.isEmpty())
            card.mails.append({mail, p.types});
    } else if (n == u"URL") {
        const QString url = unescaped(p.value).trimmed();
        if (!url.isEmpty())
            card.urls.append({url, p.types});
    } else if (n == u"NOTE") {
        const QString note = unescaped(p.value);
        card.note = card.note.isEmpty() ? note : card.note + u'\n' + note;
    } else if (n == u"BDAY") {
        card.birthday = unescaped(p.value).trimmed();
    } else if (n == u"UID") {
        card.uid = unescaped(p.value).trimmed();
    }
}

bool is(const LogicalLine &l, QByteArrayView name, QByteArrayView value)
{
    // Ignores case and surrounding spaces in the file, but the name and value passed in must be in
    // capitals to match.
    return l.colon && l.head.trimmed().toUpper() == name && l.value.trimmed().toUpper() == value;
}

} // namespace

VCardFile readVCards(QByteArrayView bytes)
{
    VCardFile file;
    VCardContact card;
    bool inCard = false;
    bool broken = false;
    for (const LogicalLine &l : logicalLines(bytes)) {
        if (is(l, "BEGIN", "VCARD")) {
            // A new BEGIN while a card is open means the earlier one never ended. A broken card
            // was already reported at its faulty line, so each card is listed at most once.
            if (inCard && !broken)
                file.skipped.append({card.line, VCardFault::NoEnd});
            card = VCardContact();
            card.line = l.line;
            inCard = true;
            broken = false;
            continue;
        }
        if (!inCard)
            continue; // text around the cards (a mail's header, a blank line)
        if (is(l, "END", "VCARD")) {
            if (!broken)
                file.cards.append(std::move(card));
            // The card may just have been moved from, so it is set afresh before anything uses it
            // again.
            card = VCardContact();
            inCard = false;
            continue;
        }
        // The rest of a broken card is passed over until its END or the next BEGIN, which is how
        // the cards after it are still read.
        if (broken)
            continue;
        if (!l.colon) {
            file.skipped.append({l.line, VCardFault::NoColon});
            broken = true;
            continue;
        }
        takeProperty(card, propertyOf(l));
    }
    // The input ended inside a card; it is reported at its BEGIN line and not stored, even if all
    // its properties were read.
    if (inCard && !broken)
        file.skipped.append({card.line, VCardFault::NoEnd});
    return file;
}

} // namespace exchange
