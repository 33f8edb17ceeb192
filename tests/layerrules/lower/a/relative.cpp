#include "a.h"
#include "../lower.h"
#include "../b/b.h"
