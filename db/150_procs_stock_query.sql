/* What the stock screens read: the stock on hand with its value (SP_WHQUERY), the items outside their
   stock limits (SP_WHWARNING), the names of every vendor and customer (SP_VENDORCUSTOMER), the stock
   movements of a date range (SP_WHDETAIL) and the receipts and sales per business month and vendor
   (SP_INWHMONTH). They only read; the program reads the output columns by name.

   The value of the stock is the remaining quantity of each open receipt layer at the layer's own cost,
   the same cost that a delivery takes out first in, first out; so the value follows the layers, never a
   price typed on a screen. Each procedure walks the rows it needs through an index: the on-hand rows
   with the open layers of their item and warehouse (IX_WHM_FIFO), the ledger of a date range by its
   date (IX_WHL_BOOKDATE), the receipts and deliveries of a month by theirs. */

CREATE INDEX IX_WHL_BOOKDATE ON WHL (BOOKDATE);
CREATE INDEX IX_STOCKINH_BOOKDATE_Q ON STOCKINH (BOOKDATE);
CREATE INDEX IX_SALEH_BOOKDATE_Q ON SALEH (BOOKDATE);
CREATE INDEX IX_QXITEM_LIMITS_Q ON QXITEM (MINWHQTY);
CREATE INDEX IX_QXITEM_MAXQTY_Q ON QXITEM (MAXWHQTY);

SET TERM ^ ;

/* One row per item and warehouse of the on-hand table whose item code, item name and warehouse code
   match the three LIKE patterns (the callers wrap their texts in "%"; a bare "%" matches everything).
   IFLAG 'N' returns only rows whose quantity is above zero (beyond the tolerance), 'Y' every row.
   ALLAMT is the value of what is left in the open receipt layers, AVGPRICE that value per unit on
   hand (0 when nothing is on hand). */
CREATE OR ALTER PROCEDURE SP_WHQUERY (IITEMNO VARCHAR(60), ICNAME VARCHAR(160), IWHVNO VARCHAR(60),
                                      IFLAG VARCHAR(1))
RETURNS (ITEMNO VARCHAR(15), CNAME VARCHAR(120), WHVNO VARCHAR(15), WHCNAME VARCHAR(60),
         QTY DOUBLE PRECISION, UNITVNO VARCHAR(15), UNITCNAME VARCHAR(60), WEIGHT DOUBLE PRECISION,
         ENAME VARCHAR(60), AVGPRICE DOUBLE PRECISION, ALLAMT DOUBLE PRECISION, GUIGE VARCHAR(60))
AS
DECLARE VARIABLE item VARCHAR(60);
DECLARE VARIABLE nm VARCHAR(160);
DECLARE VARIABLE wh VARCHAR(60);
DECLARE VARIABLE onlyStock SMALLINT;
BEGIN
    item = COALESCE(IITEMNO, '%');
    nm = COALESCE(ICNAME, '%');
    wh = COALESCE(IWHVNO, '%');
    onlyStock = IIF(UPPER(TRIM(COALESCE(IFLAG, 'Y'))) = 'N', 1, 0);
    /* a pattern of "%" signs alone matches every row: it is left out, so that an item code typed
       without the name walks only the item-code test */
    IF (TRIM(REPLACE(item, '%', '')) = '') THEN
        item = NULL;
    IF (TRIM(REPLACE(nm, '%', '')) = '') THEN
        nm = NULL;
    IF (TRIM(REPLACE(wh, '%', '')) = '') THEN
        wh = NULL;
    FOR SELECT h.ITEMNO, h.WHVNO, h.QTY, i.CNAME, i.ENAME, i.GUIGE, i.UNITVNO, i.UNITCNAME, i.WEIGHT,
               w.CNAME
          FROM WHH h
          JOIN QXITEM i ON i.ITEMNO = h.ITEMNO
          LEFT JOIN QXTYPEL w ON w.KEYNO = '60000000000306' AND w.VNO = h.WHVNO
         WHERE (:item IS NULL OR h.ITEMNO LIKE :item)
           AND (:wh IS NULL OR h.WHVNO LIKE :wh)
           AND (:nm IS NULL OR i.CNAME LIKE :nm)
           AND (:onlyStock = 0 OR h.QTY > QTY_TOL())
          INTO :ITEMNO, :WHVNO, :QTY, :CNAME, :ENAME, :GUIGE, :UNITVNO, :UNITCNAME, :WEIGHT, :WHCNAME
    DO
    BEGIN
        QTY = COALESCE(QTY, 0);
        ALLAMT = NULL;
        SELECT SUM(m.CHAQTY * COALESCE(m.UNITPRICE, 0)) FROM WHM m
         WHERE m.ITEMNO = :ITEMNO AND m.WHVNO = :WHVNO AND m.ISOPEN = 1
          INTO :ALLAMT;
        ALLAMT = ROUND(COALESCE(ALLAMT, 0), 2);
        AVGPRICE = IIF(ABS(QTY) > QTY_TOL(), ROUND(ALLAMT / QTY, 4), 0);
        SUSPEND;
    END
