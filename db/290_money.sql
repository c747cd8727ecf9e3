/* Money: cash accounts (CASHH) and their movements (CASHL), payables (APH) with their payments (APL),
   receivables (ARH) with their receipts (ARL). Every balance here is the database's, moved in the same
   transaction as the row that moves it, whatever a client sends:

   - An account's balance (CASHH.AMOUNT) starts at 0 and moves only through its movements, payments
     and receipts; it never goes below zero (beyond the tolerance QTY_TOL()). A movement (CASHL) moves
     it by its AMOUNT and keeps the balance after it (BALAMT); a stored movement keeps both figures and
     is never deleted.
   - A payment takes its PAIDAMT from the account named by FROMACCNO and raises its payable's PAIDAMT;
     a receipt adds to the account and raises its receivable's PAIDAMT. Deleting or changing a line
     gives back what it counted and counts what it says now. A payable or receivable is never paid
     beyond its AMOUNT (beyond the tolerance), and its PAIDAMT is only the lines'.
   - A payable or receivable made by a goods receipt ("SI...") or a delivery ("SO...") follows its
     document: only the document's procedures (DOC_SET_LEDGER, DOC_DELETE_LEDGER), which mark the
     document's number ('LEDGER' in POSTING_MARK) around their writes, may make it, delete it, change its
     status, amount, party or source. There is one such row per document, and no typed payable or
     receivable takes a document's number as its source.
   - An account with movements, payments or receipts is not deleted, and no header with lines changes
     its key (the lines would be left without it).

   The balances are moved with one UPDATE of the row that holds them (CASH_MOVE, LEDGER_PAID_ADD), which
   locks the row: two workstations moving the same account at once take turns. The second waits for the
   first and, once the first commits, loses with an update conflict; the server runs its request again,
   and the second try sees the new balance and is refused when it no longer covers the payment.
   The figures only these procedures move (CASHH.AMOUNT, CASHL.BALAMT, APH/ARH.PAIDAMT) start at 0 through
   POSTED_COUNTER; the program's database user has no right to update them, the procedures hold it. */

CREATE EXCEPTION E_CASH_REFUSED 'Cash account movement refused';

/* An account is named by its number in payments and receipts, and a line by its own key. */
CREATE UNIQUE INDEX UX_CASHH_ACCNO ON CASHH (ACCNO);
CREATE INDEX IX_APL_FROMACCNO ON APL (FROMACCNO);
CREATE INDEX IX_ARL_FROMACCNO ON ARL (FROMACCNO);
CREATE INDEX IX_APL_SOURCENO ON APL (SOURCENO);
CREATE INDEX IX_ARL_SOURCENO ON ARL (SOURCENO);

SET TERM ^ ;

/* An amount for a message, grouped by thousands, rounded to IMAXDEC decimals and showing at least
   IMINDEC of them: (2, 2) writes "#,##0.00", (0, 4) writes "#,##0.####". */
CREATE OR ALTER FUNCTION MONEY_TEXT (X DOUBLE PRECISION, IMINDEC SMALLINT, IMAXDEC SMALLINT)
RETURNS VARCHAR(60)
AS
DECLARE VARIABLE r DOUBLE PRECISION;
DECLARE VARIABLE s VARCHAR(60);
DECLARE VARIABLE i VARCHAR(60);
DECLARE VARIABLE f VARCHAR(10);
DECLARE VARIABLE g VARCHAR(60);
BEGIN
    r = ROUND(ABS(COALESCE(X, 0)), IMAXDEC);
    s = CAST(CAST(r AS NUMERIC(18, 4)) AS VARCHAR(60));
    i = LEFT(s, POSITION('.' IN s) - 1);
    f = LEFT(SUBSTRING(s FROM POSITION('.' IN s) + 1), IMAXDEC);
    WHILE (CHAR_LENGTH(f) > IMINDEC AND f LIKE '%0') DO
        f = LEFT(f, CHAR_LENGTH(f) - 1);
    g = '';
    WHILE (CHAR_LENGTH(i) > 3) DO
    BEGIN
        g = ',' || RIGHT(i, 3) || g;
        i = LEFT(i, CHAR_LENGTH(i) - 3);
    END
    s = i || g || IIF(f = '', '', '.' || f);
    IF (X < 0 AND r > 0) THEN
        s = '-' || s;
    RETURN s;
