/* Goods receipts (STOCKINH, STOCKINL) post themselves.

   A line of a valid receipt (STATUS other than 'X') is in stock: one receipt layer keyed by the
   line's WHLKEYNO (POST_IN), and the received quantity (USEQTY) of the purchase-order line named by
   its POSOURCENO counts it. A line is posted exactly while its layer exists, so inserting, changing,
   deleting, cancelling and restoring only ever move between those two states.

   Each valid receipt has one payable (APH) whose SOURCENO is the receipt's number (VTXNO, "SI..."):
   created with the header, kept at the receipt's total (ALLAMT), vendor and date whenever the header
   changes, cancelled and restored with it. The screen stores the header first and its lines after it
   in the same transaction and may store the header's total again after the lines; the payable
   follows the header each time, so at commit it matches the receipt.

   The receipt's line total (DTLSUMAMT) and total (ALLAMT) are the database's, as on the purchase
   order (200_po.sql): whatever the client sends, the header takes the sum of its lines' amounts plus
   its other charges, every change of a line's amount moves the header's, and the payable follows.

   Refusals raise an exception whose message the screen shows: a line or receipt whose stock is
   partly used cannot be lowered below the used quantity, deleted or cancelled; a receipt whose
   payable has payments cannot be cancelled or deleted, nor its total put below what was paid. */

CREATE EXCEPTION E_RECEIPT_INVALID 'Invalid goods receipt';

CREATE UNIQUE INDEX UX_STOCKINH_VTXNO ON STOCKINH (VTXNO);
/* A layer belongs to one receipt line, and an order or a later document names one line by its key. */
CREATE UNIQUE INDEX UX_STOCKINL_WHLKEYNO ON STOCKINL (WHLKEYNO);
CREATE UNIQUE INDEX UX_STOCKINL_SOURCENO ON STOCKINL (SOURCENO);

SET TERM ^ ;

/* Raises (or with a negative quantity lowers) the received quantity of a purchase-order line. */
CREATE OR ALTER PROCEDURE STOCKIN_PO_RECEIVED (IPOSOURCENO VARCHAR(15), IQTY DOUBLE PRECISION)
AS
BEGIN
    IF (COALESCE(TRIM(IPOSOURCENO), '') = '' OR ABS(COALESCE(IQTY, 0)) <= QTY_TOL()) THEN
        EXIT;
    EXECUTE PROCEDURE SOURCE_COUNTER_ADD('POL', :IPOSOURCENO, :IQTY);
END^

/* Posts one receipt line, unless its receipt is cancelled. The header must be stored first: the line
   takes its date, vendor and number from it. */
