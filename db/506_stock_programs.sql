/* The stock programs every database offers: the stock query (WHQUERY: right 2 opens the ledger and the
   receipt layers, right 3 prints, right 12 shows amounts and prices), the stock warning (WHWARNING),
   the item in/out detail report (WHDETAIL, run in the report centre, right 12 shows prices), the
   monthly receipts report (INWHMONTH) and the report-template designer (FASTRPTDGN). The warehouse
   menu (200) and the help menu (900) reach them. */

INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('WHQUERY', 'Stock Query', '库存查询', 'T', 'Help', 'Detail', 'Print', '', '', 'View', '', '', '', '',
        '', 'Price', 'N', 'STOCK', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('WHWARNING', 'Stock Warning', '库存预警', 'T', 'Help', '', '', '', '', 'View', '', '', '', '', '', '',
        'N', 'STOCK', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('WHDETAIL', 'Item In/Out Warehouse Detail Report', '物料进出库明细报表', 'I', 'Help', '', '', '', '',
        'View', '', 'Print', '', '', '', 'Price', 'Y', 'STOCK', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('INWHMONTH', 'Monthly Receipts Report', '入仓按月分类报表', 'T', 'Help', '', '', '', '', 'View', '',
        'Print', '', '', '', '', 'N', 'STOCK', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('FASTRPTDGN', 'Report Designer', '报表设计', 'S', 'Help', '', '', '', '', 'View', '', '', '', '', '', '',
        'N', '', 'N');

/* The warehouse (200) and help (900) menus are made by 520_menu.sql; their entries may come first. */
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (230, 'Stock Query', '库存查询', 'WHQUERY', 200, 'Y');
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (240, 'Stock Warning', '库存预警', 'WHWARNING', 200, 'Y');
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (250, 'Item In/Out Detail', '物料进出库明细报表', 'WHDETAIL', 200, 'Y');
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (260, 'Monthly Receipts', '入仓按月分类报表', 'INWHMONTH', 200, 'Y');
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (920, 'Report Designer', '报表设计', 'FASTRPTDGN', 900, 'Y');
