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

/* @expand document_totals
HEAD POH
LINES POL
@end */

/* @expand order_lines
HEAD POH
LINES POL
MOVED 来货
LINE_DELETE_TEXT '错误:此物品的来货数量=' || STOCK_NUM_TEXT(OLD.USEQTY) || ' (等于0可删除),不能删除 !'
@end */

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD POH
LINES POL
@end */

SET TERM ; ^

GRANT SELECT, INSERT, DELETE ON POH TO WOLAN;
GRANT UPDATE (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, PAIDAMT, REMARK, STATUS,
    FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF) ON POH TO WOLAN;
GRANT SELECT, INSERT, DELETE ON POL TO WOLAN;
GRANT UPDATE (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, WHVNO, WHCNAME, PICI, UNITQTY, UNITNO,
    UNITNAME, QTY, UNITPRICE, AMOUNT, PRODDATE, BUYUSER, SOURCENO, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF,
    LASTUPDATE, LASTSTAFF) ON POL TO WOLAN;
