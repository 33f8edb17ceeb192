/*
 * Gives a computing member its two outcomes: status text and result agree, and success also drops
 * cached values.
 */
#include "calclib/dataset/computedparameter.h"

namespace {

const wchar_t kRequired[] = L"Необходимый параметр не загружен";

}  // namespace

bool VComputedParameter::Missing() {
    status_ = kRequired;
    return false;
}

bool VComputedParameter::Done() {
    ResetCache();
    status_.clear();
    return true;
}
