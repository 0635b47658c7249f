/*
 * Turns a small SELECT query, with bracketed names and quoted texts, into SQL with quoted names
 * and numbered parameters. The query text is first cut into tokens, then a recursive-descent
 * parser reads them once from left to right and builds the SQL as it goes. Names are resolved
 * against the table definition that the caller's lookup returns, and constants become parameters
 * instead of SQL text. Text comparisons and sort keys go through the fold and like functions and
 * the collation named outside this code, so the database connection must know them. The first
 * error ends the work, and the result then carries only its message.
 */
#include "querydialect.h"

#include "textcompare.h"

using namespace Qt::StringLiterals;

namespace storage::dialect {
namespace {

struct Token
{
    // Name is a bracketed name and can't act as a keyword; Word is a bare one and may be either.
    // The text is stored without brackets or quotes, so [Order] and Order differ only by kind.
    enum Kind { End, Name, Word, String, Number, Symbol } kind = End;
    QString text;
};

// On success the list ends with an End token, which the parser relies on to stop. On failure the
// message goes to *error and the list is empty, without even the End token.
QList<Token> tokenize(const QString &q, QString *error)
{
    QList<Token> out;
    qsizetype i = 0;
    while (i < q.size()) {
        const QChar c = q[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'[') {
            // The name runs to the first closing bracket and there is no escape for one, so a name
            // containing "]" can't be written. Spaces and signs inside the brackets are kept.
            const qsizetype close = q.indexOf(u']', i + 1);
            if (close < 0) {
                *error = u"unclosed [ in the query"_s;
                return {};
            }
            out.append(Token{Token::Name, q.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'\'') {
            QString s;
            ++i;
            for (;;) {
                if (i >= q.size()) {
                    *error = u"unclosed text constant in the query"_s;
                    return {};
                }
                if (q[i] == u'\'') {
                    // A doubled quote stands for one quote and the text goes on: 'it''s' gives
                    // it's. This has to be tested before the closing quote, or the text would end
                    // at the first of the pair.
                    if (i + 1 < q.size() && q[i + 1] == u'\'') {
                        s += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += q[i++];
            }
            out.append(Token{Token::String, s});
        } else if (c.isDigit() || (c == u'.' && i + 1 < q.size() && q[i + 1].isDigit())) {
            const qsizetype start = i;
            // Digits and points are taken greedily without checking the form. Text like 1.2.3 is
            // therefore one token, and it is refused only when it is converted for a number field.
            while (i < q.size() && (q[i].isDigit() || q[i] == u'.'))
                ++i;
            // An exponent, as a double written out as text may carry ("1e+20").
            if (i + 1 < q.size() && (q[i] == u'e' || q[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < q.size() && (q[j] == u'+' || q[j] == u'-'))
                    ++j;
                // The exponent joins the number only if a digit follows. In "12e" the position
                // stays at the letter, so the tokens are the number 12 and the word e.
                if (j < q.size() && q[j].isDigit()) {
                    i = j;
                    while (i < q.size() && q[i].isDigit())
                        ++i;
                }
            }
            out.append(Token{Token::Number, q.mid(start, i - start)});
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < q.size() && (q[i].isLetterOrNumber() || q[i] == u'_'))
                ++i;
            out.append(Token{Token::Word, q.mid(start, i - start)});
        } else {
            static const QStringList twoChar = {u">="_s, u"<="_s, u"<>"_s};
            const QString two = q.mid(i, 2);
            // Pairs are tried before single characters, otherwise "<=" would come out as "<" and
            // "=" and match no operator.
            if (twoChar.contains(two)) {
                out.append(Token{Token::Symbol, two});
                i += 2;
            } else if (QStringView(u"=<>(),*;-+?").contains(c)) {
                out.append(Token{Token::Symbol, QString(c)});
                ++i;
            } else {
                *error = u"unexpected character in the query: "_s + c;
                return {};
            }
        }
    }
    // The parser looks at the current token without a bounds check. No parsing step consumes End,
    // so the position can't run past the list.
    out.append(Token{Token::End, {}});
    return out;
}

bool isTextType(FieldType t)
{
    return t == FieldType::Text || t == FieldType::Memo;
}

// Each grammar method returns true after consuming its part and filling *out, or false after
// recording an error, which callers just pass up. The lookup and the values are held by reference
// and must outlive the parser. The position is not reset, so one object parses one query.
class Parser
{
public:
    Parser(QList<Token> tokens, const TableLookup &lookup, const QVariantList &values)
        : m_tokens(std::move(tokens)), m_lookup(lookup), m_values(values)
    {}

    Translation run()
    {
        Translation t;
        if (!parse(t))
            t.error = m_error.isEmpty() ? u"the query is not understood"_s : m_error;
        // A failure late in the query leaves columns and perhaps the start of the SQL behind;
        // clearing them keeps a caller from running half a translation.
        if (!t.error.isEmpty()) {
            t.sql.clear();
            t.parameters.clear();
            t.columns.clear();
        }
        return t;
    }

private:
    QList<Token> m_tokens;
    const TableLookup &m_lookup;
    const QVariantList &m_values; // taken by the "?" placeholders in order
    qsizetype m_nextValue = 0;
    qsizetype m_pos = 0;
    TableDefinition m_table;
    QVariantList m_params;
    QString m_error;

    const Token &peek() const { return m_tokens[m_pos]; }
    bool isWord(const char16_t *w) const
    {
        return peek().kind == Token::Word && peek().text.compare(QStringView(w), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char16_t *s) const { return peek().kind == Token::Symbol && peek().text == QStringView(s); }
    bool acceptWord(const char16_t *w)
    {
        if (!isWord(w))
            return false;
        ++m_pos;
        return true;
    }
    bool acceptSymbol(const char16_t *s)
    {
        if (!isSymbol(s))
            return false;
        ++m_pos;
        return true;
    }
    bool fail(const QString &message)
    {
        // The first message wins, as it comes from the innermost place that knew what was wrong.
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    bool isKeyword() const
    {
        static const QStringList keywords = {u"SELECT"_s, u"FROM"_s, u"WHERE"_s, u"ORDER"_s, u"BY"_s,      u"ASC"_s,
                                             u"DESC"_s,   u"AND"_s,  u"OR"_s,    u"NOT"_s,   u"BETWEEN"_s, u"LIKE"_s,
                                             u"IS"_s,     u"NULL"_s, u"TRUE"_s,  u"FALSE"_s};
        // Bare keywords are refused as names, so that "SELECT FROM" reports a missing name instead
        // of taking FROM as a field. A field called Order has to be written [Order].
        return peek().kind == Token::Word && keywords.contains(peek().text, Qt::CaseInsensitive);
    }

    // A bracketed or bare name; returns it as written.
    bool name(QString *out)
    {
        if (peek().kind == Token::Name || (peek().kind == Token::Word && !isKeyword())) {
            *out = m_tokens[m_pos++].text;
            return true;
        }
        return fail(u"a field or table name is missing"_s);
    }

    bool field(Field *out)
    {
        QString n;
        if (!name(&n))
            return false;
        // Searches the table found after FROM, so m_table must be set before any condition or sort
        // key is read. The field comes back with the table's own spelling, whatever case the query
        // used.
        for (const Field &f : std::as_const(m_table.fields)) {
            if (f.name.compare(n, Qt::CaseInsensitive) == 0) {
                *out = f;
                return true;
            }
        }
        return fail(u"no field named "_s + n + u" in "_s + m_table.name);
    }

    QString param(const QVariant &v)
    {
        // The number is the list's size after appending, so the first value is ?1. Number and
        // value are tied together here, so a parameter stays right even if the calls within one
        // expression run in another order.
        m_params.append(v);
        return u"?"_s + QString::number(m_params.size());
    }

    // A constant for a field of the given type.
    bool constant(const Field &f, QVariant *out)
    {
        QString sign;
        if (isSymbol(u"-") || isSymbol(u"+"))
            sign = m_tokens[m_pos++].text;
        // A placeholder can't carry a sign: "-?" falls through to the missing constant error. For
        // a text field the value is converted to a string; for other fields it is passed on with
        // the type it has.
        if (sign.isEmpty() && acceptSymbol(u"?")) {
            if (m_nextValue >= m_values.size())
                return fail(u"the query has more ? than values"_s);
            const QVariant v = m_values[m_nextValue++];
            *out = isTextType(f.type) ? QVariant(v.toString()) : v;
            return true;
        }
        const Token &t = peek();
        if (t.kind == Token::String && sign.isEmpty()) {
            ++m_pos;
            if (isTextType(f.type)) {
                *out = t.text;
                return true;
            }
            return fail(u"a text constant is compared with the number field "_s + f.name);
        }
        if (t.kind == Token::Number) {
            ++m_pos;
            // The tokenizer leaves the sign as a symbol of its own, so it is joined here; a plus
            // is dropped. An unquoted number compared with a text field stays as written, so 007
            // remains "007" and not "7".
            const QString literal = (sign == u"-" ? sign : QString()) + t.text;
            if (isTextType(f.type)) {
                *out = literal;
                return true;
            }
            bool ok = false;
            // Whole numbers stay integers. What doesn't fit 64 bits or has a point or exponent,
            // such as 35.5 or 1e+20, fails here and is read as a double.
            const qlonglong i = literal.toLongLong(&ok);
            if (ok) {
                *out = i;
                return true;
            }
            const double d = literal.toDouble(&ok);
            if (!ok)
                return fail(u"not a number: "_s + literal);
            *out = d;
            return true;
        }
        if (sign.isEmpty() && (isWord(u"TRUE") || isWord(u"FALSE"))) {
            // True is -1 and false is 0, so "= TRUE" on a number field matches a stored -1 and not
            // a stored 1.
            const bool yes = isWord(u"TRUE");
            ++m_pos;
            *out = qlonglong(yes ? -1 : 0);
            return true;
        }
        return fail(u"a constant is missing after "_s + f.name);
    }

    bool parse(Translation &t)
    {
        if (!acceptWord(u"SELECT"))
            return fail(u"the query must begin with SELECT"_s);

        // The select list names fields of a table that comes later: collect it first.
        QStringList selected;
        // The star stands alone: after it the next word must be FROM, so "*, Name" is an error.
        bool star = false;
        if (acceptSymbol(u"*")) {
            star = true;
        } else {
            do {
                QString n;
                if (!name(&n))
                    return false;
                selected.append(n);
            } while (acceptSymbol(u","));
        }
        if (!acceptWord(u"FROM"))
            return fail(u"FROM is missing"_s);
        QString tableName;
        if (!name(&tableName))
            return false;
        // The lookup reports an unknown table by a definition with an empty name.
        m_table = m_lookup(tableName);
        if (m_table.name.isEmpty())
            return fail(u"no table named "_s + tableName);

        QStringList columnSql;
        if (star) {
            t.columns = m_table.fields;
        } else {
            for (const QString &n : std::as_const(selected)) {
                // Columns keep the order and any repeats of the select list, and t.columns matches
                // the SQL's columns one for one, so a caller can read results by position.
                auto it = std::find_if(m_table.fields.cbegin(), m_table.fields.cend(),
                                       [&](const Field &f) { return f.name.compare(n, Qt::CaseInsensitive) == 0; });
                if (it == m_table.fields.cend())
                    return fail(u"no field named "_s + n + u" in "_s + m_table.name);
                t.columns.append(*it);
            }
        }
        for (const Field &f : std::as_const(t.columns))
            columnSql.append(quoteName(f.name));

        t.sql = u"SELECT "_s + columnSql.join(u", "_s) + u" FROM "_s + quoteName(m_table.name);
        if (acceptWord(u"WHERE")) {
            QString where;
            if (!orExpression(&where))
                return false;
            t.sql += u" WHERE "_s + where;
        }
        if (acceptWord(u"ORDER")) {
            if (!acceptWord(u"BY"))
                return fail(u"BY is missing after ORDER"_s);
            // A text key sorts by its folded form, so that texts the conditions call equal ("ｶﾀｶﾅ",
            // "カタカナ", "かたかな") are equal here too and the next key decides between them. Only where
            // every key ties do the texts as written decide, in the Japanese order of each key, so that
            // such texts still come in one fixed order.
            QStringList keys;
            QStringList asWritten;
            do {
                Field f;
                if (!field(&f))
                    return false;
                // The direction is kept because a text field needs it twice. "ORDER BY Name DESC,
                // No", with Name a text field and No a number, gives the folded Name descending,
                // No, Name as written descending, then rowid.
                const QString direction = acceptWord(u"DESC") ? u" DESC"_s : QString();
                if (direction.isEmpty())
                    acceptWord(u"ASC");
                const QString column = quoteName(f.name);
                if (isTextType(f.type)) {
                    const QString collate = u" COLLATE "_s + QLatin1StringView(collationName);
                    keys.append(QLatin1StringView(foldFunction) + u'(' + column + u')' + collate + direction);
                    asWritten.append(column + collate + direction);
                } else {
                    keys.append(column + direction);
                }
            } while (acceptSymbol(u","));
            keys += asWritten;
            // Rows equal in every key come in the table's own order, the same on every run.
            keys.append(u"rowid"_s);
            t.sql += u" ORDER BY "_s + keys.join(u", "_s);
        }
        acceptSymbol(u";");
        if (peek().kind != Token::End)
            return fail(u"unexpected text at the end of the query: "_s + peek().text);
        // Values left over mean that the query and its value list don't belong together, so this
        // is an error just as too few values are.
        if (m_nextValue != m_values.size())
            return fail(u"the query has fewer ? than values"_s);
        t.parameters = m_params;
        t.error = m_error;
        return m_error.isEmpty();
    }

    // OR binds loosest, then AND, then NOT, the same ranking SQL has. The output therefore needs
    // no added parentheses: a OR b AND c keeps its meaning as it stands.
    bool orExpression(QString *out)
    {
        QString left;
        if (!andExpression(&left))
            return false;
        while (acceptWord(u"OR")) {
            QString right;
            if (!andExpression(&right))
                return false;
            left += u" OR "_s + right;
        }
        *out = left;
        return true;
    }

    bool andExpression(QString *out)
    {
        QString left;
        if (!unary(&left))
            return false;
        while (acceptWord(u"AND")) {
            QString right;
            if (!unary(&right))
                return false;
            left += u" AND "_s + right;
        }
        *out = left;
        return true;
    }

    bool unary(QString *out)
    {
        // NOT takes only the next condition, so "NOT a = 1 AND b = 2" negates the first comparison
        // alone. Calling itself allows a repeated NOT.
        if (acceptWord(u"NOT")) {
            QString inner;
            if (!unary(&inner))
                return false;
            *out = u"NOT "_s + inner;
            return true;
        }
        if (acceptSymbol(u"(")) {
            QString inner;
            if (!orExpression(&inner))
                return false;
            if (!acceptSymbol(u")"))
                return fail(u") is missing"_s);
            *out = u'(' + inner + u')';
            return true;
        }
        return predicate(out);
    }

    bool predicate(QString *out)
    {
        Field f;
        if (!field(&f))
            return false;
        const QString column = quoteName(f.name);
        const bool text = isTextType(f.type);
        const QString collate = u" COLLATE "_s + QLatin1StringView(collationName);

        if (acceptWord(u"IS")) {
            const bool negated = acceptWord(u"NOT");
            if (!acceptWord(u"NULL"))
                return fail(u"NULL is missing after IS"_s);
            *out = column + (negated ? u" IS NOT NULL"_s : u" IS NULL"_s);
            return true;
        }
        // This NOT stands after the field, as in "Name NOT LIKE". It is read before knowing what
        // follows, so a plain comparison after it has to be refused further down.
        const bool negated = acceptWord(u"NOT");
        if (acceptWord(u"LIKE")) {
            // The pattern is quoted in the query or, for a pattern made from outside input, a "?" taking
            // the next value.
            QString pattern;
            if (acceptSymbol(u"?")) {
                if (m_nextValue >= m_values.size())
                    return fail(u"the query has more ? than values"_s);
                // The pattern is bound as a parameter, and the function receives it first and the
                // column second. The field's type isn't checked here, so LIKE is accepted on
                // number fields too.
                pattern = m_values[m_nextValue++].toString();
            } else if (peek().kind == Token::String) {
                pattern = m_tokens[m_pos++].text;
            } else {
                return fail(u"LIKE needs a quoted pattern or ?"_s);
            }
            *out = QString(negated ? u"NOT "_s : QString()) + QLatin1StringView(likeFunction) + u'(' + param(pattern)
                   + u", "_s + column + u')';
            return true;
        }
        if (acceptWord(u"BETWEEN")) {
            QVariant low, high;
            if (!constant(f, &low))
                return false;
            // This AND belongs to BETWEEN and is consumed here, before andExpression could take it
            // for the start of another condition.
            if (!acceptWord(u"AND"))
                return fail(u"AND is missing after BETWEEN"_s);
            if (!constant(f, &high))
                return false;
            *out = column + (text ? collate : QString()) + (negated ? u" NOT"_s : QString()) + u" BETWEEN "_s
                   + param(low) + u" AND "_s + param(high);
            return true;
        }
        if (negated)
            return fail(u"NOT must come before LIKE or BETWEEN here"_s);

        static const QStringList operators = {u"="_s, u"<>"_s, u"<"_s, u">"_s, u"<="_s, u">="_s};
        if (peek().kind != Token::Symbol || !operators.contains(peek().text))
            return fail(u"a comparison is missing after "_s + f.name);
        const QString op = m_tokens[m_pos++].text;
        QVariant value;
        if (!constant(f, &value))
            return false;
        // Both sides must be folded for equality: the column by the SQL function, the value here
        // before it is bound. The ordering operators bind the value as given and leave the
        // comparison to the collation.
        if (text && (op == u"=" || op == u"<>")) {
            // Equality ignores width, kana type and case (textcompare.h).
            *out = QLatin1StringView(foldFunction) + u'(' + column + u") "_s + op + u' '
                   + param(text::fold(value.toString()));
        } else if (text) {
            *out = column + u' ' + op + u' ' + param(value) + collate;
        } else {
            *out = column + u' ' + op + u' ' + param(value);
        }
        return true;
    }
};

} // namespace

// A double quote inside the name is doubled, so a"b becomes "a""b" and the name can't end early.
QString quoteName(const QString &name)
{
    QString n = name;
    n.replace(u'"', u"\"\""_s);
    return u'"' + n + u'"';
}

Translation translate(const QString &query, const TableLookup &lookup, const QVariantList &values)
{
    Translation t;
    QList<Token> tokens = tokenize(query, &t.error);
    // Must come before parsing: after a tokenizer error the list has no End token and the parser
    // would read beyond it.
    if (!t.error.isEmpty())
        return t;
    return Parser(std::move(tokens), lookup, values).run();
}

} // namespace storage::dialect
