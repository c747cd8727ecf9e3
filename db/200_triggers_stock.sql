/* Incoming stock: on-hand rows (WHH), ledger rows (WHL) and receipt layers (WHM).

   Every document that brings goods in posts one receipt layer per line through POST_IN, keyed by a
   key of its own line (the receipt line's WHLKEYNO): the layer (WHM.KEYNO) and its incoming ledger
   row (WHL.KEYNO) share that key, and the ledger row names the layer in KSSOURCENO as well, so that
   every movement of a layer can be found by KSSOURCENO. ADJUST_IN changes a posted layer, UNPOST_IN
   takes it back out; a layer that is partly used can be neither lowered below its used quantity nor
   removed.

   Documents that take goods out consume layers first in, first out: the open layers of an item and
   warehouse (CHAQTY above the tolerance) in the order FIRSTUPDATE, BOOKDATE, KEYNO (index
   IX_WHM_FIFO). A consumer raises WHM.USEQTY and writes its own outgoing ledger row with KSSOURCENO =
   the layer's KEYNO; CHAQTY follows USEQTY here, and the receipt line that made the layer follows as
   well (its USEQTY is what the receipt screen guards with).

   Quantities are stored rounded to 4 decimals; comparisons allow the tolerance 0.0000999. */

CREATE EXCEPTION E_STOCK_INVALID 'Invalid stock movement';
CREATE EXCEPTION E_STOCK_USED 'Stock already used';

CREATE INDEX IX_WHM_FIFO ON WHM (ITEMNO, WHVNO, FIRSTUPDATE, BOOKDATE, KEYNO);
CREATE INDEX IX_WHL_KSSOURCENO ON WHL (KSSOURCENO);

SET TERM ^ ;

/* A quantity for a message: at most 4 decimals, no trailing zeros ("10", "2.5", "0.0002"). */
CREATE OR ALTER FUNCTION STOCK_NUM_TEXT (X DOUBLE PRECISION)
RETURNS VARCHAR(40)
AS
DECLARE VARIABLE s VARCHAR(40);
BEGIN
    s = CAST(CAST(ROUND(COALESCE(X, 0), 4) AS NUMERIC(18, 4)) AS VARCHAR(40));
    WHILE (s LIKE '%.%0') DO
        s = LEFT(s, CHAR_LENGTH(s) - 1);
    IF (s LIKE '%.') THEN
        s = LEFT(s, CHAR_LENGTH(s) - 1);
    RETURN s;
END^

/* Adds a signed quantity to the on-hand row of an item and warehouse, creating the row when the
   item has never been in that warehouse. */
