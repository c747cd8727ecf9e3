#pragma once

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dataset_defs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TdbOClientConnection;

// What the three data modules (framework, business, accounting) have in common: their client
// connection, their datasets by component name, the one request-error handler they all bind, and the
// wiring every module gives its datasets at creation.
class TDataModule : public QObject
{
    Q_OBJECT
public:
    TdbOClientConnection *client_connection = nullptr;

    // A dataset of the module by component name (case-insensitive); nullptr when there is none.
    TdbOClientDataset *dataset(const QString &name) const;
    const QList<TdbOClientDataset *> &datasets() const { return m_datasets; }

    // The module's dataset of def, made from it on the first request and kept with the module's own: the
    // same settings and wiring as the datasets made at creation. A table declared outside the data layer
    // (a document's) is made this way.
    TdbOClientDataset *table_dataset(const TableDatasetDef &def);

    // The request-error handler of every dataset of the module: report_request_error.
    void cds_DataDone(TdbOClientDataset &sender, int error_code, const QString &error_message);

    // "dataset <table> is opened" for each dataset found open at creation; the program start shows them.
    const QStringList &creation_notices() const { return m_creationNotices; }

protected:
    // The connection starts on the loopback address with port, until login points it at the server.
    TDataModule(QObject *parent, const QString &port);
    // The creation wiring of every dataset in m_datasets (wire_module_datasets), done handler cds_DataDone.
    void wire_datasets();

    QList<TdbOClientDataset *> m_datasets;

private:
    QStringList m_creationNotices;
};
