/* Who is logged in on an attachment. Every workstation holds the connection key, so the key proves a
   workstation, not a user: the server checks the login and then tells each of its attachments, before
   it runs a request, whose request it is. The administration guards ask SP_SESSION_USER and
   SP_SESSION_MAY; nothing a workstation sends can name another user, because binding an attachment to
   a user takes a key that only the running server knows (it stores it here through its owner
   attachment when it starts; the program's database user can neither read nor write it). */

/* One row per running server: the random key it binds its attachments with. */
CREATE TABLE RV_SESSION_KEY (
    KEYVALUE  VARCHAR(64) NOT NULL,
    STARTED   TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_RV_SESSION_KEY PRIMARY KEY (KEYVALUE)
);

/* The user the attachment's requests run for; no row, or an empty user: nobody has logged in. The rows
   are the attachment's own and outlive its transactions. */
CREATE GLOBAL TEMPORARY TABLE RV_SESSION_USER (
    USERID VARCHAR(10)
) ON COMMIT PRESERVE ROWS;

CREATE EXCEPTION E_SESSION_KEY 'The session key is wrong';

SET TERM ^ ;

/* Binds the attachment to IUSERID (empty: to nobody). Refused unless ISESSIONKEY is the key of a
   running server. */
CREATE OR ALTER PROCEDURE SP_SESSION_BIND (IUSERID VARCHAR(10), ISESSIONKEY VARCHAR(64))
AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RV_SESSION_KEY WHERE KEYVALUE = :ISESSIONKEY)) THEN
        EXCEPTION E_SESSION_KEY;
    DELETE FROM RV_SESSION_USER;
    IF (TRIM(COALESCE(IUSERID, '')) <> '') THEN
        INSERT INTO RV_SESSION_USER (USERID) VALUES (UPPER(TRIM(:IUSERID)));
END^

/* The user bound to this attachment and his level: empty and 0 when nobody has logged in, or when the
   user bound has since been deleted or cancelled. The database's owner (the scripts, the server's own
   attachment, isql) is not a workstation and answers OWNER = 'Y'. */
CREATE OR ALTER PROCEDURE SP_SESSION_USER
RETURNS (OUSERID VARCHAR(10), OLEVELNO SMALLINT, OWNER CHAR(1))
AS
BEGIN
    OUSERID = '';
    OLEVELNO = 0;
    OWNER = IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN', 'Y', 'N');
    SELECT FIRST 1 u.USERID, COALESCE(u.LEVELNO, 0)
      FROM RV_SESSION_USER s JOIN RV_USR u ON u.USERID = s.USERID
     WHERE COALESCE(u.STATUS, 'O') <> 'X'
      INTO :OUSERID, :OLEVELNO;
    SUSPEND;
END^

/* 'Y' when the attachment may do the work of program IPROGRAMID: the owner always; a logged-in user
   who holds a right of the program (IFUNCTIONNO 0: any of its twelve, 1 to 12: that one), the super
   users (SUPERVISOR, level 99) every program; nobody else. */
CREATE OR ALTER PROCEDURE SP_SESSION_MAY (IPROGRAMID VARCHAR(30), IFUNCTIONNO SMALLINT)
RETURNS (OMAY CHAR(1))
AS
DECLARE VARIABLE userid VARCHAR(10);
DECLARE VARIABLE lvl SMALLINT;
DECLARE VARIABLE owner CHAR(1);
DECLARE VARIABLE rights VARCHAR(12);
BEGIN
    OMAY = 'N';
    SELECT OUSERID, OLEVELNO, OWNER FROM SP_SESSION_USER INTO :userid, :lvl, :owner;
    IF (owner = 'Y') THEN
        OMAY = 'Y';
    ELSE IF (userid <> '') THEN
    BEGIN
        IF (userid = 'SUPERVISOR' OR lvl >= 99) THEN
            OMAY = 'Y';
        ELSE
        BEGIN
            SELECT OFUNCTIONAUTH FROM SP_ZGETUSERSECUREDFUNCTION(:userid, '', :IPROGRAMID, '') INTO :rights;
            IF (COALESCE(IFUNCTIONNO, 0) BETWEEN 1 AND 12) THEN
                OMAY = IIF(SUBSTRING(COALESCE(rights, '') FROM IFUNCTIONNO FOR 1) = 'Y', 'Y', 'N');
            ELSE
                OMAY = IIF(POSITION('Y' IN COALESCE(rights, '')) > 0, 'Y', 'N');
        END
    END
    SUSPEND;
END^

SET TERM ; ^

GRANT SELECT ON RV_SESSION_KEY TO PROCEDURE SP_SESSION_BIND;
GRANT SELECT, INSERT, DELETE ON RV_SESSION_USER TO PROCEDURE SP_SESSION_BIND;
GRANT SELECT ON RV_SESSION_USER TO PROCEDURE SP_SESSION_USER;
GRANT SELECT ON RV_USR TO PROCEDURE SP_SESSION_USER;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO PROCEDURE SP_SESSION_MAY;
GRANT EXECUTE ON PROCEDURE SP_ZGETUSERSECUREDFUNCTION TO PROCEDURE SP_SESSION_MAY;

GRANT USAGE ON EXCEPTION E_SESSION_KEY TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SESSION_BIND TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SESSION_USER TO WOLAN;
GRANT EXECUTE ON PROCEDURE SP_SESSION_MAY TO WOLAN;