CREATE OR ALTER PROCEDURE STOCKIN_POST_LINE (IKEYNO VARCHAR(15), IITEMNO VARCHAR(15), IWHVNO VARCHAR(15),
                                            IQTY DOUBLE PRECISION, IUNITPRICE DOUBLE PRECISION,
                                            IWHLKEYNO VARCHAR(15), ISOURCENO VARCHAR(15),
                                            IPOSOURCENO VARCHAR(15), IENTRYTIME TIMESTAMP,
                                            ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE status VARCHAR(1);
DECLARE VARIABLE bookdate TIMESTAMP;
DECLARE VARIABLE vendorid VARCHAR(15);
DECLARE VARIABLE vtxno VARCHAR(15);
DECLARE VARIABLE prefixid VARCHAR(3);
BEGIN
    SELECT FIRST 1 COALESCE(STATUS, 'O'), BOOKDATE, VENDORID, VTXNO,
           COALESCE(NULLIF(TRIM(PREFIXID), ''), 'SI')
      FROM STOCKINH WHERE KEYNO = :IKEYNO
      INTO :status, :bookdate, :vendorid, :vtxno, :prefixid;
    IF (ROW_COUNT = 0) THEN
        EXCEPTION E_RECEIPT_INVALID '错误:进货单 [' || COALESCE(IKEYNO, '') || '] 的表头不存在,不能保存明细 !';
    IF (status = 'X') THEN
        EXIT;
    EXECUTE PROCEDURE POST_IN(:IITEMNO, :IWHVNO, :IQTY, :IUNITPRICE, :bookdate, :prefixid, :vendorid,
                              :IWHLKEYNO, :ISOURCENO, :vtxno, :IENTRYTIME, :ISTAFF, 'STOCKIN');
    EXECUTE PROCEDURE STOCKIN_PO_RECEIVED(:IPOSOURCENO, ROUND(:IQTY, 4));
END^

/* Takes one receipt line out of stock and gives its quantity back to the order line. */
CREATE OR ALTER PROCEDURE STOCKIN_UNPOST_LINE (IWHLKEYNO VARCHAR(15), IPOSOURCENO VARCHAR(15),
                                              ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE q DOUBLE PRECISION;
BEGIN
    EXECUTE PROCEDURE UNPOST_IN(:IWHLKEYNO, :ISTAFF, 'STOCKIN') RETURNING_VALUES :q;
    EXECUTE PROCEDURE STOCKIN_PO_RECEIVED(:IPOSOURCENO, -:q);
END^

/* A new or changed line: quantity rounded, refused when not positive; it draws its own keys when
   the caller sent none (the screen sends them). The used quantity is the layer's, whatever the
   caller sent (the screen may send back a value it read before later documents used more). A stored
   line keeps the order line it was imported from: pointed elsewhere, the order it came from would
   count it no more and could be received again in full. */
CREATE OR ALTER TRIGGER STOCKINL_BIU FOR STOCKINL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (UPDATING AND COALESCE(TRIM(NEW.POSOURCENO), '') <> COALESCE(TRIM(OLD.POSOURCENO), '')) THEN
        EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的订单来源 ['
            || COALESCE(TRIM(OLD.POSOURCENO), '') || '] 不能修改 !';
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的进货数量必须大于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.WHLKEYNO, OLD.WHLKEYNO) RETURNING_VALUES NEW.WHLKEYNO;
    IF (COALESCE(TRIM(NEW.SOURCENO), '') = '') THEN
        NEW.SOURCENO = NEW.WHLKEYNO;
    IF (INSERTING) THEN
        NEW.USEQTY = 0;
    ELSE
        NEW.USEQTY = COALESCE((SELECT USEQTY FROM WHM WHERE KEYNO = NEW.WHLKEYNO AND ORIGIN = 'STOCKIN'), 0);
END^

/* A new line is posted. A changed line follows its changes: quantity and price adjust the layer in
   place; another item, warehouse, layer key or receipt takes the layer out and posts it anew
   (refused while used). The order line's received quantity moves with the posted quantity. */
CREATE OR ALTER TRIGGER STOCKINL_AIU FOR STOCKINL
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE staff VARCHAR(10);
DECLARE VARIABLE oldqty DOUBLE PRECISION;
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);
    IF (INSERTING) THEN
    BEGIN
        EXECUTE PROCEDURE STOCKIN_POST_LINE(NEW.KEYNO, NEW.ITEMNO, NEW.WHVNO, NEW.QTY, NEW.UNITPRICE,
                                            NEW.WHLKEYNO, NEW.SOURCENO, NEW.POSOURCENO, NEW.FIRSTUPDATE,
                                            staff);
        EXIT;
    END

    /* Only the used quantity or text columns changed: nothing to post. */
    IF (NEW.KEYNO IS NOT DISTINCT FROM OLD.KEYNO AND NEW.WHLKEYNO IS NOT DISTINCT FROM OLD.WHLKEYNO
        AND NEW.ITEMNO IS NOT DISTINCT FROM OLD.ITEMNO AND NEW.WHVNO IS NOT DISTINCT FROM OLD.WHVNO
        AND NEW.QTY IS NOT DISTINCT FROM OLD.QTY AND NEW.UNITPRICE IS NOT DISTINCT FROM OLD.UNITPRICE
        AND NEW.POSOURCENO IS NOT DISTINCT FROM OLD.POSOURCENO) THEN
        EXIT;

    oldqty = NULL;
    SELECT INQTY FROM WHM WHERE KEYNO = OLD.WHLKEYNO AND ORIGIN = 'STOCKIN' INTO :oldqty;
    IF (oldqty IS NULL) THEN
    BEGIN
        /* Not posted: the receipt is cancelled (posting checks that again) or the layer never came. */
        IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO OR NEW.WHLKEYNO IS DISTINCT FROM OLD.WHLKEYNO) THEN
            EXECUTE PROCEDURE STOCKIN_POST_LINE(NEW.KEYNO, NEW.ITEMNO, NEW.WHVNO, NEW.QTY, NEW.UNITPRICE,
                                                NEW.WHLKEYNO, NEW.SOURCENO, NEW.POSOURCENO,
                                                NEW.FIRSTUPDATE, staff);
        EXIT;
    END

    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO OR NEW.WHLKEYNO IS DISTINCT FROM OLD.WHLKEYNO
        OR NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO) THEN
    BEGIN
        SELECT COALESCE(USEQTY, 0) FROM WHM WHERE KEYNO = OLD.WHLKEYNO AND ORIGIN = 'STOCKIN' INTO :used;
        IF (used > QTY_TOL()) THEN
            EXCEPTION E_STOCK_USED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的已用数量='
                || STOCK_NUM_TEXT(used) || ' ,不能修改物品或仓库 !';
        EXECUTE PROCEDURE STOCKIN_UNPOST_LINE(OLD.WHLKEYNO, OLD.POSOURCENO, staff);
        EXECUTE PROCEDURE STOCKIN_POST_LINE(NEW.KEYNO, NEW.ITEMNO, NEW.WHVNO, NEW.QTY, NEW.UNITPRICE,
                                            NEW.WHLKEYNO, NEW.SOURCENO, NEW.POSOURCENO, NEW.FIRSTUPDATE,
                                            staff);
        EXIT;
    END

    EXECUTE PROCEDURE ADJUST_IN(NEW.WHLKEYNO, NEW.QTY, NEW.UNITPRICE, staff, 'STOCKIN');
    IF (NEW.POSOURCENO IS NOT DISTINCT FROM OLD.POSOURCENO) THEN
        EXECUTE PROCEDURE STOCKIN_PO_RECEIVED(NEW.POSOURCENO, ROUND(NEW.QTY - :oldqty, 4));
    ELSE
    BEGIN
        EXECUTE PROCEDURE STOCKIN_PO_RECEIVED(OLD.POSOURCENO, -:oldqty);
        EXECUTE PROCEDURE STOCKIN_PO_RECEIVED(NEW.POSOURCENO, NEW.QTY);
    END
