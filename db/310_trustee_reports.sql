/* The rows of the two trustee list reports.

   Both take the case-number range as the numbers before the slash ("12/2024" is case 12). A stored case
   number that has no number before its slash cannot lie inside a range: such a row is listed only when the
   whole range is asked for (0 to 2147483647), with its number left empty, so that one bad case number
   neither stops a report nor silently drops the row from the full list. "ALL" in a text argument means no
   restriction.

   SP_MPFRPT: the active scheme lines of the active MPF headers, by HCB number and bank name.

   SP_OTHERTRAN1: the lines of the open other-transaction vouchers booked between the two dates (given as
   "yyyy/MM/dd"), with HCB and cheque numbers inside their text ranges; the bank type and the estate account
   are the case's bank and bank account: "HSBC", "SCB", or "OTHER" for any other bank or none. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_TRUSTEE_CASE_NUMBER (ICASENO VARCHAR(15))
RETURNS (ONUMBER INTEGER)
AS
DECLARE VARIABLE txt VARCHAR(15);
DECLARE VARIABLE slash INTEGER;
DECLARE VARIABLE head VARCHAR(15);
BEGIN
    ONUMBER = NULL;
    txt = TRIM(COALESCE(ICASENO, ''));
    slash = POSITION('/' IN txt);
    IF (slash > 1) THEN
    BEGIN
        head = TRIM(SUBSTRING(txt FROM 1 FOR slash - 1));
        /* nine digits at most: always an INTEGER */
        IF (head SIMILAR TO '[0-9]{1,9}') THEN
            ONUMBER = CAST(head AS INTEGER);
    END
END^

CREATE OR ALTER PROCEDURE SP_MPFRPT (IFROMNO INTEGER, ITONO INTEGER, ICOURTNO VARCHAR(15),
                                     IBANKNAME VARCHAR(100))
RETURNS (OCASENO VARCHAR(15), OCASE_NO INTEGER, OCOURTNO VARCHAR(15), OCLIENTNAME VARCHAR(60),
         OMPFBANKNAME VARCHAR(100), OMPFSCHEMENAME VARCHAR(100), OMPFSCHEMENO VARCHAR(60),
         OMPFYOURREF VARCHAR(60))
AS
DECLARE VARIABLE wholerange CHAR(1);
DECLARE VARIABLE courtno VARCHAR(15);
DECLARE VARIABLE bankname VARCHAR(100);
BEGIN
    wholerange = IIF(COALESCE(IFROMNO, 0) <= 0 AND COALESCE(ITONO, 2147483647) = 2147483647, 'Y', 'N');
    courtno = UPPER(TRIM(COALESCE(ICOURTNO, '')));
    bankname = UPPER(TRIM(COALESCE(IBANKNAME, '')));
    IF (courtno = '') THEN
        courtno = 'ALL';
    IF (bankname = '') THEN
        bankname = 'ALL';
    FOR SELECT TRIM(h.CASENO), TRIM(h.COURTNO), h.CLIENTNAME, l.BANKNAME, l.SCHEMENAME, l.SCHEMENO, l.YOURREF
          FROM MPFH h
          JOIN MPFL l ON l.KEYNO = h.KEYNO
         WHERE COALESCE(h.STATUS, '') <> 'X'
           AND COALESCE(l.STATUS, '') <> 'X'
           AND (:courtno = 'ALL' OR UPPER(TRIM(h.COURTNO)) = :courtno)
           AND (:bankname = 'ALL' OR UPPER(TRIM(l.BANKNAME)) = :bankname)
         ORDER BY h.CASENO, l.ISEQ
          INTO :OCASENO, :OCOURTNO, :OCLIENTNAME, :OMPFBANKNAME, :OMPFSCHEMENAME, :OMPFSCHEMENO, :OMPFYOURREF
    DO
    BEGIN
        EXECUTE PROCEDURE SP_TRUSTEE_CASE_NUMBER(OCASENO) RETURNING_VALUES :OCASE_NO;
        IF ((OCASE_NO IS NOT NULL AND OCASE_NO BETWEEN :IFROMNO AND :ITONO)
            OR (OCASE_NO IS NULL AND wholerange = 'Y')) THEN
            SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE SP_OTHERTRAN1 (IFROMNO INTEGER, ITONO INTEGER, IFROMCOURTNO VARCHAR(60),
                                         ITOCOURTNO VARCHAR(60), IFROMDATE VARCHAR(10), ITODATE VARCHAR(10),
                                         IBANKTYPE VARCHAR(20), IFROMCHEQUE VARCHAR(60),
                                         ITOCHEQUE VARCHAR(60))
