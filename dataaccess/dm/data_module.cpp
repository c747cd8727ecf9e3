/*
 * Base of the data modules: the constructor makes a client connection owned by the module, and
 * table_dataset lazily adds datasets built from a definition, wired like those made at creation so
 * their request errors reach cds_DataDone and report_request_error.
 */
#include "dataaccess/dm/data_module.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/data_module_setup.h"

TDataModule::TDataModule(QObject *parent, const QString &port)
    : QObject(parent)
{
    client_connection = new TdbOClientConnection(this);
    client_connection->Server = QStringLiteral("127.0.0.1");
    client_connection->Port = port;
}

TdbOClientDataset *TDataModule::dataset(const QString &name) const
{
    return find_dataset(m_datasets, name);
}

TdbOClientDataset *TDataModule::table_dataset(const TableDatasetDef &def)
{
    // Looking up by name first means repeated calls for one definition return the same dataset
    // instead of adding a second.
    if (TdbOClientDataset *ds = dataset(QString::fromLatin1(def.name)))
        return ds;
    TdbOClientDataset *ds = create_table_dataset(this, def, client_connection);
    // a dataset made now is closed: no notice to show
    wire_module_datasets({ds}, [this](TdbOClientDataset &sender, int code, const QString &msg) {
        cds_DataDone(sender, code, msg);
    });
    m_datasets << ds;
    return ds;
}

void TDataModule::cds_DataDone(TdbOClientDataset &, int error_code, const QString &error_message)
{
    // The code is narrowed to 16 bits, so -1 arrives as 65535.
    report_request_error(quint16(error_code), error_message);
}

void TDataModule::wire_datasets()
{
    m_creationNotices =
        wire_module_datasets(m_datasets, [this](TdbOClientDataset &ds, int code, const QString &msg) {
            cds_DataDone(ds, code, msg);
        });
}

#include "moc_data_module.cpp"
