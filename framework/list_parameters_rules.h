#pragma once

// The settings of a program's list as the database holds them: its RV_PARAMETER rows (or the names
// the setup's XML text may carry) and what its RV_PGM row says of it.

#include <QString>
#include <QStringList>

#include <optional>

class TdbOClientConnection;
class TdbOClientDataset;

// The 29 attribute names of the XML form, in the order it reads them.
const QStringList &xml_list_parameter_names();

// A program's list parameters in the order the rows came. value() gives the first row of a name (empty
// when there is none); last() the last one, which is what the sort and visibility settings keep.
class ListParameters
{
public:
    void append(const QString &name, const QString &value);
    QString value(const QString &name) const;
    QString last(const QString &name) const;
    bool contains(const QString &name) const;
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    QList<QPair<QString, QString>> m_rows;
};

// The RV_PARAMETER rows of a program, read with "MetaSql" through connection on dataset (which is closed
// afterwards). The program id goes into the statement quoted.
ListParameters load_list_parameters(TdbOClientConnection *connection, TdbOClientDataset *dataset,
                                    const QString &programId);

// The description RV_PGM gives programId (read on the master data module's cds_query1); none without
// its row.
std::optional<QString> program_description(const QString &programId);

// The document print option ("N", "S", "P", "J") RV_PGM gives programId, read with connection on dataset;
// none without its row.
std::optional<QString> program_print_option(TdbOClientConnection *connection, TdbOClientDataset *dataset,
                                            const QString &programId);