RETURNS (OTRANNO VARCHAR(15), OBOOKDATE TIMESTAMP, OREMARK VARCHAR(60), OCOURTNO VARCHAR(15),
         OCASENO VARCHAR(15), OCLIENTNAME VARCHAR(60), OESTATEACCOUNT VARCHAR(30), OBANKTYPE VARCHAR(20),
         OAMOUNT DOUBLE PRECISION, OCHEQUENO VARCHAR(20))
AS
DECLARE VARIABLE wholerange CHAR(1);
DECLARE VARIABLE fromdate DATE;
DECLARE VARIABLE todate DATE;
DECLARE VARIABLE banktype VARCHAR(20);
DECLARE VARIABLE caseno INTEGER;
BEGIN
    wholerange = IIF(COALESCE(IFROMNO, 0) <= 0 AND COALESCE(ITONO, 2147483647) = 2147483647, 'Y', 'N');
    /* the dates come as yyyy/MM/dd; the ISO form cannot be read month first */
    fromdate = CAST(REPLACE(TRIM(IFROMDATE), '/', '-') AS DATE);
    todate = CAST(REPLACE(TRIM(ITODATE), '/', '-') AS DATE);
    banktype = UPPER(TRIM(COALESCE(IBANKTYPE, '')));
    IF (banktype = '') THEN
        banktype = 'ALL';
    FOR SELECT TRIM(h.TRANNO), h.BOOKDATE, COALESCE(NULLIF(TRIM(l.REMARK), ''), h.REMARK), TRIM(l.COURTNO),
               TRIM(l.CASENO), l.CLIENTNAME, j.CLIENTBANKACCNO,
               CASE WHEN UPPER(TRIM(j.CLIENTBANKID)) IN ('HSBC', 'SCB') THEN UPPER(TRIM(j.CLIENTBANKID))
                    ELSE 'OTHER' END,
               l.AMOUNT, TRIM(l.CHEQUENO)
          FROM OTHERTRANH h
          JOIN OTHERTRANL l ON l.KEYNO = h.KEYNO
          LEFT JOIN JOBCASE j ON j.KEYNO = l.JOBCASEKEYNO AND j.COURTNO = l.COURTNO
         WHERE COALESCE(h.STATUS, '') <> 'X'
           AND h.BOOKDATE >= :fromdate AND h.BOOKDATE < DATEADD(1 DAY TO :todate)
           AND COALESCE(TRIM(l.COURTNO), '') BETWEEN :IFROMCOURTNO AND :ITOCOURTNO
           AND COALESCE(TRIM(l.CHEQUENO), '') BETWEEN :IFROMCHEQUE AND :ITOCHEQUE
         ORDER BY h.BOOKDATE, h.TRANNO, l.ISEQ
          INTO :OTRANNO, :OBOOKDATE, :OREMARK, :OCOURTNO, :OCASENO, :OCLIENTNAME, :OESTATEACCOUNT, :OBANKTYPE,
               :OAMOUNT, :OCHEQUENO
    DO
    BEGIN
        EXECUTE PROCEDURE SP_TRUSTEE_CASE_NUMBER(OCASENO) RETURNING_VALUES :caseno;
        IF ((banktype = 'ALL' OR OBANKTYPE = banktype)
            AND ((caseno IS NOT NULL AND caseno BETWEEN :IFROMNO AND :ITONO)
                 OR (caseno IS NULL AND wholerange = 'Y'))) THEN
            SUSPEND;
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_TRUSTEE_CASE_NUMBER TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_MPFRPT TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_OTHERTRAN1 TO WOLAN;
