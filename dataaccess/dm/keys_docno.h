#pragma once

#include "dataaccess/client/dataset_helpers.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TdbOClientConnection;
class TdbOClientDataset;

// Internal keys and document numbers come from the database; these routines ask for them, stamp the
// audit columns and copy records and remarks. Each call queries into a work dataset of its own, so no
// caller's rows are touched.

// A new key from the named key generator ("genno", "itemno", "no8", "no1"); the name is trimmed and
// lower-cased, an empty name asks "genno". Asks through the framework module's connection. Raises "Key No.
// Error, contact EDP!" when the generator answers no key, so that no row is ever stored with an empty key.
QString next_key_no(const QString &generator = QStringLiteral("genno"));

// count new keys (1 to 10000) from the named generator in one request: the generator is advanced once
// by count, the keys are those that next_key_no would have given one by one, lowest first. Runs on a
// dataset of its own through the framework module's connection; raises "Key No. Error, contact EDP!"
// unless exactly count keys come back.
QStringList next_key_block(int count, const QString &generator = QStringLiteral("genno"));

// The next document number of a document type (RV_DOC.DOCID) for a prefix and a date, used as it comes.
// Asks through the business module's connection. Raises
// "Sequence No. Error, contact EDP!" when the answer is empty.
QString new_document_no(const QString &doc_type, const QString &prefix, const QDate &date);

// What a document's save asks of the database before it sends its rows, in one request through
// connection on the work dataset given (whose OnDataDone hears of a failure): a new document number when
// doc_type is not empty (as new_document_no), key_count keys from the generator (as next_key_block) and
// the server's time for every stamp. Raises the messages of those routines when an asked part is missing,
// and "Cannot read the server time; the record was not saved." without a time.
struct TSaveStart
{
    QString Number;
    QStringList Keys;
    QDateTime Stamp;
};
TSaveStart draw_save_start(TdbOClientConnection *connection, TdbOClientDataset *work, const QString &doc_type,
                           const QString &prefix, const QDate &date, int key_count,
                           const QString &generator = QStringLiteral("genno"));

// Sets the audit columns the dataset has from the server's clock and the session's user code:
// LASTUPDATE and LASTSTAFF always; FIRSTUPDATE and FIRSTSTAFF as first says (by default on insert or when
// either is null). A column the table does not have is skipped; a stamp that cannot be made (no server
// time, a column refusing the value) raises, so a row is never posted without its audit data.
void stamp_audit_fields(TdbOClientDataset &ds, FirstStamp first = FirstStamp::NewOrUnset);

// Copies the current row of source into target, field by field by name (case-insensitive), into a new
// row first when insert_first. Never copied: skip_field, KEYNO, the line's own link key SOURCENO, the
// used quantities USEQTY and FINISHQTY (the copy is a new line no later document has used yet), the
// four audit columns and read-only target fields. Source and target may be the same dataset.
void copy_record_fields(TdbOClientDataset &source, TdbOClientDataset &target, const QString &skip_field,
                        bool insert_first);

// A copy of the remark RemarkID under a new id, returned; empty when the remark does not exist.
// Uses the procedure SP_ZCOPYREMARK when the database has it, else copies the row itself.
QString copy_remark(const QString &remark_id);

// The non-empty prefixes PREFIXID, PREFIXID2 ... PREFIXID30 of a document type, in that order.
QStringList document_prefixes(const QString &doc_id);

// A new dataset with the request and table settings of ds (SQL, layout, key, connection, filter,
// order...) and its done handler, without rows; the caller owns it.
TdbOClientDataset *clone_client_dataset(const TdbOClientDataset *ds);