END^

/* Every vendor and every customer with its name, for naming the party of a ledger row. An id that is
   both a vendor's and a customer's comes once, as the vendor, so that a join on it never doubles a
   row. IFLAG is 'ALL'. */
CREATE OR ALTER PROCEDURE SP_VENDORCUSTOMER (IFLAG VARCHAR(10))
RETURNS (OVENDORCUSTID VARCHAR(15), OCNAME VARCHAR(120))
AS
BEGIN
    FOR SELECT VENDORID, CNAME FROM VENDOR INTO :OVENDORCUSTID, :OCNAME DO
        SUSPEND;
    FOR SELECT c.CUSTID, c.CNAME FROM CUSTOMER c
         WHERE NOT EXISTS (SELECT 1 FROM VENDOR v WHERE v.VENDORID = c.CUSTID)
          INTO :OVENDORCUSTID, :OCNAME DO
        SUSPEND;
END^

/* The valid items whose stock (all warehouses together) is below their minimum (SORTFLAG 'A',
   CHAQTY what is missing) or above their maximum (SORTFLAG 'B', CHAQTY the excess). A limit counts
   only when it is above zero; an item with a minimum that was never in stock is below it. Both
   comparisons allow the tolerance. */
CREATE OR ALTER PROCEDURE SP_WHWARNING
RETURNS (ITEMNO VARCHAR(15), CNAME VARCHAR(120), ENAME VARCHAR(60), GUIGE VARCHAR(60),
         QTY DOUBLE PRECISION, MINQTY DOUBLE PRECISION, MAXQTY DOUBLE PRECISION, CHAQTY DOUBLE PRECISION,
         UNITVNO VARCHAR(15), UNITCNAME VARCHAR(60), REMARK VARCHAR(60), SORTFLAG VARCHAR(1))
AS
BEGIN
    FOR SELECT i.ITEMNO, i.CNAME, i.ENAME, i.GUIGE, COALESCE(i.MINWHQTY, 0), COALESCE(i.MAXWHQTY, 0),
               i.UNITVNO, i.UNITCNAME
          FROM QXITEM i
         WHERE (i.MINWHQTY > QTY_TOL() OR i.MAXWHQTY > QTY_TOL())
           AND COALESCE(i.STATUS, 'O') <> 'X'
          INTO :ITEMNO, :CNAME, :ENAME, :GUIGE, :MINQTY, :MAXQTY, :UNITVNO, :UNITCNAME
    DO
    BEGIN
        QTY = NULL;
        SELECT SUM(h.QTY) FROM WHH h WHERE h.ITEMNO = :ITEMNO INTO :QTY;
        QTY = ROUND(COALESCE(QTY, 0), 4);
        IF (MINQTY > QTY_TOL() AND MINQTY - QTY > QTY_TOL()) THEN
        BEGIN
            CHAQTY = ROUND(MINQTY - QTY, 4);
            REMARK = '库存数量小于最小库存';
            SORTFLAG = 'A';
            SUSPEND;
        END
        ELSE IF (MAXQTY > QTY_TOL() AND QTY - MAXQTY > QTY_TOL()) THEN
        BEGIN
            CHAQTY = ROUND(QTY - MAXQTY, 4);
            REMARK = '库存数量大于最大库存';
            SORTFLAG = 'B';
            SUSPEND;
        END
    END
END^

/* The description of a movement by the prefix of the document that made it, in the language asked
   ('E' English, otherwise Chinese). */
