#pragma once

#include "dataaccess/document/document_definition.h"

#include <QString>
#include <QStringList>

class TDocumentSession;

// The MPF scheme lines of a trustee case: one header per case (MPFH) naming the case, its scheme lines
// (MPFL) naming the receiver bank, the scheme and the bank's reference. The checks raise AppError with
// the clerk's message.

// The receivers a scheme line may name: the active ones, by name.
QString mpf_receiver_list_sql();
// One active receiver's address and contact, by name.
QString mpf_receiver_sql(const QString &bankName);
// The columns a scheme line copies from its receiver, emptied when no receiver is chosen.
const QStringList &mpf_receiver_columns();
// The names of the receivers a scheme line may name, in list order.
QStringList mpf_active_receivers();
// The receivers the bank-name picker offers: the active ones.
QString mpf_receiver_pick_condition();
// Names the receiver on the open line of s with its address and contact, or none for an empty name. A
// receiver no longer active is not taken: the line is left naming none, and false returned.
bool mpf_take_receiver(TDocumentSession &s, const QString &bankName);

// The case fields of a header: both numbers given ("Case No. empty!", "Court No. empty!") and an open
// case that has both ("Case No. or HCB No. is not exist!").
void mpf_check_case(const QString &caseNo, const QString &courtNo);
// Another header of the same case (keyNo empty: for a new header); refused with "Case No. has been used !".
QString mpf_case_used_sql(const QString &caseNo, const QString &keyNo);
void mpf_check_case_not_used(const QString &caseNo, const QString &keyNo);

// What the clerk is told when the database refused a save: a header of the same case that another
// workstation stored after this save checked the case is refused by the database's one-header-per-case
// index, and told as the check tells it ("Case No. has been used !"); any other refusal as it came.
QString mpf_save_refusal(const QString &message);

// The header checks of a save, in their order; sets the case number in its stored form.
void mpf_check_header(TDocumentSession &s);

// The list of a case's scheme lines: its titles and "field:width" columns, all of the line table's.
QString mpf_grid_titles();
QString mpf_grid_fields();

// The document on dm_master1's mpfh and mpfl: no number, no party, no amounts.
const TDocumentDefinition &mpf_document();
