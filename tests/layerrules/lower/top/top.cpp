#include "lower/a/a.h"
#include "lower/b/b.h"
#include "lower/internal.h"
