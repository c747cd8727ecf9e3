/* Sales deliveries (SALEH, SALEL) post themselves.

   A line of a valid delivery (STATUS other than 'X') is out of stock: CONSUME took its quantity from
   the receipt layers of its item and warehouse, first in, first out, with one SALEM row per layer
   (keyed by the line's KEYNO and ISEQ) and one negative ledger row each (SOURCENO = the line's
   SOURCENO); the delivered quantity (USEQTY) of the sales-order line named by its SOSOURCENO counts
   it. A shortage refuses the line and leaves nothing of it. Inserting, changing item, warehouse or
   quantity, deleting, cancelling and restoring only ever move a line between posted and not posted.
   A line's own USEQTY is its returned quantity, kept by the database; a line with returns is not
   taken back.

   Each valid delivery has one receivable (ARH) whose SOURCENO is the delivery's number (VTXNO,
   "SO..."), kept in step with the header as the payable of a goods receipt (140_procs_ledgers.sql).
   The delivery's line total (DTLSUMAMT) and total (ALLAMT) are the database's, as on the purchase
   order (200_po.sql), so the receivable always equals the lines plus the other charges. */

CREATE EXCEPTION E_SALE_INVALID 'Invalid sales delivery';

CREATE UNIQUE INDEX UX_SALEH_VTXNO ON SALEH (VTXNO);
/* The ledger rows of a line are found by its key, which names exactly one delivery line. */
CREATE UNIQUE INDEX UX_SALEL_SOURCENO ON SALEL (SOURCENO);

SET TERM ^ ;

/* Raises (or with a negative quantity lowers) the delivered quantity of a sales-order line. */
CREATE OR ALTER PROCEDURE SALE_SO_DELIVERED (ISOSOURCENO VARCHAR(15), IQTY DOUBLE PRECISION)
AS
BEGIN
    IF (COALESCE(TRIM(ISOSOURCENO), '') = '' OR ABS(COALESCE(IQTY, 0)) <= QTY_TOL()) THEN
        EXIT;
    EXECUTE PROCEDURE SOURCE_COUNTER_ADD('SOL', :ISOSOURCENO, :IQTY);
END^

/* Posts one delivery line, unless its delivery is cancelled. The header must be stored first: the
   line takes its date, customer and number from it. */
CREATE OR ALTER PROCEDURE SALE_POST_LINE (IKEYNO VARCHAR(15), IISEQ INTEGER, IITEMNO VARCHAR(15),
                                         IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION, ISOURCENO VARCHAR(15),
                                         ISOSOURCENO VARCHAR(15), ISTAFF VARCHAR(10))
/* @expand consume_line_post
HEAD SALEH
PARTY CUSTID
PREFIX SO
INVALID E_SALE_INVALID
KIND 出货单
MOVES SALEM
@end */
    EXECUTE PROCEDURE SALE_SO_DELIVERED(:ISOSOURCENO, ROUND(:IQTY, 4));
END^

