/* Material issues (ISSUEH, ISSUEL) post themselves.

   A line of a valid issue is out of stock: CONSUME took its quantity from the layers of its item and
   warehouse, first in, first out, with one ISSUEM row per layer and one negative ledger row each
   (party: the receiving department, the header's WHVNO). Production receipts raise a line's used
   quantity (USEQTY, 260_issueprod.sql), never above the line's quantity; a used line keeps its item,
   warehouse and quantity and cannot be deleted, nor its issue cancelled. */

CREATE EXCEPTION E_ISSUE_INVALID 'Invalid material issue';

CREATE UNIQUE INDEX UX_ISSUEH_VTXNO ON ISSUEH (VTXNO);
/* Production receipts and the ledger rows find an issue line by its key, which names exactly one line. */
CREATE UNIQUE INDEX UX_ISSUEL_SOURCENO ON ISSUEL (SOURCENO);

SET TERM ^ ;

CREATE OR ALTER PROCEDURE ISSUE_POST_LINE (IKEYNO VARCHAR(15), IISEQ INTEGER, IITEMNO VARCHAR(15),
                                          IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION, ISOURCENO VARCHAR(15),
                                          ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE status VARCHAR(1);
DECLARE VARIABLE bookdate TIMESTAMP;
DECLARE VARIABLE dept VARCHAR(15);
DECLARE VARIABLE vtxno VARCHAR(15);
DECLARE VARIABLE prefixid VARCHAR(3);
BEGIN
    SELECT FIRST 1 COALESCE(STATUS, 'O'), BOOKDATE, WHVNO, VTXNO, COALESCE(NULLIF(TRIM(PREFIXID), ''), 'IS')
      FROM ISSUEH WHERE KEYNO = :IKEYNO
      INTO :status, :bookdate, :dept, :vtxno, :prefixid;
    IF (ROW_COUNT = 0) THEN
        EXCEPTION E_ISSUE_INVALID '错误:领料单 [' || COALESCE(IKEYNO, '') || '] 的表头不存在,不能保存明细 !';
    IF (status = 'X') THEN
        EXIT;
    EXECUTE PROCEDURE CONSUME('ISSUEM', :IKEYNO, :IISEQ, :IITEMNO, :IWHVNO, :IQTY, :bookdate, :prefixid, :dept,
                              :ISOURCENO, :vtxno, :ISTAFF);
END^

CREATE OR ALTER TRIGGER ISSUEL_BIU FOR ISSUEL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的领料数量必须大于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
    /* The used quantity is the production receipts', never the client's. */
    EXECUTE PROCEDURE POSTED_COUNTER(INSERTING, NEW.USEQTY, OLD.USEQTY) RETURNING_VALUES NEW.USEQTY;
    NEW.USEQTY = ROUND(COALESCE(NEW.USEQTY, 0), 4);
    IF (NEW.USEQTY - NEW.QTY > QTY_TOL() AND UPDATING AND NEW.QTY IS DISTINCT FROM OLD.QTY) THEN
        EXCEPTION E_STOCK_USED '错误:领料物品的已用数量大于0,不能修改领料信息!';
    IF (NEW.USEQTY - NEW.QTY > QTY_TOL()) THEN
        EXCEPTION E_COUNTER '错误:物品用料数量不能大于可领料数量 '
            || STOCK_NUM_TEXT(IIF(UPDATING, OLD.QTY - OLD.USEQTY, 0)) || ' !';
    IF (NEW.USEQTY < -QTY_TOL()) THEN
        EXCEPTION E_COUNTER '错误:领料物品的已用数量不能小于 0 !';
END^

CREATE OR ALTER TRIGGER ISSUEL_AIU FOR ISSUEL
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE staff VARCHAR(10);
DECLARE VARIABLE q DOUBLE PRECISION;
BEGIN
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);
    IF (UPDATING) THEN
    BEGIN
        IF (NEW.KEYNO IS NOT DISTINCT FROM OLD.KEYNO AND NEW.ISEQ IS NOT DISTINCT FROM OLD.ISEQ
            AND NEW.ITEMNO IS NOT DISTINCT FROM OLD.ITEMNO AND NEW.WHVNO IS NOT DISTINCT FROM OLD.WHVNO
            AND NEW.QTY IS NOT DISTINCT FROM OLD.QTY AND NEW.SOURCENO IS NOT DISTINCT FROM OLD.SOURCENO) THEN
            EXIT;
        IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
            EXCEPTION E_STOCK_USED '错误:领料物品的已用数量大于0,不能修改领料信息!';
        EXECUTE PROCEDURE UNCONSUME('ISSUEM', OLD.KEYNO, OLD.ISEQ, OLD.SOURCENO, staff) RETURNING_VALUES :q;
    END
    EXECUTE PROCEDURE ISSUE_POST_LINE(NEW.KEYNO, NEW.ISEQ, NEW.ITEMNO, NEW.WHVNO, NEW.QTY, NEW.SOURCENO, staff);
