#pragma once
// A float member of the ride data set that fills itself on Load from other
// members: what such members share.
#include "z7flib/parameter.h"

class VComputedParameter : public VParameter {
protected:
    // "Необходимый параметр не загружен"; false.
    bool Missing();
    // The means forgotten, the status empty; true.
    bool Done();
};
