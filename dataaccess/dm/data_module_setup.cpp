/*
 * Builds the datasets of a data module and attaches their shared behaviour. Both create functions
 * make a plain or stamping dataset owned by the given QObject, name it and bind it to the
 * connection; wire_module_datasets then gives each one the done handler and its closed starting
 * state. The bind functions add event handlers through chain_handler, which composes the event's
 * std::function so handlers run in the order they were bound.
 */
#include "dataaccess/dm/data_module_setup.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"

namespace {

void configure_common(TdbOClientDataset *ds, const char *name, TdbOClientConnection *connection)
{
    ds->setObjectName(QString::fromLatin1(name));
    ds->setConnection(connection);
}

} // namespace

TdbOClientDataset *create_table_dataset(QObject *owner, const TableDatasetDef &def,
                                        TdbOClientConnection *connection)
{
    // The stamping flag only chooses the class; every setting below is applied the same way to
    // both.
    TdbOClientDataset *ds = def.stamping ? new TKWClientDataset(owner) : new TdbOClientDataset(owner);
    configure_common(ds, def.name, connection);
    ds->setServerTableName(QString::fromLatin1(def.table));
    ds->setFieldLayout(QString::fromLatin1(def.layout));
    ds->setKeyFieldNames(QString::fromLatin1(def.keys));
    // The counters the database's triggers raise from later documents: no screen and no save writes them.
    ds->setDatabaseKeptFields(QStringLiteral("USEQTY;FINISHQTY"));
    ds->setOrderBy(QString::fromLatin1(def.order));
    ds->setAutoSQL(true);
    ds->setRemoteUpdate(true);
    return ds;
}

TdbOClientDataset *create_scratch_dataset(QObject *owner, const ScratchDatasetDef &def,
                                          TdbOClientConnection *connection)
{
    TdbOClientDataset *ds = def.stamping ? new TKWClientDataset(owner) : new TdbOClientDataset(owner);
    configure_common(ds, def.name, connection);
    ds->setRemoteUpdate(false);
    return ds;
}

QStringList wire_module_datasets(const QList<TdbOClientDataset *> &datasets,
                                 const std::function<void(TdbOClientDataset &, int, const QString &)> &done)
{
    QStringList notices;
    for (TdbOClientDataset *ds : datasets) {
        // Active is read before the new filter and settings are applied, so a notice reports the
        // state the dataset was created in.
        if (ds->Active())
            notices << QStringLiteral("dataset ") + ds->ServerTableName() + QStringLiteral(" is opened");
        ds->OnDataDone = done;
        ds->setFunctionCode(QStringLiteral("MetaSql"));
        ds->setFilter(QStringLiteral("1=2"));
        ds->setCachedUpdates(false);
    }
    return notices;
}

TdbOClientDataset *find_dataset(const QList<TdbOClientDataset *> &datasets, const QString &name)
{
    // A linear scan; when two datasets share a name ignoring case, the first in the list is
    // returned.
    for (TdbOClientDataset *ds : datasets)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

void chain_handler(std::function<void(TdbOClientDataset &)> &event, DatasetHandler handler)
{
    if (!event) {
        event = std::move(handler);
        return;
    }
    // The old handler is moved into the new lambda, so binding A then B on an empty event leaves A
    // alone at first, then a lambda running A and then B; each further bind wraps one more level.
    event = [first = std::move(event), second = std::move(handler)](TdbOClientDataset &ds) {
        first(ds);
        second(ds);
    };
}

void bind_new_row_defaults(const QList<TdbOClientDataset *> &datasets, const QList<NewRowDefault> &defaults)
{
    for (TdbOClientDataset *ds : datasets) {
        QList<QPair<QString, QVariant>> values;
        for (const NewRowDefault &d : defaults)
            if (ds->objectName().compare(QLatin1StringView(d.dataset), Qt::CaseInsensitive) == 0)
                values.append({QString::fromLatin1(d.field), d.value});
        // Datasets with no matching default get no handler, leaving OnNewRecord as it was.
        if (values.isEmpty())
            continue;
        chain_handler(ds->OnNewRecord, [values](TdbOClientDataset &target) {
            for (const auto &[field, value] : values)
                target.FieldByName(field)->setValue(value);
        });
    }
}

void set_columns_read_only(TdbOClientDataset &ds, const QStringList &columns, bool read_only)
{
    for (const QString &column : columns)
        if (TDataField *field = ds.FindField(column))
            field->setReadOnly(read_only);
}

void bind_insert_only_columns(const QList<TdbOClientDataset *> &datasets,
                              const QList<InsertOnlyColumns> &columns)
{
    for (TdbOClientDataset *ds : datasets) {
        for (const InsertOnlyColumns &c : columns) {
            if (ds->objectName().compare(QLatin1StringView(c.dataset), Qt::CaseInsensitive) != 0)
                continue;
            // The names are copied into each lambda so the handlers do not depend on the
            // definitions list staying alive.
            const QStringList names = c.columns;
            chain_handler(ds->BeforeInsert, [names](TdbOClientDataset &target) {
                set_columns_read_only(target, names, false);
            });
            // Inserting unlocks the columns and editing locks them again; each matching entry adds
            // its own pair of handlers.
            chain_handler(ds->BeforeEdit,
                          [names](TdbOClientDataset &target) { set_columns_read_only(target, names, true); });
        }
    }
}
