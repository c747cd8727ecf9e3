/* Sales orders (SOH, SOL). Deliveries raise an order line's delivered quantity (USEQTY,
   230_sale.sql); a line never shows more delivered than ordered, cannot be lowered below what was
   delivered and, once something was delivered, keeps its item, warehouse and key and cannot be
   deleted, nor its order. The order's totals are the database's, as on the purchase order
   (200_po.sql). */

CREATE UNIQUE INDEX UX_SOH_VTXNO ON SOH (VTXNO);
/* Deliveries find the order line by its key, which names exactly one line. */
CREATE UNIQUE INDEX UX_SOL_SOURCENO ON SOL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER TRIGGER SOH_BIU FOR SOH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.OTAMT = COALESCE(NEW.OTAMT, 0);
    NEW.DTLSUMAMT = ROUND(COALESCE((SELECT SUM(AMOUNT) FROM SOL WHERE KEYNO = NEW.KEYNO), 0), 2);
    NEW.ALLAMT = ROUND(NEW.DTLSUMAMT + NEW.OTAMT, 2);
END^

CREATE OR ALTER TRIGGER SOH_BD FOR SOH
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    FOR SELECT ITEMNO, USEQTY FROM SOL WHERE KEYNO = OLD.KEYNO AND USEQTY > QTY_TOL()
          INTO :item, :used DO
        EXCEPTION E_LINE_MOVED '错误:订单 [' || COALESCE(OLD.VTXNO, '') || '] 的物品 [' || COALESCE(item, '')
            || '] 送货数量=' || STOCK_NUM_TEXT(used) || ' ,不能删除 !';
END^

CREATE OR ALTER TRIGGER SOL_BIU FOR SOL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE k VARCHAR(15);
BEGIN
    /* The delivered quantity is the deliveries', never the client's. */
    IF (INSERTING) THEN
        NEW.USEQTY = 0;
    ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'DB_POSTING') IS NULL) THEN
        NEW.USEQTY = OLD.USEQTY;
    IF (UPDATING AND COALESCE(TRIM(NEW.SOURCENO), '') = '') THEN
        NEW.SOURCENO = OLD.SOURCENO;
    IF (COALESCE(TRIM(NEW.SOURCENO), '') = '') THEN
    BEGIN
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :k;
        NEW.SOURCENO = k;
    END
    IF (UPDATING AND COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
    BEGIN
        /* Deliveries name the line by its key. */
        NEW.SOURCENO = OLD.SOURCENO;
        IF (NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO) THEN
            EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的送货数量='
                || STOCK_NUM_TEXT(OLD.USEQTY) || ' ,不能修改物品或仓库 !';
    END
    IF (UPDATING AND ROUND(COALESCE(NEW.USEQTY, 0) - COALESCE(NEW.QTY, 0), 4) > QTY_TOL()) THEN
    BEGIN
        IF (NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
            EXCEPTION E_COUNTER '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的订单数量 '
                || STOCK_NUM_TEXT(NEW.QTY) || ' 不能小于送货数量 ' || STOCK_NUM_TEXT(NEW.USEQTY) || ' !';
        IF (NEW.USEQTY IS DISTINCT FROM OLD.USEQTY) THEN
            EXCEPTION E_COUNTER '错误:订单 [' || COALESCE((SELECT FIRST 1 VTXNO FROM SOH WHERE KEYNO = NEW.KEYNO), '')
                || '] 的物品 [' || COALESCE(NEW.ITEMNO, '') || '] 送货数量 ' || STOCK_NUM_TEXT(NEW.USEQTY)
                || ' 不能大于订单数量 ' || STOCK_NUM_TEXT(NEW.QTY) || ' !';
    END
END^

CREATE OR ALTER TRIGGER SOL_BD FOR SOL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_LINE_MOVED '送货数量 >0 ,不能删除 !';
END^

/* The header's totals follow the line amounts. */
CREATE OR ALTER TRIGGER SOL_AIUD_TOTAL FOR SOL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.KEYNO IS DISTINCT FROM OLD.KEYNO)) THEN
        UPDATE SOH SET DTLSUMAMT = NULL WHERE KEYNO = OLD.KEYNO;
    IF (INSERTING OR (UPDATING AND (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO
                                    OR NEW.AMOUNT IS DISTINCT FROM OLD.AMOUNT))) THEN
        UPDATE SOH SET DTLSUMAMT = NULL WHERE KEYNO = NEW.KEYNO;
END^

SET TERM ; ^
