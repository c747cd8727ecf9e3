/* Sales orders (SOH, SOL). Deliveries raise an order line's delivered quantity (USEQTY,
   230_sale.sql); a line never shows more delivered than ordered, cannot be lowered below what was
   delivered and cannot be deleted once something was delivered. */

CREATE UNIQUE INDEX UX_SOH_VTXNO ON SOH (VTXNO);
CREATE INDEX IX_SOL_SOURCENO ON SOL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER TRIGGER SOL_BU FOR SOL
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
    IF (ROUND(COALESCE(NEW.USEQTY, 0) - COALESCE(NEW.QTY, 0), 4) > QTY_TOL()) THEN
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
        EXCEPTION E_COUNTER '送货数量 >0 ,不能删除 !';
END^

SET TERM ; ^