CREATE OR ALTER FUNCTION STOCK_MOVE_TEXT (IPREFIX VARCHAR(3), ILANG VARCHAR(1))
RETURNS VARCHAR(60)
AS
DECLARE VARIABLE p VARCHAR(3);
DECLARE VARIABLE t VARCHAR(60);
BEGIN
    p = UPPER(TRIM(COALESCE(IPREFIX, '')));
    IF (UPPER(COALESCE(ILANG, 'C')) = 'E') THEN
        RETURN DECODE(p, 'SI', 'Goods Receipt', 'SO', 'Sales Delivery', 'IS', 'Material Issue',
                      'IP', 'Production Receipt', 'PR', 'Production From Stock', p);
    t = NULL;
    SELECT FIRST 1 DESCRIPTION FROM RV_DOC WHERE PREFIXID = :p INTO :t;
    RETURN COALESCE(t, p);
END^

/* Every stock movement whose document date lies in the range (the whole of the last day counts),
   with its item, party, warehouse and unit. IFLAG is 'ALL'; ILANG 'E' gives the descriptions in
   English. ORemark is the kind of movement followed by the ledger's own remark (the document
   number). */
CREATE OR ALTER PROCEDURE SP_WHDETAIL (IFLAG VARCHAR(10), IFROMDATE TIMESTAMP, ITODATE TIMESTAMP,
                                       ILANG VARCHAR(1))
RETURNS (OBOOKDATE TIMESTAMP, OITEMNO VARCHAR(15), OITEMCNAME VARCHAR(120), OGUIGE VARCHAR(60),
         OPREFIXID VARCHAR(3), OVENDORCUSTID VARCHAR(15), OVENDORCUSTCNAME VARCHAR(120),
         OQTY DOUBLE PRECISION, OUNITPRICE DOUBLE PRECISION, OREMARK VARCHAR(200), OWHVNO VARCHAR(15),
         OWHCNAME VARCHAR(60), OUNITVNO VARCHAR(15), OUNITCNAME VARCHAR(60))
AS
DECLARE VARIABLE fromDay TIMESTAMP;
DECLARE VARIABLE toDay TIMESTAMP;
DECLARE VARIABLE rmk VARCHAR(120);
BEGIN
    fromDay = CAST(CAST(IFROMDATE AS DATE) AS TIMESTAMP);
    toDay = CAST(CAST(ITODATE AS DATE) + 1 AS TIMESTAMP);
    FOR SELECT l.BOOKDATE, l.ITEMNO, i.CNAME, i.GUIGE, l.PREFIXID, l.VENDORCUSTID, l.QTY, l.UNITPRICE,
               l.REMARK, l.WHVNO, w.CNAME, i.UNITVNO, i.UNITCNAME
          FROM WHL l
          LEFT JOIN QXITEM i ON i.ITEMNO = l.ITEMNO
          LEFT JOIN QXTYPEL w ON w.KEYNO = '60000000000306' AND w.VNO = l.WHVNO
         WHERE l.BOOKDATE >= :fromDay AND l.BOOKDATE < :toDay
          INTO :OBOOKDATE, :OITEMNO, :OITEMCNAME, :OGUIGE, :OPREFIXID, :OVENDORCUSTID, :OQTY, :OUNITPRICE,
               :rmk, :OWHVNO, :OWHCNAME, :OUNITVNO, :OUNITCNAME
    DO
    BEGIN
        OVENDORCUSTCNAME = NULL;
        IF (COALESCE(OVENDORCUSTID, '') <> '') THEN
        BEGIN
            SELECT CNAME FROM VENDOR WHERE VENDORID = :OVENDORCUSTID INTO :OVENDORCUSTCNAME;
            IF (OVENDORCUSTCNAME IS NULL) THEN
                SELECT CNAME FROM CUSTOMER WHERE CUSTID = :OVENDORCUSTID INTO :OVENDORCUSTCNAME;
        END
        OREMARK = TRIM(STOCK_MOVE_TEXT(:OPREFIXID, :ILANG) || ' ' || COALESCE(rmk, ''));
        SUSPEND;
    END
END^

