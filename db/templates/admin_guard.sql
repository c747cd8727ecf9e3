/* @TABLE@ is written only by a user holding the right of the change at hand: a new row takes @NEW@,
   a changed one @EDIT@, a removed one @DELETE@ (ADMIN_RIGHT_REQUIRE, items "program:position" as the
   rights screen numbers them). @WHAT@ names the rows in the refusal. PASS, given without a value for a
   table whose every change takes its right, is a condition under which a change passes without one
   (a user's own rows, a write of the database's own procedures); USES names what it calls, as a grant
   names it ("FUNCTION F", "PROCEDURE P"), without a value when it calls nothing. Written for
   terminator ^. */
CREATE OR ALTER TRIGGER @TABLE@_BIUD_RIGHTS FOR @TABLE@
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (@PASS@) THEN
        EXIT;
    IF (INSERTING) THEN
        EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('@NEW@', '新增@WHAT@');
    ELSE IF (UPDATING) THEN
        EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('@EDIT@', '修改@WHAT@');
    ELSE
        EXECUTE PROCEDURE ADMIN_RIGHT_REQUIRE('@DELETE@', '删除@WHAT@');
END^

GRANT EXECUTE ON PROCEDURE ADMIN_RIGHT_REQUIRE TO TRIGGER @TABLE@_BIUD_RIGHTS^
GRANT EXECUTE ON @USES@ TO TRIGGER @TABLE@_BIUD_RIGHTS^
