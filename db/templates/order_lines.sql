/* The lines of an order document (POH/POL, SOH/SOL) that later documents take and count in the line's
   USEQTY: the moved quantity never passes the ordered one, a moved line keeps its item, warehouse and key,
   and neither a moved line nor its order is deleted. @MOVED@ is the moved quantity's word in the messages,
   @LINE_DELETE_TEXT@ the refusal of a moved line's delete. Written for terminator ^. */
CREATE OR ALTER TRIGGER @HEAD@_BD FOR @HEAD@
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    FOR SELECT ITEMNO, USEQTY FROM @LINES@ WHERE KEYNO = OLD.KEYNO AND USEQTY > QTY_TOL()
          INTO :item, :used DO
        EXCEPTION E_LINE_MOVED '错误:订单 [' || COALESCE(OLD.VTXNO, '') || '] 的物品 [' || COALESCE(item, '')
            || '] @MOVED@数量=' || STOCK_NUM_TEXT(used) || ' ,不能删除 !';
END^

CREATE OR ALTER TRIGGER @LINES@_BIU FOR @LINES@
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    /* The moved quantity is that of the documents taking the line, never the client's. */
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.USEQTY, OLD.USEQTY) RETURNING_VALUES NEW.USEQTY;
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
    IF (UPDATING AND COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
    BEGIN
        /* The documents taking the line name it by its key. */
        NEW.SOURCENO = OLD.SOURCENO;
        IF (NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO) THEN
            EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的@MOVED@数量='
                || STOCK_NUM_TEXT(OLD.USEQTY) || ' ,不能修改物品或仓库 !';
    END
    IF (UPDATING AND ROUND(COALESCE(NEW.USEQTY, 0) - COALESCE(NEW.QTY, 0), 4) > QTY_TOL()) THEN
    BEGIN
        IF (NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
            EXCEPTION E_COUNTER '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的订单数量 '
                || STOCK_NUM_TEXT(NEW.QTY) || ' 不能小于@MOVED@数量 ' || STOCK_NUM_TEXT(NEW.USEQTY) || ' !';
        IF (NEW.USEQTY IS DISTINCT FROM OLD.USEQTY) THEN
            EXCEPTION E_COUNTER '错误:订单 [' || COALESCE((SELECT FIRST 1 VTXNO FROM @HEAD@ WHERE KEYNO = NEW.KEYNO), '')
                || '] 的物品 [' || COALESCE(NEW.ITEMNO, '') || '] @MOVED@数量 ' || STOCK_NUM_TEXT(NEW.USEQTY)
                || ' 不能大于订单数量 ' || STOCK_NUM_TEXT(NEW.QTY) || ' !';
    END
END^

CREATE OR ALTER TRIGGER @LINES@_BD FOR @LINES@
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_LINE_MOVED @LINE_DELETE_TEXT@;
END^

GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER @LINES@_BIU^
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER @LINES@_BIU^