END^

/* Moves the balance of one account by IDELTA and returns the balance after it. The account is named by
   its key (IKEYNO, a movement's) or else by its number (IACCNO, a payment's or receipt's). IKIND picks
   the refusal's message: 'CASH' a movement, 'AP' a payment, 'AR' a receipt. IVALID: money paid from
   or received into the account, which must be valid (status other than 'X'); money given back is
   never refused for the status. A balance going below zero is refused. */
CREATE OR ALTER PROCEDURE CASH_MOVE (IKEYNO VARCHAR(15), IACCNO VARCHAR(60), IDELTA DOUBLE PRECISION,
                                    IKIND VARCHAR(4), IVALID BOOLEAN)
RETURNS (OBALANCE DOUBLE PRECISION)
AS
DECLARE VARIABLE n INTEGER;
DECLARE VARIABLE acc VARCHAR(60);
DECLARE VARIABLE status VARCHAR(1);
DECLARE VARIABLE party VARCHAR(10);
BEGIN
    party = IIF(IKIND = 'AP', '付款账户', '收款账户');
    n = 0;
    IF (IKEYNO IS NOT NULL) THEN
    BEGIN
        UPDATE CASHH SET AMOUNT = COALESCE(AMOUNT, 0) + :IDELTA WHERE KEYNO = :IKEYNO
        RETURNING ACCNO, STATUS, AMOUNT INTO :acc, :status, :OBALANCE;
        n = ROW_COUNT;
    END
    ELSE IF (COALESCE(TRIM(IACCNO), '') <> '') THEN
    BEGIN
        UPDATE CASHH SET AMOUNT = COALESCE(AMOUNT, 0) + :IDELTA WHERE ACCNO = :IACCNO
        RETURNING ACCNO, STATUS, AMOUNT INTO :acc, :status, :OBALANCE;
        n = ROW_COUNT;
    END
    IF (n = 0 AND IKIND = 'CASH') THEN
        EXCEPTION E_CASH_REFUSED '错误:账户 [' || COALESCE(IKEYNO, '') || '] 的表头不存在,不能保存明细 !';
    IF (n = 0 OR (IVALID AND status IS NOT DISTINCT FROM 'X')) THEN
        EXCEPTION E_CASH_REFUSED '错误:' || party || '[ ' || COALESCE(IACCNO, '') || ' ]不存在或已作废 !';
    IF (IDELTA < 0 AND OBALANCE < -QTY_TOL()) THEN
    BEGIN
        IF (IKIND = 'CASH') THEN
            EXCEPTION E_CASH_REFUSED '错误:结余金额不能小于0,您最多可输入的发生金额= '
                || MONEY_TEXT(-(OBALANCE - IDELTA), 2, 2) || '  !';
        ELSE IF (IKIND = 'AP') THEN
            EXCEPTION E_CASH_REFUSED '错误:付款账户[ ' || acc || ' ]付款金额不能大于可用余额'
                || MONEY_TEXT(OBALANCE - IDELTA, 0, 4);
        ELSE
            EXCEPTION E_CASH_REFUSED '错误:收款账户[ ' || acc || ' ]删除收款金额不能大于可用余额'
                || MONEY_TEXT(OBALANCE - IDELTA, 0, 4);
    END
END^

/* Moves what a payable ('AP') or receivable ('AR') has been paid by IDELTA. IREQUIRED: the line counts
   for the header from now on, which must exist; a header already gone (deleted with its lines) is
   left alone when a line gives back. Paying beyond the amount is refused by the header's trigger. */
CREATE OR ALTER PROCEDURE LEDGER_PAID_ADD (IKIND VARCHAR(2), IKEYNO VARCHAR(15), IDELTA DOUBLE PRECISION,
                                          IREQUIRED BOOLEAN)
