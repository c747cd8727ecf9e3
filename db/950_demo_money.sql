/* Demo rights on the money programs: the demo administrator may use every function of the cash accounts,
   payables and receivables, amounts (function 12) included. The demo accounts are sample records
   (951_demo_money_records.sql). */

INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'ADMIN', PROGRAMID, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'Y',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM RV_PGM WHERE PROGRAMID IN ('QXCASH', 'AP', 'AR');
