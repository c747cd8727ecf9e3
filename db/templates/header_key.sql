/* A header whose key its lines carry keeps that key while it has lines: renamed, they would belong to
   no header. Written for terminator ^. */
CREATE OR ALTER TRIGGER @HEAD@_KEY FOR @HEAD@
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM @LINES@ WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^
