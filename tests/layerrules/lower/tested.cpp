#include "lower/lower.h"
#include "checks/check.h"
