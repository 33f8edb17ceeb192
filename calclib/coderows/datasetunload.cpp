// Unloading members: the member of one code, or of every code, emptied by
// its row and its codes taken out of the loaded set.
#include <exception>
#include <map>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/coderows/coderows.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

// The code that owns a row's member.
std::int32_t MemberOwner(const VCodeRow& row) { return row.sharesMemberOf != 0 ? row.sharesMemberOf : row.code; }

// The codes whose rows hold the same member as the row, itself among them;
// found once for every row, as unloading every code asks for each.
const std::vector<std::int32_t>& CodesOfMember(const VCodeRow& row) {
    static const std::map<std::int32_t, std::vector<std::int32_t>> byOwner = [] {
        std::map<std::int32_t, std::vector<std::int32_t>> codes;
        for (const VCodeRow* other : GetCodeRows()) codes[MemberOwner(*other)].push_back(other->code);
        return codes;
    }();
    return byOwner.at(MemberOwner(row));
}

}  // namespace

void VDataSet::UnloadRow(const VCodeRow& row, std::set<std::int32_t>& handled) {
    const std::vector<std::int32_t>& codes = CodesOfMember(row);
    for (std::int32_t code : codes)
        if (IsChanged(code)) {
            VLogStream(1) << L"Параметр не выгружен, его изменения не сохранены: "
                          << GetParameterDescription(row.code);
            return;
        }
    try {
        row.empty(*this, row.code);
    } catch (const VException& e) {
        VLogStream(1) << L"Не удалось выгрузить параметр: " << GetParameterDescription(row.code) << L" ["
                      << e.GetFullText() << L"]";
    } catch (const std::exception& e) {
        VLogStream(1) << L"Не удалось выгрузить параметр: " << GetParameterDescription(row.code) << L" ["
                      << UTF8ToWString(e.what()) << L"]";
    }
    for (std::int32_t code : codes) loaded_.erase(code);
    handled.insert(row.code);
}

void VDataSet::UnloadSpeedCategory(std::int32_t code, std::uint16_t category) {
    if (code == pcode::ANP_REAL) anpReal_.erase(category);
    else if (code == pcode::PSI_REAL) psiReal_.erase(category);
    else if (code == pcode::ANP_MODEL_PSP) members_->anpModel_.erase(category);
}

std::set<std::int32_t> VDataSet::Unload(std::int32_t code) {
    std::set<std::int32_t> handled;
    if (code == kAllCodes) {
        for (const VCodeRow* row : GetCodeRows()) UnloadRow(*row, handled);
    } else if (const VCodeRow* row = FindCodeRow(code)) {
        UnloadRow(*row, handled);
    }
    return handled;
}