AS
DECLARE VARIABLE n INTEGER;
BEGIN
    n = 0;
    IF (IKIND = 'AP') THEN
    BEGIN
        UPDATE APH SET PAIDAMT = COALESCE(PAIDAMT, 0) + :IDELTA WHERE KEYNO = :IKEYNO;
        n = ROW_COUNT;
    END
    ELSE
    BEGIN
        UPDATE ARH SET PAIDAMT = COALESCE(PAIDAMT, 0) + :IDELTA WHERE KEYNO = :IKEYNO;
        n = ROW_COUNT;
    END
    IF (n = 0 AND IREQUIRED) THEN
        EXCEPTION E_LEDGER_INVALID '错误:' || IIF(IKIND = 'AP', '应付帐', '应收帐') || ' [' || COALESCE(IKEYNO, '')
            || '] 的表头不存在,不能保存明细 !';
END^

/* A payment ('AP', APL) or receipt ('AR', ARL) line inserted (no old key), deleted (no new key) or
   changed: what the old line counted is given back and what the new one counts is taken, on its
   account and on its header. A line counts its PAIDAMT unless it is cancelled (STATUS 'X'). A payment
   takes from its account, a receipt puts into it. */
CREATE OR ALTER PROCEDURE MONEY_LINE_CHANGED (IKIND VARCHAR(2), IOLDKEYNO VARCHAR(15), IOLDACCNO VARCHAR(60),
                                             IOLDAMT DOUBLE PRECISION, INEWKEYNO VARCHAR(15),
                                             INEWACCNO VARCHAR(60), INEWAMT DOUBLE PRECISION)
AS
DECLARE VARIABLE sign SMALLINT;
DECLARE VARIABLE bal DOUBLE PRECISION;
BEGIN
    sign = IIF(IKIND = 'AP', -1, 1);
    IOLDAMT = COALESCE(IOLDAMT, 0);
    INEWAMT = COALESCE(INEWAMT, 0);

    IF (IOLDKEYNO IS NOT NULL AND INEWKEYNO IS NOT NULL AND IOLDACCNO IS NOT DISTINCT FROM INEWACCNO) THEN
    BEGIN
        IF (INEWAMT <> IOLDAMT) THEN
            EXECUTE PROCEDURE CASH_MOVE(NULL, :INEWACCNO, :sign * (:INEWAMT - :IOLDAMT), :IKIND,
                                        :INEWAMT > :IOLDAMT)
                RETURNING_VALUES :bal;
    END
    ELSE
    BEGIN
        IF (IOLDKEYNO IS NOT NULL AND IOLDAMT <> 0) THEN
            EXECUTE PROCEDURE CASH_MOVE(NULL, :IOLDACCNO, -:sign * :IOLDAMT, :IKIND, FALSE)
                RETURNING_VALUES :bal;
        IF (INEWKEYNO IS NOT NULL) THEN
            EXECUTE PROCEDURE CASH_MOVE(NULL, :INEWACCNO, :sign * :INEWAMT, :IKIND, TRUE)
                RETURNING_VALUES :bal;
    END

    IF (IOLDKEYNO IS NOT DISTINCT FROM INEWKEYNO) THEN
    BEGIN
        IF (INEWAMT <> IOLDAMT) THEN
            EXECUTE PROCEDURE LEDGER_PAID_ADD(:IKIND, :INEWKEYNO, :INEWAMT - :IOLDAMT, TRUE);
    END
    ELSE
    BEGIN
        IF (IOLDKEYNO IS NOT NULL AND IOLDAMT <> 0) THEN
            EXECUTE PROCEDURE LEDGER_PAID_ADD(:IKIND, :IOLDKEYNO, -:IOLDAMT, FALSE);
        IF (INEWKEYNO IS NOT NULL) THEN
            EXECUTE PROCEDURE LEDGER_PAID_ADD(:IKIND, :INEWKEYNO, :INEWAMT, TRUE);
    END
