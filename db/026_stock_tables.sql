/* Stock tables written only by the database when documents are stored; the screens read them by SQL.
   Beyond the columns the screens read, each row carries what the posting needs to undo itself:
   the ledger and receipt layers name the document line they came from (SOURCENO), and a consumption
   row names the receipt layer it drew from (WHMKEYNO). */

/* On hand: one row per item and warehouse. */
CREATE TABLE WHH (
    KEYNO       VARCHAR(15) NOT NULL,
    ITEMNO      VARCHAR(15) NOT NULL,
    WHVNO       VARCHAR(15) NOT NULL,
    QTY         DOUBLE PRECISION,
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_WHH PRIMARY KEY (KEYNO),
    -- a second on-hand row of the same item and warehouse would count the stock twice
    CONSTRAINT UQ_WHH_ITEM_WH UNIQUE (ITEMNO, WHVNO)
);

/* Stock ledger: one row per movement, receipts positive and issues negative. */
CREATE TABLE WHL (
    KEYNO        VARCHAR(15) NOT NULL,
    BOOKDATE     TIMESTAMP,
    ITEMNO       VARCHAR(15),
    PREFIXID     VARCHAR(3),
    VENDORCUSTID VARCHAR(15),
    QTY          DOUBLE PRECISION,
    UNITPRICE    DOUBLE PRECISION,
    WHVNO        VARCHAR(15),
    SOURCENO     VARCHAR(15),
    KSSOURCENO   VARCHAR(15),
    REMARK       VARCHAR(120),
    FIRSTUPDATE  TIMESTAMP,
    FIRSTSTAFF   VARCHAR(10),
    LASTUPDATE   TIMESTAMP,
    LASTSTAFF    VARCHAR(10),
    CONSTRAINT PK_WHL PRIMARY KEY (KEYNO)
);
CREATE INDEX IX_WHL_ITEM_WH ON WHL (ITEMNO, WHVNO);
CREATE INDEX IX_WHL_SOURCENO ON WHL (SOURCENO);

/* Receipt layers: what came in, how much of it was used and what is left (CHAQTY). */
CREATE TABLE WHM (
    KEYNO       VARCHAR(15) NOT NULL,
    BOOKDATE    TIMESTAMP,
    ITEMNO      VARCHAR(15),
    WHVNO       VARCHAR(15),
    INQTY       DOUBLE PRECISION,
    USEQTY      DOUBLE PRECISION,
    CHAQTY      DOUBLE PRECISION,
    VENDORID    VARCHAR(15),
    UNITPRICE   DOUBLE PRECISION,
    SOURCENO    VARCHAR(15),
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    -- 1 while something is left (CHAQTY above the tolerance): the first-in, first-out search walks
    -- only the open layers of an item and warehouse, however many used-up layers it has
    ISOPEN      SMALLINT,
    -- the document that made the layer ('STOCKIN', 'ISSUEPROD', 'PRODIN'), whose used quantity
    -- follows the layer's
    ORIGIN      VARCHAR(10),
    CONSTRAINT PK_WHM PRIMARY KEY (KEYNO)
);
CREATE INDEX IX_WHM_ITEM_WH ON WHM (ITEMNO, WHVNO);
CREATE INDEX IX_WHM_SOURCENO ON WHM (SOURCENO);

/* Receipt layers consumed by a delivery line (KEYNO, ISEQ of the line), VSEQ counting the layers;
   USEQTY is the part of the deduction returned since. */
CREATE TABLE SALEM (
    KEYNO       VARCHAR(15) NOT NULL,
    ISEQ        INTEGER NOT NULL,
    VSEQ        INTEGER NOT NULL,
    BOOKDATE    TIMESTAMP,
    VENDORID    VARCHAR(15),
    QTY         DOUBLE PRECISION,
    USEQTY      DOUBLE PRECISION,
    WHVNO       VARCHAR(15),
    UNITPRICE   DOUBLE PRECISION,
    WHMKEYNO    VARCHAR(15),
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_SALEM PRIMARY KEY (KEYNO, ISEQ, VSEQ)
);

/* The same for a material issue line. */
CREATE TABLE ISSUEM (
    KEYNO       VARCHAR(15) NOT NULL,
    ISEQ        INTEGER NOT NULL,
    VSEQ        INTEGER NOT NULL,
    BOOKDATE    TIMESTAMP,
    VENDORID    VARCHAR(15),
    QTY         DOUBLE PRECISION,
    USEQTY      DOUBLE PRECISION,
    WHVNO       VARCHAR(15),
    UNITPRICE   DOUBLE PRECISION,
    WHMKEYNO    VARCHAR(15),
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_ISSUEM PRIMARY KEY (KEYNO, ISEQ, VSEQ)
);

/* The same for a line of production from stock; nothing is returned against it, so no USEQTY. */
CREATE TABLE PRODM (
    KEYNO       VARCHAR(15) NOT NULL,
    ISEQ        INTEGER NOT NULL,
    VSEQ        INTEGER NOT NULL,
    BOOKDATE    TIMESTAMP,
    VENDORID    VARCHAR(15),
    QTY         DOUBLE PRECISION,
    WHVNO       VARCHAR(15),
    UNITPRICE   DOUBLE PRECISION,
    WHMKEYNO    VARCHAR(15),
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_PRODM PRIMARY KEY (KEYNO, ISEQ, VSEQ)
);

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT SELECT ON ISSUEM TO WOLAN;
GRANT SELECT ON PRODM TO WOLAN;
GRANT SELECT ON SALEM TO WOLAN;
GRANT SELECT ON WHH TO WOLAN;
GRANT SELECT ON WHL TO WOLAN;
GRANT SELECT ON WHM TO WOLAN;
