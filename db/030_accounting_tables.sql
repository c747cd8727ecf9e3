/* Accounting tables in use: the chart of accounts and the analysis codes. */

/* Chart of accounts and analysis codes. */

CREATE TABLE ACCM (
    ACCOUNTNO           VARCHAR(10) NOT NULL,
    DESCRIPTION         VARCHAR(60),
    TYPEID              VARCHAR(2),
    ENTRYSIDE           VARCHAR(1),
    LEVELNO             VARCHAR(1),
    PARENTACCOUNT       VARCHAR(12),
    ACCESSBYUSERLEVELNO SMALLINT,
    CURRENCYID          VARCHAR(3),
    STATUS              VARCHAR(1),
    FIRSTUPDATE         TIMESTAMP,
    FIRSTSTAFF          VARCHAR(10),
    LASTUPDATE          TIMESTAMP,
    LASTSTAFF           VARCHAR(10),
    CONSTRAINT PK_ACCM PRIMARY KEY (ACCOUNTNO)
);

CREATE TABLE ACODEM (
    ANO         VARCHAR(2) NOT NULL,
    DESCRIPTION VARCHAR(60),
    STATUS      VARCHAR(1),
    FIRSTUPDATE TIMESTAMP,
    FIRSTSTAFF  VARCHAR(10),
    LASTUPDATE  TIMESTAMP,
    LASTSTAFF   VARCHAR(10),
    CONSTRAINT PK_ACODEM PRIMARY KEY (ANO)
);

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT SELECT, INSERT, UPDATE, DELETE ON ACCM TO WOLAN;
GRANT SELECT, INSERT, UPDATE, DELETE ON ACODEM TO WOLAN;
