/* Backup and restore of the standalone database file: its catalogue row and its entry under the System
   menu (870). The screen asks for the operation password itself; it has no function keys. */

INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('ZBAKDATA', 'Backup/Restore Data', '备份/恢复数据', 'S', 'Run', '', '', '', '', '', '', '',
        '', '', '', '', 'N', '', 'N');

INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (8851, 'Backup/Restore Data', '备份/恢复数据', 'ZBAKDATA', 870, 'Y');