END^

CREATE OR ALTER TRIGGER ISSUEL_BD FOR ISSUEL
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE q DOUBLE PRECISION;
BEGIN
    IF (COALESCE(OLD.USEQTY, 0) > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:领料物品的已用数量大于0,不能删除领料信息!';
    EXECUTE PROCEDURE UNCONSUME('ISSUEM', OLD.KEYNO, OLD.ISEQ, OLD.SOURCENO,
                                COALESCE(OLD.LASTSTAFF, OLD.FIRSTSTAFF)) RETURNING_VALUES :q;
END^

/* Cancelling gives every line back to stock (refused while a line is used); restoring takes them
   out again; other changes keep the lines' ledger rows in step with the header. */
CREATE OR ALTER TRIGGER ISSUEH_AU FOR ISSUEH
ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE VARIABLE wasvalid SMALLINT;
DECLARE VARIABLE isvalid SMALLINT;
DECLARE VARIABLE staff VARCHAR(10);
DECLARE VARIABLE iseq INTEGER;
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE qty DOUBLE PRECISION;
DECLARE VARIABLE used DOUBLE PRECISION;
DECLARE VARIABLE src VARCHAR(15);
DECLARE VARIABLE q DOUBLE PRECISION;
BEGIN
    wasvalid = IIF(COALESCE(OLD.STATUS, 'O') <> 'X', 1, 0);
    isvalid = IIF(COALESCE(NEW.STATUS, 'O') <> 'X', 1, 0);
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);
    IF (wasvalid = 1 AND isvalid = 0) THEN
    BEGIN
        FOR SELECT ISEQ, ITEMNO, SOURCENO, USEQTY FROM ISSUEL WHERE KEYNO = OLD.KEYNO
              INTO :iseq, :item, :src, :used DO
        BEGIN
            IF (COALESCE(used, 0) > QTY_TOL()) THEN
                EXCEPTION E_STOCK_USED '错误:领料单 [' || COALESCE(OLD.VTXNO, '') || '] 的物品 [' || item
                    || '] 已用数量=' || STOCK_NUM_TEXT(used) || ' ,不能作废 !';
            EXECUTE PROCEDURE UNCONSUME('ISSUEM', OLD.KEYNO, :iseq, :src, :staff) RETURNING_VALUES :q;
        END
        EXIT;
    END
    IF (isvalid = 0) THEN
        EXIT;
    IF (wasvalid = 0) THEN
    BEGIN
        FOR SELECT ISEQ, ITEMNO, WHVNO, QTY, SOURCENO FROM ISSUEL WHERE KEYNO = NEW.KEYNO ORDER BY ISEQ
              INTO :iseq, :item, :wh, :qty, :src DO
            EXECUTE PROCEDURE ISSUE_POST_LINE(NEW.KEYNO, :iseq, :item, :wh, :qty, :src, :staff);
        EXIT;
    END
    IF (NEW.BOOKDATE IS DISTINCT FROM OLD.BOOKDATE OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO
        OR NEW.VTXNO IS DISTINCT FROM OLD.VTXNO) THEN
        FOR SELECT SOURCENO FROM ISSUEL WHERE KEYNO = NEW.KEYNO INTO :src DO
            UPDATE WHL SET BOOKDATE = NEW.BOOKDATE, VENDORCUSTID = NEW.WHVNO, REMARK = NEW.VTXNO
             WHERE SOURCENO = :src AND ORIGIN = 'ISSUEM' AND QTY < 0;