CREATE OR ALTER PROCEDURE WHH_ADD (IITEMNO VARCHAR(15), IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION,
                                  ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE k VARCHAR(15);
BEGIN
    UPDATE WHH SET QTY = ROUND(COALESCE(QTY, 0) + :IQTY, 4), LASTUPDATE = CURRENT_TIMESTAMP,
                   LASTSTAFF = :ISTAFF
     WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO;
    IF (ROW_COUNT = 0) THEN
    BEGIN
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :k;
        INSERT INTO WHH (KEYNO, ITEMNO, WHVNO, QTY, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        VALUES (:k, :IITEMNO, :IWHVNO, ROUND(:IQTY, 4), CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP,
                :ISTAFF);
    END
END^

/* Books goods in: on hand rises, one incoming ledger row and one receipt layer (nothing used yet).
   IPARTY is the vendor (or other party) of the ledger row and the layer; ISOURCENO the key of the
   document line; IREMARK the ledger remark (the document number); IENTRYTIME the time the goods
   were first entered, which places the layer in the first-in, first-out order (now when empty). */
CREATE OR ALTER PROCEDURE POST_IN (IITEMNO VARCHAR(15), IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION,
                                  IUNITPRICE DOUBLE PRECISION, IBOOKDATE TIMESTAMP, IPREFIXID VARCHAR(3),
                                  IPARTY VARCHAR(15), ILAYERKEY VARCHAR(15), ISOURCENO VARCHAR(15),
                                  IREMARK VARCHAR(120), IENTRYTIME TIMESTAMP, ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE q DOUBLE PRECISION;
DECLARE VARIABLE entry TIMESTAMP;
BEGIN
    IF (COALESCE(TRIM(IITEMNO), '') = '') THEN
        EXCEPTION E_STOCK_INVALID '错误:物品信息不能为空 !';
    IF (COALESCE(TRIM(IWHVNO), '') = '') THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的仓库编号不能为空 !';
    IF (COALESCE(TRIM(ILAYERKEY), '') = '') THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的入库记录没有编号 !';
    q = ROUND(COALESCE(IQTY, 0), 4);
    IF (q < 0.0000999) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的进货数量必须大于 0 !';
    entry = COALESCE(IENTRYTIME, CURRENT_TIMESTAMP);

    EXECUTE PROCEDURE WHH_ADD(:IITEMNO, :IWHVNO, :q, :ISTAFF);

    INSERT INTO WHL (KEYNO, BOOKDATE, ITEMNO, PREFIXID, VENDORCUSTID, QTY, UNITPRICE, WHVNO, SOURCENO,
                     KSSOURCENO, REMARK, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    VALUES (:ILAYERKEY, :IBOOKDATE, :IITEMNO, :IPREFIXID, :IPARTY, :q, COALESCE(:IUNITPRICE, 0), :IWHVNO,
            :ISOURCENO, :ILAYERKEY, :IREMARK, :entry, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);

    INSERT INTO WHM (KEYNO, BOOKDATE, ITEMNO, WHVNO, INQTY, USEQTY, CHAQTY, VENDORID, UNITPRICE, SOURCENO,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    VALUES (:ILAYERKEY, :IBOOKDATE, :IITEMNO, :IWHVNO, :q, 0, :q, :IPARTY, COALESCE(:IUNITPRICE, 0),
            :ISOURCENO, :entry, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
END^

/* Changes the quantity and price of a posted layer and its incoming ledger row; on hand moves by the
   difference. The quantity may not fall below what later documents already took from the layer, and
   the price of a layer that was partly used stays, since those documents were valued at it.
   A layer that is not posted (its document is cancelled) is left alone. */
CREATE OR ALTER PROCEDURE ADJUST_IN (ILAYERKEY VARCHAR(15), IQTY DOUBLE PRECISION,
                                    IUNITPRICE DOUBLE PRECISION, ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE inqty DOUBLE PRECISION;
DECLARE VARIABLE used DOUBLE PRECISION;
DECLARE VARIABLE price DOUBLE PRECISION;
DECLARE VARIABLE q DOUBLE PRECISION;
DECLARE VARIABLE p DOUBLE PRECISION;
BEGIN
    item = NULL;
    SELECT ITEMNO, WHVNO, COALESCE(INQTY, 0), COALESCE(USEQTY, 0), COALESCE(UNITPRICE, 0)
      FROM WHM WHERE KEYNO = :ILAYERKEY
      INTO :item, :wh, :inqty, :used, :price;
    IF (ROW_COUNT = 0) THEN
        EXIT;
    q = ROUND(COALESCE(IQTY, 0), 4);
    p = COALESCE(IUNITPRICE, 0);
    IF (q < 0.0000999) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || item || '] 的进货数量必须大于 0 !';
    IF (ROUND(q - used, 4) < -0.0000999) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 的进货数量 ' || STOCK_NUM_TEXT(q)
            || ' 不能小于已用数量 ' || STOCK_NUM_TEXT(used) || ' !';
    IF (used > 0.0000999 AND ABS(p - price) > 0.0000999) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 已用数量 ' || STOCK_NUM_TEXT(used)
            || ' ,进货单价不能修改 !';
    IF (ABS(q - inqty) <= 0.0000999 AND ABS(p - price) <= 0.0000999) THEN
        EXIT;

    UPDATE WHM SET INQTY = :q, UNITPRICE = :p, LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
     WHERE KEYNO = :ILAYERKEY;
    UPDATE WHL SET QTY = :q, UNITPRICE = :p, LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
     WHERE KEYNO = :ILAYERKEY;
    IF (ABS(q - inqty) > 0.0000999) THEN
        EXECUTE PROCEDURE WHH_ADD(:item, :wh, ROUND(:q - :inqty, 4), :ISTAFF);
END^

/* Takes a posted layer back out: its layer and incoming ledger row go, on hand falls by what came
   in. Refused while any of it is used. OQTY is the quantity taken out (0 when nothing was posted). */
CREATE OR ALTER PROCEDURE UNPOST_IN (ILAYERKEY VARCHAR(15), ISTAFF VARCHAR(10))
RETURNS (OQTY DOUBLE PRECISION)
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    OQTY = 0;
    SELECT ITEMNO, WHVNO, COALESCE(INQTY, 0), COALESCE(USEQTY, 0)
      FROM WHM WHERE KEYNO = :ILAYERKEY
      INTO :item, :wh, :OQTY, :used;
    IF (ROW_COUNT = 0) THEN
    BEGIN
        OQTY = 0;
        EXIT;
    END
    IF (used > 0.0000999) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 的已用数量=' || STOCK_NUM_TEXT(used)
            || ' (等于0可删除),不能删除或作废 !';
    DELETE FROM WHM WHERE KEYNO = :ILAYERKEY;
    DELETE FROM WHL WHERE KEYNO = :ILAYERKEY;
    EXECUTE PROCEDURE WHH_ADD(:item, :wh, -:OQTY, :ISTAFF);
END^

/* A layer keeps its remaining quantity in step with what was taken from it, and never gives out
   more than came in. */
CREATE OR ALTER TRIGGER WHM_BIU FOR WHM
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.INQTY = ROUND(COALESCE(NEW.INQTY, 0), 4);
    NEW.USEQTY = ROUND(COALESCE(NEW.USEQTY, 0), 4);
    IF (NEW.USEQTY < -0.0000999) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的已用数量不能小于 0 !';
    IF (NEW.USEQTY - NEW.INQTY > 0.0000999) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的已用数量 '
            || STOCK_NUM_TEXT(NEW.USEQTY) || ' 不能大于入库数量 ' || STOCK_NUM_TEXT(NEW.INQTY) || ' !';
    NEW.CHAQTY = ROUND(NEW.INQTY - NEW.USEQTY, 4);
END^

/* The receipt line that made a layer shows how much of it is used. */
CREATE OR ALTER TRIGGER WHM_AU FOR WHM
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
    IF (NEW.USEQTY IS DISTINCT FROM OLD.USEQTY) THEN
        UPDATE STOCKINL SET USEQTY = NEW.USEQTY WHERE WHLKEYNO = NEW.KEYNO;
END^

SET TERM ; ^