END^

CREATE OR ALTER TRIGGER STOCKINL_AD FOR STOCKINL
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    EXECUTE PROCEDURE STOCKIN_UNPOST_LINE(OLD.WHLKEYNO, OLD.POSOURCENO,
                                          COALESCE(OLD.LASTSTAFF, OLD.FIRSTSTAFF));
END^

/* Cancelling ('X') takes every line out of stock and cancels the payable; restoring posts the lines
   again and restores the payable; any other change keeps the payable and the posted rows in step
   with the header. */
CREATE OR ALTER TRIGGER STOCKINH_AU FOR STOCKINH
ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE VARIABLE wasvalid SMALLINT;
DECLARE VARIABLE isvalid SMALLINT;
DECLARE VARIABLE staff VARCHAR(10);
DECLARE VARIABLE lkey VARCHAR(15);
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE qty DOUBLE PRECISION;
DECLARE VARIABLE price DOUBLE PRECISION;
DECLARE VARIABLE src VARCHAR(15);
DECLARE VARIABLE posrc VARCHAR(15);
DECLARE VARIABLE entry TIMESTAMP;
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    wasvalid = IIF(COALESCE(OLD.STATUS, 'O') <> 'X', 1, 0);
    isvalid = IIF(COALESCE(NEW.STATUS, 'O') <> 'X', 1, 0);
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);

    IF (wasvalid = 1 AND isvalid = 0) THEN
    BEGIN
        EXECUTE PROCEDURE DOC_CHECK_UNPAID('AP', '进货单', OLD.VTXNO, '作废');
        FOR SELECT l.ITEMNO, m.USEQTY
              FROM STOCKINL l JOIN WHM m ON m.KEYNO = l.WHLKEYNO AND m.ORIGIN = 'STOCKIN'
             WHERE l.KEYNO = OLD.KEYNO AND m.USEQTY > QTY_TOL()
              INTO :item, :used DO
            EXCEPTION E_STOCK_USED '错误:进货单 [' || OLD.VTXNO || '] 的物品 [' || item || '] 已用数量='
                || STOCK_NUM_TEXT(used) || ' ,不能作废 !';
        FOR SELECT WHLKEYNO, POSOURCENO FROM STOCKINL WHERE KEYNO = OLD.KEYNO
              INTO :lkey, :posrc DO
            EXECUTE PROCEDURE STOCKIN_UNPOST_LINE(:lkey, :posrc, :staff);
        EXECUTE PROCEDURE DOC_SET_LEDGER('AP', '进货单', OLD.VTXNO, NEW.VTXNO, NEW.BOOKDATE, NEW.VENDORID,
                                         NEW.VENDORCNAME, NEW.ALLAMT, 'X', staff);
        EXIT;
    END

    IF (isvalid = 0) THEN
        EXIT;

    EXECUTE PROCEDURE DOC_SET_LEDGER('AP', '进货单', OLD.VTXNO, NEW.VTXNO, NEW.BOOKDATE, NEW.VENDORID,
                                     NEW.VENDORCNAME, NEW.ALLAMT, 'O', staff);

    IF (wasvalid = 0) THEN
    BEGIN
        FOR SELECT ITEMNO, WHVNO, QTY, UNITPRICE, WHLKEYNO, SOURCENO, POSOURCENO, FIRSTUPDATE
              FROM STOCKINL WHERE KEYNO = NEW.KEYNO ORDER BY ISEQ
              INTO :item, :wh, :qty, :price, :lkey, :src, :posrc, :entry DO
            EXECUTE PROCEDURE STOCKIN_POST_LINE(NEW.KEYNO, :item, :wh, :qty, :price, :lkey, :src, :posrc,
                                                :entry, :staff);
        EXIT;
    END

    /* The lines' layers and ledger rows carry the receipt's date, vendor and number. */
    IF (NEW.BOOKDATE IS DISTINCT FROM OLD.BOOKDATE OR NEW.VENDORID IS DISTINCT FROM OLD.VENDORID
        OR NEW.VTXNO IS DISTINCT FROM OLD.VTXNO) THEN
        FOR SELECT WHLKEYNO FROM STOCKINL WHERE KEYNO = NEW.KEYNO INTO :lkey DO
        BEGIN
            UPDATE WHM SET BOOKDATE = NEW.BOOKDATE, VENDORID = NEW.VENDORID
             WHERE KEYNO = :lkey AND ORIGIN = 'STOCKIN';
            UPDATE WHL SET BOOKDATE = NEW.BOOKDATE, VENDORCUSTID = NEW.VENDORID, REMARK = NEW.VTXNO
             WHERE KEYNO = :lkey AND ORIGIN = 'STOCKIN';
        END
