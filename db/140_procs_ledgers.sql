/* The payable of a goods receipt (APH) and the receivable of a delivery (ARH): one row per valid
   document, SOURCENO = the document's number ("SI..." or "SO..."), kept at the document's total,
   party and date, cancelled and restored with it. Payments (PAIDAMT, the payment lines APL/ARL)
   stop the document from being cancelled, deleted or lowered below what was paid. IKIND 'AP' or
   'AR' picks the table; IDOCNAME names the document in messages. Only these procedures may write
   such a payable or receivable: they mark the document's number ('LEDGER' in POSTING_MARK) around their
   writes, without which the money triggers (290_money.sql) refuse to make, delete, cancel or change it. */

CREATE EXCEPTION E_LEDGER_PAID 'Document already paid';
CREATE EXCEPTION E_LEDGER_INVALID 'Invalid payable or receivable';

CREATE INDEX IX_APH_SOURCENO_POSTING ON APH (SOURCENO);
CREATE INDEX IX_ARH_SOURCENO_POSTING ON ARH (SOURCENO);

SET TERM ^ ;

/* What was paid on the payable or receivable of a document: its PAIDAMT, or else the sum of its
   valid payment lines. */
CREATE OR ALTER PROCEDURE DOC_LEDGER_PAID (IKIND VARCHAR(2), IDOCNO VARCHAR(15))
RETURNS (OPAID DOUBLE PRECISION)
AS
BEGIN
    OPAID = NULL;
    IF (IKIND = 'AP') THEN
    BEGIN
        SELECT MAX(ABS(COALESCE(h.PAIDAMT, 0))) FROM APH h WHERE h.SOURCENO = :IDOCNO INTO :OPAID;
        IF (COALESCE(OPAID, 0) <= QTY_TOL()) THEN
            SELECT COALESCE(SUM(l.PAIDAMT), 0) FROM APH h JOIN APL l ON l.KEYNO = h.KEYNO
             WHERE h.SOURCENO = :IDOCNO AND COALESCE(l.STATUS, 'O') <> 'X'
              INTO :OPAID;
    END
    ELSE
    BEGIN
        SELECT MAX(ABS(COALESCE(h.PAIDAMT, 0))) FROM ARH h WHERE h.SOURCENO = :IDOCNO INTO :OPAID;
        IF (COALESCE(OPAID, 0) <= QTY_TOL()) THEN
            SELECT COALESCE(SUM(l.PAIDAMT), 0) FROM ARH h JOIN ARL l ON l.KEYNO = h.KEYNO
             WHERE h.SOURCENO = :IDOCNO AND COALESCE(l.STATUS, 'O') <> 'X'
              INTO :OPAID;
    END
    OPAID = COALESCE(OPAID, 0);
END^

/* Refuses when the document's payable or receivable has payments. */
CREATE OR ALTER PROCEDURE DOC_CHECK_UNPAID (IKIND VARCHAR(2), IDOCNAME VARCHAR(20), IDOCNO VARCHAR(15),
                                           IACTION VARCHAR(20))
AS
DECLARE VARIABLE paid DOUBLE PRECISION;
BEGIN
    IF (COALESCE(TRIM(IDOCNO), '') = '') THEN
        EXIT;
    EXECUTE PROCEDURE DOC_LEDGER_PAID(:IKIND, :IDOCNO) RETURNING_VALUES :paid;
    IF (ABS(paid) > QTY_TOL()) THEN
        EXCEPTION E_LEDGER_PAID '错误:' || IDOCNAME || ' [' || IDOCNO || '] 的'
            || IIF(IKIND = 'AP', '应付帐已付金额=', '应收帐已收金额=') || STOCK_NUM_TEXT(paid)
            || ' ,不能' || IACTION || ' !';
END^

/* Creates or updates the payable or receivable of a document. IOLDDOCNO is the number it was made
   under (the document's number before this change); it takes the document's present number,
   party, date and total, and the given status. */
