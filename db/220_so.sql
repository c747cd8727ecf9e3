/* Sales orders (SOH, SOL). Deliveries raise an order line's delivered quantity (USEQTY,
   230_sale.sql); a line never shows more delivered than ordered, cannot be lowered below what was
   delivered and, once something was delivered, keeps its item, warehouse and key and cannot be
   deleted, nor its order. The order's totals are the database's, as on the purchase order
   (200_po.sql). */

CREATE UNIQUE INDEX UX_SOH_VTXNO ON SOH (VTXNO);
/* Deliveries find the order line by its key, which names exactly one line. */
CREATE UNIQUE INDEX UX_SOL_SOURCENO ON SOL (SOURCENO);

SET TERM ^ ;

/* @expand document_totals
HEAD SOH
LINES SOL
@end */

/* @expand order_lines
HEAD SOH
LINES SOL
MOVED 送货
LINE_DELETE_TEXT '送货数量 >0 ,不能删除 !'
@end */

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD SOH
LINES SOL
@end */

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON SOH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, OTAMT, REMARK, STATUS, FIRSTUPDATE,
    FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON SOH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON SOL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, UNITPRICE, AMOUNT, WHVNO, REMARK, SOURCENO, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF, HETONGNO, HUIKOUAMT, GUIGE, WHUNITNO, WHCNAME, UNITQTY,
    UNITNO, UNITNAME, YWUSER) ON SOL TO WOLAN;
