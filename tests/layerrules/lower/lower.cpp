#include "lower/lower.h"
#include "lower/internal.h"
#include "upper/upper.h"
