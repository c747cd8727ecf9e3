#pragma once

#include "dataaccess/client/dataset_field.h"
#include "trustee/case_number_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdbOClientDataset;

// What the special-proxy forms and their mail-merge list share: the resolutions a case's committee members
// are named in, the numbers read from a case or HCB number, the case list typed into the mail-merge tool
// and the files the tool writes.

// The texts of resolutions (3) and (4) of one member's form.
struct TProxyResolutions
{
    QString Item3, Item4;
};

// For the members of the rows in their order (one row per member, cases[i] the case of members[i]): per
// case, its first two members are named in (3), the first one first on the case's first row and the second
// one first on every later row; (4) is fixed. A case with one member leaves both empty. Rows of one case
// need not follow each other, and two members of one name stay two rows.
QList<TProxyResolutions> committee_resolutions(const QStringList &cases, const QStringList &members);

// The same over a table's rows in their order: a row's case is the text of caseFields together, its member
// memberField; (3) and (4) go into item3Field and item4Field.
void fill_committee_resolutions(TdbOClientDataset &rows, const QStringList &caseFields,
                                const QString &memberField, const QString &item3Field,
                                const QString &item4Field);

// The case or HCB numbers typed one a line into the tool: each line trimmed, blank lines skipped, each in
// its stored form (normalized_case_no). An empty list raises "请先在左边的框中输入数据!eg 1001/2011 "; a line
// that is not a number and a year ("1001/2011", an HCB number may begin with its letters) raises naming it.
QStringList sproxy_typed_numbers(const QString &memo);

// " and " + field + " in (...)" with every value through the one quoting routine; a list longer than the
// database takes in one IN (1500) is split into several joined with "or".
constexpr int SPROXY_IN_CHUNK = 1000;
QString sproxy_in_condition(const QString &field, const QStringList &values);

// The statement of "Gen Data ": the committee members of the typed cases (byCourtNo: HCB numbers).
QString sproxy_select_sql(bool byCourtNo, const QString &memo);
// One column of the tool's rows: its name, type and size, and the statement's column it is copied from
// (nullptr when the tool fills it: the sequence, the numbers' parts, the resolutions and the tick).
struct TSproxyColumn
{
    const char *Name;
    TFieldType Type;
    int Size;
    const char *Source;
};
const QList<TSproxyColumn> &sproxy_row_columns();
// The grid's columns in order: the title (the workbook's heading and the main document's merge field) and
// the tool's column it shows.
struct TSproxyGridColumn
{
    const char *Title;
    const char *Field;
};
const QList<TSproxyGridColumn> &sproxy_grid_columns();
// The committee members of the typed cases read into rows, ordered by member and case; raises as
// sproxy_typed_numbers does before anything is sent.
void load_sproxy_members(TdbOClientDataset &rows, bool byCourtNo, const QString &memo);
// The stored main document's row (fileNo) opened in doc, the data module's SPROXYFILE dataset, with its
// changes kept until the tool stores them.
void open_sproxy_document(TdbOClientDataset &doc, const QString &fileNo);
// True when the stored main document fileNo (SPROXYFILE) is in the database now.
bool sproxy_document_stored(const QString &fileNo);

// The lock file an office suite keeps beside a file it has open: ".~lock." + name + "#".
QString office_lock_file(const QString &path);
// True when the file exists and is in use: an office suite's lock file is beside it, or it cannot be
// opened for reading and writing.
bool file_is_locked(const QString &path);

// The folder the tool's files go to: the session's temp folder, or the system's when the session has none.
QString sproxy_temp_folder();
// The default workbook: "Special Proxy_List.xlsx" in that folder.
QString sproxy_default_workbook();
// The copy of the stored main document that is opened: "Special Proxy(TEMP)" with the stored file's
// extension (".doc" when it has none).
QString sproxy_temp_document(const QString &storedPath);
