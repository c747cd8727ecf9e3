/* Month locks, unit factors, basic codes, exchange rates, the in-use test of a code and the copy of
   a record's remark. The program reads the output columns by name. */

CREATE EXCEPTION E_BAD_PERIOD 'Invalid period, expected YYYYMM';
CREATE EXCEPTION E_NO_UNIT_CONVERSION 'No unit conversion';
CREATE EXCEPTION E_NO_RATE 'No exchange rate';
CREATE EXCEPTION E_NO_SUCH_COLUMN 'No such table or column';

SET TERM ^ ;

/* "N" when the business month YYYYMM is open, "Y" when it is locked. A month is locked only by the
   lock flag of its RV_PERIOD row; a month without a row has never been locked and is open, so a
   company that keeps no period rows is never stopped. Text that is not a month is refused. */
CREATE OR ALTER PROCEDURE SP_CHECKDATEISLOCKED (IPERIOD VARCHAR(20))
RETURNS (OISLOCKED VARCHAR(1))
AS
DECLARE VARIABLE p VARCHAR(20);
DECLARE VARIABLE locked VARCHAR(1);
BEGIN
    p = TRIM(COALESCE(IPERIOD, ''));
    IF (CHAR_LENGTH(p) <> 6 OR p NOT SIMILAR TO '[0-9]{6}'
        OR SUBSTRING(p FROM 5 FOR 2) NOT BETWEEN '01' AND '12') THEN
        EXCEPTION E_BAD_PERIOD 'Invalid period "' || p || '", expected YYYYMM';
    locked = NULL;
    SELECT ISLOCKED FROM RV_PERIOD WHERE TRANYEAR = :p INTO :locked;
    OISLOCKED = IIF(UPPER(TRIM(COALESCE(locked, 'N'))) = 'Y', 'Y', 'N');
    SUSPEND;
END^

/* The factor by which a quantity in IUNIT becomes a quantity in the stock unit ISTOCKUNIT.
   Equal units give 1. Otherwise a valid row of UNITTRAN says ZHQTY of ZHUNITVNO equal JBQTY of
   JBUNITVNO; it is used either way round (unit -> stock unit gives JBQTY / ZHQTY, the reverse row
   ZHQTY / JBQTY), a row in the asked direction first and the most recently changed row among
   several. A pair without a usable row is an error: a factor of 0 would silently book nothing. */
CREATE OR ALTER PROCEDURE SP_FINDUNITTRANVALUE (IUNIT VARCHAR(30), ISTOCKUNIT VARCHAR(30))
RETURNS (OTRANVALUE DOUBLE PRECISION)
AS
DECLARE VARIABLE u VARCHAR(30);
DECLARE VARIABLE s VARCHAR(30);
BEGIN
    u = UPPER(TRIM(COALESCE(IUNIT, '')));
    s = UPPER(TRIM(COALESCE(ISTOCKUNIT, '')));
    OTRANVALUE = NULL;
    IF (u = s) THEN
        OTRANVALUE = 1;
    IF (OTRANVALUE IS NULL AND u <> '' AND s <> '') THEN
        SELECT FIRST 1 IIF(UPPER(TRIM(ZHUNITVNO)) = :u, JBQTY / ZHQTY, ZHQTY / JBQTY)
          FROM UNITTRAN
         WHERE COALESCE(STATUS, 'O') <> 'X' AND ZHQTY > 0 AND JBQTY > 0
           AND ((UPPER(TRIM(ZHUNITVNO)) = :u AND UPPER(TRIM(JBUNITVNO)) = :s)
             OR (UPPER(TRIM(ZHUNITVNO)) = :s AND UPPER(TRIM(JBUNITVNO)) = :u))
         ORDER BY IIF(UPPER(TRIM(ZHUNITVNO)) = :u, 0, 1), LASTUPDATE DESC NULLS LAST, KEYNO DESC
          INTO :OTRANVALUE;
    IF (OTRANVALUE IS NULL) THEN
        EXCEPTION E_NO_UNIT_CONVERSION 'No conversion from unit "' || u || '" to stock unit "' || s
            || '"; add it to the unit conversions first';
    SUSPEND;
