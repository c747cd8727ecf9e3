/*
 * Builds what the special-proxy tool and forms need from plain data. Typed case or HCB numbers go
 * through sproxy_typed_numbers into a quoted, chunked IN condition and then into the member query
 * that load_sproxy_members sends. Loaded rows can be handed to fill_committee_resolutions, which
 * keys each row by its case columns and writes items (3) and (4) back in row order. The column
 * tables fix the tool's row layout and the grid and workbook heading order. The file helpers share
 * sproxy_temp_folder, so the default workbook and the temporary main document land in the same
 * folder.
 */
#include "trustee/sproxy_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

QList<TProxyResolutions> committee_resolutions(const QStringList &cases, const QStringList &members)
{
    // Per-case tally: the trimmed names of the first two members met and the row of the first one;
    // members counts every row of the case, so a third or later member is counted but never named.
    struct Committee
    {
        QString first, second;
        int members = 0;
        int firstRow = -1;
    };
    // First pass groups rows by case key; QHash::operator[] default-constructs a Committee with
    // members 0 the first time a case is seen.
    QHash<QString, Committee> committees;
    for (int row = 0; row < cases.size(); ++row) {
        Committee &c = committees[cases.at(row)];
        if (c.members == 0) {
            // members.value(row) gives an empty string when members is shorter than cases, so a
            // missing member becomes an empty name rather than an out-of-range read.
            c.first = members.value(row).trimmed();
            c.firstRow = row;
        } else if (c.members == 1) {
            c.second = members.value(row).trimmed();
        }
        ++c.members;
    }
    const QString head = QStringLiteral("(3) that there should be a creditors' committee in this bankruptcy "
                                        "comprising ");
    QList<TProxyResolutions> out;
    // Second pass keeps the input order, so out[i] always belongs to cases[i]. Example: cases
    // A,B,A with members P,Q,R give row 0 "P and R", row 1 (B alone) empty items, row 2 "R and P".
    for (int row = 0; row < cases.size(); ++row) {
        const Committee &c = committees.value(cases.at(row));
        TProxyResolutions r;
        // A case with a single member skips this block, leaving both items empty.
        if (c.members > 1) {
            r.Item3 = head
                      + (row == c.firstRow ? c.first + QStringLiteral(" and ") + c.second
                                           : c.second + QStringLiteral(" and ") + c.first)
                      + QLatin1Char(';');
            r.Item4 = QStringLiteral("(4) that the remuneration of the joint and several trustees shall be "
                                     "fixed by the creditors' committee.");
        }
        out << r;
    }
    return out;
}

void fill_committee_resolutions(TdbOClientDataset &rows, const QStringList &caseFields,
                                const QString &memberField, const QString &item3Field,
                                const QString &item4Field)
{
    // Column indexes are looked up once, before the loop over rows.
    QList<int> caseColumns;
    for (const QString &f : caseFields)
        caseColumns << rows.FieldByName(f)->Index();
    const int memberColumn = rows.FieldByName(memberField)->Index();
    QStringList cases, members;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        QStringList key;
        for (int column : caseColumns)
            key << rows.FieldValue(row, column).toString().trimmed();
        // Parts are trimmed and joined with a tab, so padding in a field does not split one case
        // into two keys.
        cases << key.join(QLatin1Char('\t'));
        members << rows.FieldValue(row, memberColumn).toString();
    }
    const QList<TProxyResolutions> items = committee_resolutions(cases, members);
    // setRecNo is 1-based, hence row + 1; each row is edited and posted in turn, in the same order
    // the keys were read.
    for (int row = 0; row < items.size(); ++row) {
        rows.setRecNo(row + 1);
        rows.Edit();
        rows.FieldByName(item3Field)->setValue(items.at(row).Item3);
        rows.FieldByName(item4Field)->setValue(items.at(row).Item4);
        rows.Post();
    }
}

QStringList sproxy_typed_numbers(const QString &memo)
{
    // After normalization a value must be optional capital letters, digits, a slash and a
    // four-digit year, e.g. "1001/2011" or a lettered HCB number; anything else raises naming the
    // trimmed line.
    static const QRegularExpression form(QStringLiteral("^[A-Z]*[0-9]+/[0-9]{4}$"));
    QStringList values;
    for (const QString &line : memo.split(QLatin1Char('\n'))) {
        const QString value = normalized_case_no(line);
        // Lines that normalize to nothing are skipped, so blank lines between numbers are allowed.
        if (value.isEmpty())
            continue;
        if (!form.match(value).hasMatch())
            raise_error(QStringLiteral("Error: ") + line.trimmed()
                        + QStringLiteral(" is not a number and year such as 1001/2011 !"));
        values << value;
    }
    // Checked only after the loop, so a memo of blank lines alone gets the enter-data message
    // instead of a format error.
    if (values.isEmpty())
        raise_error(QStringLiteral("请先在左边的框中输入数据!eg 1001/2011 "));
    return values;
}

