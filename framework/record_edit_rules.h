#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdbOClientDataset;

// The rules of the record-edit forms that need no window: who may change a record, how a record and
// everything that belongs to it are stored in one request, and the numbering of a record's lines.

// The user who owns a record for the user-level test: its LASTSTAFF when not empty, else its
// FIRSTSTAFF; empty when the dataset has neither (or both are empty).
QString record_owner(const TdbOClientDataset &master);

// True when the session's user may change the record: always without the user-level hierarchy, for a
// record without owner and for an owner unknown to RV_USR; otherwise when the session's level is at
// least the owner's LEVELNO. Reads RV_USR on the framework data module's cds_query1.
bool user_level_allows(const TdbOClientDataset &master);

// The SYSTEMGENERATE flag RV_DOC gives the document type docId (read on the framework data module's
// cds_query1): "N" when the type has no row.
QString document_number_generation(const QString &docId);

// The lines a record's copy starts from: the rows of table matching condition (the copied record's link),
// read with the connection of like into the framework data module's cds_copy, which the caller closes.
TdbOClientDataset *lines_to_copy(const TdbOClientDataset &like, const QString &table,
                                 const QString &condition);

// The statement that removes the lines of table matching condition (a record's link), sent with the
// record's own delete.
QString delete_lines_statement(const QString &table, const QString &condition);

// The one message of a refused user level.
QString user_level_message();

// A unit of work of these statements alone (see TDocumentUnitOfWork), through the connection of like
// (its done-handler hears the outcome): all of them stored or none. Nothing is sent for an empty list.
// Raises when the request fails.
void store_in_one_request(const TdbOClientDataset &like, const QStringList &statements);

// The insert statements of every row a dataset holds, as it would send them for a new row each.
QStringList insert_statements_of_rows(TdbOClientDataset &ds);

// A record posted in the client whose save the server refused: the statements its post queued are
// dropped and the row goes back to the insert (inserting) or edit state it was saved from, holding the
// values it was posted with (posted, in field order), so that the corrected save sends one statement
// for it, built from what it holds then. Only for a dataset whose queue held nothing but that post;
// does nothing when the post did not happen (the row is still being inserted or edited).
void put_back_refused_post(TdbOClientDataset &ds, bool inserting, const QVariantList &posted);

// Line numbers: the largest of the numbers (0 for none; a value that is not a number counts 0).
double largest_line_number(const QList<QVariant> &numbers);
// True when another line than the one at index `self` carries the number newNumber, compared as
// numbers ("5" and "5.0" are the same line number). A number unchanged from oldNumber is never a
// duplicate.
bool line_number_taken(const QList<QVariant> &numbers, int self, double oldNumber, double newNumber);
// The interim numbers of a renumbering: every line moves above the largest number first (largest + 1
// upward), so that no number is ever held twice while the lines are written one by one.
QList<double> interim_line_numbers(const QList<QVariant> &numbers);
