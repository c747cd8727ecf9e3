#include "framework/list_parameters.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDir>

const QStringList &xml_list_parameter_names()
{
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
    run_remote_query(connection, QStringLiteral("MetaSql"), dataset,
                     QStringLiteral("select KEY1ID,KEY2ID,PVALUE from RV_PARAMETER where KEY1ID=")
                         + quoted_str(programId));
    ListParameters params;
    if (dataset->Active()) {
        TDataField *name = dataset->FindField(QStringLiteral("KEY2ID"));
        TDataField *value = dataset->FindField(QStringLiteral("PVALUE"));
        if (name && value) {
            const int nameCol = int(dataset->Fields().indexOf(name));
            const int valueCol = int(dataset->Fields().indexOf(value));
            for (int row = 0; row < dataset->RowCount(); ++row)
                params.append(dataset->FieldValue(row, nameCol).toString(),
                              dataset->FieldValue(row, valueCol).toString());
        }
    }
    dataset->Close();
    return params;
}

QString default_ini_path()
{
    return QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("default.ini"));
}

ListIniSettings read_list_ini_settings(const QString &programId)
{
    const QString file = default_ini_path();
    ListIniSettings s;
    bool ok = false;
    const QString packets = ini_read(file, programId, QStringLiteral("Packet Size")).trimmed();
    const int n = packets.toInt(&ok);
    if (ok)
        s.packetSize = n;
    s.tableSortOrder = ini_read(file, programId, QStringLiteral("Table Sort Order")).trimmed();
    s.tabString = ini_read(file, programId, QStringLiteral("Tab String"));
    s.docPrintOption = ini_read(file, programId, QStringLiteral("Doc Print Option")).trimmed();
    return s;
}
