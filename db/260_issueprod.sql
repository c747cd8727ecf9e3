/* Production receipts (ISSUEPRODH, ISSUEPRODL) post themselves.

   A valid receipt books its product into stock as one new layer keyed by the header's KEYNO
   (POST_IN, origin 'ISSUEPROD': the header's USEQTY follows what later documents take from it), and
   raises the completed quantity (FINISHQTY) of the plan line named by PLANSOURCENO. Each of its
   material lines raises the used quantity (USEQTY) of the issue line named by ISSUESOURCENO. The
   counters never go beyond their source: a plan line's completed quantity stays within its planned
   quantity, an issue line's used quantity within its issued quantity, and only lines of valid issues
   can be used. A receipt of nothing (quantity 0), material lines of 0 and a receipt without warehouse
   are refused; a receipt whose product was already used can be neither cancelled nor deleted, and its
   material lines are frozen. A material line names its issue line's item and the department the
   material was issued to, which is the receipt's department. */

CREATE EXCEPTION E_ISSUEPROD_INVALID 'Invalid production receipt';

CREATE UNIQUE INDEX UX_ISSUEPRODH_VTXNO ON ISSUEPRODH (VTXNO);
CREATE UNIQUE INDEX UX_ISSUEPRODL_SOURCENO ON ISSUEPRODL (SOURCENO);
CREATE INDEX IX_ISSUEPRODL_ISSUESOURCENO ON ISSUEPRODL (ISSUESOURCENO);

SET TERM ^ ;

/* Raises (or with a negative quantity lowers) the completed quantity of a plan line. */
CREATE OR ALTER PROCEDURE ISSUEPROD_PLAN_FINISHED (IPLANSOURCENO VARCHAR(15), IQTY DOUBLE PRECISION)
AS
BEGIN
    IF (COALESCE(TRIM(IPLANSOURCENO), '') = '' OR ABS(COALESCE(IQTY, 0)) <= QTY_TOL()) THEN
        EXIT;
    IF (IQTY > 0 AND NOT EXISTS (SELECT 1 FROM ISSUEPLANL l JOIN ISSUEPLANH h ON h.KEYNO = l.KEYNO
                                  WHERE l.SOURCENO = :IPLANSOURCENO AND COALESCE(h.STATUS, 'O') <> 'X')) THEN
        EXCEPTION E_ISSUEPROD_INVALID '错误:生产计划 [' || IPLANSOURCENO || '] 不存在或已作废 !';
    EXECUTE PROCEDURE SOURCE_COUNTER_ADD('ISSUEPLANL', :IPLANSOURCENO, :IQTY);
END^

/* Raises (or with a negative quantity lowers) the used quantity of an issue line. */
CREATE OR ALTER PROCEDURE ISSUEPROD_ISSUE_USED (IISSUESOURCENO VARCHAR(15), IQTY DOUBLE PRECISION)
AS
BEGIN
    IF (ABS(COALESCE(IQTY, 0)) <= QTY_TOL()) THEN
        EXIT;
    IF (COALESCE(TRIM(IISSUESOURCENO), '') = '') THEN
        EXCEPTION E_ISSUEPROD_INVALID '错误:物品不能为空 !';
    IF (IQTY > 0 AND NOT EXISTS (SELECT 1 FROM ISSUEL l JOIN ISSUEH h ON h.KEYNO = l.KEYNO
                                  WHERE l.SOURCENO = :IISSUESOURCENO AND COALESCE(h.STATUS, 'O') <> 'X')) THEN
        EXCEPTION E_COUNTER '错误:物品用料数量不能大于可领料数量 0 !';
    EXECUTE PROCEDURE SOURCE_COUNTER_ADD('ISSUEL', :IISSUESOURCENO, :IQTY);
END^