/* Gives one delivery line back to stock and to its sales-order line. */
CREATE OR ALTER PROCEDURE SALE_UNPOST_LINE (IKEYNO VARCHAR(15), IISEQ INTEGER, ISOURCENO VARCHAR(15),
                                           ISOSOURCENO VARCHAR(15), ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE q DOUBLE PRECISION;
BEGIN
    EXECUTE PROCEDURE UNCONSUME('SALEM', :IKEYNO, :IISEQ, :ISOURCENO, :ISTAFF) RETURNING_VALUES :q;
    EXECUTE PROCEDURE SALE_SO_DELIVERED(:ISOSOURCENO, -:q);
END^

/* A new or changed line: quantity rounded and positive, its own key drawn when the caller sent
   none; the returned quantity is the database's, whatever the caller sent. A stored line keeps the
   order line it was imported from (see STOCKINL_BIU). */
CREATE OR ALTER TRIGGER SALEL_BIU FOR SALEL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (UPDATING AND COALESCE(TRIM(NEW.SOSOURCENO), '') <> COALESCE(TRIM(OLD.SOSOURCENO), '')) THEN
        EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的订单来源 ['
            || COALESCE(TRIM(OLD.SOSOURCENO), '') || '] 不能修改 !';
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的出货数量必须大于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.USEQTY, OLD.USEQTY) RETURNING_VALUES NEW.USEQTY;
END^

/* A new line is posted; a changed item, warehouse, quantity, order line or key takes the line back
   and posts it anew; price, remark and the other columns post nothing. */
CREATE OR ALTER TRIGGER SALEL_AIU FOR SALEL
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE staff VARCHAR(10);
BEGIN
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);
    IF (UPDATING) THEN
    BEGIN
        IF (NEW.KEYNO IS NOT DISTINCT FROM OLD.KEYNO AND NEW.ISEQ IS NOT DISTINCT FROM OLD.ISEQ
            AND NEW.ITEMNO IS NOT DISTINCT FROM OLD.ITEMNO AND NEW.WHVNO IS NOT DISTINCT FROM OLD.WHVNO
            AND NEW.QTY IS NOT DISTINCT FROM OLD.QTY AND NEW.SOURCENO IS NOT DISTINCT FROM OLD.SOURCENO
            AND NEW.SOSOURCENO IS NOT DISTINCT FROM OLD.SOSOURCENO) THEN
            EXIT;
        IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
            EXCEPTION E_STOCK_USED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的退货数量='
                || STOCK_NUM_TEXT(OLD.USEQTY) || ' ,不能修改物品,仓库或数量 !';
        EXECUTE PROCEDURE SALE_UNPOST_LINE(OLD.KEYNO, OLD.ISEQ, OLD.SOURCENO, OLD.SOSOURCENO, staff);
    END
    EXECUTE PROCEDURE SALE_POST_LINE(NEW.KEYNO, NEW.ISEQ, NEW.ITEMNO, NEW.WHVNO, NEW.QTY, NEW.SOURCENO,
                                     NEW.SOSOURCENO, staff);
END^

CREATE OR ALTER TRIGGER SALEL_BD FOR SALEL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '退货数量 >0 ,不能删除 !';
    EXECUTE PROCEDURE SALE_UNPOST_LINE(OLD.KEYNO, OLD.ISEQ, OLD.SOURCENO, OLD.SOSOURCENO,
                                       COALESCE(OLD.LASTSTAFF, OLD.FIRSTSTAFF));
END^

/* Cancelling ('X') gives every line back to stock and cancels the receivable; restoring takes the
   lines out of stock again (refused on a shortage) and restores the receivable; any other change
   keeps the receivable and the lines' ledger rows in step with the header. */
