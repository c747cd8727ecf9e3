#pragma once

#include "dataaccess/dm/data_module.h"

#include <QString>

class TKWClientDataset;
class TRVglobal;

// The business data module: the session's global settings RVglobal1, the settings table SETUP, one table
// dataset per business and trustee table (column layouts in dataset_defs_dm_master1.cpp), work datasets
// and the rows of the newer list screen. It also keeps the UI language and page settings. Nearly every
// business dataset only gets the audit stamp before a post; the screens carry the business rules.
//
// Created fourth at start; one instance, reached through dm_master1, lives until the program ends.
class Tdm_master1 : public TDataModule
{
    Q_OBJECT
public:
    explicit Tdm_master1(QObject *parent = nullptr); // DataModuleCreate
    ~Tdm_master1() override;

    // Session settings, replaced at login.
    QString LanguageID = QStringLiteral("C"); // "C" Chinese, "E" English
    bool UseCustomPaper = true;
    QString PaperName = QStringLiteral("A4");
    float PaperWidth = 210; // millimetres
    float PaperHeight = 297;
    float MarginTop = 10;
    float MarginBottom = 7;
    float MarginLeft = 5;
    float MarginRight = 4;
    int MenuTabIndex = 0;
    QString MenuPicturePath;
    QString CompanyGroupCode;
    QString UserName;
    QString ShowWHWarning;
    int RandomCounter = 0;

    TRVglobal *RVglobal1 = nullptr;

    TdbOClientDataset *cds_setup = nullptr;
    TKWClientDataset *cds_rtf = nullptr;
    TKWClientDataset *cds_lettertype = nullptr;
    // Basic codes and master data.
    TdbOClientDataset *cds_qxtypeh = nullptr, *cds_qxtypel = nullptr, *cds_qxitem = nullptr;
    TdbOClientDataset *cds_vendor = nullptr, *cds_customer = nullptr, *cds_hetong = nullptr;
    TdbOClientDataset *cds_vendorprice = nullptr, *cds_custprice = nullptr, *cds_guding = nullptr;
    // Purchasing, sales and production documents.
    TdbOClientDataset *cds_poh = nullptr, *cds_pol = nullptr, *cds_stockinh = nullptr,
                      *cds_stockinl = nullptr;
    TdbOClientDataset *cds_SOH = nullptr, *cds_SOL = nullptr, *cds_SaleH = nullptr, *cds_SaleL = nullptr;
    TdbOClientDataset *cds_issueplanh = nullptr, *cds_issueplanl = nullptr;
    TdbOClientDataset *cds_IssueH = nullptr, *cds_IssueL = nullptr;
    TdbOClientDataset *cds_IssueProdH = nullptr, *cds_IssueProdL = nullptr;
    TdbOClientDataset *cds_prodH = nullptr, *cds_prodL = nullptr, *cds_Bomh = nullptr, *cds_boml = nullptr;
    // Cash, payables and receivables.
    TdbOClientDataset *cds_cashh = nullptr, *cds_cashl = nullptr;
    TdbOClientDataset *cds_aph = nullptr, *cds_apl = nullptr, *cds_arh = nullptr, *cds_arl = nullptr;
    // Trustee tables.
    TdbOClientDataset *cds_othertranh = nullptr, *cds_othertranl = nullptr, *cds_othertrantype1 = nullptr;
    TdbOClientDataset *cds_mpfh = nullptr, *cds_mpfl = nullptr, *cds_mpfbank = nullptr;
    TdbOClientDataset *cds_LetterRec = nullptr, *cds_reservingamount = nullptr, *cds_sproxyfile = nullptr;

    // Work datasets and the rows of the newer list screen.
    TdbOClientDataset *cds_query = nullptr, *cds_query2 = nullptr;
    TKWClientDataset *cds_work1 = nullptr, *cds_work2 = nullptr, *cds_work3 = nullptr, *cds_work4 = nullptr,
                     *cds_work5 = nullptr;
    TdbOClientDataset *cds_MasterList = nullptr, *cds_DetailList = nullptr;

    // The posting rules. The document, register and plain stamps only stamp the audit columns.
    void cds_othertranhBeforePost(TdbOClientDataset &ds);  // document stamp
    void cds_qxitemBeforePost(TdbOClientDataset &ds);      // register stamp
    void cds_paymenttypeBeforePost(TdbOClientDataset &ds); // plain stamp
    void cds_cashlBeforePost(TdbOClientDataset &ds);
    void cds_mpfbankBeforePost(TdbOClientDataset &ds);
    void cds_lettertypeBeforePost(TdbOClientDataset &ds);
    void cds_othertranlNewRecord(TdbOClientDataset &ds);

private:
    void create_datasets();
    void bind_rules();
};

extern Tdm_master1 *dm_master1;
