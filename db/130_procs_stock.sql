/* Stock: on-hand rows (WHH), ledger rows (WHL), receipt layers (WHM) and the consumption rows of the
   documents that take goods out (SALEM, ISSUEM, PRODM). These procedures are the only code that
   writes those tables; each document's triggers (2xx scripts) call them.

   Goods in: every document that brings goods in posts one receipt layer through POST_IN, keyed by a
   key of its own (a receipt line's WHLKEYNO, a production document's KEYNO): the layer (WHM.KEYNO)
   and its incoming ledger row (WHL.KEYNO) share that key, and the ledger row names the layer in
   KSSOURCENO as well, so that every movement of a layer can be found by KSSOURCENO. ADJUST_IN
   changes a posted layer, UNPOST_IN takes it back out; a layer that is partly used can be neither
   lowered below its used quantity nor removed. The layer remembers the document that made it
   (ORIGIN), whose used quantity follows the layer's (LAYER_ORIGIN_USED).

   Goods out: CONSUME takes a quantity of an item out of one warehouse first in, first out: the open
   layers (ISOPEN = 1) in the order FIRSTUPDATE, BOOKDATE, KEYNO through index IX_WHM_FIFO. Each take
   raises the layer's used quantity, writes one consumption row (the layer's date, vendor and cost)
   and one negative ledger row; UNCONSUME gives all of a consuming line back.

   Every ledger row names the kind of document line it belongs to (ORIGIN: the layer's origin for a
   movement in, the consumption table for a movement out) besides the line's key (SOURCENO): line keys
   are unique within one line table only, so undoing a line touches the rows of its own kind and key.

   Quantities are stored rounded to 4 decimals; comparisons allow the tolerance QTY_TOL(). */

CREATE EXCEPTION E_STOCK_INVALID 'Invalid stock movement';
CREATE EXCEPTION E_STOCK_USED 'Stock already used';
CREATE EXCEPTION E_STOCK_SHORT 'Not enough stock';
/* Counters of source lines (received, delivered, used, finished quantities). */
CREATE EXCEPTION E_COUNTER 'Quantity beyond its source';
/* A line that stock or a later document moved against keeps its item and warehouse and stays. */
CREATE EXCEPTION E_LINE_MOVED 'The line has movements';

/* The counters of source lines (received, delivered, used, completed quantities) are moved only by the
   postings below and in the document scripts: the program's database user has no right to update those
   columns, the posting procedures hold it themselves (the grants at the end of this script). */

CREATE INDEX IX_WHM_FIFO ON WHM (ITEMNO, WHVNO, ISOPEN, FIRSTUPDATE, BOOKDATE, KEYNO);
CREATE INDEX IX_WHL_KSSOURCENO ON WHL (KSSOURCENO);

/* Where this transaction's takes of an item in a warehouse left off: the last layer CONSUME used up,
   every layer before it in the first-in, first-out order being used up too. A layer used up keeps its
   place in IX_WHM_FIFO as open for as long as an older version of it (the one other transactions see)
   lives, so a walk from the start would step over every layer this transaction used up, once for each
   line: a document taking one layer a line would cost the square of its lines. The next take starts
   after LAYER instead. Any layer of the item and warehouse that becomes open, or moves in the order,
   clears LAYER (WHM_BIU). Other transactions cannot open a layer of it meanwhile: the takes hold the
   on-hand row, which every posting of goods in or back writes. One row per item and warehouse,
   changed in place. */
CREATE GLOBAL TEMPORARY TABLE CONSUME_FLOOR (
    ITEMNO VARCHAR(15) NOT NULL,
    WHVNO  VARCHAR(15) NOT NULL,
    LAYER  VARCHAR(15)
) ON COMMIT DELETE ROWS;
CREATE UNIQUE INDEX UX_CONSUME_FLOOR ON CONSUME_FLOOR (ITEMNO, WHVNO);

ALTER TABLE WHL ADD ORIGIN VARCHAR(10);

SET TERM ^ ;

/* The one tolerance of every quantity and amount comparison: below it a figure counts as zero. */
CREATE OR ALTER FUNCTION QTY_TOL
RETURNS DOUBLE PRECISION DETERMINISTIC
AS
BEGIN
    RETURN 0.0000999;