/* Books a valid receipt in: the product's layer, the plan line and the material lines. */
CREATE OR ALTER PROCEDURE ISSUEPROD_POST (IKEYNO VARCHAR(15), ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE qty DOUBLE PRECISION;
DECLARE VARIABLE price DOUBLE PRECISION;
DECLARE VARIABLE bookdate TIMESTAMP;
DECLARE VARIABLE prefixid VARCHAR(3);
DECLARE VARIABLE dept VARCHAR(15);
DECLARE VARIABLE vtxno VARCHAR(15);
DECLARE VARIABLE entry TIMESTAMP;
DECLARE VARIABLE planno VARCHAR(15);
DECLARE VARIABLE src VARCHAR(15);
BEGIN
    SELECT ITEMNO, WHVNO, QTY, UNITPRICE, BOOKDATE, COALESCE(NULLIF(TRIM(PREFIXID), ''), 'IP'), DEPTVNO, VTXNO,
           FIRSTUPDATE, PLANSOURCENO
      FROM ISSUEPRODH WHERE KEYNO = :IKEYNO
      INTO :item, :wh, :qty, :price, :bookdate, :prefixid, :dept, :vtxno, :entry, :planno;
    EXECUTE PROCEDURE POST_IN(:item, :wh, :qty, :price, :bookdate, :prefixid, :dept, :IKEYNO, :IKEYNO, :vtxno,
                              :entry, :ISTAFF, 'ISSUEPROD');
    EXECUTE PROCEDURE ISSUEPROD_PLAN_FINISHED(:planno, :qty);
    FOR SELECT ISSUESOURCENO, QTY FROM ISSUEPRODL WHERE KEYNO = :IKEYNO ORDER BY ISEQ INTO :src, :qty DO
        EXECUTE PROCEDURE ISSUEPROD_ISSUE_USED(:src, :qty);
END^

/* Takes a receipt back out (refused when its product was used), with its plan line and materials. */
CREATE OR ALTER PROCEDURE ISSUEPROD_UNPOST (IKEYNO VARCHAR(15), IPLANSOURCENO VARCHAR(15), ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE q DOUBLE PRECISION;
DECLARE VARIABLE src VARCHAR(15);
BEGIN
    EXECUTE PROCEDURE UNPOST_IN(:IKEYNO, :ISTAFF, 'ISSUEPROD') RETURNING_VALUES :q;
    EXECUTE PROCEDURE ISSUEPROD_PLAN_FINISHED(:IPLANSOURCENO, -:q);
    FOR SELECT ISSUESOURCENO, QTY FROM ISSUEPRODL WHERE KEYNO = :IKEYNO INTO :src, :q DO
        EXECUTE PROCEDURE ISSUEPROD_ISSUE_USED(:src, -:q);
END^

CREATE OR ALTER TRIGGER ISSUEPRODH_BIU FOR ISSUEPRODH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < QTY_TOL()) THEN
        EXCEPTION E_ISSUEPROD_INVALID '错误:入库数量必须大于 0 !';
    IF (COALESCE(TRIM(NEW.WHVNO), '') = '') THEN
        EXCEPTION E_ISSUEPROD_INVALID '错误:存放仓库不能为空 !';
    /* The used quantity is the product layer's, whatever the caller sent (a screen may send back a
       value it read before later documents took more). */
    IF (INSERTING) THEN
        NEW.USEQTY = 0;
    ELSE
        NEW.USEQTY = COALESCE((SELECT USEQTY FROM WHM WHERE KEYNO = NEW.KEYNO AND ORIGIN = 'ISSUEPROD'), 0);
    IF (NEW.USEQTY - NEW.QTY > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:入库数量不能小于已用数量 !';
    /* The materials were issued to the receipt's department. */
    IF (UPDATING AND NEW.DEPTVNO IS DISTINCT FROM OLD.DEPTVNO) THEN
        IF (EXISTS (SELECT 1 FROM ISSUEPRODL p JOIN ISSUEL l ON l.SOURCENO = p.ISSUESOURCENO
                      JOIN ISSUEH h ON h.KEYNO = l.KEYNO
                     WHERE p.KEYNO = NEW.KEYNO AND h.WHVNO IS DISTINCT FROM NEW.DEPTVNO)) THEN
            EXCEPTION E_ISSUEPROD_INVALID '错误:入库部门 [' || COALESCE(NEW.DEPTVNO, '')
                || '] 与原料物品的领料部门不符,不能修改 !';
END^

CREATE OR ALTER TRIGGER ISSUEPRODH_AI FOR ISSUEPRODH
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
    IF (COALESCE(NEW.STATUS, 'O') <> 'X') THEN
        EXECUTE PROCEDURE ISSUEPROD_POST(NEW.KEYNO, COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF));
END^

/* Cancelling takes the receipt out, restoring books it again; a valid receipt follows its changes:
   quantity and price adjust the layer in place (not below what was used), another product or
   warehouse books it anew (refused once used), the plan line moves with the quantity. */
CREATE OR ALTER TRIGGER ISSUEPRODH_AU FOR ISSUEPRODH
ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE VARIABLE wasvalid SMALLINT;
DECLARE VARIABLE isvalid SMALLINT;
DECLARE VARIABLE staff VARCHAR(10);
BEGIN
    wasvalid = IIF(COALESCE(OLD.STATUS, 'O') <> 'X', 1, 0);
    isvalid = IIF(COALESCE(NEW.STATUS, 'O') <> 'X', 1, 0);
    staff = COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF);
    IF (wasvalid = 1 AND isvalid = 0) THEN
        EXECUTE PROCEDURE ISSUEPROD_UNPOST(OLD.KEYNO, OLD.PLANSOURCENO, staff);
    ELSE IF (wasvalid = 0 AND isvalid = 1) THEN
        EXECUTE PROCEDURE ISSUEPROD_POST(NEW.KEYNO, staff);
    ELSE IF (isvalid = 1) THEN
    BEGIN
        IF (NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO
            OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
        BEGIN
            EXECUTE PROCEDURE ISSUEPROD_UNPOST(OLD.KEYNO, OLD.PLANSOURCENO, staff);
            EXECUTE PROCEDURE ISSUEPROD_POST(NEW.KEYNO, staff);
            EXIT;
        END
        IF (NEW.QTY IS DISTINCT FROM OLD.QTY OR NEW.UNITPRICE IS DISTINCT FROM OLD.UNITPRICE) THEN
            EXECUTE PROCEDURE ADJUST_IN(NEW.KEYNO, NEW.QTY, NEW.UNITPRICE, staff, 'ISSUEPROD');
        IF (NEW.PLANSOURCENO IS NOT DISTINCT FROM OLD.PLANSOURCENO) THEN
            EXECUTE PROCEDURE ISSUEPROD_PLAN_FINISHED(NEW.PLANSOURCENO, ROUND(NEW.QTY - OLD.QTY, 4));
        ELSE
        BEGIN
            EXECUTE PROCEDURE ISSUEPROD_PLAN_FINISHED(OLD.PLANSOURCENO, -OLD.QTY);
            EXECUTE PROCEDURE ISSUEPROD_PLAN_FINISHED(NEW.PLANSOURCENO, NEW.QTY);
        END
        IF (NEW.BOOKDATE IS DISTINCT FROM OLD.BOOKDATE OR NEW.VTXNO IS DISTINCT FROM OLD.VTXNO
            OR NEW.DEPTVNO IS DISTINCT FROM OLD.DEPTVNO) THEN
        BEGIN
            UPDATE WHM SET BOOKDATE = NEW.BOOKDATE, VENDORID = NEW.DEPTVNO
             WHERE KEYNO = NEW.KEYNO AND ORIGIN = 'ISSUEPROD';
            UPDATE WHL SET BOOKDATE = NEW.BOOKDATE, VENDORCUSTID = NEW.DEPTVNO, REMARK = NEW.VTXNO
             WHERE KEYNO = NEW.KEYNO AND ORIGIN = 'ISSUEPROD';
        END
    END
END^

CREATE OR ALTER TRIGGER ISSUEPRODH_BD FOR ISSUEPRODH
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (COALESCE(OLD.STATUS, 'O') <> 'X') THEN
        EXECUTE PROCEDURE ISSUEPROD_UNPOST(OLD.KEYNO, OLD.PLANSOURCENO, COALESCE(OLD.LASTSTAFF, OLD.FIRSTSTAFF));
    /* The materials were given back above; the lines go without doing it twice. */
    BEGIN
        RDB$SET_CONTEXT('USER_TRANSACTION', 'ISSUEPROD_DELETING', OLD.KEYNO);
        DELETE FROM ISSUEPRODL WHERE KEYNO = OLD.KEYNO;
        RDB$SET_CONTEXT('USER_TRANSACTION', 'ISSUEPROD_DELETING', NULL);
        WHEN ANY DO
        BEGIN
            RDB$SET_CONTEXT('USER_TRANSACTION', 'ISSUEPROD_DELETING', NULL);
            EXCEPTION;
        END
    END
END^

/* A material line: quantity positive, its own key drawn when the caller sent none; it names its issue
   line's item and department, the department being the receipt's; once the receipt's product is used
   the materials are frozen. */
CREATE OR ALTER TRIGGER ISSUEPRODL_BIU FOR ISSUEPRODL
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE VARIABLE issueitem VARCHAR(15);
DECLARE VARIABLE issuedept VARCHAR(15);
DECLARE VARIABLE proddept VARCHAR(15);
DECLARE VARIABLE produsedqty DOUBLE PRECISION;
DECLARE VARIABLE found SMALLINT;
BEGIN
    IF (INSERTING OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO OR NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO
        OR NEW.QTY IS DISTINCT FROM OLD.QTY OR NEW.ISSUESOURCENO IS DISTINCT FROM OLD.ISSUESOURCENO) THEN
    BEGIN
        produsedqty = NULL;
        SELECT MAX(USEQTY) FROM ISSUEPRODH WHERE KEYNO IN (NEW.KEYNO, OLD.KEYNO) INTO :produsedqty;
        IF (COALESCE(produsedqty, 0) > QTY_TOL()) THEN
        BEGIN
            IF (INSERTING) THEN
                EXCEPTION E_LINE_MOVED '错误:入库物品的已用数量大于0,不能新增用料了!';
            IF (ROUND(COALESCE(NEW.QTY, 0), 4) IS DISTINCT FROM ROUND(COALESCE(OLD.QTY, 0), 4)
                OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO OR NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO
                OR NEW.ISSUESOURCENO IS DISTINCT FROM OLD.ISSUESOURCENO) THEN
                EXCEPTION E_LINE_MOVED '错误:入库物品的已用数量大于0,不能修改用料信息!';
        END
    END
    IF (INSERTING OR NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO
        OR NEW.ISSUESOURCENO IS DISTINCT FROM OLD.ISSUESOURCENO OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
    BEGIN
        found = 0;
        SELECT FIRST 1 1, l.ITEMNO, h.WHVNO FROM ISSUEL l JOIN ISSUEH h ON h.KEYNO = l.KEYNO
         WHERE l.SOURCENO = NEW.ISSUESOURCENO
          INTO :found, :issueitem, :issuedept;
        /* A line without its issue line is refused when it is posted. */
        IF (found = 1) THEN
        BEGIN
            IF (NEW.ITEMNO IS DISTINCT FROM issueitem) THEN
                EXCEPTION E_ISSUEPROD_INVALID '错误:原料物品 [' || COALESCE(NEW.ITEMNO, '') || '] 与领料单的物品 ['
                    || COALESCE(issueitem, '') || '] 不符 !';
            IF (COALESCE(TRIM(NEW.WHVNO), '') = '') THEN
                NEW.WHVNO = issuedept;
            IF (NEW.WHVNO IS DISTINCT FROM issuedept) THEN
                EXCEPTION E_ISSUEPROD_INVALID '错误:原料物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的扣料部门 ['
                    || COALESCE(NEW.WHVNO, '') || '] 与领料部门 [' || COALESCE(issuedept, '') || '] 不符 !';
            proddept = NULL;
            SELECT FIRST 1 DEPTVNO FROM ISSUEPRODH WHERE KEYNO = NEW.KEYNO INTO :proddept;
            IF (ROW_COUNT > 0 AND proddept IS DISTINCT FROM issuedept) THEN
                EXCEPTION E_ISSUEPROD_INVALID '错误:原料物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的领料部门 ['
                    || COALESCE(issuedept, '') || '] 与入库部门 [' || COALESCE(proddept, '') || '] 不符 !';
        END
    END
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < QTY_TOL()) THEN
        EXCEPTION E_ISSUEPROD_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的用料数量必须大于 0 !';
    EXECUTE PROCEDURE LINE_KEY(UPDATING, NEW.SOURCENO, OLD.SOURCENO) RETURNING_VALUES NEW.SOURCENO;
END^

/* A material line of a valid receipt uses its issue line. */
CREATE OR ALTER TRIGGER ISSUEPRODL_AIU FOR ISSUEPRODL
ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
BEGIN
    IF (UPDATING) THEN
    BEGIN
        IF (NEW.KEYNO IS NOT DISTINCT FROM OLD.KEYNO AND NEW.QTY IS NOT DISTINCT FROM OLD.QTY
            AND NEW.ISSUESOURCENO IS NOT DISTINCT FROM OLD.ISSUESOURCENO) THEN
            EXIT;
        IF (EXISTS (SELECT 1 FROM ISSUEPRODH WHERE KEYNO = OLD.KEYNO AND COALESCE(STATUS, 'O') <> 'X')) THEN
            EXECUTE PROCEDURE ISSUEPROD_ISSUE_USED(OLD.ISSUESOURCENO, -OLD.QTY);
    END
    IF (EXISTS (SELECT 1 FROM ISSUEPRODH WHERE KEYNO = NEW.KEYNO AND COALESCE(STATUS, 'O') <> 'X')) THEN
        EXECUTE PROCEDURE ISSUEPROD_ISSUE_USED(NEW.ISSUESOURCENO, NEW.QTY);
END^

CREATE OR ALTER TRIGGER ISSUEPRODL_BD FOR ISSUEPRODL
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ISSUEPROD_DELETING') IS DISTINCT FROM OLD.KEYNO
        AND EXISTS (SELECT 1 FROM ISSUEPRODH WHERE KEYNO = OLD.KEYNO AND USEQTY > QTY_TOL())) THEN
        EXCEPTION E_LINE_MOVED '错误:入库物品的已用数量大于0,不能删除用料信息!';
