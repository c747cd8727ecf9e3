#pragma once

#include "dataaccess/dm/data_module.h"

#include <QString>

// The accounting data module: the chart of accounts (ACCM) and the analysis codes (ACODEM) with their
// posting rules. Created third at start; one instance, reached through dm_masterac.
class Tdm_masterac : public TDataModule
{
    Q_OBJECT
public:
    explicit Tdm_masterac(QObject *parent = nullptr); // DataModuleCreate
    ~Tdm_masterac() override;

    TdbOClientDataset *cds_acc = nullptr;
    TdbOClientDataset *cds_acode = nullptr;

    // True when the account exists ("and" + extra_condition when given), asked through the business
    // module's connection.
    bool account_exists(const QString &account_no, const QString &extra_condition = QString());
    // True when the currency exists, asked through the connection of zdm_master->cds_cur.
    bool currency_exists(const QString &currency_id, const QString &extra_condition = QString());

    void cds_accNewRecord(TdbOClientDataset &ds);
    void cds_accBeforeEdit(TdbOClientDataset &ds);
    void cds_accBeforePost(TdbOClientDataset &ds);
    void cds_acodeBeforePost(TdbOClientDataset &ds);
};

extern Tdm_masterac *dm_masterac;
