/*
 * Raises a database's structure one version at a time by running numbered script files. A step
 * names its script, checks that it opens, runs it in a new transaction and commits before the next
 * begins. The first failure ends the run and is returned as a value, not thrown.
 */
#include "uilib/database/structureupdate.h"

#include <boost/format.hpp>
#include <fstream>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string MakeAlterScriptName(std::int32_t version) {
    return (boost::format("alter_%1%.sql") % version).str();
}

std::optional<VStructureUpdateFailure> RunAlterScripts(VIBDatabase& database, std::int32_t current,
                                                       std::int32_t target, const std::string& sqlFolder,
                                                       VProgressInterface* progress) {
    // From 1397 to 1400 this runs alter_1398.sql, alter_1399.sql and alter_1400.sql; when current
    // equals target nothing runs and the result is empty.
    for (std::int32_t version = current + 1; version <= target; ++version) {
        const std::string path = JoinPath(sqlFolder, MakeAlterScriptName(version));
        const std::wstring message = L"Обновление до версии " + std::to_wstring(version);
        if (progress) progress->SetMessage(0, message.c_str());
        LogInfo(message);
        // Tested before a transaction is started, so a missing script leaves this step without any
        // database work.
        if (!std::ifstream(path)) return VStructureUpdateFailure{true, path, std::wstring()};

        try {
            // Declared inside the try block, so the transaction object is already destroyed when a
            // handler builds the failure.
            VIBTransaction transaction = database.StartTransaction();
            database.ExecuteScriptFile(transaction, path.c_str(), true, VScriptCommits::AfterStructureStatements);
            transaction.Commit();
        } catch (const VException& e) {
            return VStructureUpdateFailure{false, path, e.GetText()};
        } catch (const std::exception& e) {
            return VStructureUpdateFailure{false, path, StringToWString(e.what())};
        }
        if (progress) {
            progress->Step(0);
            progress->Update();
        }
        LogInfo(L"Обновление завершено");
    }
    return std::nullopt;
}