CREATE OR ALTER TRIGGER SALEH_AU FOR SALEH
ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE VARIABLE wasvalid SMALLINT;
DECLARE VARIABLE isvalid SMALLINT;
DECLARE VARIABLE staff VARCHAR(10);
DECLARE VARIABLE iseq INTEGER;
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE qty DOUBLE PRECISION;
DECLARE VARIABLE src VARCHAR(15);
DECLARE VARIABLE sosrc VARCHAR(15);
DECLARE VARIABLE returned DOUBLE PRECISION;
BEGIN
    wasvalid = IIF(COALESCE(OLD.STATUS, 'O') <> 'X', 1, 0);
    isvalid = IIF(COALESCE(NEW.STATUS, 'O') <> 'X', 1, 0);
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);

    IF (wasvalid = 1 AND isvalid = 0) THEN
    BEGIN
        EXECUTE PROCEDURE DOC_CHECK_UNPAID('AR', '出货单', OLD.VTXNO, '作废');
        FOR SELECT ISEQ, ITEMNO, SOURCENO, SOSOURCENO, USEQTY FROM SALEL WHERE KEYNO = OLD.KEYNO
              INTO :iseq, :item, :src, :sosrc, :returned DO
        BEGIN
            IF (COALESCE(returned, 0) > QTY_TOL()) THEN
                EXCEPTION E_STOCK_USED '错误:出货单 [' || OLD.VTXNO || '] 的物品 [' || item || '] 退货数量='
                    || STOCK_NUM_TEXT(returned) || ' ,不能作废 !';
            EXECUTE PROCEDURE SALE_UNPOST_LINE(OLD.KEYNO, :iseq, :src, :sosrc, :staff);
        END
        EXECUTE PROCEDURE DOC_SET_LEDGER('AR', '出货单', OLD.VTXNO, NEW.VTXNO, NEW.BOOKDATE, NEW.CUSTID,
                                         NEW.CUSTCNAME, NEW.ALLAMT, 'X', staff);
        EXIT;
    END

    IF (isvalid = 0) THEN
        EXIT;

    EXECUTE PROCEDURE DOC_SET_LEDGER('AR', '出货单', OLD.VTXNO, NEW.VTXNO, NEW.BOOKDATE, NEW.CUSTID,
                                     NEW.CUSTCNAME, NEW.ALLAMT, 'O', staff);

    IF (wasvalid = 0) THEN
    BEGIN
        FOR SELECT ISEQ, ITEMNO, WHVNO, QTY, SOURCENO, SOSOURCENO FROM SALEL WHERE KEYNO = NEW.KEYNO
              ORDER BY ISEQ
              INTO :iseq, :item, :wh, :qty, :src, :sosrc DO
            EXECUTE PROCEDURE SALE_POST_LINE(NEW.KEYNO, :iseq, :item, :wh, :qty, :src, :sosrc, :staff);
        EXIT;
    END

    /* The lines' ledger rows carry the delivery's date, customer and number. */
    IF (NEW.BOOKDATE IS DISTINCT FROM OLD.BOOKDATE OR NEW.CUSTID IS DISTINCT FROM OLD.CUSTID
        OR NEW.VTXNO IS DISTINCT FROM OLD.VTXNO) THEN
        FOR SELECT SOURCENO FROM SALEL WHERE KEYNO = NEW.KEYNO INTO :src DO
            UPDATE WHL SET BOOKDATE = NEW.BOOKDATE, VENDORCUSTID = NEW.CUSTID, REMARK = NEW.VTXNO
             WHERE SOURCENO = :src AND ORIGIN = 'SALEM' AND QTY < 0;
END^

/* @expand ledger_document
HEAD SALEH
LINES SALEL
LEDGER AR
KIND 出货单
PARTY CUSTID
PARTY_NAME CUSTCNAME
@end */

/* @expand document_totals
HEAD SALEH
LINES SALEL
@end */

/* The open lines of a customer's valid sales orders, for the delivery's order picker: one row per
   line with something left to deliver, oldest order first. The proposed stock row is the order
   line's own warehouse when it holds the item, else the warehouse that holds most of it;
   OENABLEQTY is what can be delivered now (the smaller of what is left and what that row holds). */
CREATE OR ALTER PROCEDURE SP_SELSO (ICUSTID VARCHAR(15))
RETURNS (OVTXNO VARCHAR(15), OBOOKDATE TIMESTAMP, OITEMNO VARCHAR(15), OITEMCNAME VARCHAR(120),
         OGUIGE VARCHAR(60), OQTY DOUBLE PRECISION, OUSEQTY DOUBLE PRECISION, OQTYCHA DOUBLE PRECISION,
         OWHHQTY DOUBLE PRECISION, OENABLEQTY DOUBLE PRECISION, OWHUNITNO VARCHAR(15),
         OUNITCNAME VARCHAR(60), OUNITPRICE DOUBLE PRECISION, OWHVNO VARCHAR(15), OWHCNAME VARCHAR(60),
         OHETONGNO VARCHAR(50), OSOSOURCENO VARCHAR(15), OYWUSER VARCHAR(60), OWHHKEYNO VARCHAR(15))
