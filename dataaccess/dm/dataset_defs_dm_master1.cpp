/*
 * Defines the business module's datasets as two const function-local static lists, each built once
 * on its first call and returned by reference, so pointers into them such as those from
 * find_table_dataset_def stay valid. Table entries feed create_table_dataset, which hands layout,
 * key and order text on unchanged, and scratch entries feed create_scratch_dataset.
 */
#include "dataaccess/dm/dataset_defs.h"

// Component names are matched ignoring case, by find_table_dataset_def and by find_dataset, so of
// two names here differing only in case the later would never be found. Two entries share table
// OTHERTRANTYPE: cds_othertrantype1 reads only VID and VDESC ordered by VDESC, while
// cds_otherTranType has five columns and a two-column key; their names differ by the trailing 1.
// Table names such as "qxitem", "Vendor" and "ScrapH" go to setServerTableName exactly as written
// and appear that way in the creation notices.
const QList<TableDatasetDef> &dm_master1_table_defs()
{
    // Each layout column is exactly three parts, name, type and size, with 0 for unsized types,
    // because layout_column_names takes every third part: "SEQNO;ftInteger;0;KEYNAME;ftString;15"
    // gives SEQNO and KEYNAME, but without the 0 the second name would come out as ftString. The
    // texts are joined from adjacent literals whose pieces end in ";", except the last, so a
    // missing semicolon at a seam merges two parts. Key texts are pairs instead:
    // "KEYNO;ftString;COURTNO;ftString;" names two key columns, and layout_column_names would
    // misread it as KEYNO and ftString.
    static const QList<TableDatasetDef> defs = {
        {"cds_setup", "SETUP",
         "SEQNO;ftSmallint;0;COMPALIAS;ftString;60;PREFIX;ftString;2;"
         "CURRENCYID;ftString;3;DATEFORMAT;ftString;10;LANGUAGEID;ftString;1;"
         "PERIODMONTH;ftSmallint;0;CURRENTPLACCOUNT;ftString;10;"
         "RETAINEARNINGACCOUNT;ftString;10;TOPMARGIN;ftInteger;0;TOPADJUST;ftInteger;0;"
         "PRINTCONAME;ftString;1;KEEPJOBDAY;ftInteger;0;REPORTSEQ;ftInteger;0;"
         "PRINTDOCOPTION;ftString;1;DBOPORT;ftString;4;VERSIONNO;ftString;10;"
         "VERSIONNO_CREDITOR;ftString;10;COMPAUTHORISEDSHARE;ftInteger;0;"
         "USERLEVELCONTROL;ftString;1;USERLOGINMAXTRY;ftSmallint;0;"
         "ACCOUNTRATECONTROL;ftString;1;OTHERRATECONTROL;ftString;1;"
         "SHOWSECUREMENUONLY;ftString;1;SMTPSERVER;ftString;30;SMTPPORT;ftSmallint;0;"
         "USERACCOUNT;ftString;20;USERNAME;ftString;30;USEREMAILADDRESS;ftString;50;"
         "ARAGINGPERIOD1;ftString;10;ARAGINGPERIOD2;ftString;10;"
         "ARAGINGPERIOD3;ftString;10;ARAGINGPERIOD4;ftString;10;"
         "APAGINGPERIOD1;ftString;10;APAGINGPERIOD2;ftString;10;"
         "APAGINGPERIOD3;ftString;10;APAGINGPERIOD4;ftString;10;"
         "ACCOUNTUSERLEVELCONTROL;ftString;1;REPORTPATH;ftString;60;HISTORYLOG;ftMemo;0;"
         "DUEDAY1;ftSmallint;0;DUEDAY2;ftSmallint;0;DUEDAY3;ftSmallint;0;"
         "DUEDAY4;ftSmallint;0;DUEDAY5;ftSmallint;0;INVOTYPEID;ftString;2;"
         "OUTVOTYPEID;ftString;2;TIVOTYPEID;ftString;2;TOVOTYPEID;ftString;2;"
         "CLIENTMONEYACCOUNT;ftString;10;PGMPARAMETER;ftMemo;0;LETTERTYPE1;ftString;10;"
         "LETTERTYPE2;ftString;10;LETTERTYPE3;ftString;10;LETTERTYPE4;ftString;10;"
         "LETTERTYPE5;ftString;10",
         "SEQNO;ftSmallint;"},
        {"cds_rtf", "RV_RTF",
         "RTFID;ftString;15;DESCRIPTION;ftString;30;RTFCONTENT;ftMemo;0;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "RTFID;ftString;", "", true},
        {"cds_lettertype", "LETTERTYPEM",
         "LETTERTYPEID;ftString;10;DESCRIPTION;ftString;30;RTFID;ftString;15;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "LETTERTYPEID;ftString;", "", true},
        {"cds_qxitem", "qxitem",
         "ITEMNO;ftString;15;CNAME;ftString;120;ENAME;ftString;60;VDESC;ftString;254;"
         "TYPEVNO;ftString;15;TYPECNAME;ftString;60;COLORVNO;ftString;15;"
         "COLORCNAME;ftString;60;WEIGHT;ftFloat;0;UNITVNO;ftString;15;"
         "UNITCNAME;ftString;60;WHVNO;ftString;15;WHCNAME;ftString;60;TIAOMA;ftString;60;"
         "MINWHQTY;ftFloat;0;REMARK;ftString;60;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;GUIGE;ftString;60;MAXWHQTY;ftFloat;0;"
         "VENDORUNITPRICE;ftFloat;0;CUSTUNITPRICE;ftFloat;0;keyno;ftString;15;"
         "PICNO;ftString;15",
         "ITEMNO;ftString;"},
        {"cds_vendor", "Vendor",
         "VENDORID;ftString;15;CNAME;ftString;120;ENAME;ftString;60;CONTACTS;ftString;20;"
         "ADDRESS1;ftString;120;ADDRESS2;ftString;120;PHONENO;ftString;20;"
         "FAXNO;ftString;20;EMAIL;ftString;60;REMARK;ftString;60;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "VENDORID;ftString;"},
        {"cds_customer", "customer",
         "CUSTID;ftString;15;CNAME;ftString;120;ENAME;ftString;60;CONTACTS;ftString;20;"
         "ADDRESS1;ftString;120;ADDRESS2;ftString;120;PHONENO;ftString;20;"
         "FAXNO;ftString;20;EMAIL;ftString;60;REMARK;ftString;60;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "CUSTID;ftString;"},
        {"cds_hetong", "hetong",
         "KEYNO;ftString;15;HETONGNO;ftString;50;HTTYPE;ftString;20;YINAME;ftString;120;"
         "YIDAIBIAO;ftString;50;YIADDR;ftString;250;YILIANXI;ftString;50;"
         "QIANYUEDATE;ftDateTime;0;ENDDATE;ftDateTime;0;HTAMT;ftFloat;0;"
         "DOCSAVEPATH;ftString;254;VDESC;ftString;254;REMARK;ftString;254;"
         "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;HADAMT;ftFloat;0;CHAAMT;ftFloat;0",
         "KEYNO;ftString;"},
        {"cds_vendorprice", "vendorprice",
         "KEYNO;ftString;15;ITEMNO;ftString;15;VENDORID;ftString;15;CNAME;ftString;120;"
         "QXDATE;ftDateTime;0;QXQTY;ftFloat;0;UNITPRICE;ftFloat;0;QXREN;ftString;20;"
         "LIANXI;ftString;60;REMARK;ftString;120;YXFLAG;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_custprice", "custprice",
         "KEYNO;ftString;15;ITEMNO;ftString;15;CUSTID;ftString;15;CNAME;ftString;120;"
         "QXDATE;ftDateTime;0;QXQTY;ftFloat;0;UNITPRICE;ftFloat;0;QXREN;ftString;20;"
         "LIANXI;ftString;60;REMARK;ftString;120;YXFLAG;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_guding", "guding",
         "VTXNO;ftString;60;CNAME;ftString;120;ENAME;ftString;60;VDESC;ftString;250;"
         "QTY;ftFloat;0;AMOUNT;ftFloat;0;ALLAMT;ftFloat;0;FZRNAME;ftString;20;"
         "BUYDATE;ftDateTime;0;BAOXIUDATE;ftDateTime;0;BUYREN;ftString;20;"
         "VENDORNAME;ftString;120;VENDORLXR;ftString;20;VENDORTEL;ftString;20;"
         "VENDORFAX;ftString;20;REMARK;ftString;120;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "VTXNO;ftString;"},
        // The pay-to list of the vouchers reads two columns only.
        {"cds_othertrantype1", "OTHERTRANTYPE", "VID;ftString;30;VDESC;ftString;100", "VID;ftString;",
         "VDESC"},
        {"cds_mpfbank", "MPFBANK",
         "BANKNAME;ftString;100;CHINESENAME;ftString;100;ADDRESS1;ftString;60;"
         "ADDRESS2;ftString;60;ADDRESS3;ftString;60;CONTACT;ftString;20;TEL;ftString;20;"
         "FAX;ftString;20;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;"
         "REMARK;ftString;100",
         "BANKNAME;ftString;"},
        {"cds_LetterRec", "LETTERREC",
         "KEYNO;ftString;15;COURTNO;ftString;15;ISSUEDATE;ftDateTime;0;"
         "ISTEMPDATAFLAG;ftString;15;LETTERTYPE;ftString;15;MPFCFLAG;ftString;60",
         "KEYNO;ftString;"},
        {"cds_reservingamount", "RESERVINGAMOUNT",
         "SEQNO;ftInteger;0;KEYNAME;ftString;15;KEYVALUE;ftFloat;0;LASTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0",
         "SEQNO;ftInteger;", "SEQNO"},
        {"cds_sproxyfile", "SPROXYFILE",
         "FILENO;ftString;15;FILEPATHNAME;ftString;255;FILECONTENT;ftBlob;0;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "FILENO;ftString;"},
        // Tables that screens read by SQL or that no screen opens; their datasets stay closed.
        {"cds_FloorInfo", "FLOORINFO",
         "ISEQ;ftInteger;0;FLOOR;ftString;20;TEL;ftString;30;FAX;ftString;30;"
         "EMAIL;ftString;30;REMARK;ftString;60;LASTSTAFF;ftString;15;"
         "LASTUPDATE;ftDateTime;0",
         "ISEQ;ftInteger;FLOOR;ftString;"},
        {"cds_creditor", "CREDITORM",
         "CREDITORID;ftString;10;ENGLISHNAME;ftString;100;CHINESENAME;ftString;50;"
         "CREDITORDESC;ftString;60;ADDRESS1;ftString;60;ADDRESS2;ftString;60;"
         "ADDRESS3;ftString;60;PHONENO;ftString;20;FAXNO;ftString;20;EMAIL;ftString;60;"
         "ATTENTION1;ftString;40;ATTENTION2;ftString;40;IDNUMBER;ftString;15;"
         "CHARTERWEBBANKACC;ftString;15;PRTCHEQUE;ftString;1;NOMINEEROLE;ftString;1;"
         "SOFTCOPYSUMMARY;ftString;1;EQUIVALENTUSERID;ftString;10;"
         "CREDITORLISTLINEPERPAGE;ftSmallint;0;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;"
         "ATTENTION3;ftString;40;CREDITORTYPE;ftString;20",
         "CREDITORID;ftString;"},
        {"cds_jobcase", "JOBCASE",
         "KEYNO;ftString;15;COURTNO;ftString;15;LONGCOURTNO;ftString;30;"
         "PREFIXID;ftString;2;CASENO;ftString;15;LONGCASENO;ftString;30;"
         "BOOKDATE;ftDateTime;0;STATUS;ftString;1;CLIENTNAME;ftString;60;"
         "CLIENTCHINAME;ftString;40;CLIENTIDENTITYID;ftString;15;"
         "CLIENTIDENTITYID2;ftString;15;SEX;ftString;1;CLIENTBANKID;ftString;10;"
         "CLIENTBANKACCNO;ftString;30;JOBFILEID;ftString;10;TOTALCONTAMT;ftFloat;0;"
         "NOMINEEID;ftString;10;NOMINEEFEEAMT;ftFloat;0;OTHERFEEAMT;ftFloat;0;"
         "TOTALTENORNO;ftSmallint;0;TOTALTENORAMT;ftFloat;0;TOTALLOANAMT;ftFloat;0;"
         "TOTALPAIDAMT;ftFloat;0;COMMENCEDATE;ftDateTime;0;DUEDAY;ftSmallint;0;"
         "NEEDINSURANCEFLAG;ftString;1;OTHERCONDITIONFLAG;ftString;1;"
         "WEBBANKINGFLAG;ftString;1;WEBBANKCODE;ftString;10;"
         "LASTREPAYMENTDATE;ftDateTime;0;LASTREPAYMENTTENOR;ftSmallint;0;"
         "ADDRESS1;ftString;60;ADDRESS2;ftString;60;ADDRESS3;ftString;60;"
         "MOBILENO;ftString;20;PHONENO;ftString;20;HOMEPHONENO;ftString;50;"
         "FAXNO;ftString;20;EMAIL;ftString;60;SOASUBMITDATE;ftDateTime;0;"
         "FAILUREDATE;ftDateTime;0;FAILUREREMARK;ftString;60;FAILUREFLAG;ftString;1;"
         "COMPLETEDATE;ftDateTime;0;COMPLETEREMARK;ftString;60;COMPLETEFLAG;ftString;1;"
         "REMARKID;ftString;15;OVERDUEREMARK;ftString;60;ISSUEAUTOCHQFLAG;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;OFFICEPHONENO;ftString;20;BOAGE;ftSmallint;0;"
         "MARITALSTATE;ftString;15;DOB;ftDateTime;0;DISCHARGEDATE;ftDateTime;0;"
         "DISCHARGEREMARK;ftString;60;CONFLICT;ftString;1;CCMEMBER1;ftString;50;"
         "CCMEMBER2;ftString;50;CCMEMBER3;ftString;50;CCMEMBER4;ftString;50;"
         "CCMEMBER5;ftString;50;CMDATE1;ftDateTime;0;CMDATE2;ftDateTime;0;"
         "CMDATE3;ftDateTime;0;CMDATE4;ftDateTime;0;CMDATE5;ftDateTime;0;"
         "APPOINTMENT;ftDateTime;0;CREDCOMMFLAG;ftString;1;ISSUECHEQUE;ftString;1;"
         "OROFFICER;ftString;50;ORCASENO;ftString;50;ORTEL;ftString;30;ORFAX;ftString;30;"
         "ORTEAM;ftString;30;SHORTCASEHEADER;ftInteger;0;PETITION;ftString;5;"
         "ISFINALTENOR;ftString;1;PSINCOME;ftFloat;0;PSEXPENSES;ftFloat;0;"
         "PSCONTRIBUTION;ftFloat;0;PSDEPENDENTS;ftString;60;PSINCRM;ftString;20;"
         "PSEXPRM;ftString;20;PSCONRM;ftString;20;RELEASEDATE;ftDateTime;0;"
         "PETITIONDATE;ftDateTime;0;ANNULMENT;ftString;1",
         "KEYNO;ftString;COURTNO;ftString;"},
        {"cds_otherTranType", "OTHERTRANTYPE",
         "ISEQ;ftInteger;0;VID;ftString;30;VDESC;ftString;100;LASTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0",
         "ISEQ;ftInteger;VID;ftString;"},
        {"cds_balanceh", "balanceh",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;VTXNO;ftString;"},
        {"cds_balancel", "balancel",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "ACTQTY;ftFloat;0;WHQTY;ftFloat;0;CHAQTY;ftFloat;0;WHVNO;ftString;15;"
         "UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;SOURCENO;ftString;15;REMARK;ftString;120;"
         "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;GUIGE;ftString;60;"
         "WHUNITNO;ftString;15;WHCNAME;ftString;60;WHHKEYNO;ftString;15;"
         "VENDORID;ftString;15;VENDORCNAME;ftString;120",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_returnvh", "returnvh",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;"
         "VENDORID;ftString;15;VENDORCNAME;ftString;120",
         "KEYNO;ftString;VTXNO;ftString;"},
        {"cds_returnvl", "returnvl",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "QTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;WHVNO;ftString;15;"
         "REMARK;ftString;120;WHLKEYNO;ftString;15;SOURCENO;ftString;15;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;GUIGE;ftString;60;WHUNITNO;ftString;15;"
         "WHCNAME;ftString;60;STOCKINVTXNO;ftString;15",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_returnch", "returnch",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "CUSTID;ftString;15;CUSTCNAME;ftString;120;REMARK;ftString;120;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;VTXNO;ftString;"},
        {"cds_returncl", "returncl",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "QTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;WHVNO;ftString;15;"
         "REMARK;ftString;120;WHLKEYNO;ftString;15;SOURCENO;ftString;15;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;GUIGE;ftString;60;WHUNITNO;ftString;15;"
         "WHCNAME;ftString;60;VENDORID;ftString;15;VENDORCNAME;ftString;120",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_returnih", "returnih",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "DEPTVNO;ftString;15;DEPTCNAME;ftString;60;REMARK;ftString;120;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;VUSER;ftString;20",
         "KEYNO;ftString;"},
        {"cds_returnil", "returnil",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "GUIGE;ftString;60;QTY;ftFloat;0;WHUNITNO;ftString;15;WHVNO;ftString;15;"
         "WHCNAME;ftString;120;REMARK;ftString;120;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;"
         "ISSUESOURCENO;ftString;15;SOURCENO;ftString;15;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;VENDORID;ftString;15;VENDORCNAME;ftString;120",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_ScrapH", "ScrapH",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_ScrapL", "ScrapL",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "QTY;ftFloat;0;WHVNO;ftString;15;REMARK;ftString;120;SOURCENO;ftString;15;"
         "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;GUIGE;ftString;60;"
         "WHUNITNO;ftString;15;WHCNAME;ftString;60;WHHKEYNO;ftString;15",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_tranwhh", "tranwhh",
         "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
         "FROMWHVNO;ftString;15;FROMWHCNAME;ftString;60;TOWHVNO;ftString;15;"
         "TOWHCNAME;ftString;60;REMARK;ftString;120;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_tranwhl", "tranwhl",
         "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
         "GUIGE;ftString;60;QTY;ftFloat;0;WHUNITNO;ftString;15;REMARK;ftString;120;"
         "FROMSOURCENO;ftString;15;TOSOURCENO;ftString;15;WHHKEYNO;ftString;15;"
         "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;ISEQ;ftInteger;"},
        {"cds_qxitemprice", "QXITEMPRICE",
         "KEYNO;ftString;15;VTYPE;ftString;10;ITEMNO;ftString;15;SXDATE;ftDateTime;0;"
         "VENDORCUSTID;ftString;15;VENDORCUSTCNAME;ftString;120;UNITPRICE;ftFloat;0;"
         "REMARK;ftString;60;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_unittran", "unittran",
         "KEYNO;ftString;15;ZHQTY;ftFloat;0;ZHUNITVNO;ftString;15;ZHUNITCNAME;ftString;60;"
         "JBQTY;ftFloat;0;JBUNITVNO;ftString;15;JBUNITCNAME;ftString;60;"
         "REMARK;ftString;60;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
    };
    // Entries are initialized positionally, so one that sets the stamping flag must spell out the
    // order first: cds_rtf and cds_lettertype pass an empty order and true, and
    // create_table_dataset makes them TKWClientDataset. Entries that stop after the keys get an
    // empty order and a plain TdbOClientDataset; only cds_othertrantype1 (VDESC) and
    // cds_reservingamount (SEQNO) set a non-empty order, handed to setOrderBy as written.
    return defs;
}

// These entries go to create_scratch_dataset, which sets only the name, the connection and remote
// updating off, so nothing but the name and the stamping flag is needed.
const QList<ScratchDatasetDef> &dm_master1_scratch_defs()
{
    // cds_work1 to cds_work5 set stamping and become TKWClientDataset; cds_query, cds_query2,
    // cds_MasterList and cds_DetailList take the default false and are plain TdbOClientDataset.
    static const QList<ScratchDatasetDef> defs = {
        {"cds_query"},       {"cds_query2"},      {"cds_work1", true},
        {"cds_work2", true}, {"cds_work3", true}, {"cds_work4", true},
        {"cds_work5", true}, {"cds_MasterList"},  {"cds_DetailList"},
    };
    return defs;
}
