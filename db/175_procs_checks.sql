/* The database check and the housekeeping.

   SP_CHECKLIST compares what the postings keep against the documents they come from and writes one
   row of Z_CHECKLIST per difference, tagged with the caller's session id (STAFF); a run first removes
   the rows of its own session, so the check screen shows only the findings of its last run. It answers
   the number of findings. Checked (CHECKID):
     WHH-WHL      stock on hand of an item and warehouse against the sum of its ledger rows
     WHL-WHH      ledger rows of an item and warehouse that have no on-hand row
     WHH-WHM      stock on hand against what is left in the open receipt layers
     WHM-WHL      a receipt layer against its incoming ledger row: present, of its quantity and unit price
                  (the layers value the stock), and what is left of it is what came in less what was used
     POL-RECEIVED received quantity of an order line against the valid receipt lines naming it
     SOL-DELIVER  delivered quantity of a sales-order line against the valid delivery lines naming it
     PLAN-FINISH  completed quantity of a plan line against the valid production receipts naming it
     ISSUEL-USED  used quantity of an issue line against the valid production-receipt lines naming it
     POL-MISSING, SOL-MISSING, PLAN-MISSING, ISSUEL-MISSING
                  a line of a valid receipt, delivery or production receipt that names an order, plan or
                  issue line that does not exist: it counts on no line, so the line it was taken from
                  shows too little received, delivered, completed or used (left to a person)
     AP-RECEIPT   the payable of a valid goods receipt: present once, valid, of the receipt's total
     AR-SALE      the receivable of a valid delivery: present once, valid, of the delivery's total
     CASH-BALANCE an account's balance against its movements, less its valid payments, plus its valid
                  receipts
     AP-PAID      what a payable has been paid against its valid payment lines
     AR-PAID      what a receivable has been received against its valid receipt lines
   Stock is checked as it stands; the other checks take the documents dated from IFROMDATE to the whole
   day of ITODATE.

   With IUPDATE 'Y' the differences that the documents settle are repaired in the same transaction:
   the on-hand quantity is set to its ledger where the open layers agree with the ledger (where they do
   not, which of them is right needs a person: both are reported and left), a counter to its documents
   (through the posting that alone may move it, so the line's own refusals still hold), a payable's or receivable's amount to its
   document's total. REPAIRED says 'Y' for a repaired row; what needs a person (layers, balances, paid
   amounts, missing or doubled payables) stays 'N'. The procedure holds the rights its repairs need; the
   program's database user may run it, and a repair only ever sets a figure to what the documents say.

   SP_HOUSEKEEPING removes what the program leaves behind: archived report runs not marked for keeping
   once they are older than the company's keeping days (SETUP.KEEPJOBDAY; none when it is 0 or empty),
   check findings written before today (their session has long ended) and, when ISTAFF names a session,
   that session's findings at once. */

CREATE TABLE Z_CHECKLIST (
    STAFF       VARCHAR(15) NOT NULL,
    SEQNO       INTEGER NOT NULL,
    CHECKID     VARCHAR(15),
    REFNO       VARCHAR(30),
    ITEMNO      VARCHAR(15),
    WHVNO       VARCHAR(15),
    FOUNDQTY    DOUBLE PRECISION,
    EXPECTQTY   DOUBLE PRECISION,
    DESCRIPTION VARCHAR(200),
    REPAIRED    VARCHAR(1),
    CHECKTIME   TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_Z_CHECKLIST PRIMARY KEY (STAFF, SEQNO)
);
CREATE INDEX IX_Z_CHECKLIST_TIME ON Z_CHECKLIST (CHECKTIME);
CREATE INDEX IX_STOCKINL_POSOURCENO ON STOCKINL (POSOURCENO);
CREATE INDEX IX_SALEL_SOSOURCENO ON SALEL (SOSOURCENO);
CREATE INDEX IX_ISSUEPRODH_PLANSRC ON ISSUEPRODH (PLANSOURCENO);
CREATE INDEX IX_ISSUEPRODL_ISSUESRC ON ISSUEPRODL (ISSUESOURCENO);
CREATE INDEX IX_APH_SOURCENO ON APH (SOURCENO);
CREATE INDEX IX_ARH_SOURCENO ON ARH (SOURCENO);

SET TERM ^ ;

