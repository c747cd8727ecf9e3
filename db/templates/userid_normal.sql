/* The normal form of a user id (176_admin_guards.sql says what it is for), written once for the
   scripts that make a database and for db/upgrade/user_ids_normal_form.sql. Written for terminator ^. */
CREATE OR ALTER FUNCTION USERID_NORMAL (IUSERID VARCHAR(100))
RETURNS VARCHAR(100)
AS
DECLARE VARIABLE s VARCHAR(100);
DECLARE VARIABLE blanks VARCHAR(10);
BEGIN
    s = COALESCE(IUSERID, '');
    blanks = ' ' || ASCII_CHAR(9) || ASCII_CHAR(10) || ASCII_CHAR(11) || ASCII_CHAR(12) || ASCII_CHAR(13)
             || _UTF8 x'E38080' || _UTF8 x'C2A0';
    WHILE (CHAR_LENGTH(s) > 0 AND POSITION(SUBSTRING(s FROM 1 FOR 1) IN blanks) > 0) DO
        s = SUBSTRING(s FROM 2);
    WHILE (CHAR_LENGTH(s) > 0 AND POSITION(SUBSTRING(s FROM CHAR_LENGTH(s) FOR 1) IN blanks) > 0) DO
        s = SUBSTRING(s FROM 1 FOR CHAR_LENGTH(s) - 1);
    RETURN UPPER(s);
END^