END^

CREATE OR ALTER TRIGGER ISSUEPRODL_AD FOR ISSUEPRODL
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ISSUEPROD_DELETING') IS DISTINCT FROM OLD.KEYNO
        AND EXISTS (SELECT 1 FROM ISSUEPRODH WHERE KEYNO = OLD.KEYNO AND COALESCE(STATUS, 'O') <> 'X')) THEN
        EXECUTE PROCEDURE ISSUEPROD_ISSUE_USED(OLD.ISSUESOURCENO, -OLD.QTY);
END^

/* The materials a quantity of a product consumes, one level of its bill of materials, from the open
   lines of valid issues to a department (oldest issue first). Each component gives one row per
   issue line it takes from; a component the department's open issues cannot cover gives one row
   with OHAVEERROR 'Y' and OISSUEQTY = what is open. No rows without a bill. */
CREATE OR ALTER PROCEDURE SP_ISSUEPRODBOM (IPRODUCTNO VARCHAR(15), IQTY DOUBLE PRECISION, IDEPTVNO VARCHAR(15))
RETURNS (OHAVEERROR VARCHAR(1), OITEMNO VARCHAR(15), OCNAME VARCHAR(120), OGUIGE VARCHAR(60),
         ONEEDQTY DOUBLE PRECISION, OISSUEQTY DOUBLE PRECISION, OWHVNO VARCHAR(15), OSOURCENO VARCHAR(15),
         OUNITVNO VARCHAR(15))
