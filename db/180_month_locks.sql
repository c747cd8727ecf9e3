/* Month locks kept by the database: no goods receipt, delivery, material issue, production receipt or
   production from stock (header or line) is added, changed or deleted while its stored date or its new
   date lies in a locked business month, whatever statement arrives. The screens test the lock first and
   show their message (is_month_locked); these triggers hold for every other way in, with the same
   words.

   A business month runs from the 21st of the month before to the 20th (BUSINESS_MONTH); whether it is
   locked is SP_CHECKDATEISLOCKED's answer, the one the screens ask. A line goes by its header's date,
   before and after the change (a line moved to another document checks both documents).

   What later documents do to a document of a locked month still goes through: goods received in a
   locked month may be delivered or issued in an open one, which raises the receipt's used quantity, and
   a production receipt may use an issue line of a locked month. Those counters are moved only by the
   posting procedures of 130_procs_stock.sql, which mark their own statement (COUNTER_POSTING); a client
   cannot set a mark. The database's owner (the scripts, isql, the server's own attachment for a repair
   or a restore) is not held back: the owner can change anything anyway. */

CREATE EXCEPTION E_MONTH_LOCKED 'The month is locked';

SET TERM ^ ;

/* The business month of a date as YYYYMM: a day after the 20th belongs to the next month. */
CREATE OR ALTER FUNCTION BUSINESS_MONTH (IDATE TIMESTAMP)
RETURNS VARCHAR(6)
AS
DECLARE VARIABLE d DATE;
BEGIN
    IF (IDATE IS NULL) THEN
        RETURN NULL;
    d = CAST(IDATE AS DATE);
    IF (EXTRACT(DAY FROM d) > 20) THEN
        d = DATEADD(1 MONTH TO DATEADD(1 - EXTRACT(DAY FROM d) DAY TO d));
    RETURN EXTRACT(YEAR FROM d) || LPAD(EXTRACT(MONTH FROM d), 2, '0');
END^

/* A date as yyyy/mm/dd, as the screens write it. */
CREATE OR ALTER FUNCTION SLASHED_DATE (IDATE DATE)
RETURNS VARCHAR(10)
AS
BEGIN
    RETURN EXTRACT(YEAR FROM IDATE) || '/' || LPAD(EXTRACT(MONTH FROM IDATE), 2, '0') || '/'
        || LPAD(EXTRACT(DAY FROM IDATE), 2, '0');
END^

/* Refuses the change of a document whose stored date (IOLDDATE, NULL for a new one) or new date
   (INEWDATE, NULL for a deleted one) lies in a locked month. */
CREATE OR ALTER PROCEDURE MONTH_LOCK_CHECK (IOLDDATE TIMESTAMP, INEWDATE TIMESTAMP)
AS
DECLARE VARIABLE owner CHAR(1);
DECLARE VARIABLE oldmonth VARCHAR(6);
DECLARE VARIABLE newmonth VARCHAR(6);
DECLARE VARIABLE locked VARCHAR(6);
DECLARE VARIABLE lastday DATE;
BEGIN
    oldmonth = BUSINESS_MONTH(IOLDDATE);
    newmonth = BUSINESS_MONTH(INEWDATE);
    IF (oldmonth IS NULL AND newmonth IS NULL) THEN
        EXIT;
    SELECT OWNER FROM SP_SESSION_USER INTO :owner;
    IF (owner = 'Y') THEN
        EXIT;
    locked = NULL;
    IF (newmonth IS NOT NULL AND (SELECT OISLOCKED FROM SP_CHECKDATEISLOCKED(:newmonth)) <> 'N') THEN
        locked = newmonth;
    IF (locked IS NULL AND oldmonth IS NOT NULL AND oldmonth IS DISTINCT FROM newmonth
        AND (SELECT OISLOCKED FROM SP_CHECKDATEISLOCKED(:oldmonth)) <> 'N') THEN
        locked = oldmonth;
    /* The refusal names the month to unlock with its days, as the screens' does (month_locked_message). */
    IF (locked IS NOT NULL) THEN
    BEGIN
        lastday = CAST(SUBSTRING(locked FROM 1 FOR 4) || '-' || SUBSTRING(locked FROM 5 FOR 2) || '-20' AS DATE);
        EXCEPTION E_MONTH_LOCKED '该日期的月份数据已被锁定,不能进行新增和修改操作,' || ASCII_CHAR(10)
            || ASCII_CHAR(13) || '如确需改动请先到 系统->会计期间 解锁该月份! ' || ASCII_CHAR(10)
            || '锁定的月份: ' || locked || ' (' || SLASHED_DATE(DATEADD(1 DAY TO DATEADD(-1 MONTH TO lastday)))
            || ' - ' || SLASHED_DATE(lastday) || ')';
    END