/* One finding of a run. */
CREATE OR ALTER PROCEDURE CHECKLIST_ADD (ISTAFF VARCHAR(15), ISEQNO INTEGER, ICHECKID VARCHAR(15),
                                         IREFNO VARCHAR(30), IITEMNO VARCHAR(15), IWHVNO VARCHAR(15),
                                         IFOUND DOUBLE PRECISION, IEXPECT DOUBLE PRECISION,
                                         IDESCRIPTION VARCHAR(200), IREPAIRED VARCHAR(1))
AS
BEGIN
    INSERT INTO Z_CHECKLIST (STAFF, SEQNO, CHECKID, REFNO, ITEMNO, WHVNO, FOUNDQTY, EXPECTQTY, DESCRIPTION,
                             REPAIRED, CHECKTIME)
    VALUES (:ISTAFF, :ISEQNO, :ICHECKID, :IREFNO, :IITEMNO, :IWHVNO, :IFOUND, :IEXPECT, :IDESCRIPTION,
            COALESCE(:IREPAIRED, 'N'), CURRENT_TIMESTAMP);
END^

CREATE OR ALTER PROCEDURE SP_CHECKLIST (ISTAFF VARCHAR(15), IFROMDATE TIMESTAMP, ITODATE TIMESTAMP,
                                        IUPDATE VARCHAR(1))
