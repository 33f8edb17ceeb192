#include "./lower/lower.h"
#include "./upper/upper.h"
