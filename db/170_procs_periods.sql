/* Month end, year end and the removal of a fiscal year, and the analysis codes of the accounts.

   The period table RV_PERIOD holds one row per business month (TRANYEAR, YYYYMM) with two day-status
   strings, accounting (ACCOUNTMONTHSTATUS) and trading (TRADINGMONTHSTATUS): characters 1 to 31 are
   the days, "O" open or "C" closed, character 32 the month-end flag. ISLOCKED "Y" locks the month:
   SP_CHECKDATEISLOCKED then answers "Y" and no document dated in the month is added, changed or
   deleted, whatever statement arrives (the triggers of 180_month_locks.sql).
   The procedures answer OResult: empty when done, else why nothing was done. */

/* The analysis codes of a detail account: one row per account and code. A code row never outlives
   its account (it goes with the account's delete, in the same transaction) nor points at a code that
   does not exist. */
CREATE TABLE AAREFM (
    ACCOUNTNO   VARCHAR(10) NOT NULL,
    ANO         VARCHAR(2) NOT NULL,
    FIRSTUPDATE TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_AAREFM PRIMARY KEY (ACCOUNTNO, ANO),
    CONSTRAINT FK_AAREFM_ACCM FOREIGN KEY (ACCOUNTNO) REFERENCES ACCM (ACCOUNTNO)
        ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT FK_AAREFM_ACODEM FOREIGN KEY (ANO) REFERENCES ACODEM (ANO) ON UPDATE CASCADE
);

SET TERM ^ ;

/* Month end of one ledger ('A' accounting, 'T' trading) for the business month IYEAR/IMONTH: every
   day and the month-end flag of the ledger's status string become "C" and the month is locked.
   Refused (nothing changed) when the type is unknown, the month is not a month, the month has no
   period row, or an earlier month is still open in the same ledger: months close in order, so a
   locked month never lies after an open one. Closing a month that is already closed changes
   nothing and is not refused, so a year end may run the month ends of a year again. */
CREATE OR ALTER PROCEDURE SP_UPDATE_ACCMONTHEND (ITYPE VARCHAR(1), IYEAR INTEGER, IMONTH INTEGER)
RETURNS (ORESULT VARCHAR(200))
AS
DECLARE VARIABLE t VARCHAR(1);
DECLARE VARIABLE p VARCHAR(6);
DECLARE VARIABLE found SMALLINT;
DECLARE VARIABLE earlier VARCHAR(6);
BEGIN
    ORESULT = '';
    t = UPPER(TRIM(COALESCE(ITYPE, '')));
    IF (t NOT IN ('A', 'T')) THEN
        ORESULT = 'Unknown ledger type "' || t || '", expected A or T';
    ELSE IF (IYEAR IS NULL OR IMONTH IS NULL OR IYEAR < 1000 OR IYEAR > 9999 OR IMONTH < 1 OR IMONTH > 12) THEN
        ORESULT = 'Invalid month ' || COALESCE(IYEAR, '') || '/' || COALESCE(IMONTH, '');
    IF (ORESULT = '') THEN
    BEGIN
        p = IYEAR || LPAD(IMONTH, 2, '0');
        found = 0;
        SELECT 1 FROM RV_PERIOD WHERE TRANYEAR = :p INTO :found;
        IF (found = 0) THEN
            ORESULT = 'Period ' || p || ' does not exist';
    END
    IF (ORESULT = '') THEN
    BEGIN
        earlier = NULL;
        SELECT FIRST 1 TRANYEAR FROM RV_PERIOD
         WHERE TRANYEAR < :p
           AND COALESCE(SUBSTRING(IIF(:t = 'A', ACCOUNTMONTHSTATUS, TRADINGMONTHSTATUS) FROM 32 FOR 1), 'O')
               <> 'C'
         ORDER BY TRANYEAR
          INTO :earlier;
        IF (earlier IS NOT NULL) THEN
            ORESULT = 'Period ' || earlier || ' before ' || p || ' is not closed yet ('
                || TRIM(IIF(t = 'A', 'accounting', 'trading')) || ')';
    END
    IF (ORESULT = '') THEN
    BEGIN
        IF (t = 'A') THEN
            UPDATE RV_PERIOD SET ACCOUNTMONTHSTATUS = RPAD('', 32, 'C'), ISLOCKED = 'Y',
                   LASTUPDATE = CURRENT_TIMESTAMP
             WHERE TRANYEAR = :p;
        ELSE
            UPDATE RV_PERIOD SET TRADINGMONTHSTATUS = RPAD('', 32, 'C'), ISLOCKED = 'Y',
                   LASTUPDATE = CURRENT_TIMESTAMP
             WHERE TRANYEAR = :p;
    END
    SUSPEND;
END^

/* Year end of one ledger for the fiscal year IYEAR (the rows whose ACCOUNTYEAR is IYEAR): refused
   when the year has no period rows or any of its months is still open in the ledger (the screen runs
   the month ends first when asked to), or when a month of an earlier fiscal year is not closed.
   Otherwise every month of the year is locked. */
