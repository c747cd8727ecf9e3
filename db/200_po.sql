/* Purchase orders (POH, POL). Goods receipts raise an order line's received quantity (USEQTY,
   210_stockin.sql); the order line never shows more received than ordered, so two receipts that
   import the same open line before either is saved cannot both receive it. A received line keeps its
   item, warehouse and key and cannot be deleted, nor its order.

   The order's line total (DTLSUMAMT) is the sum of its lines' amounts and its total (ALLAMT) that sum
   plus the other charges (OTAMT), kept by the database whatever a client sends: a new header takes the
   sum of its lines, every change of a line's amount moves the header's line total by that change in the
   same transaction (DOC_LINES_AMOUNT_ADD, 140_procs_ledgers.sql), and an UPDATE from a client keeps the
   stored line total; the total follows the charges. The header's audit columns stay the client's. */

/* A document number is unique within its header table: the screens test a typed number with a query,
   but only the database can stop two workstations saving the same number at the same moment. */
CREATE UNIQUE INDEX UX_POH_VTXNO ON POH (VTXNO);
/* Receipts find the order line by its key, which names exactly one line. */
CREATE UNIQUE INDEX UX_POL_SOURCENO ON POL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER TRIGGER POH_BIU FOR POH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    /* The line total is the lines' (DOC_LINES_AMOUNT_ADD), never the client's: the program's database user
       may not update it. */
    IF (INSERTING OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
        NEW.DTLSUMAMT = ROUND(COALESCE((SELECT SUM(AMOUNT) FROM POL WHERE KEYNO = NEW.KEYNO), 0), 2);
    NEW.OTAMT = COALESCE(NEW.OTAMT, 0);
    NEW.ALLAMT = ROUND(COALESCE(NEW.DTLSUMAMT, 0) + NEW.OTAMT, 2);
END^

CREATE OR ALTER TRIGGER POH_BD FOR POH
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    FOR SELECT ITEMNO, USEQTY FROM POL WHERE KEYNO = OLD.KEYNO AND USEQTY > QTY_TOL()
          INTO :item, :used DO
        EXCEPTION E_LINE_MOVED '错误:订单 [' || COALESCE(OLD.VTXNO, '') || '] 的物品 [' || COALESCE(item, '')
            || '] 来货数量=' || STOCK_NUM_TEXT(used) || ' ,不能删除 !';
END^

CREATE OR ALTER TRIGGER POL_BIU FOR POL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    /* The received quantity is the receipts', never the client's. */
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.USEQTY, OLD.USEQTY) RETURNING_VALUES NEW.USEQTY;
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
    IF (UPDATING AND COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
    BEGIN
        /* Receipts name the line by its key. */
        NEW.SOURCENO = OLD.SOURCENO;
        IF (NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO) THEN
            EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的来货数量='
                || STOCK_NUM_TEXT(OLD.USEQTY) || ' ,不能修改物品或仓库 !';
    END
    IF (UPDATING AND ROUND(COALESCE(NEW.USEQTY, 0) - COALESCE(NEW.QTY, 0), 4) > QTY_TOL()) THEN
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

CREATE OR ALTER TRIGGER POL_BD FOR POL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_LINE_MOVED '错误:此物品的来货数量=' || STOCK_NUM_TEXT(OLD.USEQTY) || ' (等于0可删除),不能删除 !';
END^

/* The header's totals follow the line amounts. */
CREATE OR ALTER TRIGGER POL_AIUD_TOTAL FOR POL
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('POH', NULL, NULL, NEW.KEYNO, NEW.AMOUNT);
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('POH', OLD.KEYNO, OLD.AMOUNT, NULL, NULL);
    ELSE
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('POH', OLD.KEYNO, OLD.AMOUNT, NEW.KEYNO, NEW.AMOUNT);
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

CREATE OR ALTER TRIGGER POH_KEY FOR POH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM POL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON POH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, PAIDAMT, REMARK, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON POH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON POL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, PICI, UNITQTY, UNITNO,
    UNITNAME, QTY, UNITPRICE, AMOUNT, PRODDATE, BUYUSER, SOURCENO, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF,
    LASTUPDATE, LASTSTAFF) ON POL TO WOLAN;
GRANT EXECUTE ON PROCEDURE LINE_KEY TO TRIGGER POL_BIU;
GRANT EXECUTE ON PROCEDURE POSTED_COUNTER TO TRIGGER POL_BIU;
GRANT EXECUTE ON PROCEDURE DOC_LINE_AMOUNT_CHANGED TO TRIGGER POL_AIUD_TOTAL;
