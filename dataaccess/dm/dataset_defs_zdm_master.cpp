/*
 * Lists the framework's own tables and its work datasets as constant definitions that other code
 * turns into datasets. Each table entry pairs a dataset name with a table. Its columns are spelled
 * as NAME;type;size groups, and its key as NAME;type; pairs that each end in a semicolon. Only
 * ftString columns carry a width, as in DESCRIPTION;ftString;60, while datetime, integer, float,
 * memo and blob columns carry 0. Keys can span several columns: cds_security keys on user and
 * program, cds_lock on four columns, and cds_schdetail on KEYNO plus a float SEQNO. Work datasets
 * carry a name only.
 */
#include "dataaccess/dm/dataset_defs.h"

// Returns the same list on every call. To add a column, edit only its string and put the name,
// type and size in one group. A key column also appears, with the same name and type, in the key
// string, as every entry here does. For example, cds_rate lists CURRENCYID;ftString;3 and
// REFDATE;ftDateTime;0 among its columns and CURRENCYID;ftString;REFDATE;ftDateTime; as its key.
const QList<TableDatasetDef> &zdm_master_table_defs()
{
    // C++ initialises a function-local static once, on the first call, and makes that first
    // initialisation safe against concurrent callers. The returned reference stays valid until the
    // program ends. In every entry the column string has no semicolon after its last size, while
    // the key string always ends in one. cds_remark and cds_remark2 spell identical columns over
    // different tables. cds_MENUOPTION keys on a small integer, MENUID, alone.
    static const QList<TableDatasetDef> defs = {
        {"cds_pgm", "RV_PGM",
         "PROGRAMID;ftString;10;DESCRIPTION;ftString;60;DESCRIPTION_C;ftString;120;"
         "TYPEID;ftString;1;FUNCTION1;ftString;10;FUNCTION2;ftString;10;"
         "FUNCTION3;ftString;10;FUNCTION4;ftString;10;FUNCTION5;ftString;10;"
         "FUNCTION6;ftString;10;FUNCTION7;ftString;10;FUNCTION8;ftString;10;"
         "FUNCTION9;ftString;10;FUNCTION10;ftString;10;FUNCTION11;ftString;10;"
         "FUNCTION12;ftString;10;ISREPORT;ftString;1;REPORTGROUP;ftString;10;"
         "PRINTDOCOPTION;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "PROGRAMID;ftString;"},
        {"cds_company", "RV_RCO",
         "NAME;ftString;40;NAMELINE2;ftString;40;OWNBY;ftString;60;ADDRESS1;ftString;70;"
         "ADDRESS2;ftString;70;PHONE;ftString;20;FAX;ftString;20;EMAIL;ftString;60;"
         "REMARKS;ftMemo;0;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "NAME;ftString;"},
        // The framework reads users without FLOOR and SHOWWHWARNING.
        {"cds_user", "RV_USR",
         "USERID;ftString;10;NAME;ftString;20;SECTION;ftString;20;LEVELNO;ftSmallint;0;"
         "USERPASSWORD;ftString;128;EQUALUSERID;ftString;10;"
         "LOADALLRECORDOVERRIDE;ftString;1;AUTODISPLAYOVERRIDE;ftString;1;"
         "AUTOCALCULATEOVERRIDE;ftString;1;USERTYPENO;ftString;1;"
         "LASTLOGINTIME;ftDateTime;0;LASTLOGINSTATUS;ftString;10;"
         "FAILLOGINCOUNT;ftSmallint;0;SUCCESSLOGINCOUNT;ftSmallint;0;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "USERID;ftString;"},
        {"cds_rptjob", "RV_RPTJOB",
         "OUTPUTPATH;ftString;255;JOBDATE;ftDateTime;0;REPORTID;ftString;10;"
         "DESCRIPTION;ftString;60;PRINTFLAG;ftString;1;TOTALPAGE;ftSmallint;0;"
         "OWNER;ftString;10;KEEPING;ftString;1",
         "OUTPUTPATH;ftString;"},
        {"cds_cur", "RV_CUR",
         "CURRENCYID;ftString;3;DESCRIPTION;ftString;30;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "CURRENCYID;ftString;"},
        {"cds_security", "RV_SECU",
         "USERID;ftString;10;PROGRAMID;ftString;10;FUNCTION1;ftString;1;"
         "FUNCTION2;ftString;1;FUNCTION3;ftString;1;FUNCTION4;ftString;1;"
         "FUNCTION5;ftString;1;FUNCTION6;ftString;1;FUNCTION7;ftString;1;"
         "FUNCTION8;ftString;1;FUNCTION9;ftString;1;FUNCTION10;ftString;1;"
         "FUNCTION11;ftString;1;FUNCTION12;ftString;1;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "USERID;ftString;PROGRAMID;ftString;"},
        {"cds_doc", "RV_DOC",
         "DOCID;ftString;15;TYPEID;ftString;1;PREFIXID;ftString;2;DESCRIPTION;ftString;30;"
         "TABLENAME;ftString;15;NUMNAME;ftString;15;DATENAME;ftString;15;"
         "PREFIXID2;ftString;2;DESCRIPTION2;ftString;30;PREFIXID3;ftString;2;"
         "DESCRIPTION3;ftString;30;PREFIXID4;ftString;2;DESCRIPTION4;ftString;30;"
         "PREFIXID5;ftString;2;DESCRIPTION5;ftString;30;PREFIXID6;ftString;2;"
         "DESCRIPTION6;ftString;30;PREFIXID7;ftString;2;DESCRIPTION7;ftString;30;"
         "PREFIXID8;ftString;2;DESCRIPTION8;ftString;30;PREFIXID9;ftString;2;"
         "DESCRIPTION9;ftString;30;PREFIXID10;ftString;2;DESCRIPTION10;ftString;30;"
         "PREFIXID11;ftString;2;DESCRIPTION11;ftString;30;PREFIXID12;ftString;2;"
         "DESCRIPTION12;ftString;30;PREFIXID13;ftString;2;DESCRIPTION13;ftString;30;"
         "PREFIXID14;ftString;2;DESCRIPTION14;ftString;30;PREFIXID15;ftString;2;"
         "DESCRIPTION15;ftString;30;PREFIXID16;ftString;2;DESCRIPTION16;ftString;30;"
         "PREFIXID17;ftString;2;DESCRIPTION17;ftString;30;PREFIXID18;ftString;2;"
         "DESCRIPTION18;ftString;30;PREFIXID19;ftString;2;DESCRIPTION19;ftString;30;"
         "PREFIXID20;ftString;2;DESCRIPTION20;ftString;30;PREFIXID21;ftString;2;"
         "DESCRIPTION21;ftString;30;PREFIXID22;ftString;2;DESCRIPTION22;ftString;30;"
         "PREFIXID23;ftString;2;DESCRIPTION23;ftString;30;PREFIXID24;ftString;2;"
         "DESCRIPTION24;ftString;30;PREFIXID25;ftString;2;DESCRIPTION25;ftString;30;"
         "PREFIXID26;ftString;2;DESCRIPTION26;ftString;30;PREFIXID27;ftString;2;"
         "DESCRIPTION27;ftString;30;PREFIXID28;ftString;2;DESCRIPTION28;ftString;30;"
         "PREFIXID29;ftString;2;DESCRIPTION29;ftString;30;PREFIXID30;ftString;2;"
         "DESCRIPTION30;ftString;30;SEQMETHOD;ftString;13;USECOPREFIX;ftString;1;"
         "USEPREFIX;ftString;1;DOCINCREMENT;ftSmallint;0;SYSTEMGENERATE;ftString;1;"
         "CHECKPERIOD;ftString;1;EXAMPLE;ftString;15;FIRSTUPDATE;ftDateTime;0;"
         "LASTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTSTAFF;ftString;10",
         "DOCID;ftString;"},
        {"cds_seq", "RV_SEQ",
         "KEYNO;ftString;15;TYPEID;ftString;1;PREFIXID;ftString;2;YEARNO;ftSmallint;0;"
         "MONTHNO;ftSmallint;0;DAYNO;ftSmallint;0;NUM;ftInteger;0",
         "KEYNO;ftString;"},
        {"cds_dbfm", "RV_DBFM",
         "DATASETID;ftString;30;DESCRIPTION;ftString;40;PACKETSIZE;ftSmallint;0;"
         "DESCENDORDER;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "DATASETID;ftString;"},
        {"cds_rate", "RV_RATE", "CURRENCYID;ftString;3;REFDATE;ftDateTime;0;RATE;ftFloat;0",
         "CURRENCYID;ftString;REFDATE;ftDateTime;"},
        {"cds_period", "RV_PERIOD",
         "TRANYEAR;ftString;6;ACCOUNTYEAR;ftSmallint;0;ACCOUNTPERIOD;ftSmallint;0;"
         "TRADINGMONTHSTATUS;ftString;34;ACCOUNTMONTHSTATUS;ftString;34;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10;ISLOCKED;ftString;1",
         "TRANYEAR;ftString;"},
        {"cds_lock", "RV_LOCK",
         "WORKSTATIONID;ftString;15;LOCKTABLENAME;ftString;50;KEYNO;ftString;30;"
         "KEYNO2;ftString;30;LOCKCODE;ftString;1;LOCKDESCRIPTION;ftString;30;"
         "USERID;ftString;10;LOCKINGDATE;ftDateTime;0",
         "WORKSTATIONID;ftString;LOCKTABLENAME;ftString;KEYNO;ftString;KEYNO2;ftString;"},
        {"cds_remark", "RV_REMARK",
         "REMARKID;ftString;15;DESCRIPTION;ftString;30;CONTENTWIDTH;ftInteger;0;"
         "REMARKCONTENT;ftMemo;0;LINELIMIT;ftSmallint;0;REMARKFONTNAME;ftString;30;"
         "REMARKFONTSIZE;ftSmallint;0;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "REMARKID;ftString;"},
        {"cds_remark2", "RV_REMARK2",
         "REMARKID;ftString;15;DESCRIPTION;ftString;30;CONTENTWIDTH;ftInteger;0;"
         "REMARKCONTENT;ftMemo;0;LINELIMIT;ftSmallint;0;REMARKFONTNAME;ftString;30;"
         "REMARKFONTSIZE;ftSmallint;0;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "REMARKID;ftString;"},
        {"cds_image", "RV_IMAGE",
         "IMAGEID;ftString;15;DESCRIPTION;ftString;120;CONTENTWIDTH;ftInteger;0;"
         "CONTENTHEIGHT;ftInteger;0;IMAGECONTENT;ftBlob;0;FIRSTUPDATE;ftDateTime;0;"
         "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "IMAGEID;ftString;"},
        {"cds_parameter", "RV_PARAMETER", "KEY1ID;ftString;15;KEY2ID;ftString;15;PVALUE;ftString;200",
         "KEY1ID;ftString;KEY2ID;ftString;"},
        {"cds_syslog", "RV_SYSLOG",
         "KEYNO;ftString;15;PREFIXID;ftString;2;REFKEY;ftString;15;PROJECTID;ftString;10;"
         "PROGRAMID;ftString;10;ISSUEDATE;ftDateTime;0;DESCRIPTION;ftString;60;"
         "ISSUEBY;ftString;10;FOLLOWBY;ftString;10;COMPLETEDATE;ftDateTime;0;"
         "REMARKID;ftString;15;REMARKID2;ftString;15;STATUS;ftString;1;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_usermsg", "RV_USERMSG",
         "KEYNO;ftString;15;STATUS;ftString;1;SENDDATE;ftDateTime;0;"
         "SENDFROMUSERID;ftString;10;SENDTOUSERID;ftString;10;MSG;ftString;60;"
         "USERACTION;ftString;60;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;"},
        {"cds_schheader", "RV_SCHH",
         "KEYNO;ftString;15;SCHEDULEID;ftString;10;RUNTYPE;ftString;2;OWNERID;ftString;10;"
         "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
         "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
         "KEYNO;ftString;SCHEDULEID;ftString;"},
        {"cds_schdetail", "RV_SCHL",
         "KEYNO;ftString;15;SEQNO;ftFloat;0;PROGRAMID;ftString;10;DESCRIPTION;ftString;30;"
         "PARM1;ftString;15;PARM2;ftString;15;PARM3;ftString;15;PARM4;ftString;15;"
         "PARM5;ftString;15;PARM6;ftString;15;PARM7;ftString;15;PARM8;ftString;15;"
         "PARM9;ftString;15;PARM10;ftString;15;PARM11;ftString;15;PARM12;ftString;15;"
         "PARM13;ftString;15;PARM14;ftString;15;PARM15;ftString;15;PARM16;ftString;15;"
         "PARM17;ftString;15;PARM18;ftString;15;PARM19;ftString;15;PARM20;ftString;15;"
         "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
         "LASTSTAFF;ftString;10",
         "KEYNO;ftString;SEQNO;ftFloat;"},
        {"cds_MENUOPTION", "RV_MENUOPTION",
         "MENUID;ftSmallint;0;MENUTITLE;ftString;30;MENUTITLE_C;ftString;60;"
         "PROGRAMID;ftString;10;PARENTMENUID;ftSmallint;0;ISSHOWONMENU;ftString;1",
         "MENUID;ftSmallint;"},
    };
    // The list is const, so callers can read it but cannot add, remove or change entries.
    return defs;
}

// Names the work datasets kept alongside the tables. No table, column or key is given for them
// here, so their shape is not fixed by this list; the list only fixes which names exist.
const QList<ScratchDatasetDef> &zdm_master_scratch_defs()
{
    // Eight entries, each only a dataset name. None repeats a name from the table list above, so
    // each name stands for one dataset.
    static const QList<ScratchDatasetDef> defs = {
        {"cds_query1"},     {"cds_query2"},     {"cds_query3"},           {"cds_copy"},
        {"cds_MasterList"}, {"cds_DetailList"}, {"cds_LookupMasterList"}, {"cds_LookupDetailList"},
    };
    // Same lifetime as the table list: callers get a reference to one list that lives until the
    // program ends, so it can be held across calls.
    return defs;
}
