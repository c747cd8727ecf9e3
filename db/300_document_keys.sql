/* A document number is unique within its header table: the screens test a typed number with a query,
   but only the database can stop two workstations saving the same number at the same moment. */
CREATE UNIQUE INDEX UX_POH_VTXNO ON POH (VTXNO);
CREATE UNIQUE INDEX UX_STOCKINH_VTXNO ON STOCKINH (VTXNO);
