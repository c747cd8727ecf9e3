/*
 * Computes document numbering for the document-type screen: the numbering methods there are, an
 * example number, and how the per-month counters in rv_seq compare with the numbers stored in each
 * document's table. A method string mixes date letters (yy, yyyy, mm, dd) with one run of nines
 * for the sequence, and with_date_parts and nine_count turn it into concrete text or a LIKE
 * pattern. A stored number is the company prefix, then the document prefix, then the method's
 * text; stored_number_lead builds that lead for both the count query and the search for the
 * highest number used. Table and column names read from rv_doc pass checked_identifier before they
 * enter SQL.
 */
#include "shell/document_numbering_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The nineteen methods the database numbers with; the order is the screen's.
const QStringList &valid_methods()
{
    // Each method has its nines in a single run, which doc_number_example and
    // highest_sequence_used rely on when they replace or locate it.
    static const QStringList methods = {
        QStringLiteral("yymmdd9999"),    QStringLiteral("yymm9999"),    QStringLiteral("yymm99999"),
        QStringLiteral("yymm999999"),    QStringLiteral("yy9999"),      QStringLiteral("yy99999"),
        QStringLiteral("yy/9999"),       QStringLiteral("yy-9999"),     QStringLiteral("9999/yy"),
        QStringLiteral("yy/99999"),      QStringLiteral("99999"),       QStringLiteral("999999"),
        QStringLiteral("yymm99"),        QStringLiteral("yymm999"),     QStringLiteral("yyyy9999"),
        QStringLiteral("yymm99999999"),  QStringLiteral("yymmdd99999"), QStringLiteral("yymmdd999999"),
        QStringLiteral("yymmdd9999999"),
    };
    return methods;
}

