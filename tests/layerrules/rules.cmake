# Two layers for the include check's own test: upper depends on lower, whose
# only public header is lower/lower.h.
set(LAYERS lower upper)
set(DEPENDS_lower "")
set(PUBLIC_lower lower/lower.h)
set(DEPENDS_upper lower)
set(PUBLIC_upper "")
