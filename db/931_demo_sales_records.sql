/* Demo sales records: a sales order of 万家工具连锁店 (copper wire and red tool boxes) and a delivery of
   part of its copper wire, out of the stock of a goods receipt three weeks earlier. The rows go in
   as the screens store them, so that the triggers post them: the receipt's layer and payable, the
   delivery's consumed layer ("扣数"), the order line's delivered quantity and the receivable.

   Only the copper wire gets stock, and the documents are dated weeks back: the demo items and dates
   the tests work with keep the stock and the documents they expect. The numbers lie outside those the
   counters draw (no date 00/00/00), so that every database starts with its numbering counters unused,
   also those of the payable and the receivable.
   Items, vendor and customer are found by their names because their codes come from the key
   generators. */

SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE VARIABLE wire VARCHAR(15);
DECLARE VARIABLE box VARCHAR(15);
DECLARE VARIABLE vendor VARCHAR(15);
DECLARE VARIABLE cust VARCHAR(15);
DECLARE VARIABLE custname VARCHAR(120);
DECLARE VARIABLE whname VARCHAR(60);
DECLARE VARIABLE inkey VARCHAR(15);
DECLARE VARIABLE layer VARCHAR(15);
DECLARE VARIABLE sokey VARCHAR(15);
DECLARE VARIABLE soline VARCHAR(15);
DECLARE VARIABLE soline2 VARCHAR(15);
DECLARE VARIABLE salekey VARCHAR(15);
DECLARE VARIABLE saleline VARCHAR(15);
DECLARE VARIABLE whhkey VARCHAR(15);
BEGIN
    SELECT ITEMNO, WHCNAME FROM QXITEM WHERE CNAME = '铜线' INTO :wire, :whname;
    SELECT ITEMNO FROM QXITEM WHERE CNAME = '工具箱(红)' INTO :box;
    SELECT VENDORID FROM VENDOR WHERE CNAME = '顺达五金制品厂' INTO :vendor;
    SELECT CUSTID, CNAME FROM CUSTOMER WHERE CNAME = '万家工具连锁店' INTO :cust, :custname;

    /* The stock: 800 m of copper wire at 2.40 in the raw material store, dated as the receipt screen dates a
       new line: made on the day received, good for ten years from then. */
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :inkey;
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :layer;
    INSERT INTO STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT, ALLAMT,
                          PAIDAMT, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    SELECT :inkey, 'SI', 'SI0000000001', DATEADD(-21 DAY TO CURRENT_DATE), VENDORID, CNAME, 1920, 0, 1920, 0,
           '演示:铜线进货', 'O', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
      FROM VENDOR WHERE VENDORID = :vendor;
    INSERT INTO STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, PICI, UNITQTY, UNITNO,
                          UNITNAME, QTY, USEQTY, UNITPRICE, AMOUNT, PRODDATE, ENDDATE, BUYUSER, SOURCENO, WHLKEYNO,
                          REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    SELECT :inkey, 1, ITEMNO, CNAME, GUIGE, UNITVNO, WHVNO, WHCNAME, '', 800, UNITVNO, UNITCNAME, 800, 0, 2.4, 1920,
           DATEADD(-21 DAY TO CURRENT_DATE), DATEADD(3629 DAY TO CURRENT_DATE), '', :layer, :layer, '', 'O',
           DATEADD(-21 DAY TO CURRENT_TIMESTAMP), 'SUPERVISOR',
           CURRENT_TIMESTAMP, 'SUPERVISOR'
      FROM QXITEM WHERE ITEMNO = :wire;

    /* The order: 500 m of copper wire at 3.80 and 20 red tool boxes at 89.00. */
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :sokey;
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :soline;
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :soline2;
    INSERT INTO SOH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, ALLAMT, REMARK, STATUS,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    VALUES (:sokey, 'SD', 'SD0000000001', DATEADD(-14 DAY TO CURRENT_DATE), :cust, :custname, 3680, 0, 3680,
            '演示:铜线和工具箱订单', 'O', CURRENT_TIMESTAMP, 'ADMIN', CURRENT_TIMESTAMP, 'ADMIN');
    INSERT INTO SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, UNITQTY, UNITNO, UNITNAME, QTY,
                     USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, HETONGNO, YWUSER, SOURCENO, REMARK, STATUS, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    SELECT :sokey, 1, ITEMNO, CNAME, GUIGE, UNITVNO, WHVNO, WHCNAME, 500, UNITVNO, UNITCNAME, 500, 0, 3.8, 0, 1900,
           'HT-0012', '张业务', :soline, '', 'O', CURRENT_TIMESTAMP, 'ADMIN', CURRENT_TIMESTAMP, 'ADMIN'
      FROM QXITEM WHERE ITEMNO = :wire;
    INSERT INTO SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, UNITQTY, UNITNO, UNITNAME, QTY,
                     USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, HETONGNO, YWUSER, SOURCENO, REMARK, STATUS, FIRSTUPDATE,
                     FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    SELECT :sokey, 2, ITEMNO, CNAME, GUIGE, UNITVNO, WHVNO, WHCNAME, 20, UNITVNO, UNITCNAME, 20, 0, 89, 0, 1780,
           'HT-0012', '张业务', :soline2, '', 'O', CURRENT_TIMESTAMP, 'ADMIN', CURRENT_TIMESTAMP, 'ADMIN'
      FROM QXITEM WHERE ITEMNO = :box;

    /* The delivery: 300 m of the ordered copper wire, imported from the order line. */
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :salekey;
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :saleline;
    SELECT KEYNO FROM WHH WHERE ITEMNO = :wire AND WHVNO = 'WH01' INTO :whhkey;
    INSERT INTO SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT,
                       REMARK, STATUS, SENDREN, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    VALUES (:salekey, 'SO', 'SO0000000001', DATEADD(-7 DAY TO CURRENT_DATE), :cust, :custname, 1140, 0, 1140, 0,
            '演示:第一批铜线', 'O', '李送货', CURRENT_TIMESTAMP, 'ADMIN', CURRENT_TIMESTAMP, 'ADMIN');
    INSERT INTO SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, UNITQTY, UNITNO, UNITNAME,
                       QTY, UNITPRICE, HUIKOUAMT, AMOUNT, HETONGNO, YWUSER, WHHKEYNO, SOVTXNO, SOSOURCENO, SOURCENO,
                       REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
    SELECT :salekey, 1, ITEMNO, CNAME, GUIGE, UNITVNO, 'WH01', :whname, 300, UNITVNO, UNITCNAME, 300, 3.8, 0, 1140,
           'HT-0012', '张业务', :whhkey, 'SD0000000001', :soline, :saleline, '', 'O', CURRENT_TIMESTAMP,
           'ADMIN', CURRENT_TIMESTAMP, 'ADMIN'
      FROM QXITEM WHERE ITEMNO = :wire;

    /* The payable and the receivable drew today's first numbers; they take numbers outside the
       counters too. */
    UPDATE APH SET VTXNO = 'AP0000000001' WHERE SOURCENO = 'SI0000000001';
    UPDATE ARH SET VTXNO = 'AR0000000001' WHERE SOURCENO = 'SO0000000001';
END^
SET TERM ; ^
COMMIT;

/* The counter rows those draws made (committed on their own, so seen only now) start again, as if
   nothing had been drawn: the numbers they gave were replaced above. (Deleting them is refused, as for
   any counter that handed out numbers.) */
UPDATE RV_SEQ SET NUM = 0
 WHERE PREFIXID IN ('AP', 'AR') AND KEYNO > (SELECT KEYNO FROM STOCKINH WHERE VTXNO = 'SI0000000001');