CREATE OR ALTER PROCEDURE SP_UPDATE_ACCYEAREND (ITYPE VARCHAR(1), IYEAR INTEGER)
RETURNS (ORESULT VARCHAR(200))
AS
DECLARE VARIABLE t VARCHAR(1);
DECLARE VARIABLE n INTEGER;
DECLARE VARIABLE p VARCHAR(6);
DECLARE VARIABLE firstp VARCHAR(6);
BEGIN
    ORESULT = '';
    t = UPPER(TRIM(COALESCE(ITYPE, '')));
    IF (t NOT IN ('A', 'T')) THEN
        ORESULT = 'Unknown ledger type "' || t || '", expected A or T';
    IF (ORESULT = '') THEN
    BEGIN
        SELECT COUNT(*), MIN(TRANYEAR) FROM RV_PERIOD WHERE ACCOUNTYEAR = :IYEAR INTO :n, :firstp;
        IF (n = 0) THEN
            ORESULT = 'Fiscal year ' || COALESCE(IYEAR, '') || ' has no periods';
    END
    IF (ORESULT = '') THEN
    BEGIN
        p = NULL;
        SELECT FIRST 1 TRANYEAR FROM RV_PERIOD
         WHERE (ACCOUNTYEAR = :IYEAR OR TRANYEAR < :firstp)
           AND COALESCE(SUBSTRING(IIF(:t = 'A', ACCOUNTMONTHSTATUS, TRADINGMONTHSTATUS) FROM 32 FOR 1), 'O')
               <> 'C'
         ORDER BY TRANYEAR
          INTO :p;
        IF (p IS NOT NULL) THEN
            ORESULT = 'Period ' || p || ' is not closed yet (' || TRIM(IIF(t = 'A', 'accounting', 'trading'))
                || '); run the month end first';
    END
    IF (ORESULT = '') THEN
        UPDATE RV_PERIOD SET ISLOCKED = 'Y', LASTUPDATE = CURRENT_TIMESTAMP WHERE ACCOUNTYEAR = :IYEAR;
    SUSPEND;
END^

/* Removes the twelve period rows of fiscal year IYEAR in one transaction, refused (nothing removed)
   when the year has no rows, when one of its months is locked, or when a document of any
   document type (RV_DOC's TABLENAME and DATENAME) is dated in one of its business months (from the
   21st of the month before to the 20th). */
CREATE OR ALTER PROCEDURE SP_REMOVE_FISCALYEAR (IYEAR INTEGER)
RETURNS (ORESULT VARCHAR(200))
AS
DECLARE VARIABLE n INTEGER;
DECLARE VARIABLE p VARCHAR(6);
DECLARE VARIABLE d1 DATE;
DECLARE VARIABLE d2 DATE;
DECLARE VARIABLE firstp VARCHAR(6);
DECLARE VARIABLE lastp VARCHAR(6);
DECLARE VARIABLE tbl VARCHAR(31);
DECLARE VARIABLE col VARCHAR(31);
DECLARE VARIABLE doc VARCHAR(15);
BEGIN
    ORESULT = '';
    SELECT COUNT(*), MIN(TRANYEAR), MAX(TRANYEAR) FROM RV_PERIOD WHERE ACCOUNTYEAR = :IYEAR
      INTO :n, :firstp, :lastp;
    IF (n = 0) THEN
        ORESULT = 'Fiscal Year not exists, no REMOVE!';
    IF (ORESULT = '') THEN
    BEGIN
        p = NULL;
        SELECT FIRST 1 TRANYEAR FROM RV_PERIOD
         WHERE ACCOUNTYEAR = :IYEAR
           AND UPPER(TRIM(COALESCE(ISLOCKED, 'N'))) = 'Y'
         ORDER BY TRANYEAR
          INTO :p;
        IF (p IS NOT NULL) THEN
            ORESULT = 'Period ' || p || ' is locked, the Fiscal Year cannot be removed!';
    END
    IF (ORESULT = '') THEN
    BEGIN
        d1 = DATEADD(-1 MONTH TO CAST(SUBSTRING(firstp FROM 1 FOR 4) || '-' || SUBSTRING(firstp FROM 5 FOR 2)
                                      || '-21' AS DATE));
        d2 = CAST(SUBSTRING(lastp FROM 1 FOR 4) || '-' || SUBSTRING(lastp FROM 5 FOR 2) || '-20' AS DATE);
        FOR SELECT DOCID, UPPER(TRIM(TABLENAME)), UPPER(TRIM(DATENAME)) FROM RV_DOC
             WHERE TRIM(COALESCE(TABLENAME, '')) <> '' AND TRIM(COALESCE(DATENAME, '')) <> ''
              INTO :doc, :tbl, :col
        DO
        BEGIN
            /* only a column of one of the database's own tables goes into the statement */
            IF (ORESULT = '' AND USER_TABLE_COLUMN(:tbl, :col)) THEN
            BEGIN
                EXECUTE STATEMENT ('select count(*) from ' || QUOTED_NAME(tbl) || ' where cast('
                                   || QUOTED_NAME(col) || ' as date) between ? and ?') (d1, d2)
                    INTO :n;
                IF (n > 0) THEN
                    ORESULT = 'Documents of ' || TRIM(doc) || ' are dated in Fiscal Year ' || IYEAR
                        || ', no REMOVE!';
            END
        END
    END
    IF (ORESULT = '') THEN
        DELETE FROM RV_PERIOD WHERE ACCOUNTYEAR = :IYEAR;
    SUSPEND;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT SELECT, INSERT, UPDATE, DELETE ON AAREFM TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_ACCMONTHEND TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_UPDATE_ACCYEAREND TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_REMOVE_FISCALYEAR TO WOLAN;
GRANT EXECUTE ON FUNCTION QUOTED_NAME TO PROCEDURE SP_REMOVE_FISCALYEAR;
GRANT EXECUTE ON FUNCTION USER_TABLE_COLUMN TO PROCEDURE SP_REMOVE_FISCALYEAR;
