#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TdbOClientConnection;

// The rules of the document-type, sequence-summary and counter screens that need no window: the sample
// number of a sequence method, the sort of a type's prefixes, the comparison of the counters with the
// documents stored, and the highest sequence number the stored documents of a counter already use.

// The sequence methods in the order the document-type screen offers them, three empty entries last.
QStringList sequence_methods();

// The prefix the screens of a shipped document type number every document with (the clerk picks none);
// empty for a type whose documents take a prefix of the type's row. The numbering refuses a prefix the
// type no longer lists, so the prefixes of these types stay as shipped.
QString fixed_document_prefix(const QString &docId);

// The number a document of this type would get first on date: the company prefix (when useCoPrefix),
// the type's prefix (when usePrefix), then the method with yy, yyyy, mm, dd of the date and its nines
// replaced by the sequence number 1 padded to their width. A method that is not one of the nineteen adds
// nothing after the prefixes.
QString doc_number_example(const QString &method, const QString &prefix, bool usePrefix,
                           const QString &companyPrefix, bool useCoPrefix, const QDate &date);

// One numbered pair of the document-type screen.
struct PrefixPair
{
    QString prefix;
    QString description;
    bool operator==(const PrefixPair &o) const { return prefix == o.prefix && description == o.description; }
};

// The pairs sorted by prefix and description ("prefix##description", ascending, letter case ignored,
// an identical pair kept once), the empty pairs dropped and the list filled up with empty pairs to its
// former length.
QList<PrefixPair> sort_document_prefixes(const QList<PrefixPair> &pairs);

// The prefix and description columns of pair n (1 to 30).
QString prefix_column(int n);
QString description_column(int n);

// A table or column name read from RV_DOC and put into a statement: letters, digits, "_" and "$", not
// starting with a digit. Anything else raises "Invalid name in the document type: <name>".
QString checked_identifier(const QString &name);

// What the sequence summary compares for one document type.
struct DocNumbering
{
    QString typeId;
    QString method;
    QString tableName;
    QString numName;
    QString dateName;
    bool usePrefix = true;
    bool useCoPrefix = false;
    QString firstPrefix;
};

// The text the stored numbers of the type start with for prefix: the company prefix when the type uses
// it, then the prefix when the type shows it.
QString stored_number_lead(const DocNumbering &doc, const QString &prefix, const QString &companyPrefix);

// The counters of a type and prefix in one year, summed per month (a daily method keeps one counter
// per day): "select monthno,sum(num) ...". A type that does not show its prefix counts on its first
// prefix.
QString sequence_counters_sql(const DocNumbering &doc, const QString &prefix, int year);

// The count of the stored documents of the type whose number starts with the lead followed by a digit,
// in the year (and the month when the method counts per month); empty without a table.
QString sequence_count_sql(const DocNumbering &doc, const QString &lead, int year, int month);

// A document type as the sequence summary reads it: its numbering and its thirty prefixes.
struct DocTypeNumbering
{
    QString docId;
    DocNumbering numbering;
    QStringList prefixes; // pair 1 to 30, empty ones included
};
// The document type's row; every field empty (and thirty empty prefixes) without it.
DocTypeNumbering document_type_numbering(const QString &docId);

// One month of the sequence summary: the counters' sum and the documents stored with the lead.
struct SequenceMonth
{
    int month = 0;
    int last = 0;
    int count = 0;
};
// The months of the year that have counters of the type and prefix, each with the count of the documents
// stored whose number starts with the prefix's lead (the company prefix when the type uses it).
QList<SequenceMonth> sequence_months(const DocNumbering &doc, const QString &prefix, int year,
                                     const QString &companyPrefix);

// One line of the summary: "prefix;month;last;count;OK" or "...;Warning" when they differ.
QString sequence_summary_line(const QString &prefix, int month, int last, int count);

// A counter of RV_SEQ.
struct SeqCounter
{
    QString typeId;
    QString prefixId;
    int year = 0;
    int month = 0;
    int day = 0;
};

// The highest sequence number the stored documents of the counter carry, over every document type of
// the counter's type that numbers with its prefix; 0 when none does. Asks through connection.
int highest_sequence_used(TdbOClientConnection *connection, const SeqCounter &counter,
                          const QString &companyPrefix);

// The refusal of a counter lowered below a number already used; empty when num may be stored.
QString counter_lowering_refusal(int num, int highestUsed);