RETURNS (OCOUNTER INTEGER)
AS
DECLARE VARIABLE fromdate TIMESTAMP;
DECLARE VARIABLE todate TIMESTAMP;
DECLARE VARIABLE fix SMALLINT;
DECLARE VARIABLE done VARCHAR(1);
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE wh VARCHAR(15);
DECLARE VARIABLE src VARCHAR(15);
DECLARE VARIABLE refno VARCHAR(30);
DECLARE VARIABLE found DOUBLE PRECISION;
DECLARE VARIABLE expect DOUBLE PRECISION;
DECLARE VARIABLE total DOUBLE PRECISION;
DECLARE VARIABLE n INTEGER;
DECLARE VARIABLE ledger DOUBLE PRECISION;
DECLARE VARIABLE layers DOUBLE PRECISION;
DECLARE VARIABLE tbl VARCHAR(15);
DECLARE VARIABLE checkname VARCHAR(20);
DECLARE VARIABLE descr VARCHAR(100);
DECLARE VARIABLE seq INTEGER;
DECLARE VARIABLE kind INTEGER;
DECLARE VARIABLE price DOUBLE PRECISION;
DECLARE VARIABLE ledgerprice DOUBLE PRECISION;
DECLARE VARIABLE remain DOUBLE PRECISION;
DECLARE VARIABLE used DOUBLE PRECISION;
BEGIN
    OCOUNTER = 0;
    IF (COALESCE(TRIM(ISTAFF), '') = '') THEN
        EXCEPTION E_STOCK_INVALID 'Check without a session id';
    fromdate = COALESCE(IFROMDATE, TIMESTAMP '1900-01-01 00:00:00');
    todate = DATEADD(1 DAY TO CAST(CAST(COALESCE(ITODATE, TIMESTAMP '2999-12-31 00:00:00') AS DATE) AS TIMESTAMP));
    fix = IIF(UPPER(COALESCE(IUPDATE, 'N')) = 'Y', 1, 0);
    DELETE FROM Z_CHECKLIST WHERE STAFF = :ISTAFF;

    /* Stock on hand against its ledger (repaired where the open layers agree with the ledger) and then
       against its open layers. */
    FOR SELECT h.ITEMNO, h.WHVNO, COALESCE(h.QTY, 0),
               COALESCE((SELECT SUM(l.QTY) FROM WHL l WHERE l.ITEMNO = h.ITEMNO AND l.WHVNO = h.WHVNO), 0),
               COALESCE((SELECT SUM(m.CHAQTY) FROM WHM m
                          WHERE m.ITEMNO = h.ITEMNO AND m.WHVNO = h.WHVNO AND m.ISOPEN = 1), 0)
          FROM WHH h ORDER BY h.ITEMNO, h.WHVNO
          INTO :item, :wh, :found, :ledger, :layers DO
    BEGIN
        IF (ABS(found - ledger) > QTY_TOL()) THEN
        BEGIN
            done = 'N';
            IF (fix = 1 AND ledger >= 0 AND ABS(ledger - layers) <= QTY_TOL()) THEN
            BEGIN
                UPDATE WHH SET QTY = ROUND(:ledger, 4) WHERE ITEMNO = :item AND WHVNO = :wh;
                done = 'Y';
            END
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHH-WHL', NULL, :item, :wh, :found, :ledger,
                '库存数量与库存流水合计不符 (on hand against the ledger)', :done);
            /* the layers are compared with what on hand holds now */
            IF (done = 'Y') THEN
                found = ROUND(ledger, 4);
        END
        IF (ABS(found - layers) > QTY_TOL()) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHH-WHM', NULL, :item, :wh, :found, :layers,
                '库存数量与入库批次余量不符 (on hand against the receipt layers)', 'N');
        END
    END

    /* Each receipt layer against the incoming ledger row it was posted with: they are written together,
       so a layer without one, or of another quantity or price, was written behind the postings' back. */
    FOR SELECT m.KEYNO, m.ITEMNO, m.WHVNO, COALESCE(m.INQTY, 0), COALESCE(m.UNITPRICE, 0),
               COALESCE(m.CHAQTY, 0), COALESCE(m.USEQTY, 0), l.KEYNO, COALESCE(l.QTY, 0),
               COALESCE(l.UNITPRICE, 0)
          FROM WHM m LEFT JOIN WHL l ON l.KEYNO = m.KEYNO
         ORDER BY m.ITEMNO, m.WHVNO, m.KEYNO
          INTO :refno, :item, :wh, :found, :price, :remain, :used, :src, :ledger, :ledgerprice DO
    BEGIN
        IF (src IS NULL) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHM-WHL', :refno, :item, :wh, :found, 0,
                '入库批次没有库存流水 (receipt layer without its ledger row)', 'N');
        END
        ELSE IF (ABS(found - ledger) > QTY_TOL()) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHM-WHL', :refno, :item, :wh, :found, :ledger,
                '入库批次数量与库存流水不符 (receipt layer quantity against its ledger row)', 'N');
        END
        ELSE IF (ABS(price - ledgerprice) > QTY_TOL()) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHM-WHL', :refno, :item, :wh, :price,
                :ledgerprice, '入库批次单价与库存流水不符 (receipt layer price against its ledger row)', 'N');
        END
        IF (ABS(remain - (found - used)) > QTY_TOL()) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHM-WHL', :refno, :item, :wh, :remain,
                ROUND(:found - :used, 4), '入库批次余量与进货减已用不符 (layer left against in less used)', 'N');
        END
    END

    FOR SELECT l.ITEMNO, l.WHVNO, SUM(l.QTY) FROM WHL l
         WHERE NOT EXISTS (SELECT 1 FROM WHH h WHERE h.ITEMNO = l.ITEMNO AND h.WHVNO = l.WHVNO)
         GROUP BY l.ITEMNO, l.WHVNO
        HAVING ABS(SUM(l.QTY)) > QTY_TOL()
          INTO :item, :wh, :ledger DO
    BEGIN
        OCOUNTER = OCOUNTER + 1;
        EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'WHL-WHH', NULL, :item, :wh, 0, :ledger,
            '库存流水没有库存记录 (ledger without an on-hand row)', 'N');
    END

    /* Counters of source lines against the documents that name them: one pass over the four kinds of
       counted lines, each with the table it is kept in, its check name and its description. */
    FOR SELECT 1, CAST('POL' AS VARCHAR(15)), CAST('POL-RECEIVED' AS VARCHAR(20)),
               CAST('采购订单已收数量与入库单不符 (order received against the receipts)' AS VARCHAR(100)),
               h.VTXNO, l.SOURCENO, l.ITEMNO, COALESCE(l.USEQTY, 0),
               COALESCE((SELECT SUM(r.QTY) FROM STOCKINL r JOIN STOCKINH rh ON rh.KEYNO = r.KEYNO
                          WHERE r.POSOURCENO = l.SOURCENO AND COALESCE(rh.STATUS, 'O') <> 'X'), 0), l.ISEQ
          FROM POL l JOIN POH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(TRIM(l.SOURCENO), '') <> ''
        UNION ALL
        SELECT 2, CAST('SOL' AS VARCHAR(15)), CAST('SOL-DELIVER' AS VARCHAR(20)),
               CAST('销售订单已出数量与出货单不符 (order delivered against the deliveries)' AS VARCHAR(100)),
               h.VTXNO, l.SOURCENO, l.ITEMNO, COALESCE(l.USEQTY, 0),
               COALESCE((SELECT SUM(d.QTY) FROM SALEL d JOIN SALEH dh ON dh.KEYNO = d.KEYNO
                          WHERE d.SOSOURCENO = l.SOURCENO AND COALESCE(dh.STATUS, 'O') <> 'X'), 0), l.ISEQ
          FROM SOL l JOIN SOH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(TRIM(l.SOURCENO), '') <> ''
        UNION ALL
        SELECT 3, CAST('ISSUEPLANL' AS VARCHAR(15)), CAST('PLAN-FINISH' AS VARCHAR(20)),
               CAST('生产计划完成数量与生产入库不符 (plan finished against the production receipts)' AS VARCHAR(100)),
               h.VTXNO, l.SOURCENO, l.ITEMNO, COALESCE(l.FINISHQTY, 0),
               COALESCE((SELECT SUM(p.QTY) FROM ISSUEPRODH p
                          WHERE p.PLANSOURCENO = l.SOURCENO AND COALESCE(p.STATUS, 'O') <> 'X'), 0), l.ISEQ
          FROM ISSUEPLANL l JOIN ISSUEPLANH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(TRIM(l.SOURCENO), '') <> ''
        UNION ALL
        SELECT 4, CAST('ISSUEL' AS VARCHAR(15)), CAST('ISSUEL-USED' AS VARCHAR(20)),
               CAST('领料已用数量与生产入库不符 (issue used against the production receipts)' AS VARCHAR(100)),
               h.VTXNO, l.SOURCENO, l.ITEMNO, COALESCE(l.USEQTY, 0),
               COALESCE((SELECT SUM(p.QTY) FROM ISSUEPRODL p JOIN ISSUEPRODH ph ON ph.KEYNO = p.KEYNO
                          WHERE p.ISSUESOURCENO = l.SOURCENO AND COALESCE(ph.STATUS, 'O') <> 'X'), 0), l.ISEQ
          FROM ISSUEL l JOIN ISSUEH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(TRIM(l.SOURCENO), '') <> ''
         ORDER BY 1, 5, 10
          INTO :kind, :tbl, :checkname, :descr, :refno, :src, :item, :found, :expect, :seq DO
        IF (ABS(found - expect) > QTY_TOL()) THEN
        BEGIN
            done = 'N';
            IF (fix = 1) THEN
            BEGIN
                EXECUTE PROCEDURE SOURCE_COUNTER_ADD(:tbl, :src, ROUND(:expect - :found, 4));
                done = 'Y';
                WHEN ANY DO done = 'N';
            END
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, :checkname, :refno, :item, NULL, :found,
                :expect, :descr, :done);
        END

    /* Lines that name a source line that is not there (the postings refuse to make one). */
    FOR SELECT 1, CAST('POL-MISSING' AS VARCHAR(15)),
               CAST('入库明细的采购订单明细不存在 (receipt line names no order line)' AS VARCHAR(100)),
               h.VTXNO, l.ITEMNO, COALESCE(l.QTY, 0)
          FROM STOCKINL l JOIN STOCKINH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(TRIM(l.POSOURCENO), '') <> ''
           AND NOT EXISTS (SELECT 1 FROM POL o WHERE o.SOURCENO = l.POSOURCENO)
        UNION ALL
        SELECT 2, CAST('SOL-MISSING' AS VARCHAR(15)),
               CAST('出货明细的销售订单明细不存在 (delivery line names no order line)' AS VARCHAR(100)),
               h.VTXNO, l.ITEMNO, COALESCE(l.QTY, 0)
          FROM SALEL l JOIN SALEH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(TRIM(l.SOSOURCENO), '') <> ''
           AND NOT EXISTS (SELECT 1 FROM SOL o WHERE o.SOURCENO = l.SOSOURCENO)
        UNION ALL
        SELECT 3, CAST('PLAN-MISSING' AS VARCHAR(15)),
               CAST('生产入库的生产计划明细不存在 (production receipt names no plan line)' AS VARCHAR(100)),
               h.VTXNO, h.ITEMNO, COALESCE(h.QTY, 0)
          FROM ISSUEPRODH h
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
           AND COALESCE(TRIM(h.PLANSOURCENO), '') <> ''
           AND NOT EXISTS (SELECT 1 FROM ISSUEPLANL o WHERE o.SOURCENO = h.PLANSOURCENO)
        UNION ALL
        SELECT 4, CAST('ISSUEL-MISSING' AS VARCHAR(15)),
               CAST('生产入库用料的领料明细不存在 (material line names no issue line)' AS VARCHAR(100)),
               h.VTXNO, l.ITEMNO, COALESCE(l.QTY, 0)
          FROM ISSUEPRODL l JOIN ISSUEPRODH h ON h.KEYNO = l.KEYNO
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
           AND NOT EXISTS (SELECT 1 FROM ISSUEL o WHERE o.SOURCENO = l.ISSUESOURCENO)
         ORDER BY 1, 4, 5
          INTO :kind, :checkname, :descr, :refno, :item, :found DO
    BEGIN
        OCOUNTER = OCOUNTER + 1;
        EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, :checkname, :refno, :item, NULL, :found, 0, :descr,
                                        'N');
    END

    /* Payables and receivables against their documents. */
    FOR SELECT h.VTXNO, ROUND(COALESCE(h.ALLAMT, 0), 2),
               (SELECT COUNT(*) FROM APH a WHERE a.SOURCENO = h.VTXNO AND COALESCE(a.STATUS, 'O') <> 'X'),
               (SELECT SUM(a.AMOUNT) FROM APH a WHERE a.SOURCENO = h.VTXNO AND COALESCE(a.STATUS, 'O') <> 'X')
          FROM STOCKINH h
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
         ORDER BY h.VTXNO
          INTO :refno, :expect, :n, :total DO
    BEGIN
        IF (n <> 1) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AP-RECEIPT', :refno, NULL, NULL, :n, 1,
                '入库单的应付帐数目不符 (payables of the receipt)', 'N');
        END
        ELSE IF (ABS(COALESCE(total, 0) - expect) > 0.005) THEN
        BEGIN
            done = 'N';
            IF (fix = 1) THEN
            BEGIN
                EXECUTE PROCEDURE POSTING_MARK_SET('LEDGER', :refno);
                UPDATE APH SET AMOUNT = :expect WHERE SOURCENO = :refno AND COALESCE(STATUS, 'O') <> 'X';
                EXECUTE PROCEDURE POSTING_MARK_CLEAR('LEDGER', :refno);
                done = 'Y';
                WHEN ANY DO done = 'N';
            END
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AP-RECEIPT', :refno, NULL, NULL, :total, :expect,
                '应付帐金额与入库单金额不符 (payable against the receipt total)', :done);
        END
    END

    FOR SELECT h.VTXNO, ROUND(COALESCE(h.ALLAMT, 0), 2),
               (SELECT COUNT(*) FROM ARH a WHERE a.SOURCENO = h.VTXNO AND COALESCE(a.STATUS, 'O') <> 'X'),
               (SELECT SUM(a.AMOUNT) FROM ARH a WHERE a.SOURCENO = h.VTXNO AND COALESCE(a.STATUS, 'O') <> 'X')
          FROM SALEH h
         WHERE h.BOOKDATE >= :fromdate AND h.BOOKDATE < :todate AND COALESCE(h.STATUS, 'O') <> 'X'
         ORDER BY h.VTXNO
          INTO :refno, :expect, :n, :total DO
    BEGIN
        IF (n <> 1) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AR-SALE', :refno, NULL, NULL, :n, 1,
                '出货单的应收帐数目不符 (receivables of the delivery)', 'N');
        END
        ELSE IF (ABS(COALESCE(total, 0) - expect) > 0.005) THEN
        BEGIN
            done = 'N';
            IF (fix = 1) THEN
            BEGIN
                EXECUTE PROCEDURE POSTING_MARK_SET('LEDGER', :refno);
                UPDATE ARH SET AMOUNT = :expect WHERE SOURCENO = :refno AND COALESCE(STATUS, 'O') <> 'X';
                EXECUTE PROCEDURE POSTING_MARK_CLEAR('LEDGER', :refno);
                done = 'Y';
                WHEN ANY DO done = 'N';
            END
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AR-SALE', :refno, NULL, NULL, :total, :expect,
                '应收帐金额与出货单金额不符 (receivable against the delivery total)', :done);
        END
    END

    /* Money as it stands: balances and paid amounts against the lines that move them. */
    FOR SELECT h.ACCNO, COALESCE(h.AMOUNT, 0),
               COALESCE((SELECT SUM(c.AMOUNT) FROM CASHL c WHERE c.KEYNO = h.KEYNO), 0)
               - COALESCE((SELECT SUM(p.PAIDAMT) FROM APL p
                            WHERE p.FROMACCNO = h.ACCNO AND COALESCE(p.STATUS, 'O') <> 'X'), 0)
               + COALESCE((SELECT SUM(r.PAIDAMT) FROM ARL r
                            WHERE r.FROMACCNO = h.ACCNO AND COALESCE(r.STATUS, 'O') <> 'X'), 0)
          FROM CASHH h ORDER BY h.ACCNO
          INTO :refno, :found, :expect DO
        IF (ABS(found - expect) > 0.005) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'CASH-BALANCE', :refno, NULL, NULL, :found, :expect,
                '账户结余与发生金额、付款、收款不符 (account balance against its movements)', 'N');
        END
    FOR SELECT 1, a.VTXNO, COALESCE(a.PAIDAMT, 0),
               COALESCE((SELECT SUM(p.PAIDAMT) FROM APL p WHERE p.KEYNO = a.KEYNO AND COALESCE(p.STATUS, 'O') <> 'X'), 0)
          FROM APH a
        UNION ALL
        SELECT 2, a.VTXNO, COALESCE(a.PAIDAMT, 0),
               COALESCE((SELECT SUM(r.PAIDAMT) FROM ARL r WHERE r.KEYNO = a.KEYNO AND COALESCE(r.STATUS, 'O') <> 'X'), 0)
          FROM ARH a
         ORDER BY 1, 2
          INTO :kind, :refno, :found, :expect DO
        IF (ABS(found - expect) > 0.005) THEN
        BEGIN
            OCOUNTER = OCOUNTER + 1;
            IF (kind = 1) THEN
                EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AP-PAID', :refno, NULL, NULL, :found, :expect,
                    '应付帐已付金额与付款明细不符 (payable paid against its payments)', 'N');
            ELSE
                EXECUTE PROCEDURE CHECKLIST_ADD(:ISTAFF, :OCOUNTER, 'AR-PAID', :refno, NULL, NULL, :found, :expect,
                    '应收帐已收金额与收款明细不符 (receivable received against its receipts)', 'N');
        END

    SUSPEND;
