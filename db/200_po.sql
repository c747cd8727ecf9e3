/* Purchase orders (POH, POL). Goods receipts raise an order line's received quantity (USEQTY,
   210_stockin.sql); the order line never shows more received than ordered, so two receipts that
   import the same open line before either is saved cannot both receive it. */

/* A document number is unique within its header table: the screens test a typed number with a query,
   but only the database can stop two workstations saving the same number at the same moment. */
CREATE UNIQUE INDEX UX_POH_VTXNO ON POH (VTXNO);
CREATE INDEX IX_POL_SOURCENO_POSTING ON POL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER TRIGGER POL_BU FOR POL
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
    IF (ROUND(COALESCE(NEW.USEQTY, 0) - COALESCE(NEW.QTY, 0), 4) > QTY_TOL()) THEN
    BEGIN
        IF (NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
            EXCEPTION E_COUNTER '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的订单数量 '
                || STOCK_NUM_TEXT(NEW.QTY) || ' 不能小于来货数量 ' || STOCK_NUM_TEXT(NEW.USEQTY) || ' !';
        IF (NEW.USEQTY IS DISTINCT FROM OLD.USEQTY) THEN
            EXCEPTION E_COUNTER '错误:订单 [' || COALESCE((SELECT FIRST 1 VTXNO FROM POH WHERE KEYNO = NEW.KEYNO), '')
                || '] 的物品 [' || COALESCE(NEW.ITEMNO, '') || '] 来货数量 ' || STOCK_NUM_TEXT(NEW.USEQTY)
                || ' 不能大于订单数量 ' || STOCK_NUM_TEXT(NEW.QTY) || ' !';
    END
END^

SET TERM ; ^
