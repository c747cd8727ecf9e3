/*
 * Reads a program's list settings from the database. load_list_parameters fetches its RV_PARAMETER
 * rows into a ListParameters, an ordered list of name/value pairs stored with trimmed, upper-cased
 * names. program_description and program_print_option each read one column of its RV_PGM row.
 * Lookups upper-case the name they are given but do not trim it, so a name with surrounding spaces
 * finds nothing.
 */
#include "framework/list_parameters_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/sql_builders.h"

const QStringList &xml_list_parameter_names()
{
    // A function-local static, built once on the first call and returned by reference to every
    // caller.
    static const QStringList names = {
        QStringLiteral("FORMCAPTION"),   QStringLiteral("MASTERSELECTCOL"), QStringLiteral("MASTERVIEWCOL"),
        QStringLiteral("MASTERTABLE"),   QStringLiteral("MASTERGRIDCOL"),   QStringLiteral("MASTERORDERBY"),
        QStringLiteral("MASTERSORT"),    QStringLiteral("MASTERFILTER"),    QStringLiteral("DETAILSELECTCOL"),
        QStringLiteral("DETAILVIEWCOL"), QStringLiteral("DETAILTABLE"),     QStringLiteral("DETAILGRIDCOL"),
        QStringLiteral("DETAILORDERBY"), QStringLiteral("DETAILSORT"),      QStringLiteral("DETAILINVISIBLE"),
        QStringLiteral("LINKFIELD"),     QStringLiteral("CHILDFORM"),       QStringLiteral("REPORTFORM"),
        QStringLiteral("SEARCHFORM"),    QStringLiteral("F9CAPTION"),       QStringLiteral("F9CALLBY"),
        QStringLiteral("F10CAPTION"),    QStringLiteral("F10CALLBY"),       QStringLiteral("F11CAPTION"),
        QStringLiteral("F12CAPTION"),    QStringLiteral("F9FORM"),          QStringLiteral("F10FORM"),
        QStringLiteral("F11FORM"),       QStringLiteral("F12FORM"),
    };
    return names;
}

void ListParameters::append(const QString &name, const QString &value)
{
    // Names are normalised here so that the lookups can compare with plain equality; values are
    // kept as read, and duplicate names stay as separate rows.
    m_rows.append({name.trimmed().toUpper(), value});
}

QString ListParameters::value(const QString &name) const
{
    const QString key = name.toUpper();
    for (const auto &row : m_rows) {
        if (row.first == key)
            return row.second;
    }
    return QString();
}

QString ListParameters::last(const QString &name) const
{
    const QString key = name.toUpper();
    // Walks the rows backwards, so with two MASTERSORT rows holding "A" then "D", last gives "D"
    // while value gives "A".
    for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return QString();
}

bool ListParameters::contains(const QString &name) const
{
    const QString key = name.toUpper();
    for (const auto &row : m_rows) {
        if (row.first == key)
            return true;
    }
    return false;
}

ListParameters load_list_parameters(TdbOClientConnection *connection, TdbOClientDataset *dataset,
                                    const QString &programId)
{
    // KEY1ID selects the program's rows; KEY2ID and PVALUE become each pair's name and value.
    run_remote_query(connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select KEY1ID,KEY2ID,PVALUE from RV_PARAMETER where KEY1ID=")
                         + quoted_str(programId));
    ListParameters params;
    // An inactive dataset, or a result lacking either column, yields an empty ListParameters
    // rather than an error.
    if (dataset->Active()) {
        TDataField *name = dataset->FindField(QStringLiteral("KEY2ID"));
        TDataField *value = dataset->FindField(QStringLiteral("PVALUE"));
        if (name && value) {
            // Column positions are resolved once from the field objects, so each row is then read
            // by index.
            const int nameCol = int(dataset->Fields().indexOf(name));
            const int valueCol = int(dataset->Fields().indexOf(value));
            for (int row = 0; row < dataset->RowCount(); ++row)
                params.append(dataset->FieldValue(row, nameCol).toString(),
                              dataset->FieldValue(row, valueCol).toString());
        }
    }
    // Closed in every case, so the dataset is left closed for its next query.
    dataset->Close();
    return params;
}

std::optional<QString> program_description(const QString &programId)
{
    QVariant description;
    // A false lookup becomes nullopt; a found description is returned even when it is empty.
    if (!lookup_value(zdm_master->client_connection, zdm_master->cds_query1,
                      QStringLiteral("select description from rv_pgm where ProgramID=")
                          + quoted_str(programId),
                      QStringLiteral("description"), description))
        return std::nullopt;
    return description.toString();
}

std::optional<QString> program_print_option(TdbOClientConnection *connection, TdbOClientDataset *dataset,
                                            const QString &programId)
{
    QVariant value;
    if (!lookup_value(connection, dataset,
                      QStringLiteral("select PrintDocOption from rv_pgm where ProgramID=")
                          + quoted_str(programId),
                      QStringLiteral("PrintDocOption"), value))
        return std::nullopt;
    return value.toString();
}