QString sproxy_in_condition(const QString &field, const QStringList &values)
{
    QStringList parts;
    // Values are quoted in slices of SPROXY_IN_CHUNK; 2500 values make three IN lists of 1000,
    // 1000 and 500. Calls through sproxy_select_sql always bring at least one value, since
    // sproxy_typed_numbers raises on none.
    for (qsizetype at = 0; at < values.size(); at += SPROXY_IN_CHUNK) {
        QStringList quoted;
        for (const QString &v : values.mid(at, SPROXY_IN_CHUNK))
            quoted << quoted_str(v);
        parts << field + QStringLiteral(" in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // One slice needs no parentheses; several are wrapped so the "or" groups together after the
    // preceding " and ".
    if (parts.size() == 1)
        return QStringLiteral(" and ") + parts.first();
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString sproxy_select_sql(bool byCourtNo, const QString &memo)
{
    const QStringList values = sproxy_typed_numbers(memo);
    // "where 1=1" lets the IN condition always start with " and ". Ordering by member name then
    // case number keeps each member's rows together for the member drop-down.
    return QStringLiteral(
               " select oshortcaseheader,ocaseno,ocourtno,oorcaseno,oorofficer,oorteam,oclientname,"
               "occm1engname, occm1address1,occm1address2,occm1address3,oappointment,occm1signname, "
               "OCREDITOR_TITLE_LINE1,OCONTACT_TITLE_LINE1, ocreditortitle,ocontactperson,otitle,"
               "occm1phoneno,oiofname,oabovename  from sp_sproxy where 1=1 ")
           + sproxy_in_condition(byCourtNo ? QStringLiteral("ocourtno") : QStringLiteral("ocaseno"), values)
           + QStringLiteral(" order by Occm1engname,ocaseno");
}

const QList<TSproxyColumn> &sproxy_row_columns()
{
    // Entries with a null Source are filled by the tool, not copied from the query; OIOFNAME and
    // OABOVENAME take their values from the lower-case statement columns.
    static const QList<TSproxyColumn> columns = {
        {"oseq", TFieldType::ftInteger, 0, nullptr},
        {"ocaseno", TFieldType::ftString, 15, "ocaseno"},
        {"ocase_no", TFieldType::ftInteger, 0, nullptr},
        {"ocase_year", TFieldType::ftInteger, 0, nullptr},
        {"ocourtno", TFieldType::ftString, 15, "ocourtno"},
        {"ocourt_no", TFieldType::ftInteger, 0, nullptr},
        {"ocourt_year", TFieldType::ftInteger, 0, nullptr},
        {"oorcaseno", TFieldType::ftString, 50, "oorcaseno"},
        {"oorofficer", TFieldType::ftString, 50, "oorofficer"},
        {"oorteam", TFieldType::ftString, 30, "oorteam"},
        {"oclientname", TFieldType::ftString, 60, "oclientname"},
        {"occm1engname", TFieldType::ftString, 100, "occm1engname"},
        {"occm1address1", TFieldType::ftString, 60, "occm1address1"},
        {"occm1address2", TFieldType::ftString, 60, "occm1address2"},
        {"occm1address3", TFieldType::ftString, 60, "occm1address3"},
        {"oappointment", TFieldType::ftDateTime, 0, "oappointment"},
        {"occm1signname", TFieldType::ftString, 40, "occm1signname"},
        {"ocreditortitle", TFieldType::ftString, 60, "ocreditortitle"},
        {"ocontactperson", TFieldType::ftString, 40, "ocontactperson"},
        {"otitle", TFieldType::ftString, 60, "otitle"},
        {"occm1phoneno", TFieldType::ftString, 20, "occm1phoneno"},
        {"opoint3", TFieldType::ftString, 255, nullptr},
        {"opoint4", TFieldType::ftString, 255, nullptr},
        {"OCREDITOR_TITLE_LINE1", TFieldType::ftString, 40, "OCREDITOR_TITLE_LINE1"},
        {"OCONTACT_TITLE_LINE1", TFieldType::ftString, 40, "OCONTACT_TITLE_LINE1"},
        {"OIOFNAME", TFieldType::ftString, 40, "oiofname"},
        {"OABOVENAME", TFieldType::ftString, 40, "oabovename"},
        {"OSelFlag", TFieldType::ftString, 15, nullptr},
    };
    return columns;
}

const QList<TSproxyGridColumn> &sproxy_grid_columns()
{
    // This order is the grid's column order and so the workbook's heading order;
    // Bankruptcy_Case_No and HCB_Year show the split integer parts, not the text ocourtno.
    static const QList<TSproxyGridColumn> columns = {
        {"Select", "OSelFlag"},
        {"RefNo", "oorcaseno"},
        {"Case_IOs_Name", "oorofficer"},
        {"CM_Team", "oorteam"},
        {"Bankruptcy_Case_No", "ocourt_no"},
        {"HCB_Year", "ocourt_year"},
        {"Case_Name", "oclientname"},
        {"CCMNAME", "occm1engname"},
        {"CCMADDRESS1", "occm1address1"},
        {"CCMADDRESS2", "occm1address2"},
        {"CCMADDRESS3", "occm1address3"},
        {"APPOINTMENT_DATE", "oappointment"},
        {"Point3", "opoint3"},
        {"Point4", "opoint4"},
        {"CREDITOR_TITLE_LINE1", "OCREDITOR_TITLE_LINE1"},
        {"CREDITOR_TITLE_LINE2", "ocreditortitle"},
        {"CONTACT_TITLE_LINE1", "OCONTACT_TITLE_LINE1"},
        {"CONTACT_TITLE_LINE2", "otitle"},
        {"I_Of", "OIOFNAME"},
        {"Above_Name", "OABOVENAME"},
        {"CONTACT_PHONENO", "occm1phoneno"},
        {"Sign_Name", "occm1signname"},
        {"Contact_Person", "ocontactperson"},
    };
    return columns;
}

void load_sproxy_members(TdbOClientDataset &rows, bool byCourtNo, const QString &memo)
{
    // The statement is built before the query runs, so an empty or malformed memo raises and
    // nothing reaches the server.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     sproxy_select_sql(byCourtNo, memo));
}

void open_sproxy_document(TdbOClientDataset &doc, const QString &fileNo)
{
    // Closed first so the new filter applies on reopen; cached updates keep edits in the dataset
    // until they are applied.
    doc.Close();
    doc.setFilter(QStringLiteral("FILENO=") + quoted_str(fileNo));
    doc.setCachedUpdates(true);
    doc.Open();
}

bool sproxy_document_stored(const QString &fileNo)
{
    // A separate query rather than the document dataset, so the answer reflects what is stored now
    // and not unsaved edits.
    RoutineDataset check;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &check,
                     QStringLiteral("select fileno from sproxyfile where fileno=") + quoted_str(fileNo));
    return check.hasRows();
}

QString office_lock_file(const QString &path)
{
    const QFileInfo file(path);
    // Example: "/tmp/list.xlsx" gives "/tmp/.~lock.list.xlsx#".
    return file.dir().filePath(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#'));
}

bool file_is_locked(const QString &path)
{
    // A missing file counts as free, so the first export is never blocked.
    if (!QFileInfo::exists(path))
        return false;
    if (QFileInfo::exists(office_lock_file(path)))
        return true;
    // Fallback test: a file another program holds exclusively, or one without write permission,
    // fails to open and reads as locked; the QFile closes when it leaves scope.
    QFile file(path);
    return !file.open(QIODevice::ReadWrite);
}

QString sproxy_temp_folder()
{
    // A blank session path falls back to the system temp folder; separators are normalized and the
    // path cleaned so joined names use forward slashes.
    const QString folder = rvglobal1().RptTempPath().trimmed();
    return QDir::cleanPath(QDir::fromNativeSeparators(folder.isEmpty() ? QDir::tempPath() : folder));
}

QString sproxy_default_workbook()
{
    return QDir(sproxy_temp_folder()).filePath(QStringLiteral("Special Proxy_List.xlsx"));
}

QString sproxy_temp_document(const QString &storedPath)
{
    QString suffix = QFileInfo(QDir::fromNativeSeparators(storedPath.trimmed())).suffix();
    // Only a plain 1–8 character alphanumeric suffix is kept: "proxy.docx" gives "Special
    // Proxy(TEMP).docx", while "proxy" or "proxy.d-c" gives ".doc".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!plain.match(suffix).hasMatch())
        suffix = QStringLiteral("doc");
    return QDir(sproxy_temp_folder()).filePath(QStringLiteral("Special Proxy(TEMP).") + suffix);
}
