#include "upper/upper.h"
#include "lower/lower.h"
#include "lower/internal.h"
#include <vector>