END^

CREATE OR ALTER PROCEDURE SP_HOUSEKEEPING (ISTAFF VARCHAR(15))
AS
DECLARE VARIABLE keepdays INTEGER;
BEGIN
    keepdays = NULL;
    SELECT FIRST 1 KEEPJOBDAY FROM SETUP ORDER BY SEQNO INTO :keepdays;
    IF (COALESCE(keepdays, 0) > 0) THEN
        DELETE FROM RV_RPTJOB
         WHERE JOBDATE < DATEADD(-:keepdays DAY TO CURRENT_DATE) AND COALESCE(KEEPING, 'N') = 'N';
    DELETE FROM Z_CHECKLIST WHERE CHECKTIME < CURRENT_DATE;
    IF (COALESCE(TRIM(ISTAFF), '') <> '') THEN
        DELETE FROM Z_CHECKLIST WHERE STAFF = :ISTAFF;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT SELECT ON Z_CHECKLIST TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_CHECKLIST TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_HOUSEKEEPING TO WOLAN;
GRANT INSERT ON Z_CHECKLIST TO PROCEDURE CHECKLIST_ADD;
GRANT UPDATE ON APH TO PROCEDURE SP_CHECKLIST;
GRANT UPDATE ON ARH TO PROCEDURE SP_CHECKLIST;
GRANT UPDATE ON WHH TO PROCEDURE SP_CHECKLIST;
GRANT DELETE ON Z_CHECKLIST TO PROCEDURE SP_CHECKLIST;
GRANT EXECUTE ON PROCEDURE CHECKLIST_ADD TO PROCEDURE SP_CHECKLIST;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO PROCEDURE SP_CHECKLIST;
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO PROCEDURE SP_CHECKLIST;
GRANT EXECUTE ON PROCEDURE SOURCE_COUNTER_ADD TO PROCEDURE SP_CHECKLIST;
GRANT DELETE ON Z_CHECKLIST TO PROCEDURE SP_HOUSEKEEPING;