AS
DECLARE VARIABLE linewh VARCHAR(15);
BEGIN
    FOR SELECT h.VTXNO, h.BOOKDATE, l.ITEMNO, l.ITEMCNAME, l.GUIGE, COALESCE(l.QTY, 0),
               COALESCE(l.USEQTY, 0), COALESCE(NULLIF(TRIM(l.WHUNITNO), ''), b.UNITVNO),
               COALESCE(l.UNITPRICE, 0), l.WHVNO, l.HETONGNO, l.SOURCENO, l.YWUSER, b.UNITCNAME
          FROM SOH h
          JOIN SOL l ON l.KEYNO = h.KEYNO
          LEFT JOIN QXITEM b ON b.ITEMNO = l.ITEMNO
         WHERE h.CUSTID = :ICUSTID AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(l.QTY, 0) - COALESCE(l.USEQTY, 0) > QTY_TOL()
         ORDER BY h.BOOKDATE, h.VTXNO, l.ISEQ
          INTO :OVTXNO, :OBOOKDATE, :OITEMNO, :OITEMCNAME, :OGUIGE, :OQTY, :OUSEQTY, :OWHUNITNO,
               :OUNITPRICE, :linewh, :OHETONGNO, :OSOSOURCENO, :OYWUSER, :OUNITCNAME DO
    BEGIN
        OQTYCHA = ROUND(OQTY - OUSEQTY, 4);
        OWHHKEYNO = NULL;
        SELECT FIRST 1 KEYNO, WHVNO, QTY FROM WHH
         WHERE ITEMNO = :OITEMNO AND QTY > QTY_TOL()
         ORDER BY IIF(WHVNO = :linewh, 0, 1), QTY DESC, WHVNO
          INTO :OWHHKEYNO, :OWHVNO, :OWHHQTY;
        IF (OWHHKEYNO IS NULL) THEN
        BEGIN
            OWHHKEYNO = '';
            OWHVNO = linewh;
            OWHHQTY = 0;
        END
        OWHHQTY = ROUND(COALESCE(OWHHQTY, 0), 4);
        OENABLEQTY = IIF(OQTYCHA < OWHHQTY, OQTYCHA, OWHHQTY);
        OWHCNAME = (SELECT FIRST 1 CNAME FROM QXTYPEL WHERE KEYNO = '60000000000306' AND VNO = :OWHVNO);
        OUNITCNAME = COALESCE((SELECT FIRST 1 CNAME FROM QXTYPEL WHERE KEYNO = '60000000000302'
                                AND VNO = :OWHUNITNO), OUNITCNAME);
        SUSPEND;
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD SALEH
LINES SALEL
@end */

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON SALEH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, OTAMT, PAIDAMT, REMARK, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, SENDREN) ON SALEH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON SALEL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, UNITPRICE, AMOUNT, WHVNO, REMARK, SOURCENO, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, HETONGNO, HUIKOUAMT, GUIGE, WHUNITNO, WHCNAME, UNITQTY,
    UNITNO, UNITNAME, YWUSER, WHHKEYNO, SOVTXNO, SOSOURCENO) ON SALEL TO WOLAN;
GRANT USAGE ON EXCEPTION E_SALE_INVALID TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SELSO TO WOLAN;
GRANT EXECUTE ON PROCEDURE SOURCE_COUNTER_ADD TO PROCEDURE SALE_SO_DELIVERED;
GRANT EXECUTE ON PROCEDURE CONSUME TO PROCEDURE SALE_POST_LINE;
GRANT EXECUTE ON PROCEDURE SALE_SO_DELIVERED TO PROCEDURE SALE_POST_LINE;
GRANT EXECUTE ON PROCEDURE SALE_SO_DELIVERED TO PROCEDURE SALE_UNPOST_LINE;
GRANT EXECUTE ON PROCEDURE UNCONSUME TO PROCEDURE SALE_UNPOST_LINE;
GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER SALEL_BIU;
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER SALEL_BIU;
GRANT EXECUTE ON PROCEDURE SALE_POST_LINE TO TRIGGER SALEL_AIU;
GRANT EXECUTE ON PROCEDURE SALE_UNPOST_LINE TO TRIGGER SALEL_AIU;
GRANT EXECUTE ON PROCEDURE SALE_UNPOST_LINE TO TRIGGER SALEL_BD;
GRANT UPDATE ON WHL TO TRIGGER SALEH_AU;
GRANT EXECUTE ON PROCEDURE DOC_CHECK_UNPAID TO TRIGGER SALEH_AU;
GRANT EXECUTE ON PROCEDURE DOC_SET_LEDGER TO TRIGGER SALEH_AU;
GRANT EXECUTE ON PROCEDURE SALE_POST_LINE TO TRIGGER SALEH_AU;
GRANT EXECUTE ON PROCEDURE SALE_UNPOST_LINE TO TRIGGER SALEH_AU;
