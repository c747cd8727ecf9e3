/* The trustee list reports every database offers: the MPF report (MPFRPT) and the other-transaction list
   (OTHERTRAN1), run in the report centre, and their places on the Trustee menu. */

INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('MPFRPT', 'MPF Report', 'MPF Report', 'I', 'Help', '', '', '', '', 'View', '', 'Print', '', '', '',
        '', 'Y', 'TRUSTEE', 'N');
INSERT INTO RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, TYPEID, FUNCTION1, FUNCTION2, FUNCTION3,
                    FUNCTION4, FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10,
                    FUNCTION11, FUNCTION12, ISREPORT, REPORTGROUP, PRINTDOCOPTION)
VALUES ('OTHERTRAN1', 'Other Transaction', 'Other Transaction', 'I', 'Help', '', '', '', '', 'View', '',
        'Print', '', '', '', '', 'Y', 'TRUSTEE', 'N');

INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (750, 'MPF Report', 'MPF Report', 'MPFRPT', 700, 'Y');
INSERT INTO RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, ISSHOWONMENU)
VALUES (751, 'Other Transaction List', 'Other Transaction List', 'OTHERTRAN1', 700, 'Y');
