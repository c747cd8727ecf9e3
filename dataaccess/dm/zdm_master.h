#pragma once

#include "dataaccess/dm/data_module.h"

#include <QString>

// The framework data module: the client connection most framework requests use, one table dataset per
// system table (column layouts in dataset_defs_zdm_master.cpp), the screens' work datasets and the list
// datasets of the generic list screen. Its dataset handlers
// enforce the posting rules of the system tables.
//
// Created first at start; one instance, reached through zdm_master, lives until the program ends.
class Tzdm_master : public TDataModule
{
    Q_OBJECT
public:
    // The creation handler: builds and wires the datasets and the port text. ini_path names the client
    // ini file; empty means qxclientinfo.ini beside the executable.
    explicit Tzdm_master(QObject *parent = nullptr, const QString &ini_path = QString());
    ~Tzdm_master() override;

    // "<port> - ZORevirize": the embedded server listens on its leading port number.
    const QString &PortText() const { return m_PortText; }

    // "New Log No.: <KEYNO>" after a new system-log row was posted, for the screen to show (information);
    // empty when none is pending. Taking it clears it.
    QString take_syslog_notice();

    // System tables.
    TdbOClientDataset *cds_pgm = nullptr;
    TdbOClientDataset *cds_company = nullptr;
    TdbOClientDataset *cds_user = nullptr;
    TdbOClientDataset *cds_rptjob = nullptr;
    TdbOClientDataset *cds_cur = nullptr;
    TdbOClientDataset *cds_security = nullptr;
    TdbOClientDataset *cds_doc = nullptr;
    TdbOClientDataset *cds_seq = nullptr;
    TdbOClientDataset *cds_dbfm = nullptr;
    TdbOClientDataset *cds_rate = nullptr;
    TdbOClientDataset *cds_period = nullptr;
    TdbOClientDataset *cds_lock = nullptr;
    TdbOClientDataset *cds_remark = nullptr;
    TdbOClientDataset *cds_remark2 = nullptr;
    TdbOClientDataset *cds_image = nullptr;
    TdbOClientDataset *cds_parameter = nullptr;
    TdbOClientDataset *cds_syslog = nullptr;
    TdbOClientDataset *cds_usermsg = nullptr;
    TdbOClientDataset *cds_schheader = nullptr;
    TdbOClientDataset *cds_schdetail = nullptr;
    TdbOClientDataset *cds_MENUOPTION = nullptr;

    // Work datasets the screens run their queries on (the shared routines and the posting rules use
    // datasets of their own, so a screen's rows here survive them) and the rows of the generic list screen.
    TdbOClientDataset *cds_query1 = nullptr;
    TdbOClientDataset *cds_query2 = nullptr;
    TdbOClientDataset *cds_query3 = nullptr;
    TdbOClientDataset *cds_copy = nullptr;
    TdbOClientDataset *cds_MasterList = nullptr;
    TdbOClientDataset *cds_DetailList = nullptr;
    TdbOClientDataset *cds_LookupMasterList = nullptr;
    TdbOClientDataset *cds_LookupDetailList = nullptr;

    // Posting rules, bound to the datasets at creation. Constant values of new rows and the columns
    // that are writable only while inserting are tables in zdm_master.cpp; these handlers do the rest.
    void cds_pgmBeforePost(TdbOClientDataset &ds);
    void cds_companyBeforePost(TdbOClientDataset &ds);
    void cds_userBeforePost(TdbOClientDataset &ds);
    void cds_userBeforeDelete(TdbOClientDataset &ds);
    void cds_curBeforePost(TdbOClientDataset &ds);
    void cds_docBeforePost(TdbOClientDataset &ds);
    void cds_seqNewRecord(TdbOClientDataset &ds);
    void cds_periodBeforePost(TdbOClientDataset &ds);
    void cds_syslogNewRecord(TdbOClientDataset &ds);
    void cds_syslogBeforePost(TdbOClientDataset &ds);
    void cds_usermsgNewRecord(TdbOClientDataset &ds);
    void cds_schheaderNewRecord(TdbOClientDataset &ds);
    void cds_schheaderBeforeEdit(TdbOClientDataset &ds);
    void cds_schdetailBeforeInsert(TdbOClientDataset &ds);
    void cds_schdetailNewRecord(TdbOClientDataset &ds);
    void cds_schdetailBeforePost(TdbOClientDataset &ds);
    // Stamp only: the rule of every dataset whose posting needs no more than the audit columns.
    void stamp_BeforePost(TdbOClientDataset &ds);

private:
    void create_datasets();
    void bind_rules();

    QString m_PortText;
    // The last sequence number of cds_schdetail, kept from its before-insert to its new-row handler.
    double m_lastScheduleSeq = 0;
    // Set by the system log's before-post rule, taken by the screen once the row is stored.
    QString m_syslogNotice;
};

// The module of the session; set while one exists.
extern Tzdm_master *zdm_master;
