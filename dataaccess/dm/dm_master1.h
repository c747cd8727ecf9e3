#pragma once

#include "dataaccess/dm/data_module.h"

#include <QString>

class TKWClientDataset;
class TRVglobal;

// The business data module: the session's global settings RVglobal1, the settings table SETUP, one table
// dataset per business and trustee table (column layouts in dataset_defs_dm_master1.cpp; a document's
// own tables are declared with its definition), work datasets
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
    // Basic codes and master data. A document's own tables are declared with its definition and made when
    // a session first asks for them (document_dataset).
    TdbOClientDataset *cds_qxitem = nullptr;
    TdbOClientDataset *cds_vendor = nullptr, *cds_customer = nullptr, *cds_hetong = nullptr;
    TdbOClientDataset *cds_vendorprice = nullptr, *cds_custprice = nullptr, *cds_guding = nullptr;
    // Trustee tables.
    TdbOClientDataset *cds_othertrantype1 = nullptr, *cds_mpfbank = nullptr;
    TdbOClientDataset *cds_LetterRec = nullptr, *cds_reservingamount = nullptr, *cds_sproxyfile = nullptr;

    // Work datasets and the rows of the newer list screen.
    TdbOClientDataset *cds_query = nullptr, *cds_query2 = nullptr;
    TKWClientDataset *cds_work1 = nullptr, *cds_work2 = nullptr, *cds_work3 = nullptr, *cds_work4 = nullptr,
                     *cds_work5 = nullptr;
    TdbOClientDataset *cds_MasterList = nullptr, *cds_DetailList = nullptr;

    // The posting rules. The document, register and plain stamps only stamp the audit columns.
    void cds_documentBeforePost(TdbOClientDataset &ds);    // document stamp
    void cds_qxitemBeforePost(TdbOClientDataset &ds);      // register stamp
    void cds_paymenttypeBeforePost(TdbOClientDataset &ds); // plain stamp
    void cds_mpfbankBeforePost(TdbOClientDataset &ds);
    void cds_lettertypeBeforePost(TdbOClientDataset &ds);

private:
    void create_datasets();
    void bind_rules();
};

extern Tdm_master1 *dm_master1;