QString two_digits(int n)
{
    // The last two digits, zero-padded: 2024 gives "24" and 7 gives "07".
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

int nine_count(const QString &method)
{
    return int(method.count(QLatin1Char('9')));
}

// The method with its date parts filled in; the nines are left for the caller.
QString with_date_parts(const QString &method, int year, int month, int day)
{
    QString body = method;
    // yyyy is replaced before yy; in the other order yyyy would turn into the short year twice,
    // "2424" for 2024.
    body.replace(QStringLiteral("yyyy"), QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    body.replace(QStringLiteral("yy"), two_digits(year));
    body.replace(QStringLiteral("mm"), two_digits(month));
    body.replace(QStringLiteral("dd"), two_digits(day));
    return body;
}

QString like_escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // A backslash escapes both LIKE wildcards and itself, to match the escape '\\' clause that
        // highest_sequence_used adds.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QStringList sequence_methods()
{
    // The nineteen methods followed by three empty strings, twenty-two entries in all.
    return valid_methods() + QStringList{QString(), QString(), QString()};
}

QString fixed_document_prefix(const QString &docId)
{
    // The document screens' own prefixes, and the system log's numbers drawn by its data module.
    static const QHash<QString, QString> fixed = {{QStringLiteral("PO"), QStringLiteral("PO")},
                                                  {QStringLiteral("STOCKIN"), QStringLiteral("SI")},
                                                  {QStringLiteral("SO"), QStringLiteral("SD")},
                                                  {QStringLiteral("SALE"), QStringLiteral("SO")},
                                                  {QStringLiteral("ISSUEPLAN"), QStringLiteral("IO")},
                                                  {QStringLiteral("ISSUE"), QStringLiteral("IS")},
                                                  {QStringLiteral("ISSUEPROD"), QStringLiteral("IP")},
                                                  {QStringLiteral("PRODIN"), QStringLiteral("PR")},
                                                  {QStringLiteral("AP"), QStringLiteral("AP")},
                                                  {QStringLiteral("AR"), QStringLiteral("AR")},
                                                  {QStringLiteral("ZSYSLOG"), QStringLiteral("Z")}};
    // Looked up trimmed and upper-cased, so " stockin" gives "SI"; an unknown id gives an empty
    // string.
    return fixed.value(docId.trimmed().toUpper());
}

QString doc_number_example(const QString &method, const QString &prefix, bool usePrefix,
                           const QString &companyPrefix, bool useCoPrefix, const QDate &date)
{
    QString number;
    if (useCoPrefix)
        number += companyPrefix.trimmed();
    if (usePrefix)
        number += prefix.trimmed();
    const QString m = method.trimmed();
    // An unknown method yields only the prefixes, e.g. "APO" for company prefix A and prefix PO.
    if (!valid_methods().contains(m))
        return number;
    const int width = nine_count(m);
    QString body = m;
    // the nines first: the date digits put in afterwards may themselves contain nines
    body.replace(QString(width, QLatin1Char('9')), QStringLiteral("%1").arg(1, width, 10, QLatin1Char('0')));
    // For "yymm9999" with year 2024 and month 3, the nines become "0001" and the date letters
    // "2403", giving "24030001"; with prefixes A and PO the example reads "APO24030001".
    return number + with_date_parts(body, date.year(), date.month(), date.day());
}

QList<PrefixPair> sort_document_prefixes(const QList<PrefixPair> &pairs)
{
    QStringList texts;
    for (const PrefixPair &p : pairs) {
        // Each pair is flattened to "prefix##description"; a fully empty pair ("##") and repeated
        // pairs are dropped before sorting.
        const QString text = p.prefix + QStringLiteral("##") + p.description;
        if (text == QLatin1String("##") || texts.contains(text))
            continue;
        texts << text;
    }
    // The sort ignores case and is stable, so pairs that differ only in case keep their input
    // order.
    std::stable_sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QList<PrefixPair> sorted;
    for (const QString &text : std::as_const(texts)) {
        // The pair is split again at the first "##".
        const qsizetype at = text.indexOf(QStringLiteral("##"));
        sorted.append(PrefixPair{text.left(at), text.mid(at + 2)});
    }
    // Padded with empty pairs back to the input's length: [(SI,Stock),(,),(AP,Pay)] becomes
    // [(AP,Pay),(SI,Stock),(,)].
    while (sorted.size() < pairs.size())
        sorted.append(PrefixPair());
    return sorted;
}

QString checked_identifier(const QString &name)
{
    // A letter or underscore, then letters, digits, _ or $. Anything else, inner spaces and quotes
    // included, raises an error before it can reach SQL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const QString trimmed = name.trimmed();
    if (!plain.match(trimmed).hasMatch())
        raise_error(QStringLiteral("Invalid name in the document type: ") + name);
    return trimmed;
}

QString stored_number_lead(const DocNumbering &doc, const QString &prefix, const QString &companyPrefix)
{
    QString lead;
    // Company prefix first, then the document's own, both trimmed and upper-cased, in the same
    // order doc_number_example uses.
    if (doc.useCoPrefix)
        lead += companyPrefix.trimmed().toUpper();
    if (doc.usePrefix)
        lead += prefix.trimmed().toUpper();
    return lead;
}

QString sequence_counters_sql(const DocNumbering &doc, const QString &prefix, int year)
{
    // Without per-number prefixes the counters are kept under the first prefix; a blank type id
    // counts as "A".
    const QString counted = doc.usePrefix ? prefix : doc.firstPrefix;
    const QString type = doc.typeId.trimmed().isEmpty() ? QStringLiteral("A") : doc.typeId.trimmed();
    // For year 2024 and prefix "si", this sums the rv_seq counters of prefix SI per month, one row
    // for each month that has any.
    return QStringLiteral("select monthno,sum(num) num from rv_seq where yearno=") + QString::number(year)
           + QStringLiteral(" and prefixid=") + quoted_str(counted.trimmed().toUpper())
           + QStringLiteral(" and typeid=") + quoted_str(type)
           + QStringLiteral(" group by monthno order by monthno");
}

QString sequence_count_sql(const DocNumbering &doc, const QString &lead, int year, int month)
{
    // With no table there is nothing to count, and sequence_months then runs no count query for
    // the month.
    if (doc.tableName.trimmed().isEmpty())
        return QString();
    QString sql = QStringLiteral("select count(1) reccount from ") + checked_identifier(doc.tableName)
                  + QStringLiteral(" where 1=1");
    if (!doc.numName.trimmed().isEmpty()) {
        const QString num = checked_identifier(doc.numName);
        const QString n = QString::number(lead.size());
        // With lead "SI" the number must start with SI and have a digit as its third character;
        // with an empty lead only the first character is checked for a digit.
        if (!lead.isEmpty())
            sql += QStringLiteral(" and substring(") + num + QStringLiteral(" from 1 for ") + n
                   + QStringLiteral(")=") + quoted_str(lead);
        sql += QStringLiteral(" and substring(") + num + QStringLiteral(" from ")
               + QString::number(lead.size() + 1)
               + QStringLiteral(" for 1) in ('0','1','2','3','4','5','6','7','8','9')");
    }
    if (!doc.dateName.trimmed().isEmpty()) {
        const QString date = checked_identifier(doc.dateName);
        sql +=
            QStringLiteral(" and extract(year from ") + date + QStringLiteral(")=") + QString::number(year);
        // Methods without mm are counted over the whole year.
        if (doc.method.contains(QLatin1String("mm")))
            sql += QStringLiteral(" and extract(month from ") + date + QStringLiteral(")=")
                   + QString::number(month);
    }
    return sql;
}

QString sequence_summary_line(const QString &prefix, int month, int last, int count)
{
    // Prefix SI, month 3, last 120 and count 118 give "SI;3;120;118;Warning"; the status is OK
    // only when counter and stored count agree.
    return prefix + QLatin1Char(';') + QString::number(month) + QLatin1Char(';') + QString::number(last)
           + QLatin1Char(';') + QString::number(count) + QLatin1Char(';')
           + (count == last ? QStringLiteral("OK") : QStringLiteral("Warning"));
}

int highest_sequence_used(TdbOClientConnection *connection, const SeqCounter &counter,
                          const QString &companyPrefix)
{
    RoutineDataset docs;
    QString prefixColumns = QStringLiteral("PREFIXID");
    // A row of rv_doc holds up to thirty prefixes: PREFIXID, then PREFIXID2 to PREFIXID30.
    for (int i = 2; i <= 30; ++i)
        prefixColumns += QStringLiteral(",PREFIXID") + QString::number(i);
    // A blank type id, on the counter or in rv_doc, is treated as "A" on both sides.
    const QString type = counter.typeId.trimmed().isEmpty() ? QStringLiteral("A") : counter.typeId.trimmed();
    run_remote_query(connection, QStringLiteral("MetaSql"), &docs,
                     QStringLiteral("select TABLENAME,NUMNAME,SEQMETHOD,USEPREFIX,USECOPREFIX,")
                         + prefixColumns + QStringLiteral(" from rv_doc where coalesce(trim(typeid),'A')=")
                         + quoted_str(type));
    const QString prefix = counter.prefixId.trimmed().toUpper();
    int highest = 0;
    for (docs.First(); !docs.Eof(); docs.Next()) {
        auto text = [&](const QString &column) { return docs.FieldByName(column)->asString().trimmed(); };
        const QString method = text(QStringLiteral("SEQMETHOD")).toLower();
        // Rows without a table, a number column or a known method cannot hold numbers of this
        // counter.
        if (text(QStringLiteral("TABLENAME")).isEmpty() || text(QStringLiteral("NUMNAME")).isEmpty()
            || !valid_methods().contains(method))
            continue;
        // the date parts a counter of this method carries must be the counter's own
        if (method.contains(QLatin1String("yy")) != (counter.year != 0)
            || method.contains(QLatin1String("mm")) != (counter.month != 0)
            || method.contains(QLatin1String("dd")) != (counter.day != 0))
            continue;
        const bool usePrefix = text(QStringLiteral("USEPREFIX")) == QLatin1String("Y");
        bool numbersWithPrefix = false;
        // With per-number prefixes any of the thirty may be the counter's prefix; otherwise only
        // the first is compared.
        if (usePrefix) {
            for (int i = 1; i <= 30 && !numbersWithPrefix; ++i)
                numbersWithPrefix =
                    text(i == 1 ? QStringLiteral("PREFIXID") : QStringLiteral("PREFIXID%1").arg(i)).toUpper()
                    == prefix;
        } else {
            numbersWithPrefix = text(QStringLiteral("PREFIXID")).toUpper() == prefix;
        }
        if (!numbersWithPrefix)
            continue;
        DocNumbering doc;
        doc.usePrefix = usePrefix;
        doc.useCoPrefix = text(QStringLiteral("USECOPREFIX")) == QLatin1String("Y");
        const QString lead = stored_number_lead(doc, prefix, companyPrefix);
        const int width = nine_count(method);
        const QString nines(width, QLatin1Char('9'));
        const qsizetype at = method.indexOf(nines);
        // The method is split around its nines: for "yymm9999" with year 2024 and month 3, before
        // is "2403" and after is empty.
        const QString before = with_date_parts(method.left(at), counter.year, counter.month, counter.day);
        const QString after =
            with_date_parts(method.mid(at + width), counter.year, counter.month, counter.day);
        const QString column = checked_identifier(text(QStringLiteral("NUMNAME")));
        RoutineDataset used;
        // With lead "SI" the pattern is SI2403 followed by four underscores, one per nine, and the
        // query returns the largest matching value in that column.
        run_remote_query(connection, QStringLiteral("MetaSql"), &used,
                         QStringLiteral("select max(") + column + QStringLiteral(") from ")
                             + checked_identifier(text(QStringLiteral("TABLENAME")))
                             + QStringLiteral(" where ") + column + QStringLiteral(" like ")
                             + quoted_str(like_escaped(lead + before) + QString(width, QLatin1Char('_'))
                                          + like_escaped(after))
                             + QStringLiteral(" escape '\\'"));
        if (!used.hasRows())
            continue;
        const QString number = used.FieldValue(0, 0).toString().trimmed();
        bool ok = false;
        // The digits under the nines: from "SI24030057", four characters from position 6 give 57.
        // A null maximum gives empty text, which fails the parse and adds nothing.
        const int sequence = number.mid(lead.size() + before.size(), width).toInt(&ok);
        if (ok)
            highest = std::max(highest, sequence);
    }
    return highest;
}

QString counter_lowering_refusal(int num, int highestUsed)
{
    // Equal is allowed; 40 against a highest of 57 is refused with a message naming 57.
    if (num >= highestUsed)
        return QString();
    return QStringLiteral("Error: Last Sequence cannot be lower than the highest number used (")
           + QString::number(highestUsed) + QStringLiteral(")!");
}

QString prefix_column(int n)
{
    // 1 gives "PREFIXID" and 2 gives "PREFIXID2"; columns 2 to 30 carry their number.
    return n == 1 ? QStringLiteral("PREFIXID") : QStringLiteral("PREFIXID%1").arg(n);
}

QString description_column(int n)
{
    return n == 1 ? QStringLiteral("DESCRIPTION") : QStringLiteral("DESCRIPTION%1").arg(n);
}

DocTypeNumbering document_type_numbering(const QString &docId)
{
    RoutineDataset doc;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &doc,
                     QStringLiteral("select * from rv_doc where DocID=") + quoted_str(docId));
    DocTypeNumbering t;
    // Every value comes from rv_doc for docId; firstPrefix repeats the first entry of prefixes.
    t.docId = doc.firstText(QStringLiteral("DOCID"));
    t.numbering.method = doc.firstText(QStringLiteral("SEQMETHOD"));
    t.numbering.typeId = doc.firstText(QStringLiteral("TYPEID"));
    t.numbering.tableName = doc.firstText(QStringLiteral("TABLENAME"));
    t.numbering.numName = doc.firstText(QStringLiteral("NUMNAME"));
    t.numbering.dateName = doc.firstText(QStringLiteral("DATENAME"));
    t.numbering.usePrefix = doc.firstText(QStringLiteral("USEPREFIX")) == QLatin1String("Y");
    t.numbering.useCoPrefix = doc.firstText(QStringLiteral("USECOPREFIX")) == QLatin1String("Y");
    t.numbering.firstPrefix = doc.firstText(QStringLiteral("PREFIXID"));
    // Thirty entries are collected, blanks included, so a prefix's index is its column number
    // minus one.
    for (int n = 1; n <= 30; ++n)
        t.prefixes << doc.firstText(prefix_column(n));
    return t;
}

QList<SequenceMonth> sequence_months(const DocNumbering &doc, const QString &prefix, int year,
                                     const QString &companyPrefix)
{
    RoutineDataset counters;
    // Counters are read on dm_master1's connection, while the document tables are counted on
    // zdm_master's.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &counters,
                     sequence_counters_sql(doc, prefix, year));
    // The lead is computed once for the year; each month with a counter row then gets its own
    // stored count.
    const QString lead = stored_number_lead(doc, prefix, companyPrefix);
    QList<SequenceMonth> months;
    for (counters.First(); !counters.Eof(); counters.Next()) {
        SequenceMonth m;
        m.month = counters.Field(0)->asInteger();
        m.last = counters.Field(1)->asInteger();
        const QString sql = sequence_count_sql(doc, lead, year, m.month);
        if (!sql.isEmpty()) {
            RoutineDataset stored;
            run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &stored, sql);
            m.count = stored.firstText(QStringLiteral("RECCOUNT")).toInt();
        }
        months.append(m);
    }
    return months;
}
