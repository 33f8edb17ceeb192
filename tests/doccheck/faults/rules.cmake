# One layer for the doc check's own test, whose public headers are
# present/present.h and present/other.h.
set(LAYERS present)
set(DEPENDS_present "")
set(PUBLIC_present present/present.h;present/other.h)
