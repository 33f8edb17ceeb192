#include "lower/internal.h"
#include "../lower/b/b.h"