END^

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
   item has never been in that warehouse. Two saves bringing the same new item at once both find no row:
   the later insert waits for the earlier one and, once that is stored, adds to the row it made instead
   (read committed sees it then). When the row is still not to be seen, the refusal stands. */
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
        BEGIN
            INSERT INTO WHH (KEYNO, ITEMNO, WHVNO, QTY, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
            VALUES (:k, :IITEMNO, :IWHVNO, ROUND(:IQTY, 4), CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP,
                    :ISTAFF);
            WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO
            BEGIN
                UPDATE WHH SET QTY = ROUND(COALESCE(QTY, 0) + :IQTY, 4), LASTUPDATE = CURRENT_TIMESTAMP,
                               LASTSTAFF = :ISTAFF
                 WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO;
                IF (ROW_COUNT = 0) THEN
                    EXCEPTION;
            END
        END
    END
END^

/* The document that made a layer shows how much of it is used: a receipt line, or the header of a
   production receipt or of production from stock. */
CREATE OR ALTER PROCEDURE LAYER_ORIGIN_USED (ILAYERKEY VARCHAR(15))
AS
DECLARE VARIABLE origin VARCHAR(10);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    SELECT ORIGIN, USEQTY FROM WHM WHERE KEYNO = :ILAYERKEY INTO :origin, :used;
    /* A later document may use goods received in a locked month: only the used quantity changes, and
       the month lock lets exactly this statement pass (COUNTER_POSTING). */
    EXECUTE PROCEDURE POSTING_MARK_SET('COUNTER_POSTING', :ILAYERKEY);
    IF (origin = 'STOCKIN') THEN
        UPDATE STOCKINL SET USEQTY = :used WHERE WHLKEYNO = :ILAYERKEY;
    ELSE IF (origin = 'ISSUEPROD') THEN
        UPDATE ISSUEPRODH SET USEQTY = :used WHERE KEYNO = :ILAYERKEY;
    ELSE IF (origin = 'PRODIN') THEN
        UPDATE PRODH SET USEQTY = :used WHERE KEYNO = :ILAYERKEY;
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('COUNTER_POSTING', :ILAYERKEY);
END^

/* Books goods in: on hand rises, one incoming ledger row and one receipt layer (nothing used yet).
   IPARTY is the vendor (or other party) of the ledger row and the layer; ISOURCENO the key of the
   document line; IREMARK the ledger remark (the document number); IENTRYTIME the time the goods
   were first entered, which places the layer in the first-in, first-out order (now when empty);
   IORIGIN the kind of document (see LAYER_ORIGIN_USED). */
CREATE OR ALTER PROCEDURE POST_IN (IITEMNO VARCHAR(15), IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION,
                                  IUNITPRICE DOUBLE PRECISION, IBOOKDATE TIMESTAMP, IPREFIXID VARCHAR(3),
                                  IPARTY VARCHAR(15), ILAYERKEY VARCHAR(15), ISOURCENO VARCHAR(15),
                                  IREMARK VARCHAR(120), IENTRYTIME TIMESTAMP, ISTAFF VARCHAR(10),
                                  IORIGIN VARCHAR(10))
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
    /* A document that receives goods refuses a quantity of 0 itself when it must (a goods receipt line);
       a production receipt of nothing keeps a layer of 0, which its later changes adjust. */
    q = ROUND(COALESCE(IQTY, 0), 4);
    IF (q < -QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的进货数量不能小于 0 !';
    IF (q < QTY_TOL()) THEN
        q = 0;
    entry = COALESCE(IENTRYTIME, CURRENT_TIMESTAMP);

    IF (q > 0) THEN
        EXECUTE PROCEDURE WHH_ADD(:IITEMNO, :IWHVNO, :q, :ISTAFF);

    INSERT INTO WHL (KEYNO, BOOKDATE, ITEMNO, PREFIXID, VENDORCUSTID, QTY, UNITPRICE, WHVNO, SOURCENO,
                     KSSOURCENO, REMARK, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, ORIGIN)
    VALUES (:ILAYERKEY, :IBOOKDATE, :IITEMNO, :IPREFIXID, :IPARTY, :q, COALESCE(:IUNITPRICE, 0), :IWHVNO,
            :ISOURCENO, :ILAYERKEY, :IREMARK, :entry, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF, :IORIGIN);

    INSERT INTO WHM (KEYNO, BOOKDATE, ITEMNO, WHVNO, INQTY, USEQTY, CHAQTY, VENDORID, UNITPRICE, SOURCENO,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, ORIGIN)
    VALUES (:ILAYERKEY, :IBOOKDATE, :IITEMNO, :IWHVNO, :q, 0, :q, :IPARTY, COALESCE(:IUNITPRICE, 0),
            :ISOURCENO, :entry, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF, :IORIGIN);
END^

/* Changes the quantity and price of a posted layer and its incoming ledger row; on hand moves by the
   difference. The quantity may not fall below what later documents already took from the layer, and
   the price of a layer that was partly used stays, since those documents were valued at it.
   A layer that is not posted (its document is cancelled) is left alone, and so is a layer of another
   kind of document (IORIGIN) that happens to carry the same key. */
CREATE OR ALTER PROCEDURE ADJUST_IN (ILAYERKEY VARCHAR(15), IQTY DOUBLE PRECISION,
                                    IUNITPRICE DOUBLE PRECISION, ISTAFF VARCHAR(10), IORIGIN VARCHAR(10))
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
      FROM WHM WHERE KEYNO = :ILAYERKEY AND ORIGIN = :IORIGIN
      INTO :item, :wh, :inqty, :used, :price;
    IF (ROW_COUNT = 0) THEN
        EXIT;
    q = ROUND(COALESCE(IQTY, 0), 4);
    p = COALESCE(IUNITPRICE, 0);
    IF (q < -QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || item || '] 的进货数量不能小于 0 !';
    IF (q < QTY_TOL()) THEN
        q = 0;
    IF (ROUND(q - used, 4) < -QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 的进货数量 ' || STOCK_NUM_TEXT(q)
            || ' 不能小于已用数量 ' || STOCK_NUM_TEXT(used) || ' !';
    IF (used > QTY_TOL() AND ABS(p - price) > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 已用数量 ' || STOCK_NUM_TEXT(used)
            || ' ,进货单价不能修改 !';
    IF (ABS(q - inqty) <= QTY_TOL() AND ABS(p - price) <= QTY_TOL()) THEN
        EXIT;

    UPDATE WHM SET INQTY = :q, UNITPRICE = :p, LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
     WHERE KEYNO = :ILAYERKEY;
    UPDATE WHL SET QTY = :q, UNITPRICE = :p, LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = :ISTAFF
     WHERE KEYNO = :ILAYERKEY;
    IF (ABS(q - inqty) > QTY_TOL()) THEN
        EXECUTE PROCEDURE WHH_ADD(:item, :wh, ROUND(:q - :inqty, 4), :ISTAFF);
END^

/* Takes a posted layer back out: its layer and incoming ledger row go, on hand falls by what came
   in. Refused while any of it is used. OQTY is the quantity taken out (0 when nothing was posted, or
   when the layer of that key was made by another kind of document than IORIGIN). */
CREATE OR ALTER PROCEDURE UNPOST_IN (ILAYERKEY VARCHAR(15), ISTAFF VARCHAR(10), IORIGIN VARCHAR(10))
RETURNS (OQTY DOUBLE PRECISION)
AS
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    OQTY = 0;
    SELECT ITEMNO, WHVNO, COALESCE(INQTY, 0), COALESCE(USEQTY, 0)
      FROM WHM WHERE KEYNO = :ILAYERKEY AND ORIGIN = :IORIGIN
      INTO :item, :wh, :OQTY, :used;
    IF (ROW_COUNT = 0) THEN
    BEGIN
        OQTY = 0;
        EXIT;
    END
    IF (used > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || item || '] 的已用数量=' || STOCK_NUM_TEXT(used)
            || ' (等于0可删除),不能删除或作废 !';
    DELETE FROM WHM WHERE KEYNO = :ILAYERKEY;
    DELETE FROM WHL WHERE KEYNO = :ILAYERKEY;
    EXECUTE PROCEDURE WHH_ADD(:item, :wh, -:OQTY, :ISTAFF);
END^

/* The open layers of an item in a warehouse in first-in, first-out order (IX_WHM_FIFO) as CONSUME takes
   them: after where this transaction's takes left off (CONSUME_FLOOR), the rest of the floor's first-in
   time and book date, the rest of its first-in time and all after; then, for a caller that still needs
   more (a layer another transaction moved before the floor), the whole order from its start. Each walk
   names the index: on the key alone the engine would rather sort every later key. */
CREATE OR ALTER PROCEDURE CONSUME_ORDER (IITEMNO VARCHAR(15), IWHVNO VARCHAR(15))
RETURNS (OLAYER VARCHAR(15), OCHA DOUBLE PRECISION, OBOOKDATE TIMESTAMP, OVENDOR VARCHAR(15),
         OPRICE DOUBLE PRECISION)
AS
DECLARE VARIABLE floorkey VARCHAR(15);
DECLARE VARIABLE ff TIMESTAMP;
DECLARE VARIABLE fb TIMESTAMP;
BEGIN
    floorkey = NULL;
    SELECT f.LAYER, m.FIRSTUPDATE, m.BOOKDATE FROM CONSUME_FLOOR f JOIN WHM m ON m.KEYNO = f.LAYER
     WHERE f.ITEMNO = :IITEMNO AND f.WHVNO = :IWHVNO
      INTO :floorkey, :ff, :fb;
    IF (floorkey IS NOT NULL AND ff IS NOT NULL AND fb IS NOT NULL) THEN
    BEGIN
        FOR SELECT KEYNO, CHAQTY, BOOKDATE, VENDORID, UNITPRICE FROM WHM
             WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO AND ISOPEN = 1 AND FIRSTUPDATE = :ff
               AND BOOKDATE = :fb AND KEYNO > :floorkey
             PLAN (WHM ORDER IX_WHM_FIFO)
             ORDER BY ITEMNO, WHVNO, ISOPEN, FIRSTUPDATE, BOOKDATE, KEYNO
              INTO :OLAYER, :OCHA, :OBOOKDATE, :OVENDOR, :OPRICE DO
            SUSPEND;
        FOR SELECT KEYNO, CHAQTY, BOOKDATE, VENDORID, UNITPRICE FROM WHM
             WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO AND ISOPEN = 1 AND FIRSTUPDATE = :ff
               AND BOOKDATE > :fb
             PLAN (WHM ORDER IX_WHM_FIFO)
             ORDER BY ITEMNO, WHVNO, ISOPEN, FIRSTUPDATE, BOOKDATE, KEYNO
              INTO :OLAYER, :OCHA, :OBOOKDATE, :OVENDOR, :OPRICE DO
            SUSPEND;
        FOR SELECT KEYNO, CHAQTY, BOOKDATE, VENDORID, UNITPRICE FROM WHM
             WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO AND ISOPEN = 1 AND FIRSTUPDATE > :ff
             PLAN (WHM ORDER IX_WHM_FIFO)
             ORDER BY ITEMNO, WHVNO, ISOPEN, FIRSTUPDATE, BOOKDATE, KEYNO
              INTO :OLAYER, :OCHA, :OBOOKDATE, :OVENDOR, :OPRICE DO
            SUSPEND;
    END
    FOR SELECT KEYNO, CHAQTY, BOOKDATE, VENDORID, UNITPRICE FROM WHM
         WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO AND ISOPEN = 1
         PLAN (WHM ORDER IX_WHM_FIFO)
         ORDER BY ITEMNO, WHVNO, ISOPEN, FIRSTUPDATE, BOOKDATE, KEYNO
          INTO :OLAYER, :OCHA, :OBOOKDATE, :OVENDOR, :OPRICE DO
        SUSPEND;
END^

/* Takes IQTY of an item out of a warehouse for one consuming line (IKEYNO, IISEQ of the document;
   ISOURCENO its line key), first in, first out. ITARGET names the consumption table: 'SALEM' for a
   delivery, 'ISSUEM' for a material issue, 'PRODM' for production from stock. IPARTY is the
   customer or department of the ledger rows, IREMARK the document number.

   The on-hand row is locked first, so two workstations taking the same item and warehouse wait for
   each other instead of both taking the last units; a shortage raises and leaves nothing of the
   line. Layers are used in the order FIRSTUPDATE, BOOKDATE, KEYNO; each take raises the layer's and
   its document's used quantity and writes a consumption row with the layer's date, vendor and cost
   and a negative ledger row (KSSOURCENO = the layer). */
CREATE OR ALTER PROCEDURE CONSUME (ITARGET VARCHAR(10), IKEYNO VARCHAR(15), IISEQ INTEGER,
                                  IITEMNO VARCHAR(15), IWHVNO VARCHAR(15), IQTY DOUBLE PRECISION,
                                  IBOOKDATE TIMESTAMP, IPREFIXID VARCHAR(3), IPARTY VARCHAR(15),
                                  ISOURCENO VARCHAR(15), IREMARK VARCHAR(120), ISTAFF VARCHAR(10))
AS
DECLARE VARIABLE q DOUBLE PRECISION;
DECLARE VARIABLE onhand DOUBLE PRECISION;
DECLARE VARIABLE rest DOUBLE PRECISION;
DECLARE VARIABLE take DOUBLE PRECISION;
DECLARE VARIABLE vseq INTEGER;
DECLARE VARIABLE layer VARCHAR(15);
DECLARE VARIABLE cha DOUBLE PRECISION;
DECLARE VARIABLE ldate TIMESTAMP;
DECLARE VARIABLE lvendor VARCHAR(15);
DECLARE VARIABLE lprice DOUBLE PRECISION;
DECLARE VARIABLE k VARCHAR(15);
BEGIN
    IF (COALESCE(TRIM(IITEMNO), '') = '') THEN
        EXCEPTION E_STOCK_INVALID '错误:物品信息不能为空 !';
    IF (COALESCE(TRIM(IWHVNO), '') = '') THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的仓库编号不能为空 !';
    q = ROUND(COALESCE(IQTY, 0), 4);
    IF (q < QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || IITEMNO || '] 的数量必须大于 0 !';

    onhand = NULL;
    SELECT QTY FROM WHH WHERE ITEMNO = :IITEMNO AND WHVNO = :IWHVNO
       FOR UPDATE WITH LOCK
      INTO :onhand;
    onhand = ROUND(COALESCE(onhand, 0), 4);
    IF (q - onhand > QTY_TOL()) THEN
        EXCEPTION E_STOCK_SHORT '错误:物品编号[ ' || IITEMNO || ' ]仓库[ ' || IWHVNO || ' ]的数量 '
            || STOCK_NUM_TEXT(q) || ' 不能大于库存数量' || STOCK_NUM_TEXT(onhand) || ' !';

    vseq = NULL;
    IF (ITARGET = 'SALEM') THEN
        SELECT MAX(VSEQ) FROM SALEM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ INTO :vseq;
    ELSE IF (ITARGET = 'ISSUEM') THEN
        SELECT MAX(VSEQ) FROM ISSUEM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ INTO :vseq;
    ELSE IF (ITARGET = 'PRODM') THEN
        SELECT MAX(VSEQ) FROM PRODM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ INTO :vseq;
    ELSE
        EXCEPTION E_STOCK_INVALID 'Unknown consumption table ' || COALESCE(ITARGET, '');
    vseq = COALESCE(vseq, 0);

    rest = q;
    FOR SELECT OLAYER, OCHA, OBOOKDATE, OVENDOR, OPRICE FROM CONSUME_ORDER(:IITEMNO, :IWHVNO)
          INTO :layer, :cha, :ldate, :lvendor, :lprice DO
    BEGIN
        take = IIF(cha < rest, cha, rest);
        UPDATE WHM SET USEQTY = ROUND(COALESCE(USEQTY, 0) + :take, 4), LASTUPDATE = CURRENT_TIMESTAMP,
                       LASTSTAFF = :ISTAFF
         WHERE KEYNO = :layer;
        EXECUTE PROCEDURE LAYER_ORIGIN_USED(:layer);
        vseq = vseq + 1;
        IF (ITARGET = 'SALEM') THEN
            INSERT INTO SALEM (KEYNO, ISEQ, VSEQ, BOOKDATE, VENDORID, QTY, USEQTY, WHVNO, UNITPRICE, WHMKEYNO,
                               FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
            VALUES (:IKEYNO, :IISEQ, :vseq, :ldate, :lvendor, :take, 0, :IWHVNO, :lprice, :layer,
                    CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
        ELSE IF (ITARGET = 'ISSUEM') THEN
            INSERT INTO ISSUEM (KEYNO, ISEQ, VSEQ, BOOKDATE, VENDORID, QTY, USEQTY, WHVNO, UNITPRICE, WHMKEYNO,
                                FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
            VALUES (:IKEYNO, :IISEQ, :vseq, :ldate, :lvendor, :take, 0, :IWHVNO, :lprice, :layer,
                    CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
        ELSE
            INSERT INTO PRODM (KEYNO, ISEQ, VSEQ, BOOKDATE, VENDORID, QTY, WHVNO, UNITPRICE, WHMKEYNO,
                               FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
            VALUES (:IKEYNO, :IISEQ, :vseq, :ldate, :lvendor, :take, :IWHVNO, :lprice, :layer,
                    CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF);
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :k;
        INSERT INTO WHL (KEYNO, BOOKDATE, ITEMNO, PREFIXID, VENDORCUSTID, QTY, UNITPRICE, WHVNO, SOURCENO,
                         KSSOURCENO, REMARK, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, ORIGIN)
        VALUES (:k, :IBOOKDATE, :IITEMNO, :IPREFIXID, :IPARTY, -:take, :lprice, :IWHVNO, :ISOURCENO, :layer,
                :IREMARK, CURRENT_TIMESTAMP, :ISTAFF, CURRENT_TIMESTAMP, :ISTAFF, :ITARGET);
        /* used up: the next take of the item starts after it */
        IF (cha - take < QTY_TOL()) THEN
            UPDATE OR INSERT INTO CONSUME_FLOOR (ITEMNO, WHVNO, LAYER) VALUES (:IITEMNO, :IWHVNO, :layer)
            MATCHING (ITEMNO, WHVNO);
        rest = ROUND(rest - take, 4);
        IF (rest < QTY_TOL()) THEN
            LEAVE;
    END
    /* On hand said enough but the layers hold less: refuse rather than book stock that has no cost. */
    IF (rest >= QTY_TOL()) THEN
        EXCEPTION E_STOCK_SHORT '错误:物品编号[ ' || IITEMNO || ' ]仓库[ ' || IWHVNO || ' ]的进货记录只余 '
            || STOCK_NUM_TEXT(q - rest) || ' ,不够 ' || STOCK_NUM_TEXT(q) || ' !';

    EXECUTE PROCEDURE WHH_ADD(:IITEMNO, :IWHVNO, -:q, :ISTAFF);
END^

/* Gives back everything one consuming line took (see CONSUME): the layers and their documents'
   used quantities fall, the line's negative ledger rows and consumption rows go and on hand rises.
   Refused when part of a take was returned since (the consumption row's USEQTY). OQTY is the
   quantity given back (0 when the line took nothing). */
CREATE OR ALTER PROCEDURE UNCONSUME (ITARGET VARCHAR(10), IKEYNO VARCHAR(15), IISEQ INTEGER,
                                    ISOURCENO VARCHAR(15), ISTAFF VARCHAR(10))
RETURNS (OQTY DOUBLE PRECISION)
AS
DECLARE VARIABLE layer VARCHAR(15);
DECLARE VARIABLE q DOUBLE PRECISION;
DECLARE VARIABLE returned DOUBLE PRECISION;
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
BEGIN
    OQTY = 0;
    item = NULL;
    FOR SELECT m.WHMKEYNO, m.QTY, m.USEQTY, m.WHVNO FROM (
              SELECT WHMKEYNO, QTY, USEQTY, WHVNO FROM SALEM
               WHERE :ITARGET = 'SALEM' AND KEYNO = :IKEYNO AND ISEQ = :IISEQ
              UNION ALL
              SELECT WHMKEYNO, QTY, USEQTY, WHVNO FROM ISSUEM
               WHERE :ITARGET = 'ISSUEM' AND KEYNO = :IKEYNO AND ISEQ = :IISEQ
              UNION ALL
              SELECT WHMKEYNO, QTY, 0, WHVNO FROM PRODM
               WHERE :ITARGET = 'PRODM' AND KEYNO = :IKEYNO AND ISEQ = :IISEQ) m
          INTO :layer, :q, :returned, :wh DO
    BEGIN
        IF (COALESCE(returned, 0) > QTY_TOL()) THEN
            EXCEPTION E_STOCK_USED '错误:物品的退货数量=' || STOCK_NUM_TEXT(returned) || ' ,不能删除或作废 !';
        UPDATE WHM SET USEQTY = ROUND(COALESCE(USEQTY, 0) - :q, 4), LASTUPDATE = CURRENT_TIMESTAMP,
                       LASTSTAFF = :ISTAFF
         WHERE KEYNO = :layer
        RETURNING ITEMNO INTO :item;
        EXECUTE PROCEDURE LAYER_ORIGIN_USED(:layer);
        OQTY = ROUND(OQTY + q, 4);
    END
    IF (OQTY < QTY_TOL()) THEN
        EXIT;
    IF (ITARGET = 'SALEM') THEN
        DELETE FROM SALEM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ;
    ELSE IF (ITARGET = 'ISSUEM') THEN
        DELETE FROM ISSUEM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ;
    ELSE
        DELETE FROM PRODM WHERE KEYNO = :IKEYNO AND ISEQ = :IISEQ;
    DELETE FROM WHL WHERE SOURCENO = :ISOURCENO AND ORIGIN = :ITARGET AND QTY < 0;
    EXECUTE PROCEDURE WHH_ADD(:item, :wh, :OQTY, :ISTAFF);
END^

/* Adds IQTY (negative: takes it back) to the counter of the source line whose key is ISOURCENO, as the
   posting that alone may move it (see the counters above): ITABLE 'POL' received, 'SOL' delivered,
   'ISSUEL' used, 'ISSUEPLANL' completed quantity. The line's trigger refuses a counter beyond its line.
   A key that names no line is refused: a document line pointing at nothing would count nowhere, and
   the order it was taken from could then be received or delivered again in full. An issue line may lie
   in a locked month while a later production receipt uses it: the month lock lets this statement pass
   (COUNTER_POSTING). */
CREATE OR ALTER PROCEDURE SOURCE_COUNTER_ADD (ITABLE VARCHAR(10), ISOURCENO VARCHAR(15),
                                             IQTY DOUBLE PRECISION)
AS
DECLARE VARIABLE n INTEGER;
BEGIN
    n = 0;
    EXECUTE PROCEDURE POSTING_MARK_SET('COUNTER_POSTING', :ISOURCENO);
    IF (ITABLE = 'POL') THEN
    BEGIN
        UPDATE POL SET USEQTY = ROUND(COALESCE(USEQTY, 0) + :IQTY, 4) WHERE SOURCENO = :ISOURCENO;
        n = ROW_COUNT;
        IF (n = 0) THEN
            EXCEPTION E_COUNTER '错误:采购订单明细 [' || COALESCE(TRIM(ISOURCENO), '') || '] 不存在,不能入库 !';
    END
    ELSE IF (ITABLE = 'SOL') THEN
    BEGIN
        UPDATE SOL SET USEQTY = ROUND(COALESCE(USEQTY, 0) + :IQTY, 4) WHERE SOURCENO = :ISOURCENO;
        n = ROW_COUNT;
        IF (n = 0) THEN
            EXCEPTION E_COUNTER '错误:销售订单明细 [' || COALESCE(TRIM(ISOURCENO), '') || '] 不存在,不能出货 !';
    END
    ELSE IF (ITABLE = 'ISSUEL') THEN
    BEGIN
        UPDATE ISSUEL SET USEQTY = ROUND(COALESCE(USEQTY, 0) + :IQTY, 4) WHERE SOURCENO = :ISOURCENO;
        n = ROW_COUNT;
        IF (n = 0) THEN
            EXCEPTION E_COUNTER '错误:领料明细 [' || COALESCE(TRIM(ISOURCENO), '') || '] 不存在,不能用料 !';
    END
    ELSE IF (ITABLE = 'ISSUEPLANL') THEN
    BEGIN
        UPDATE ISSUEPLANL SET FINISHQTY = ROUND(COALESCE(FINISHQTY, 0) + :IQTY, 4)
         WHERE SOURCENO = :ISOURCENO;
        n = ROW_COUNT;
        IF (n = 0) THEN
            EXCEPTION E_COUNTER '错误:生产计划明细 [' || COALESCE(TRIM(ISOURCENO), '') || '] 不存在,不能入库 !';
    END
    ELSE
        EXCEPTION E_COUNTER 'Unknown counted table ' || COALESCE(ITABLE, '');
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('COUNTER_POSTING', :ISOURCENO);
END^

/* The quantity on hand of an item in a warehouse: always one row, 0 when the item was never there. */
CREATE OR ALTER PROCEDURE SP_GETWHQTY (IITEMNO VARCHAR(15), IWHVNO VARCHAR(30))
RETURNS (QTY DOUBLE PRECISION)
AS
BEGIN
    QTY = NULL;
    SELECT h.QTY FROM WHH h WHERE h.ITEMNO = :IITEMNO AND h.WHVNO = :IWHVNO INTO :QTY;
    QTY = ROUND(COALESCE(QTY, 0), 4);
    SUSPEND;
END^

/* On hand never falls below zero, whichever posting moves it. */
CREATE OR ALTER TRIGGER WHH_BIU FOR WHH
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < -QTY_TOL()) THEN
        EXCEPTION E_STOCK_SHORT '错误:物品编号[ ' || COALESCE(NEW.ITEMNO, '') || ' ]仓库[ '
            || COALESCE(NEW.WHVNO, '') || ' ]的库存数量不能小于 0 !';
END^

/* A layer keeps its remaining quantity and its open flag in step with what was taken from it, and
   never gives out more than came in. The document that made it follows through LAYER_ORIGIN_USED,
   called by the postings themselves. */
CREATE OR ALTER TRIGGER WHM_BIU FOR WHM
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.INQTY = ROUND(COALESCE(NEW.INQTY, 0), 4);
    NEW.USEQTY = ROUND(COALESCE(NEW.USEQTY, 0), 4);
    IF (NEW.USEQTY < -QTY_TOL()) THEN
        EXCEPTION E_STOCK_INVALID '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的已用数量不能小于 0 !';
    IF (NEW.USEQTY - NEW.INQTY > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:物品 [' || COALESCE(NEW.ITEMNO, '') || '] 的已用数量 '
            || STOCK_NUM_TEXT(NEW.USEQTY) || ' 不能大于入库数量 ' || STOCK_NUM_TEXT(NEW.INQTY) || ' !';
    NEW.CHAQTY = ROUND(NEW.INQTY - NEW.USEQTY, 4);
    NEW.ISOPEN = IIF(NEW.CHAQTY > QTY_TOL(), 1, 0);
    /* An open layer that is new, opened again or moved in the order may lie before where this
       transaction's takes of its item left off: the next take looks from the start again. */
    IF (NEW.ISOPEN = 1 AND (INSERTING OR OLD.ISOPEN = 0 OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO
                            OR NEW.ITEMNO IS DISTINCT FROM OLD.ITEMNO OR NEW.WHVNO IS DISTINCT FROM OLD.WHVNO
                            OR NEW.FIRSTUPDATE IS DISTINCT FROM OLD.FIRSTUPDATE
                            OR NEW.BOOKDATE IS DISTINCT FROM OLD.BOOKDATE)) THEN
        UPDATE CONSUME_FLOOR SET LAYER = NULL WHERE ITEMNO = NEW.ITEMNO AND WHVNO = NEW.WHVNO;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_STOCK_INVALID TO WOLAN;
GRANT USAGE ON EXCEPTION E_STOCK_USED TO WOLAN;
GRANT USAGE ON EXCEPTION E_STOCK_SHORT TO WOLAN;
GRANT USAGE ON EXCEPTION E_COUNTER TO WOLAN;
GRANT USAGE ON EXCEPTION E_LINE_MOVED TO WOLAN;
GRANT EXECUTE ON FUNCTION QTY_TOL TO WOLAN;
GRANT EXECUTE ON FUNCTION STOCK_NUM_TEXT TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_GETWHQTY TO WOLAN;
GRANT INSERT, UPDATE ON WHH TO PROCEDURE WHH_ADD;
GRANT UPDATE ON ISSUEPRODH TO PROCEDURE LAYER_ORIGIN_USED;
GRANT UPDATE ON PRODH TO PROCEDURE LAYER_ORIGIN_USED;
GRANT UPDATE ON STOCKINL TO PROCEDURE LAYER_ORIGIN_USED;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE LAYER_ORIGIN_USED;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE LAYER_ORIGIN_USED;
GRANT INSERT ON WHL TO PROCEDURE POST_IN;
GRANT INSERT ON WHM TO PROCEDURE POST_IN;
GRANT EXECUTE ON PROCEDURE WHH_ADD TO PROCEDURE POST_IN;
GRANT UPDATE ON WHL TO PROCEDURE ADJUST_IN;
GRANT UPDATE ON WHM TO PROCEDURE ADJUST_IN;
GRANT EXECUTE ON PROCEDURE WHH_ADD TO PROCEDURE ADJUST_IN;
GRANT DELETE ON WHL TO PROCEDURE UNPOST_IN;
GRANT DELETE ON WHM TO PROCEDURE UNPOST_IN;
GRANT EXECUTE ON PROCEDURE WHH_ADD TO PROCEDURE UNPOST_IN;
GRANT SELECT ON CONSUME_FLOOR TO PROCEDURE CONSUME_ORDER;
GRANT SELECT ON WHM TO PROCEDURE CONSUME_ORDER;
GRANT INSERT ON ISSUEM TO PROCEDURE CONSUME;
GRANT INSERT ON PRODM TO PROCEDURE CONSUME;
GRANT INSERT ON SALEM TO PROCEDURE CONSUME;
GRANT UPDATE ON WHH TO PROCEDURE CONSUME;
GRANT INSERT ON WHL TO PROCEDURE CONSUME;
GRANT UPDATE ON WHM TO PROCEDURE CONSUME;
GRANT SELECT, INSERT, UPDATE ON CONSUME_FLOOR TO PROCEDURE CONSUME;
GRANT EXECUTE ON PROCEDURE CONSUME_ORDER TO PROCEDURE CONSUME;
GRANT EXECUTE ON PROCEDURE LAYER_ORIGIN_USED TO PROCEDURE CONSUME;
GRANT EXECUTE ON PROCEDURE WHH_ADD TO PROCEDURE CONSUME;
GRANT SELECT, UPDATE ON CONSUME_FLOOR TO TRIGGER WHM_BIU;
GRANT DELETE ON ISSUEM TO PROCEDURE UNCONSUME;
GRANT DELETE ON PRODM TO PROCEDURE UNCONSUME;
GRANT DELETE ON SALEM TO PROCEDURE UNCONSUME;
GRANT DELETE ON WHL TO PROCEDURE UNCONSUME;
GRANT UPDATE ON WHM TO PROCEDURE UNCONSUME;
GRANT EXECUTE ON PROCEDURE LAYER_ORIGIN_USED TO PROCEDURE UNCONSUME;
GRANT EXECUTE ON PROCEDURE WHH_ADD TO PROCEDURE UNCONSUME;
GRANT UPDATE ON ISSUEL TO PROCEDURE SOURCE_COUNTER_ADD;
GRANT UPDATE ON ISSUEPLANL TO PROCEDURE SOURCE_COUNTER_ADD;
GRANT UPDATE ON POL TO PROCEDURE SOURCE_COUNTER_ADD;
GRANT UPDATE ON SOL TO PROCEDURE SOURCE_COUNTER_ADD;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE SOURCE_COUNTER_ADD;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE SOURCE_COUNTER_ADD;