END^

/* The same for a line: by the date of its header before (IOLDKEYNO) and after (INEWKEYNO) the change.
   IHEADER names the header table. */
CREATE OR ALTER PROCEDURE MONTH_LOCK_CHECK_LINE (IHEADER VARCHAR(15), IOLDKEYNO VARCHAR(15),
                                                INEWKEYNO VARCHAR(15))
AS
DECLARE VARIABLE olddate TIMESTAMP;
DECLARE VARIABLE newdate TIMESTAMP;
BEGIN
    olddate = NULL;
    newdate = NULL;
    IF (IHEADER = 'STOCKINH') THEN
    BEGIN
        SELECT FIRST 1 BOOKDATE FROM STOCKINH WHERE KEYNO = :IOLDKEYNO INTO :olddate;
        SELECT FIRST 1 BOOKDATE FROM STOCKINH WHERE KEYNO = :INEWKEYNO INTO :newdate;
    END
    ELSE IF (IHEADER = 'SALEH') THEN
    BEGIN
        SELECT FIRST 1 BOOKDATE FROM SALEH WHERE KEYNO = :IOLDKEYNO INTO :olddate;
        SELECT FIRST 1 BOOKDATE FROM SALEH WHERE KEYNO = :INEWKEYNO INTO :newdate;
    END
    ELSE IF (IHEADER = 'ISSUEH') THEN
    BEGIN
        SELECT FIRST 1 BOOKDATE FROM ISSUEH WHERE KEYNO = :IOLDKEYNO INTO :olddate;
        SELECT FIRST 1 BOOKDATE FROM ISSUEH WHERE KEYNO = :INEWKEYNO INTO :newdate;
    END
    ELSE IF (IHEADER = 'ISSUEPRODH') THEN
    BEGIN
        SELECT FIRST 1 BOOKDATE FROM ISSUEPRODH WHERE KEYNO = :IOLDKEYNO INTO :olddate;
        SELECT FIRST 1 BOOKDATE FROM ISSUEPRODH WHERE KEYNO = :INEWKEYNO INTO :newdate;
    END
    ELSE IF (IHEADER = 'PRODH') THEN
    BEGIN
        SELECT FIRST 1 BOOKDATE FROM PRODH WHERE KEYNO = :IOLDKEYNO INTO :olddate;
        SELECT FIRST 1 BOOKDATE FROM PRODH WHERE KEYNO = :INEWKEYNO INTO :newdate;
    END
    ELSE
        EXCEPTION E_MONTH_LOCKED 'No month lock for ' || COALESCE(IHEADER, '');
    EXECUTE PROCEDURE MONTH_LOCK_CHECK(:olddate, :newdate);
END^

/* @expand month_lock
HEAD STOCKINH
LINES STOCKINL
HEAD_MARK
LINES_MARK WHLKEYNO
@end */

/* @expand month_lock
HEAD SALEH
LINES SALEL
HEAD_MARK
LINES_MARK
@end */

/* @expand month_lock
HEAD ISSUEH
LINES ISSUEL
HEAD_MARK
LINES_MARK SOURCENO
@end */

/* @expand month_lock
HEAD ISSUEPRODH
LINES ISSUEPRODL
HEAD_MARK KEYNO
LINES_MARK
@end */

/* @expand month_lock
HEAD PRODH
LINES PRODL
HEAD_MARK KEYNO
LINES_MARK
@end */

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_MONTH_LOCKED TO WOLAN;
GRANT EXECUTE ON FUNCTION BUSINESS_MONTH TO WOLAN;
GRANT EXECUTE ON FUNCTION BUSINESS_MONTH TO PROCEDURE MONTH_LOCK_CHECK;
GRANT EXECUTE ON FUNCTION SLASHED_DATE TO PROCEDURE MONTH_LOCK_CHECK;
GRANT EXECUTE ON PROCEDURE SP_CHECKDATEISLOCKED TO PROCEDURE MONTH_LOCK_CHECK;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO PROCEDURE MONTH_LOCK_CHECK;
GRANT EXECUTE ON PROCEDURE MONTH_LOCK_CHECK TO PROCEDURE MONTH_LOCK_CHECK_LINE;
GRANT SELECT ON STOCKINH TO PROCEDURE MONTH_LOCK_CHECK_LINE;
GRANT SELECT ON SALEH TO PROCEDURE MONTH_LOCK_CHECK_LINE;
GRANT SELECT ON ISSUEH TO PROCEDURE MONTH_LOCK_CHECK_LINE;
GRANT SELECT ON ISSUEPRODH TO PROCEDURE MONTH_LOCK_CHECK_LINE;
GRANT SELECT ON PRODH TO PROCEDURE MONTH_LOCK_CHECK_LINE;
