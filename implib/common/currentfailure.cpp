/*
 * Rethrows the exception being handled to sort it by type; with none being handled, the bare throw
 * ends the program through std::terminate.
 */
#include "implib/common/currentfailure.h"

#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"

VFailure CurrentFailure() {
    try {
        throw;
    } catch (const VException& e) {
        return {e.GetFullText(), e.GetDescription()};
    } catch (const std::exception& e) {
        const std::wstring text = StringToWString(e.what());
        return {text, text};
    } catch (...) {
        return {};
    }
}
