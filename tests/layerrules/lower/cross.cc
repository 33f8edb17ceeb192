#include "lower/lower.h"
#include "lower/../upper/upper.h"
