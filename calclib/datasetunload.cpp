// Unloading members: the member of one code, or of every code, emptied and
// its code taken out of the loaded set, in a fixed order of steps.
#include <exception>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/dataset.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/speeds.h"

namespace {

// Empties members on request, for one code or, with kAllCodes, for the codes that have a step
// here. Unload runs down a fixed list of steps; UnloadStep skips those not asked for and keeps a
// member whose changes are not saved. What was emptied leaves loaded_ and goes into the returned
// set, so a code missing from it was kept, not asked for or has no step.
constexpr std::int32_t kAnpReal = 99;
constexpr std::int32_t kPsiReal = 147;

}  // namespace

void VDataSet::UnloadStep(std::int32_t asked, std::int32_t code, const std::function<void()>& empty,
                          std::set<std::int32_t>& handled) {
    if (asked != code && asked != kAllCodes) return;
    // The a-priori data are one member for codes 1 and 2.
    const bool changed = IsChanged(code) || (code == 1 && IsChanged(2));
    // Unsaved edits win over the request. Codes 1 and 2 share aprinfo_, so a change under code 2
    // blocks the step of code 1 too.
    if (changed) {
        VLogStream(1) << L"Параметр не выгружен, его изменения не сохранены: " << GetParameterDescription(code);
        return;
    }
    // An empty function is allowed and skipped. If the call throws, the code stays in loaded_ and
    // out of handled.
    if (empty) empty();
    loaded_.erase(code);
    handled.insert(code);
}

// Drops one category of code 99 or 147 and does nothing for another code. It does not look at
// changed_ and leaves loaded_ alone; Unload wraps it in a step for that.
void VDataSet::UnloadSpeedCategory(std::int32_t code, std::uint16_t category) {
    if (code == kAnpReal) anpReal_.erase(category);
    else if (code == kPsiReal) psiReal_.erase(category);
}

std::set<std::int32_t> VDataSet::Unload(std::int32_t code) {
    std::set<std::int32_t> handled;
    auto step = [&](std::int32_t c, const std::function<void()>& empty) { UnloadStep(code, c, empty, handled); };
    // Resets the cache along with the values, so that nothing worked out from the old ones is used
    // afterwards.
    auto emptyParameter = [](VParameter& p) {
        p.Unload();
        p.ResetCache();
    };

    step(4, [&] { absCoord_.Unload(); });
    step(1, [&] { aprinfo_.Clear(); });
    step(6, [&] { corrupt_.Unload(); });
    for (std::int32_t c : kFloatCodes) step(c, [&] { emptyParameter(*floats_.at(c)); });
    for (std::int32_t c : kFixedFloatCodes) {
        // The values of these two lie by speed category in anpReal_ and psiReal_, so continue has
        // to skip the lookup in fixedFloats_ below.
        if (c == kAnpReal || c == kPsiReal) {
            step(c, [&] {
                for (std::uint16_t category : GetAllSpeedCategories()) UnloadSpeedCategory(c, category);
            });
            continue;
        }
        step(c, [&] {
            // A failure is logged and stops here, so UnloadStep goes on to take the code out of
            // loaded_ and the later steps still run.
            try {
                emptyParameter(*fixedFloats_.at(c));
            } catch (const VException& e) {
                VLogStream(1) << L"Не удалось выгрузить параметр: " << GetParameterDescription(c) << L" ["
                              << e.GetFullText() << L"]";
            } catch (const std::exception& e) {
                VLogStream(1) << L"Не удалось выгрузить параметр: " << GetParameterDescription(c) << L" ["
                              << UTF8ToWString(e.what()) << L"]";
            } catch (...) {
                VLogStream(1) << L"Не удалось выгрузить параметр: " << GetParameterDescription(c);
            }
        });
    }
    for (std::int32_t c : kDoubleCodes) step(c, [&] { doubles_.at(c)->Unload(); });

    // The lists and the members of their own classes.
    step(13, [&] { storedOversteps_.Unload(); });
    step(14, [&] { opMarks_.Unload(); });
    step(15, [&] { magZazor_.Unload(); });
    for (std::int32_t c : {42, 43, 44, 45, 242, 243, 172, 173}) step(c, [&] { zazorLists_.at(c).Unload(); });
    for (std::int32_t c : {16, 17}) step(c, [&] { ugonLists_.at(c).Unload(); });
    step(18, [&] { spalaMarkers_.Unload(); });
    step(22, [&] { curveMarks_.Unload(); });
    step(23, [&] { modelCurves_.Unload(); });
    step(24, [&] { profileMarks_.Unload(); });
    for (std::int32_t c : {105, 106, 107, 108, 109}) step(c, [&] { GetSlopeList(c).Unload(); });
    step(20, [&] { sideways_.Unload(); });
    step(91, [&] { statistics_.Unload(); });
    step(92, [&] { plan_.Unload(); });
    step(93, [&] { idealPlan_.Unload(); });
    step(94, [&] { planElems_.Unload(); });
    step(98, [&] { modelPlanElems_.Unload(); });
    step(21, [&] { history_.Unload(); });
    step(8, [&] { comment_.Unload(); });
    step(9, [&] { optionsText_.Unload(); });
    step(148, [&] { wayMarkers_.Clear(); });
    step(149, [&] { coordinatesCorrection_.Clear(); });
    // Held in fixedFloats_ too, but with no catch: an exception here leaves Unload.
    for (std::int32_t c : {101, 102, 179, 180, 181, 183, 184}) step(c, [&] { emptyParameter(*fixedFloats_.at(c)); });
    return handled;
}
