#pragma once

#include "dataaccess/client/dbo_client_dataset.h"

#include <QObject>
#include <QString>

class TdbOClientConnection;

// The accounting data module: the chart of accounts (ACCM) and the analysis codes (ACODEM) with their
// posting rules. Created third at start; one instance, reached through dm_masterac.
class Tdm_masterac : public QObject
{
    Q_OBJECT
public:
    explicit Tdm_masterac(QObject *parent = nullptr); // DataModuleCreate
    ~Tdm_masterac() override;

    TdbOClientConnection *client_connection = nullptr;
    TdbOClientDataset *cds_acc = nullptr;
    TdbOClientDataset *cds_acode = nullptr;

    TdbOClientDataset *dataset(const QString &name) const;
    const QList<TdbOClientDataset *> &datasets() const { return m_datasets; }

    void cds_DataDone(TdbOClientDataset &sender, int error_code, const QString &error_message);

    // True when the account exists ("and" + extra_condition when given), asked through the business
    // module's connection.
    bool account_exists(const QString &account_no, const QString &extra_condition = QString());
    // True when the currency exists, asked through the connection of zdm_master->cds_cur.
    bool currency_exists(const QString &currency_id, const QString &extra_condition = QString());

    void cds_accNewRecord(TdbOClientDataset &ds);
    void cds_accBeforeEdit(TdbOClientDataset &ds);
    void cds_accBeforePost(TdbOClientDataset &ds);
    void cds_acodeBeforePost(TdbOClientDataset &ds);

private:
    QList<TdbOClientDataset *> m_datasets;
};

extern Tdm_masterac *dm_masterac;
