#include "lower/a/../b/b.h"
