# Two layers for the include check's own test: upper depends on lower, whose
# only public header is lower/lower.h and whose folders are ordered: its own
# folder, then a and top on one level, then b. The folder checks holds
# sources that are not held and that no layer may include; loose is neither a
# layer nor named.
set(LAYERS lower upper)
set(UNLAYERED checks)
set(DEPENDS_lower "")
set(PUBLIC_lower lower/lower.h)
set(TOPICS_lower . a,top b)
set(DEPENDS_upper lower)
set(PUBLIC_upper "")