END^

/* What a payment or receipt line counts: its amount, or nothing while it is cancelled. */
CREATE OR ALTER FUNCTION MONEY_LINE_AMOUNT (IAMOUNT DOUBLE PRECISION, ISTATUS VARCHAR(1))
RETURNS DOUBLE PRECISION
AS
BEGIN
    RETURN IIF(ISTATUS IS NOT DISTINCT FROM 'X', 0, COALESCE(IAMOUNT, 0));
END^

/* ---- Cash accounts ---- */

/* An account's number is required and unique; it stays while payments or receipts name it. The
   balance is the movements', never the client's: a new account starts at 0. */
CREATE OR ALTER TRIGGER CASHH_BIU FOR CASHH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (COALESCE(TRIM(NEW.ACCNO), '') = '') THEN
        EXCEPTION E_CASH_REFUSED '帐号不能为空!';
    /* Looked up only when the number is new: a balance moving must not search. */
    IF (INSERTING OR NEW.ACCNO IS DISTINCT FROM OLD.ACCNO) THEN
    BEGIN
        IF (EXISTS (SELECT 1 FROM CASHH WHERE ACCNO = NEW.ACCNO AND KEYNO <> NEW.KEYNO)) THEN
            EXCEPTION E_CASH_REFUSED '帐号 [' || NEW.ACCNO || '] 已经存在,不能重复 !';
        IF (UPDATING) THEN
            IF (EXISTS (SELECT 1 FROM APL WHERE FROMACCNO = OLD.ACCNO)
                OR EXISTS (SELECT 1 FROM ARL WHERE FROMACCNO = OLD.ACCNO)) THEN
                EXCEPTION E_CASH_REFUSED '错误:账户 [ ' || OLD.ACCNO || ' ] 已有付款或收款记录,账户编号不能修改 !';
    END
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.AMOUNT, OLD.AMOUNT) RETURNING_VALUES NEW.AMOUNT;
END^

