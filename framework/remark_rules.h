#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TdbOClientDataset;

// The remarks as the database keeps them, free of windows: a record's own remark (RV_REMARK2), the
// library of reusable remarks (RV_REMARK), and the statements that store a record's remark with the
// record's own save.

// A remark with its font, line limit and width.
struct TStoredRemark
{
    int lineLimit = 0;
    QString fontName;
    int fontSize = 0;
    int contentWidth = 0;
    QString content;
};

// The remark remarkId of a record, read on the framework data module's cds_query1; none when it is not
// stored.
std::optional<TStoredRemark> load_record_remark(const QString &remarkId);

// The remark remarkId of the library of reusable remarks; none when the library has no such remark.
std::optional<TStoredRemark> load_library_remark(const QString &remarkId);

// The statements that store remark as the record's remark remarkId: the stored one removed first when
// there is one, then the new one unless its content is empty (the remark is then gone). A short text is
// inserted through the database's F_STRBLOB function where it has one; otherwise the row goes as the
// remark dataset sends a new one, stamped.
QStringList store_remark_statements(const QString &remarkId, const TStoredRemark &remark);

// The library's remarks with codes in the range from - to (both empty: all), in code order when ordered.
QString remark_library_statement(const QString &from, const QString &to, bool ordered);

// The rows of sql (a statement on the library) into rows, through the library's connection.
void read_remark_library(TdbOClientDataset *rows, const QString &sql);
