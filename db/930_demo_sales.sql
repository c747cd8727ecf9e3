/* Demo rights on the sales programs: the administrator may use every function of the sales orders and
   the deliveries, prices (function 12) included, also should his level be lowered below the super
   users'. */
INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('ADMIN', 'SO', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'Y', CURRENT_TIMESTAMP,
        'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('ADMIN', 'SALE', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'Y', CURRENT_TIMESTAMP,
        'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