END^

CREATE OR ALTER TRIGGER ISSUEH_BD FOR ISSUEH
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    DELETE FROM ISSUEL WHERE KEYNO = OLD.KEYNO;
END^

/* The kit of a product for a quantity, one level of its bill of materials (a valid bill that is not
   suspended), in the bill's order: each component's requirement (OISSUEQTY) from the stock row that
   can serve it, the component's own warehouse first. OHAVEERROR 'Y' marks a component no warehouse
   holds enough of; OISSUEQTY is then what the best warehouse holds. No rows without a bill. */
CREATE OR ALTER PROCEDURE SP_ISSUEBOM (IPRODUCTNO VARCHAR(15), IQTY DOUBLE PRECISION)
RETURNS (OHAVEERROR VARCHAR(1), OITEMNO VARCHAR(15), OCNAME VARCHAR(120), OGUIGE VARCHAR(60),
         ONEEDQTY DOUBLE PRECISION, OISSUEQTY DOUBLE PRECISION, OWHVNO VARCHAR(15), OSOURCENO VARCHAR(15),
         OUNITVNO VARCHAR(15), OUNITCNAME VARCHAR(60), OWHCNAME VARCHAR(60))
AS
DECLARE VARIABLE req DOUBLE PRECISION;
DECLARE VARIABLE defwh VARCHAR(15);
DECLARE VARIABLE have DOUBLE PRECISION;
BEGIN
    FOR SELECT l.ITEMNO, COALESCE(NULLIF(TRIM(l.ITEMCNAME), ''), b.CNAME), COALESCE(l.GUIGE, b.GUIGE),
               COALESCE(l.REQUIREQTY, 0), COALESCE(NULLIF(TRIM(l.WHUNITNO), ''), b.UNITVNO), b.UNITCNAME,
               b.WHVNO
          FROM BOMH h
          JOIN BOML l ON l.KEYNO = h.KEYNO
          LEFT JOIN QXITEM b ON b.ITEMNO = l.ITEMNO
         WHERE h.PRODUCTNO = :IPRODUCTNO AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(h.VPAUSE, 'N') <> 'Y' AND COALESCE(l.STATUS, 'O') <> 'X'
         ORDER BY l.SEQNO, l.LINENO
          INTO :OITEMNO, :OCNAME, :OGUIGE, :req, :OUNITVNO, :OUNITCNAME, :defwh DO
    BEGIN
        ONEEDQTY = ROUND(req * COALESCE(IQTY, 0), 4);
        OSOURCENO = NULL;
        have = 0;
        SELECT FIRST 1 KEYNO, WHVNO, QTY FROM WHH
         WHERE ITEMNO = :OITEMNO AND QTY > QTY_TOL()
         ORDER BY IIF(QTY - :ONEEDQTY > -QTY_TOL(), 0, 1), IIF(WHVNO = :defwh, 0, 1), QTY DESC, WHVNO
          INTO :OSOURCENO, :OWHVNO, :have;
        IF (OSOURCENO IS NULL) THEN
        BEGIN
            OSOURCENO = '';
            OWHVNO = defwh;
            have = 0;
        END
        have = ROUND(have, 4);
        IF (ONEEDQTY - have > QTY_TOL()) THEN
        BEGIN
            OHAVEERROR = 'Y';
            OISSUEQTY = have;
        END
        ELSE
        BEGIN
            OHAVEERROR = 'N';
            OISSUEQTY = ONEEDQTY;
        END
        OWHCNAME = (SELECT FIRST 1 CNAME FROM QXTYPEL WHERE KEYNO = '60000000000306' AND VNO = :OWHVNO);
        OUNITCNAME = COALESCE((SELECT FIRST 1 CNAME FROM QXTYPEL WHERE KEYNO = '60000000000302'
                                AND VNO = :OUNITVNO), OUNITCNAME);
        SUSPEND;
    END
END^

SET TERM ; ^
