/* Production plans (ISSUEPLANH, ISSUEPLANL). Production receipts raise a plan line's completed
   quantity (FINISHQTY, 260_issueprod.sql); a line never shows more completed than planned, cannot
   be lowered below it and, once something was completed, keeps its product and key and cannot be
   deleted, nor its plan. */

CREATE UNIQUE INDEX UX_ISSUEPLANH_VTXNO ON ISSUEPLANH (VTXNO);
/* Production receipts find the plan line by its key, which names exactly one line. */
CREATE UNIQUE INDEX UX_ISSUEPLANL_SOURCENO ON ISSUEPLANL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER TRIGGER ISSUEPLANH_BD FOR ISSUEPLANH
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE done DOUBLE PRECISION;
BEGIN
    FOR SELECT ITEMNO, FINISHQTY FROM ISSUEPLANL WHERE KEYNO = OLD.KEYNO AND FINISHQTY > QTY_TOL()
          INTO :item, :done DO
        EXCEPTION E_LINE_MOVED '错误:生产计划 [' || COALESCE(OLD.VTXNO, '') || '] 的物品 [' || COALESCE(item, '')
            || '] 完成数量=' || STOCK_NUM_TEXT(done) || ' ,不能删除 !';
END^

CREATE OR ALTER TRIGGER ISSUEPLANL_BIU FOR ISSUEPLANL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    /* The completed quantity is the production receipts', never the client's. */
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.FINISHQTY, OLD.FINISHQTY) RETURNING_VALUES NEW.FINISHQTY;
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
    IF (UPDATING AND COALESCE(OLD.FINISHQTY, 0) > QTY_TOL()) THEN
    BEGIN
        /* Production receipts name the line by its key. */
        NEW.SOURCENO = OLD.SOURCENO;
        IF (NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO) THEN
            EXCEPTION E_LINE_MOVED '错误:物品 [' || COALESCE(OLD.ITEMNO, '') || '] 的完成数量='
                || STOCK_NUM_TEXT(OLD.FINISHQTY) || ' ,不能修改物品 !';
    END
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    NEW.FINISHQTY = ROUND(COALESCE(NEW.FINISHQTY, 0), 4);
    IF (INSERTING OR NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
        IF (NEW.QTY < QTY_TOL()) THEN
            EXCEPTION E_COUNTER '错误:计划数量必须大于 0 !';
    IF (NEW.FINISHQTY - NEW.QTY > QTY_TOL()) THEN
    BEGIN
        IF (INSERTING OR NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
            EXCEPTION E_COUNTER '错误:计划数量不能小于完成数量 !';
        EXCEPTION E_COUNTER '错误:从计划中选择的数量不能改大,只能改小,最大数量='
            || STOCK_NUM_TEXT(NEW.QTY - OLD.FINISHQTY) || ' !';
    END
    IF (NEW.FINISHQTY < -QTY_TOL()) THEN
        EXCEPTION E_COUNTER '错误:完成数量不能小于 0 !';
END^

CREATE OR ALTER TRIGGER ISSUEPLANL_BD FOR ISSUEPLANL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.FINISHQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_LINE_MOVED '错误:此物品的完成数量=' || STOCK_NUM_TEXT(OLD.FINISHQTY) || ' (等于0可删除),不能删除 !';
END^

SET TERM ; ^