AS
DECLARE VARIABLE req DOUBLE PRECISION;
DECLARE VARIABLE avail DOUBLE PRECISION;
DECLARE VARIABLE rest DOUBLE PRECISION;
DECLARE VARIABLE openqty DOUBLE PRECISION;
BEGIN
    FOR SELECT l.ITEMNO, COALESCE(NULLIF(TRIM(l.ITEMCNAME), ''), b.CNAME), COALESCE(l.GUIGE, b.GUIGE),
               COALESCE(l.REQUIREQTY, 0), COALESCE(NULLIF(TRIM(l.WHUNITNO), ''), b.UNITVNO)
          FROM BOMH h
          JOIN BOML l ON l.KEYNO = h.KEYNO
          LEFT JOIN QXITEM b ON b.ITEMNO = l.ITEMNO
         WHERE h.PRODUCTNO = :IPRODUCTNO AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(h.VPAUSE, 'N') <> 'Y' AND COALESCE(l.STATUS, 'O') <> 'X'
         ORDER BY l.SEQNO, l.LINENO
          INTO :OITEMNO, :OCNAME, :OGUIGE, :req, :OUNITVNO DO
    BEGIN
        ONEEDQTY = ROUND(req * COALESCE(IQTY, 0), 4);
        OWHVNO = IDEPTVNO;
        SELECT ROUND(COALESCE(SUM(l.QTY - COALESCE(l.USEQTY, 0)), 0), 4)
          FROM ISSUEL l JOIN ISSUEH h ON h.KEYNO = l.KEYNO
         WHERE l.ITEMNO = :OITEMNO AND h.WHVNO = :IDEPTVNO AND COALESCE(h.STATUS, 'O') <> 'X'
           AND l.QTY - COALESCE(l.USEQTY, 0) > QTY_TOL()
          INTO :avail;
        IF (ONEEDQTY - avail > QTY_TOL()) THEN
        BEGIN
            OHAVEERROR = 'Y';
            OISSUEQTY = avail;
            OSOURCENO = '';
            SUSPEND;
        END
        ELSE
        BEGIN
            OHAVEERROR = 'N';
            rest = ONEEDQTY;
            FOR SELECT l.SOURCENO, ROUND(l.QTY - COALESCE(l.USEQTY, 0), 4)
                  FROM ISSUEL l JOIN ISSUEH h ON h.KEYNO = l.KEYNO
                 WHERE l.ITEMNO = :OITEMNO AND h.WHVNO = :IDEPTVNO AND COALESCE(h.STATUS, 'O') <> 'X'
                   AND l.QTY - COALESCE(l.USEQTY, 0) > QTY_TOL()
                 ORDER BY h.BOOKDATE, h.VTXNO, l.ISEQ
                  INTO :OSOURCENO, :openqty DO
            BEGIN
                IF (rest < QTY_TOL()) THEN
                    LEAVE;
                OISSUEQTY = IIF(openqty < rest, openqty, rest);
                rest = ROUND(rest - OISSUEQTY, 4);
                SUSPEND;
            END
        END
    END
END^

SET TERM ; ^
