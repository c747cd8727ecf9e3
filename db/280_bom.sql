/* Bills of material (BOMH, BOML): one bill per product and each component once in a bill, held by
   the database so that two workstations cannot both save a bill of the same product. */

CREATE UNIQUE INDEX UX_BOMH_PRODUCTNO ON BOMH (PRODUCTNO);
CREATE UNIQUE INDEX UX_BOML_ITEM ON BOML (KEYNO, ITEMNO);

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT SELECT, INSERT, UPDATE, DELETE ON BOMH TO WOLAN;
GRANT SELECT, INSERT, UPDATE, DELETE ON BOML TO WOLAN;
