/* Rows every database needs to log in and to work: the one settings row, the base currency and the
   others the currency screens offer, and open periods. The demo scripts (9xx) add a sample company
   and users on top. */

/* The one settings row. VERSIONNO is the program version that login expects. */
INSERT INTO SETUP (SEQNO, COMPALIAS, PREFIX, CURRENCYID, DATEFORMAT, LANGUAGEID, PERIODMONTH,
                   TOPMARGIN, TOPADJUST, PRINTCONAME, KEEPJOBDAY, REPORTSEQ, PRINTDOCOPTION, DBOPORT,
                   VERSIONNO, USERLEVELCONTROL, USERLOGINMAXTRY, ACCOUNTRATECONTROL, OTHERRATECONTROL,
                   SHOWSECUREMENUONLY, SMTPPORT, DUEDAY1, DUEDAY2, DUEDAY3, DUEDAY4, DUEDAY5)
VALUES (1, '沃岚', 'WL', 'RMB', 'yyyy/mm/dd', 'C', 1,
        0, 0, 'Y', 30, 0, 'N', '5001',
        '1.0.0.0', 'N', 5, 'N', 'N',
        'Y', 25, 30, 60, 90, 120, 180);

/* Currencies; RMB is the base currency of SETUP and keeps the rate 1. */
INSERT INTO RV_CUR (CURRENCYID, DESCRIPTION, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('RMB', '人民币', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO RV_CUR (CURRENCYID, DESCRIPTION, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('USD', '美元', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO RV_CUR (CURRENCYID, DESCRIPTION, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
VALUES ('HKD', '港币', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
INSERT INTO RV_RATE (CURRENCYID, REFDATE, RATE) VALUES ('RMB', DATE '2000-01-01', 1);
INSERT INTO RV_RATE (CURRENCYID, REFDATE, RATE) VALUES ('USD', DATE '2000-01-01', 7.1);
INSERT INTO RV_RATE (CURRENCYID, REFDATE, RATE) VALUES ('HKD', DATE '2000-01-01', 0.91);

/* Open periods for the current and the next calendar year, the year the database is made in.
   The fiscal year starts in January (SETUP.PERIODMONTH 1), so period n is calendar month n. Every
   day of both status strings is open ('O'), the month-end flag too, and no month is locked. */
SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE VARIABLE y SMALLINT;
DECLARE VARIABLE m SMALLINT;
BEGIN
    y = EXTRACT(YEAR FROM CURRENT_DATE);
    WHILE (y <= EXTRACT(YEAR FROM CURRENT_DATE) + 1) DO
    BEGIN
        m = 1;
        WHILE (m <= 12) DO
        BEGIN
            INSERT INTO RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, TRADINGMONTHSTATUS,
                                   ACCOUNTMONTHSTATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF,
                                   ISLOCKED)
            VALUES (:y || LPAD(:m, 2, '0'), :y, :m, RPAD('', 32, 'O'), RPAD('', 32, 'O'),
                    CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR', 'N');
            m = m + 1;
        END
        y = y + 1;
    END
END^
SET TERM ; ^