/* The business month of a day as 'yyyy.mm': from the 21st a day belongs to the next month. */
CREATE OR ALTER FUNCTION BUSINESS_MONTH_TEXT (IDAY TIMESTAMP)
RETURNS VARCHAR(7)
AS
DECLARE VARIABLE d DATE;
BEGIN
    d = CAST(IDAY AS DATE);
    IF (EXTRACT(DAY FROM d) > 20) THEN
        d = DATEADD(1 MONTH TO d);
    RETURN EXTRACT(YEAR FROM d) || '.' || LPAD(EXTRACT(MONTH FROM d), 2, '0');
END^

/* Per business month ('yyyy.mm') and vendor, between IFROMDATE and ITODATE (whole days): OIN_AMT the
   amount of the valid goods receipts from the vendor, OOUT_AMT the sales amount of the goods of the
   vendor's receipt layers that valid deliveries took (each delivery line's amount shared out over the
   layers it took, by quantity). Vendors whose code and name match the two LIKE patterns. */
CREATE OR ALTER PROCEDURE SP_INWHMONTH (IFROMDATE TIMESTAMP, ITODATE TIMESTAMP, IVENDORID VARCHAR(60),
                                        IVENDORNAME VARCHAR(160))
RETURNS (ODATES VARCHAR(7), OVENDORID VARCHAR(15), OVENDORCNAME VARCHAR(120), OIN_AMT DOUBLE PRECISION,
         OOUT_AMT DOUBLE PRECISION)
AS
DECLARE VARIABLE fromDay TIMESTAMP;
DECLARE VARIABLE toDay TIMESTAMP;
DECLARE VARIABLE vid VARCHAR(60);
DECLARE VARIABLE vname VARCHAR(160);
BEGIN
    fromDay = CAST(CAST(IFROMDATE AS DATE) AS TIMESTAMP);
    toDay = CAST(CAST(ITODATE AS DATE) + 1 AS TIMESTAMP);
    vid = COALESCE(IVENDORID, '%');
    vname = COALESCE(IVENDORNAME, '%');
    FOR SELECT ym, vendorid, MAX(vname), SUM(inamt), SUM(outamt)
          FROM (SELECT BUSINESS_MONTH_TEXT(h.BOOKDATE) ym, h.VENDORID vendorid, v.CNAME vname,
                       COALESCE(l.AMOUNT, 0) inamt, CAST(0 AS DOUBLE PRECISION) outamt
                  FROM STOCKINH h
                  JOIN STOCKINL l ON l.KEYNO = h.KEYNO
                  LEFT JOIN VENDOR v ON v.VENDORID = h.VENDORID
                 WHERE h.BOOKDATE >= :fromDay AND h.BOOKDATE < :toDay AND COALESCE(h.STATUS, 'O') <> 'X'
                   AND COALESCE(l.STATUS, 'O') <> 'X'
                UNION ALL
                SELECT BUSINESS_MONTH_TEXT(s.BOOKDATE), m.VENDORID, v.CNAME, CAST(0 AS DOUBLE PRECISION),
                       IIF(ABS(sl.QTY) > QTY_TOL(), COALESCE(sl.AMOUNT, 0) * m.QTY / sl.QTY, 0)
                  FROM SALEH s
                  JOIN SALEL sl ON sl.KEYNO = s.KEYNO
                  JOIN SALEM m ON m.KEYNO = sl.KEYNO AND m.ISEQ = sl.ISEQ
                  LEFT JOIN VENDOR v ON v.VENDORID = m.VENDORID
                 WHERE s.BOOKDATE >= :fromDay AND s.BOOKDATE < :toDay AND COALESCE(s.STATUS, 'O') <> 'X')
         WHERE COALESCE(vendorid, '') LIKE :vid AND COALESCE(vname, '') LIKE :vname
         GROUP BY ym, vendorid
          INTO :ODATES, :OVENDORID, :OVENDORCNAME, :OIN_AMT, :OOUT_AMT
    DO
    BEGIN
        OIN_AMT = ROUND(OIN_AMT, 2);
        OOUT_AMT = ROUND(OOUT_AMT, 2);
        SUSPEND;
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_WHQUERY TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_VENDORCUSTOMER TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_WHWARNING TO WOLAN;
GRANT EXECUTE ON FUNCTION STOCK_MOVE_TEXT TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_WHDETAIL TO WOLAN;
GRANT EXECUTE ON FUNCTION BUSINESS_MONTH_TEXT TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_INWHMONTH TO WOLAN;
