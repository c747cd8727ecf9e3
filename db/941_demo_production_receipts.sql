/* Demo rows of the production receipts, the production from stock and their reports: the
   administrator's rights on their programs. No sample documents: each would change the stock that
   every demo database starts from. */

INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'ADMIN', p.PROGRAMID, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', CURRENT_TIMESTAMP,
       'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM RV_PGM p
 WHERE p.PROGRAMID IN ('ISSUEPROD', 'PRODIN', 'PRODIN1', 'ISSUEQTY');