END^

/* @expand ledger_document
HEAD STOCKINH
LINES STOCKINL
LEDGER AP
KIND 进货单
PARTY VENDORID
PARTY_NAME VENDORCNAME
@end */

/* @expand document_totals
HEAD STOCKINH
LINES STOCKINL
@end */

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD STOCKINH
LINES STOCKINL
@end */

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON STOCKINH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, PAIDAMT, REMARK, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON STOCKINH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON STOCKINL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, PICI, UNITQTY, UNITNO,
    UNITNAME, QTY, UNITPRICE, AMOUNT, PRODDATE, ENDDATE, BUYUSER, SOURCENO, WHLKEYNO, REMARK, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, POVTXNO, POSOURCENO) ON STOCKINL TO WOLAN;
GRANT USAGE ON EXCEPTION E_RECEIPT_INVALID TO WOLAN;
GRANT EXECUTE ON PROCEDURE SOURCE_COUNTER_ADD TO PROCEDURE STOCKIN_PO_RECEIVED;
GRANT EXECUTE ON PROCEDURE POST_IN TO PROCEDURE STOCKIN_POST_LINE;
GRANT EXECUTE ON PROCEDURE STOCKIN_PO_RECEIVED TO PROCEDURE STOCKIN_POST_LINE;
GRANT EXECUTE ON PROCEDURE STOCKIN_PO_RECEIVED TO PROCEDURE STOCKIN_UNPOST_LINE;
GRANT EXECUTE ON PROCEDURE UNPOST_IN TO PROCEDURE STOCKIN_UNPOST_LINE;
GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER STOCKINL_BIU;
GRANT EXECUTE ON PROCEDURE ADJUST_IN TO TRIGGER STOCKINL_AIU;
GRANT EXECUTE ON PROCEDURE STOCKIN_POST_LINE TO TRIGGER STOCKINL_AIU;
GRANT EXECUTE ON PROCEDURE STOCKIN_PO_RECEIVED TO TRIGGER STOCKINL_AIU;
GRANT EXECUTE ON PROCEDURE STOCKIN_UNPOST_LINE TO TRIGGER STOCKINL_AIU;
GRANT EXECUTE ON PROCEDURE STOCKIN_UNPOST_LINE TO TRIGGER STOCKINL_AD;
GRANT UPDATE ON WHL TO TRIGGER STOCKINH_AU;
GRANT UPDATE ON WHM TO TRIGGER STOCKINH_AU;
GRANT EXECUTE ON PROCEDURE DOC_CHECK_UNPAID TO TRIGGER STOCKINH_AU;
GRANT EXECUTE ON PROCEDURE DOC_SET_LEDGER TO TRIGGER STOCKINH_AU;
GRANT EXECUTE ON PROCEDURE STOCKIN_POST_LINE TO TRIGGER STOCKINH_AU;
GRANT EXECUTE ON PROCEDURE STOCKIN_UNPOST_LINE TO TRIGGER STOCKINH_AU;