/* An account that movements, payments or receipts name keeps them: it is not deleted. */
CREATE OR ALTER TRIGGER CASHH_BD FOR CASHH
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (EXISTS (SELECT 1 FROM APL WHERE FROMACCNO = OLD.ACCNO)
        OR EXISTS (SELECT 1 FROM ARL WHERE FROMACCNO = OLD.ACCNO)) THEN
        EXCEPTION E_CASH_REFUSED '错误:账户 [ ' || OLD.ACCNO || ' ] 已有付款或收款记录,不能删除 !';
    IF (EXISTS (SELECT 1 FROM CASHL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_CASH_REFUSED '错误:账户 [ ' || OLD.ACCNO || ' ] 已有发生金额记录,不能删除 !';
END^

/* A new movement moves its account and keeps the balance after it. */
CREATE OR ALTER TRIGGER CASHL_BI FOR CASHL
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    NEW.AMOUNT = COALESCE(NEW.AMOUNT, 0);
    EXECUTE PROCEDURE CASH_MOVE(NEW.KEYNO, NULL, NEW.AMOUNT, 'CASH', FALSE) RETURNING_VALUES NEW.BALAMT;
END^

/* A stored movement keeps its account, amount and balance; only its other columns may be corrected. */
CREATE OR ALTER TRIGGER CASHL_BU FOR CASHL
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
    NEW.KEYNO = OLD.KEYNO;
    NEW.AMOUNT = OLD.AMOUNT;
    NEW.BALAMT = OLD.BALAMT;
END^

CREATE OR ALTER TRIGGER CASHL_BD FOR CASHL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    EXCEPTION E_CASH_REFUSED '错误:发生金额一但保存就不能修改删除,只能通过新增正负数来平衡账户余额 !';
END^

/* What a payable (KIND 'AP') or receivable ('AR') header keeps, whoever writes it. One made by a goods
   receipt (SI...) or a delivery (SO...) changes only with that document, whose procedures mark its number
   ('LEDGER'); a typed one never takes such a source, and a document has one; a typed one's amount is not negative; what was paid is never more than the amount. */
CREATE OR ALTER PROCEDURE LEDGER_HEADER_GUARD (KIND VARCHAR(2), IUPDATING BOOLEAN, IKEYNO VARCHAR(15),
    OLDSOURCENO VARCHAR(15), NEWSOURCENO VARCHAR(15), OLDSTATUS VARCHAR(1), NEWSTATUS VARCHAR(1),
    OLDAMOUNT DOUBLE PRECISION, NEWAMOUNT DOUBLE PRECISION, OLDPARTY VARCHAR(15), NEWPARTY VARCHAR(15),
    OLDPARTYNAME VARCHAR(120), NEWPARTYNAME VARCHAR(120), NEWPAIDAMT DOUBLE PRECISION)
AS
DECLARE SOURCEKIND VARCHAR(2) = 'SI';
DECLARE SOURCENAME VARCHAR(10) = '进货单';
DECLARE LEDGERNAME VARCHAR(10) = '应付帐';
DECLARE AMOUNTNAME VARCHAR(10) = '应付金额';
DECLARE PAIDNAME VARCHAR(10) = '已付金额';
BEGIN
    IF (KIND = 'AR') THEN
    BEGIN
        SOURCEKIND = 'SO';
        SOURCENAME = '出货单';
        LEDGERNAME = '应收帐';
        AMOUNTNAME = '应收金额';
        PAIDNAME = '实收金额';
    END
    IF (NOT POSTING_MARKED('LEDGER', IIF(IUPDATING, OLDSOURCENO, NEWSOURCENO))) THEN
    BEGIN
        IF (IUPDATING AND OLDSOURCENO STARTING WITH SOURCEKIND
            AND (COALESCE(NEWSTATUS, 'O') <> COALESCE(OLDSTATUS, 'O')
                 OR ABS(COALESCE(NEWAMOUNT, 0) - COALESCE(OLDAMOUNT, 0)) > QTY_TOL()
                 OR NEWPARTY IS DISTINCT FROM OLDPARTY
                 OR NEWPARTYNAME IS DISTINCT FROM OLDPARTYNAME
                 OR NEWSOURCENO IS DISTINCT FROM OLDSOURCENO)) THEN
            EXCEPTION E_LEDGER_INVALID '错误:此' || LEDGERNAME || '由' || SOURCENAME || ' [ ' || OLDSOURCENO
                || ' ] 产生,不能单独删除或作废 !';
        IF (NEWSOURCENO STARTING WITH SOURCEKIND AND NEWSOURCENO IS DISTINCT FROM OLDSOURCENO) THEN
            EXCEPTION E_LEDGER_INVALID '错误:' || LEDGERNAME || '的来源单号 [ ' || NEWSOURCENO || ' ] 是'
                || SOURCENAME || '的编号,只能由' || SOURCENAME || '产生 !';
        IF (COALESCE(NEWAMOUNT, 0) < -QTY_TOL()) THEN
            EXCEPTION E_LEDGER_INVALID '错误:' || AMOUNTNAME || '不能小于0 !';
    END
    ELSE IF (NEWSOURCENO STARTING WITH SOURCEKIND AND COALESCE(NEWSTATUS, 'O') <> 'X'
             AND ((KIND = 'AP' AND EXISTS (SELECT 1 FROM APH WHERE SOURCENO = :NEWSOURCENO AND KEYNO <> :IKEYNO
                                                  AND COALESCE(STATUS, 'O') <> 'X'))
                  OR (KIND = 'AR' AND EXISTS (SELECT 1 FROM ARH WHERE SOURCENO = :NEWSOURCENO
                                                     AND KEYNO <> :IKEYNO AND COALESCE(STATUS, 'O') <> 'X')))) THEN
        EXCEPTION E_LEDGER_INVALID '错误:' || SOURCENAME || ' [ ' || NEWSOURCENO || ' ] 已有' || LEDGERNAME || ',不能重复 !';
    IF (COALESCE(NEWPAIDAMT, 0) - COALESCE(NEWAMOUNT, 0) > QTY_TOL()) THEN
        EXCEPTION E_LEDGER_INVALID '错误:' || PAIDNAME || '不能大于' || AMOUNTNAME || ' !';
END^

/* ---- Payables ---- */

/* What was paid is the payment lines'. A typed payable's amount is not negative; a payable made by a
   goods receipt keeps what the receipt gives it. */
CREATE OR ALTER TRIGGER APH_BIU FOR APH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.PAIDAMT, OLD.PAIDAMT) RETURNING_VALUES NEW.PAIDAMT;
    EXECUTE PROCEDURE LEDGER_HEADER_GUARD('AP', UPDATING, NEW.KEYNO, OLD.SOURCENO, NEW.SOURCENO, OLD.STATUS, NEW.STATUS,
        OLD.AMOUNT, NEW.AMOUNT, OLD.VENDORID, NEW.VENDORID, OLD.VENDORCNAME, NEW.VENDORCNAME, NEW.PAIDAMT);
END^

CREATE OR ALTER TRIGGER APH_BD FOR APH
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (OLD.SOURCENO STARTING WITH 'SI' AND NOT POSTING_MARKED('LEDGER', OLD.SOURCENO)) THEN
        EXCEPTION E_LEDGER_INVALID '错误:此应付帐由进货单 [ ' || OLD.SOURCENO || ' ] 产生,不能单独删除或作废 !';
END^

/* A deleted payable takes its payments with it, which gives their amounts back to their accounts. */
CREATE OR ALTER TRIGGER APH_AD FOR APH
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM APL WHERE KEYNO = OLD.KEYNO;
END^

/* A payment's amount is not negative; a line always has its own key. */
CREATE OR ALTER TRIGGER APL_BIU FOR APL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (COALESCE(NEW.PAIDAMT, 0) < -QTY_TOL()) THEN
        EXCEPTION E_LEDGER_INVALID '错误:付款金额不能小于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
END^

CREATE OR ALTER TRIGGER APL_AIUD FOR APL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AP', NULL, NULL, NULL, NEW.KEYNO, NEW.FROMACCNO,
                                             MONEY_LINE_AMOUNT(NEW.PAIDAMT, NEW.STATUS));
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AP', OLD.KEYNO, OLD.FROMACCNO,
                                             MONEY_LINE_AMOUNT(OLD.PAIDAMT, OLD.STATUS), NULL, NULL, NULL);
    ELSE
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AP', OLD.KEYNO, OLD.FROMACCNO,
                                             MONEY_LINE_AMOUNT(OLD.PAIDAMT, OLD.STATUS), NEW.KEYNO,
                                             NEW.FROMACCNO, MONEY_LINE_AMOUNT(NEW.PAIDAMT, NEW.STATUS));
