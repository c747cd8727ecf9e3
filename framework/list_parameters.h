#pragma once

#include <QMap>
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

// The list settings of one program kept per workstation in default.ini, one section per program id.
struct ListIniSettings
{
    std::optional<int> packetSize; // missing or not a number: not set
    QString tableSortOrder;        // "A" / "D" / empty
    QString tabString;             // comma list of tab captions, empty when not set
    QString docPrintOption;        // "N", "S", "P", "J" or empty
};

// default.ini in the report temp folder.
QString default_ini_path();
ListIniSettings read_list_ini_settings(const QString &programId);
