/* The report programs: the goods-receipt report (reached from the warehouse menu and printed from the
   goods-receipt list) and the remark library list. They run in the report centre (ISREPORT 'Y'). */

INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('STOCKIN1', 'Goods Receipt Report', '采购进货报表', 'I', 'Help', '', '', '', '', 'View', '',
        'Print', '', '', '', 'Price', 'Y', 'STOCK', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('ZRMKMAS1', 'Remark Reference List', '备注参考列表', 'I', 'Help', '', '', '', '', 'View', '',
        'Print', '', '', '', '', 'Y', 'SYSTEM', 'N');

/* The goods-receipt list prints its current receipt through the goods-receipt report. */
INSERT INTO RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) VALUES ('STOCKIN', 'REPORTFORM', 'STOCKIN1');

/* The warehouse menu (200) offers the report below the goods receipts. */
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (220, 'Goods Receipt Report', '采购进货报表', 'STOCKIN1', 200, 'Y');