CREATE OR ALTER PROCEDURE DOC_SET_LEDGER (IKIND VARCHAR(2), IDOCNAME VARCHAR(20), IOLDDOCNO VARCHAR(15),
                                         IDOCNO VARCHAR(15), IBOOKDATE TIMESTAMP, IPARTY VARCHAR(15),
                                         IPARTYNAME VARCHAR(120), IAMOUNT DOUBLE PRECISION,
                                         ISTATUS VARCHAR(1), ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE k VARCHAR(15);
DECLARE VARIABLE paid DOUBLE PRECISION;
DECLARE VARIABLE amt DOUBLE PRECISION;
DECLARE VARIABLE docno VARCHAR(15);
DECLARE VARIABLE lookup VARCHAR(15);
BEGIN
    IF (COALESCE(TRIM(IDOCNO), '') = '') THEN
        EXCEPTION E_LEDGER_INVALID IDOCNAME || '编号不能为空!';
    amt = ROUND(COALESCE(IAMOUNT, 0), 2);
    lookup = COALESCE(NULLIF(TRIM(IOLDDOCNO), ''), IDOCNO);
    k = NULL;
    /* Ordered by an expression, so the few rows of the document are found by its index and sorted,
       rather than the whole key index walked in order: this runs whenever a line changes the total. */
    IF (IKIND = 'AP') THEN
        SELECT FIRST 1 KEYNO, COALESCE(PAIDAMT, 0) FROM APH WHERE SOURCENO = :lookup ORDER BY TRIM(KEYNO)
          INTO :k, :paid;
    ELSE
        SELECT FIRST 1 KEYNO, COALESCE(PAIDAMT, 0) FROM ARH WHERE SOURCENO = :lookup ORDER BY TRIM(KEYNO)
          INTO :k, :paid;
    IF (k IS NOT NULL) THEN
    BEGIN
        IF (ISTATUS <> 'X' AND paid - amt > QTY_TOL()) THEN
            EXCEPTION E_LEDGER_PAID '错误:' || IDOCNAME || ' [' || IDOCNO || '] 的总金额 ' || STOCK_NUM_TEXT(amt)
                || IIF(IKIND = 'AP', ' 不能小于应付帐已付金额 ', ' 不能小于应收帐已收金额 ')
                || STOCK_NUM_TEXT(paid) || ' !';
        EXECUTE PROCEDURE POSTING_MARK_SET('LEDGER', :lookup);
        IF (IKIND = 'AP') THEN
            UPDATE APH SET SOURCENO = :IDOCNO, BOOKDATE = :IBOOKDATE, VENDORID = :IPARTY,
                           VENDORCNAME = :IPARTYNAME, AMOUNT = :amt, STATUS = :ISTATUS,
                           LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
             WHERE KEYNO = :k;
        ELSE
            UPDATE ARH SET SOURCENO = :IDOCNO, BOOKDATE = :IBOOKDATE, CUSTID = :IPARTY,
                           CUSTCNAME = :IPARTYNAME, AMOUNT = :amt, STATUS = :ISTATUS,
                           LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
             WHERE KEYNO = :k;
        EXECUTE PROCEDURE POSTING_MARK_CLEAR('LEDGER', :lookup);
        EXIT;
    END

    SELECT TKEYNO FROM GENKEYNO('genno') INTO :k;
    docno = NULL;
    SELECT ODOCNO FROM SP_GETNEWDOCNO(:IKIND, CURRENT_TIMESTAMP, :IKIND) INTO :docno;
    IF (COALESCE(docno, '') = '') THEN
        EXCEPTION E_LEDGER_INVALID 'Sequence No. Error, contact EDP!';
    EXECUTE PROCEDURE POSTING_MARK_SET('LEDGER', :IDOCNO);
    IF (IKIND = 'AP') THEN
        INSERT INTO APH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, AMOUNT, PAIDAMT, REMARK,
                         SOURCENO, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        VALUES (:k, 'AP', :docno, :IBOOKDATE, :IPARTY, :IPARTYNAME, :amt, 0, '', :IDOCNO, :ISTATUS,
                CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
    ELSE
        INSERT INTO ARH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, AMOUNT, PAIDAMT, REMARK,
                         SOURCENO, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        VALUES (:k, 'AR', :docno, :IBOOKDATE, :IPARTY, :IPARTYNAME, :amt, 0, '', :IDOCNO, :ISTATUS,
                CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('LEDGER', :IDOCNO);
END^

/* Moves the line total (DTLSUMAMT) of a document header by the change of one line's amount; the header's
   trigger takes it only from here (the context variable DB_POSTING, as the counters of 130_procs_stock.sql)
   and sets the total (ALLAMT) to it plus the other charges, so the payable or receivable follows. Adding
   the change keeps a line's cost the same however many lines the document has. The audit columns of the
   header stay as the client left them. ITABLE names the header table: 'POH', 'STOCKINH', 'SOH', 'SALEH'.
   A header being deleted (marked 'DOC_DELETING' by its trigger) is left alone. */
CREATE OR ALTER PROCEDURE DOC_LINES_AMOUNT_ADD (ITABLE VARCHAR(10), IKEYNO VARCHAR(15), IDELTA DOUBLE PRECISION)
AS
BEGIN
    IF (IKEYNO IS NULL OR COALESCE(IDELTA, 0) = 0 OR POSTING_MARKED('DOC_DELETING', IKEYNO)) THEN
        EXIT;
    IF (ITABLE = 'POH') THEN
        UPDATE POH SET DTLSUMAMT = ROUND(COALESCE(DTLSUMAMT, 0) + :IDELTA, 2) WHERE KEYNO = :IKEYNO;
    ELSE IF (ITABLE = 'STOCKINH') THEN
        UPDATE STOCKINH SET DTLSUMAMT = ROUND(COALESCE(DTLSUMAMT, 0) + :IDELTA, 2) WHERE KEYNO = :IKEYNO;
    ELSE IF (ITABLE = 'SOH') THEN
        UPDATE SOH SET DTLSUMAMT = ROUND(COALESCE(DTLSUMAMT, 0) + :IDELTA, 2) WHERE KEYNO = :IKEYNO;
    ELSE IF (ITABLE = 'SALEH') THEN
        UPDATE SALEH SET DTLSUMAMT = ROUND(COALESCE(DTLSUMAMT, 0) + :IDELTA, 2) WHERE KEYNO = :IKEYNO;
END^

/* A line's insert, change or delete moves its header's line total (see DOC_LINES_AMOUNT_ADD). */
CREATE OR ALTER PROCEDURE DOC_LINE_AMOUNT_CHANGED (ITABLE VARCHAR(10), IOLDKEYNO VARCHAR(15),
                                                  IOLDAMOUNT DOUBLE PRECISION, INEWKEYNO VARCHAR(15),
                                                  INEWAMOUNT DOUBLE PRECISION)
AS
BEGIN
    IF (IOLDKEYNO IS NOT DISTINCT FROM INEWKEYNO) THEN
        EXECUTE PROCEDURE DOC_LINES_AMOUNT_ADD(:ITABLE, :INEWKEYNO,
                                               COALESCE(:INEWAMOUNT, 0) - COALESCE(:IOLDAMOUNT, 0));
    ELSE
    BEGIN
        EXECUTE PROCEDURE DOC_LINES_AMOUNT_ADD(:ITABLE, :IOLDKEYNO, -COALESCE(:IOLDAMOUNT, 0));
        EXECUTE PROCEDURE DOC_LINES_AMOUNT_ADD(:ITABLE, :INEWKEYNO, COALESCE(:INEWAMOUNT, 0));
    END
END^

/* Deletes the payable or receivable of a deleted document (which DOC_CHECK_UNPAID let go). */
CREATE OR ALTER PROCEDURE DOC_DELETE_LEDGER (IKIND VARCHAR(2), IDOCNO VARCHAR(15))
AS
BEGIN
    IF (COALESCE(TRIM(IDOCNO), '') = '') THEN
        EXIT;
    EXECUTE PROCEDURE POSTING_MARK_SET('LEDGER', :IDOCNO);
    IF (IKIND = 'AP') THEN
        DELETE FROM APH WHERE SOURCENO = :IDOCNO;
    ELSE
        DELETE FROM ARH WHERE SOURCENO = :IDOCNO;
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('LEDGER', :IDOCNO);
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_LEDGER_PAID TO WOLAN;
GRANT USAGE ON EXCEPTION E_LEDGER_INVALID TO WOLAN;
GRANT EXECUTE ON PROCEDURE DOC_LEDGER_PAID TO PROCEDURE DOC_CHECK_UNPAID;
GRANT INSERT, UPDATE ON APH TO PROCEDURE DOC_SET_LEDGER;
GRANT INSERT, UPDATE ON ARH TO PROCEDURE DOC_SET_LEDGER;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE DOC_SET_LEDGER;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE DOC_SET_LEDGER;
GRANT UPDATE ON POH TO PROCEDURE DOC_LINES_AMOUNT_ADD;
GRANT UPDATE ON SALEH TO PROCEDURE DOC_LINES_AMOUNT_ADD;
GRANT UPDATE ON SOH TO PROCEDURE DOC_LINES_AMOUNT_ADD;
GRANT UPDATE ON STOCKINH TO PROCEDURE DOC_LINES_AMOUNT_ADD;
GRANT EXECUTE ON PROCEDURE DOC_LINES_AMOUNT_ADD TO PROCEDURE DOC_LINE_AMOUNT_CHANGED;
GRANT DELETE ON APH TO PROCEDURE DOC_DELETE_LEDGER;
GRANT DELETE ON ARH TO PROCEDURE DOC_DELETE_LEDGER;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE DOC_DELETE_LEDGER;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE DOC_DELETE_LEDGER;