END^

/* ---- Receivables ---- */

CREATE OR ALTER TRIGGER ARH_BIU FOR ARH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.PAIDAMT, OLD.PAIDAMT) RETURNING_VALUES NEW.PAIDAMT;
    EXECUTE PROCEDURE LEDGER_HEADER_GUARD('AR', UPDATING, NEW.KEYNO, OLD.SOURCENO, NEW.SOURCENO, OLD.STATUS, NEW.STATUS,
        OLD.AMOUNT, NEW.AMOUNT, OLD.CUSTID, NEW.CUSTID, OLD.CUSTCNAME, NEW.CUSTCNAME, NEW.PAIDAMT);
END^

CREATE OR ALTER TRIGGER ARH_BD FOR ARH
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (OLD.SOURCENO STARTING WITH 'SO' AND NOT POSTING_MARKED('LEDGER', OLD.SOURCENO)) THEN
        EXCEPTION E_LEDGER_INVALID '错误:此应收帐由出货单 [ ' || OLD.SOURCENO || ' ] 产生,不能单独删除或作废 !';
END^

/* A deleted receivable takes its receipts with it, out of their accounts again (refused when an
   account no longer holds them). */
CREATE OR ALTER TRIGGER ARH_AD FOR ARH
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM ARL WHERE KEYNO = OLD.KEYNO;
END^