END^

/* The codes of one basic-code type (ITYPEKEY, the header key; 'ALL' for every type) and one code
   (IVNO; 'ALL' for every code), cancelled headers and lines left out, in type key and code order:
   OKEYNO the type key, OVTYPE the type's name, OVNO the code, OCNAME and OENAME its names. */
CREATE OR ALTER PROCEDURE SP_GETQXTYPE (ITYPEKEY VARCHAR(30), IVNO VARCHAR(30))
RETURNS (OKEYNO VARCHAR(15), OVTYPE VARCHAR(50), OVNO VARCHAR(15), OCNAME VARCHAR(60),
         OENAME VARCHAR(60))
AS
DECLARE VARIABLE t VARCHAR(30);
DECLARE VARIABLE v VARCHAR(30);
BEGIN
    t = UPPER(TRIM(COALESCE(ITYPEKEY, 'ALL')));
    v = UPPER(TRIM(COALESCE(IVNO, 'ALL')));
    FOR SELECT l.KEYNO, h.VTYPE, l.VNO, COALESCE(l.CNAME, ''), COALESCE(l.ENAME, '')
          FROM QXTYPEL l
          LEFT JOIN QXTYPEH h ON h.KEYNO = l.KEYNO
         WHERE (:t = 'ALL' OR l.KEYNO = :t)
           AND (:v = 'ALL' OR l.VNO = :v)
           AND COALESCE(l.STATUS, 'O') <> 'X'
           AND COALESCE(h.STATUS, 'O') <> 'X'
         ORDER BY l.KEYNO, l.VNO
          INTO :OKEYNO, :OVTYPE, :OVNO, :OCNAME, :OENAME
    DO
        SUSPEND;
END^

/* The rate of a currency on a date: the rate of the latest reference date on or before that day.
   The company's base currency (SETUP.CURRENCYID) is 1 when it has no rate of its own. Any other
   currency without a rate is an error rather than a rate of 0, which would turn amounts into 0. */
CREATE OR ALTER PROCEDURE SP_ZGETCURRATE (ICURRENCYID VARCHAR(10), IDATE TIMESTAMP)
RETURNS (ORATE DOUBLE PRECISION)
AS
DECLARE VARIABLE c VARCHAR(10);
DECLARE VARIABLE d DATE;
DECLARE VARIABLE base VARCHAR(3);
BEGIN
    c = UPPER(TRIM(COALESCE(ICURRENCYID, '')));
    d = CAST(COALESCE(IDATE, CURRENT_TIMESTAMP) AS DATE);
    ORATE = NULL;
    SELECT FIRST 1 RATE FROM RV_RATE
     WHERE CURRENCYID = :c AND REFDATE < DATEADD(1 DAY TO :d) AND RATE IS NOT NULL
     ORDER BY REFDATE DESC
      INTO :ORATE;
    IF (ORATE IS NULL) THEN
    BEGIN
        base = '';
        SELECT FIRST 1 UPPER(TRIM(COALESCE(CURRENCYID, ''))) FROM SETUP ORDER BY SEQNO INTO :base;
        IF (c = '' OR c = base) THEN
            ORATE = 1;
        ELSE
            EXCEPTION E_NO_RATE 'No exchange rate of currency ' || c || ' on or before ' || d;
    END
    SUSPEND;
END^

/* 1 when the value occurs in the column of the table, 0 when not. The caller names the table and
   the column as text; both must be a column of a user table in the catalogue, and the statement is
   built from the catalogue's own names as quoted identifiers with the value passed as a parameter,
   so no text of the caller ever becomes SQL. */