CREATE OR ALTER TRIGGER ARL_BIU FOR ARL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (COALESCE(NEW.PAIDAMT, 0) < -QTY_TOL()) THEN
        EXCEPTION E_LEDGER_INVALID '错误:收款金额不能小于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
END^

CREATE OR ALTER TRIGGER ARL_AIUD FOR ARL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AR', NULL, NULL, NULL, NEW.KEYNO, NEW.FROMACCNO,
                                             MONEY_LINE_AMOUNT(NEW.PAIDAMT, NEW.STATUS));
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AR', OLD.KEYNO, OLD.FROMACCNO,
                                             MONEY_LINE_AMOUNT(OLD.PAIDAMT, OLD.STATUS), NULL, NULL, NULL);
    ELSE
        EXECUTE PROCEDURE MONEY_LINE_CHANGED('AR', OLD.KEYNO, OLD.FROMACCNO,
                                             MONEY_LINE_AMOUNT(OLD.PAIDAMT, OLD.STATUS), NEW.KEYNO,
                                             NEW.FROMACCNO, MONEY_LINE_AMOUNT(NEW.PAIDAMT, NEW.STATUS));
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD CASHH
LINES CASHL
@end */

/* @expand header_key
HEAD APH
LINES APL
@end */

/* @expand header_key
HEAD ARH
LINES ARL
@end */

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON APH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, AMOUNT, REMARK, SOURCENO, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON APH TO WOLAN;
GRANT SELECT, INSERT, UPDATE, DELETE ON APL TO WOLAN;
GRANT SELECT, INSERT, DELETE ON ARH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, AMOUNT, REMARK, SOURCENO, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON ARH TO WOLAN;
GRANT SELECT, INSERT, UPDATE, DELETE ON ARL TO WOLAN;
GRANT SELECT, INSERT, DELETE ON CASHH TO WOLAN;
GRANT UPDATE (KEYNO, ACCNO, ACCGLR, ACCKHR, ACCKHBANK, ACCKHDATE, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF,
    LASTUPDATE, LASTSTAFF) ON CASHH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON CASHL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, BOOKDATE, VUSENAME, VINVOICENO, VREFNO, REASON, REMARK, STATUS, FIRSTUPDATE,
    FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON CASHL TO WOLAN;
GRANT USAGE ON EXCEPTION E_CASH_REFUSED TO WOLAN;
GRANT EXECUTE ON FUNCTION MONEY_TEXT TO WOLAN;
GRANT EXECUTE ON FUNCTION MONEY_LINE_AMOUNT TO WOLAN;
GRANT UPDATE ON CASHH TO PROCEDURE CASH_MOVE;
GRANT UPDATE ON APH TO PROCEDURE LEDGER_PAID_ADD;
GRANT UPDATE ON ARH TO PROCEDURE LEDGER_PAID_ADD;
GRANT EXECUTE ON PROCEDURE CASH_MOVE TO PROCEDURE MONEY_LINE_CHANGED;
GRANT EXECUTE ON PROCEDURE LEDGER_PAID_ADD TO PROCEDURE MONEY_LINE_CHANGED;
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER CASHH_BIU;
GRANT EXECUTE ON PROCEDURE CASH_MOVE TO TRIGGER CASHL_BI;
GRANT EXECUTE ON PROCEDURE LEDGER_HEADER_GUARD TO TRIGGER APH_BIU;
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER APH_BIU;
GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER APL_BIU;
GRANT EXECUTE ON PROCEDURE MONEY_LINE_CHANGED TO TRIGGER APL_AIUD;
GRANT EXECUTE ON PROCEDURE LEDGER_HEADER_GUARD TO TRIGGER ARH_BIU;
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER ARH_BIU;
GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER ARL_BIU;
GRANT EXECUTE ON PROCEDURE MONEY_LINE_CHANGED TO TRIGGER ARL_AIUD;