CREATE OR ALTER PROCEDURE SP_ITEMISUSEING (ITABLENAME VARCHAR(63), ICOLUMNNAME VARCHAR(63),
                                           IVALUE VARCHAR(254))
RETURNS (ORESULT INTEGER)
AS
DECLARE VARIABLE t VARCHAR(63);
DECLARE VARIABLE c VARCHAR(63);
DECLARE VARIABLE reltable VARCHAR(63);
DECLARE VARIABLE relcolumn VARCHAR(63);
DECLARE VARIABLE found INTEGER;
BEGIN
    t = TRIM(COALESCE(ITABLENAME, ''));
    c = TRIM(COALESCE(ICOLUMNNAME, ''));
    reltable = NULL;
    /* Names made without quotes are kept in capitals; a quoted name is matched as written. */
    SELECT FIRST 1 TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME)
      FROM RDB$RELATION_FIELDS rf
      JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME
     WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0
       AND (rf.RDB$RELATION_NAME = UPPER(:t) OR rf.RDB$RELATION_NAME = :t)
       AND (rf.RDB$FIELD_NAME = UPPER(:c) OR rf.RDB$FIELD_NAME = :c)
     ORDER BY IIF(rf.RDB$RELATION_NAME = UPPER(:t), 0, 1), IIF(rf.RDB$FIELD_NAME = UPPER(:c), 0, 1)
      INTO :reltable, :relcolumn;
    IF (reltable IS NULL) THEN
        EXCEPTION E_NO_SUCH_COLUMN 'No column "' || c || '" in table "' || t || '"';

    found = NULL;
    EXECUTE STATEMENT ('SELECT FIRST 1 1 FROM ' || QUOTED_NAME(reltable) || ' WHERE '
                       || QUOTED_NAME(relcolumn) || ' = ?') (IVALUE)
        INTO :found;
    ORESULT = IIF(found IS NULL, 0, 1);
    SUSPEND;
END^

/* A copy of a record's remark (RV_REMARK2) under a new key, stamped with the given user; the new
   key, or the empty text when there is no remark to copy. */
CREATE OR ALTER PROCEDURE SP_ZCOPYREMARK (IUSERID VARCHAR(10), IREMARKID VARCHAR(15))
RETURNS (ONEWREMARKID VARCHAR(15))
AS
DECLARE VARIABLE now TIMESTAMP;
BEGIN
    ONEWREMARKID = '';
    IF (COALESCE(TRIM(IREMARKID), '') <> ''
        AND EXISTS (SELECT 1 FROM RV_REMARK2 WHERE REMARKID = :IREMARKID)) THEN
    BEGIN
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :ONEWREMARKID;
        now = CURRENT_TIMESTAMP;
        INSERT INTO RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT, LINELIMIT,
                                REMARKFONTNAME, REMARKFONTSIZE, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE,
                                LASTSTAFF)
        SELECT :ONEWREMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT, LINELIMIT, REMARKFONTNAME,
               REMARKFONTSIZE, :now, :IUSERID, :now, :IUSERID
          FROM RV_REMARK2 WHERE REMARKID = :IREMARKID;
    END
    SUSPEND;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_BAD_PERIOD TO WOLAN;
GRANT USAGE ON EXCEPTION E_NO_UNIT_CONVERSION TO WOLAN;
GRANT USAGE ON EXCEPTION E_NO_RATE TO WOLAN;
GRANT USAGE ON EXCEPTION E_NO_SUCH_COLUMN TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_CHECKDATEISLOCKED TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_FINDUNITTRANVALUE TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_GETQXTYPE TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_ZGETCURRATE TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_ITEMISUSEING TO WOLAN;
GRANT EXECUTE ON FUNCTION QUOTED_NAME TO PROCEDURE SP_ITEMISUSEING;
GRANT EXECUTE ON PROCEDURE SP_ZCOPYREMARK TO WOLAN;
