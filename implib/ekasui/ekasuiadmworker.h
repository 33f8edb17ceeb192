#pragma once
// The EKASUI administrative structure: the road's units (PODR.xml) in their
// four levels (distances ИЧ and ПЧ, ПЧУ, ПД, ПДБ) and their boundaries on
// the ways (PODRGR.xml) in the section tables of the levels. PODRGR.xml
// decides whether the package is a full import (the units rebuilt, then
// their boundaries) or an update (boundaries only). The run and the units
// are in ekasuiadmworker.cpp, the boundaries in ekasuiadmboundaries.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "implib/ekasui/ekasuiworker.h"

void ImportAdm(VEKASUIImportContext* context);

// The road (PODR.xml's SITEID) whose units, and their sections on every way,
// a run of ImportAdm over every way deletes before it writes the package's:
// where PODRGR.xml is a full one and both files have rows; empty otherwise.
std::wstring FullAdmRoadCode(const std::wstring& packageFolder);
// The road whose administrative structure a run of ImportAdm writes: the
// SITEID of PODR.xml, else (an update without units) of PODRGR.xml; empty
// where neither file has a row.
std::wstring AdmRoadCode(const std::wstring& packageFolder);

// " (ROWSTAMP: <rowstamp>)", the end of a rejected row's message.
inline std::wstring RowstampPart(const std::wstring& rowstamp) { return L" (ROWSTAMP: " + rowstamp + L")"; }

// The unit types as PODR.xml and PODRGR.xml name them, and their levels.
enum VAdmType { AdmICh, AdmPCh, AdmPChU, AdmPD, AdmPDB, kAdmTypeCount };
enum VAdmLevel { AdmDistances, AdmPChUs, AdmPDs, AdmPDBs, kAdmLevelCount };
// "ИЧ", "ПЧ", "ПЧУ", "ПД", "ПДБ"; the type of such a text (compared exactly).
const wchar_t* AdmTypeName(VAdmType type);
std::optional<VAdmType> AdmTypeOf(const std::wstring& text);
VAdmLevel AdmTypeLevel(VAdmType type);

// One unit of PODR.xml.
struct VAdmUnit {
    // ИЧ 2 and ПЧ 1 (the distance's kind); the parent's ID for the others.
    std::int32_t parentOrKind = 0;
    std::wstring code;
    std::int8_t climate = 0;
    std::wstring chiefName;
    std::int64_t rowstamp = 0;
    // 0 present, -1 when ROWSTAMP was not a whole number.
    std::int16_t rowstampMissing = 0;
    std::int32_t podrId = 0;
};

// One boundary of PODRGR.xml.
struct VAdmSection {
    std::int32_t startKm = 0;
    std::int32_t startM = 0;
    std::int32_t endKm = 0;
    std::int32_t endM = 0;
    std::wstring directionCode;
    std::wstring wayCode;
    std::int64_t rowstamp = 0;
    std::int16_t rowstampMissing = 0;
    std::int32_t podrgrId = 0;
};

class VIBSqlStatement;

class VAdmWorker : public VEKASUIWorker {
public:
    explicit VAdmWorker(VEKASUIImportContext& context);
    ~VAdmWorker() override;

private:
    // A refused insert: the error's full text and its description.
    struct VInsertError {
        std::wstring fullText;
        std::wstring description;
    };
    struct Counts {
        std::int64_t unitsFound = 0, unitsImported = 0, boundsFound = 0, boundsImported = 0;
        // Boundaries of an update whose unit the database does not hold, and
        // those whose unit the update's PODR.xml lacks.
        std::int64_t boundsWithoutUnit = 0;
        std::int64_t boundsWithoutPackageUnit = 0;
        // Units of PODR.xml without the code their table needs.
        std::int64_t unitsWithoutCode = 0;
        // Boundaries not written for their fate.
        VRowTally bounds;
    };

    void Work() override;
    void Recover() override;

    // Units (ekasuiadmworker.cpp).
    void ReadUnits(VEKASUIXmlReader& reader);
    bool ReadUnit(VEKASUIXmlReader& reader, const std::wstring& firstSite);
    void WriteDistances();
    void WriteSubUnits(VAdmLevel level);
    // The row id of a unit whose insert gave none: looked up in the partial
    // modes; none after the reports.
    std::optional<std::int32_t> ExistingUnit(VAdmLevel level, const VAdmUnit& unit, std::int32_t parentRow,
                                             const std::optional<VInsertError>& error);
    const VAdmUnit& UnitOf(VAdmLevel level, std::int32_t id) const;
    void Summary(bool update);

    // Boundaries (ekasuiadmboundaries.cpp).
    void ReadBoundaries(VEKASUIXmlReader& reader);
    // A row stamp that is not a whole number: the warning; the section's stamp is missing.
    void ReadRowstamp(VAdmSection& section, const std::wstring& rowstamp);
    void WriteBoundaries(const std::wstring& version);
    void WriteLevelBoundaries(VAdmLevel level);
    void UpdateBoundaries(VEKASUIXmlReader& reader);
    void UpdateBoundary(VEKASUIXmlReader& reader, std::array<std::unique_ptr<VIBSqlStatement>, 4>& deletes);
    // The units of the update package's PODR.xml, when it has one, by level
    // and ID: their codes and parents, nothing counted or reported.
    void ReadPackageUnits();
    // The row of the unit an update's boundary (row id `podrgr`) names by its
    // package ID, once a run per unit; none with `refusal` saying why the
    // update cannot take it.
    std::optional<std::int32_t> UpdateUnit(VAdmLevel level, std::int32_t id, std::int32_t podrgr,
                                           std::wstring& refusal);
    // The first column of the first row `sql` gives for `value`, through the
    // statement made on first use.
    std::optional<std::int32_t> FirstRow(std::unique_ptr<VIBSqlStatement>& statement, const char* sql,
                                         std::int32_t value);
    // A boundary found present takes the package's row stamp and row id.
    void KeepPresent(VAdmLevel level, std::int32_t unit, std::int32_t period, const VAdmSection& section);
    // The period of the row's way in the level's table through the cache;
    // none after the level's messages (reported unless `logOnly`).
    std::optional<std::int32_t> SectionPeriod(VAdmLevel level, std::int32_t id,
                                              std::unordered_map<std::wstring, std::int32_t>& cache, bool logOnly);
    // A boundary's insert through its statement of BoundaryInsert's markers:
    // true when it was written; a boundary not written for its fate is
    // counted and told; a refusal is thrown.
    bool StoreBoundary(VAdmType type, VAdmLevel level, std::int32_t id, std::int32_t unit, std::int32_t period,
                       const VAdmSection& section, VIBSqlStatement& insert);
    // The boundary as the decision finds it stored: by its unit, period and
    // place, whatever else the row holds.
    static VRowInsert Identity(VAdmLevel level, std::int32_t unit, std::int32_t period, const VAdmSection& section);
    // "граница ПЧУ с ID ЕКАСУИ 11, 4 км 0 м – 4 км 500 м".
    std::wstring BoundaryWhere(VAdmType type, std::int32_t id, const VAdmSection& section) const;
    // A boundary not written for its fate: counted and told at its place.
    void TellBoundary(VAdmType type, std::int32_t id, const VAdmSection& section, VRowFate fate);
    std::wstring RowWhere() const override { return where_; }

    std::int32_t road_ = 0;
    std::int32_t nod_ = 0;
    std::array<std::map<std::int32_t, VAdmUnit>, kAdmLevelCount> units_;
    // Unit IDs of an update whose row (or, for a ПД, its ПЧУ's) the package's
    // PODR.xml lacks, per level.
    std::array<std::set<std::int32_t>, kAdmLevelCount> unitsNotInPackage_;
    // Unit ID to its row id, per level, as the units are written.
    std::array<std::map<std::int32_t, std::int32_t>, kAdmLevelCount> rows_;
    std::array<std::multimap<std::int32_t, VAdmSection>, kAdmLevelCount> sections_;
    std::array<Counts, kAdmTypeCount> counts_;
    // The update's period caches, one per level for the whole run.
    std::array<std::unordered_map<std::wstring, std::int32_t>, kAdmLevelCount> updatePeriods_;
    std::int64_t ichRows_ = 0;
    std::int64_t ichBounds_ = 0;
    std::unique_ptr<VIBSqlStatement> insert_;
    std::unique_ptr<VIBSqlStatement> parent_;
    // The update's inserts and unit look-ups by level, its units by ID (none
    // with the reason), and whether the package's PODR.xml was read.
    std::array<std::unique_ptr<VIBSqlStatement>, kAdmLevelCount> updateInserts_;
    std::array<std::unique_ptr<VIBSqlStatement>, kAdmLevelCount> unitLookups_;
    std::array<std::unique_ptr<VIBSqlStatement>, kAdmLevelCount> unitByIdLookups_;
    std::array<std::unique_ptr<VIBSqlStatement>, kAdmLevelCount> unitByBoundaryLookups_;
    std::array<std::unique_ptr<VIBSqlStatement>, kAdmLevelCount> presentUpdates_;
    std::array<std::map<std::int32_t, std::pair<std::optional<std::int32_t>, std::wstring>>, kAdmLevelCount>
        updateUnits_;
    bool packageUnits_ = false;
    // The unit and the section of the boundary in hand.
    std::wstring where_;
};

// The statement texts of the worker, and those of its boundaries.
VSqlTexts AdmWorkerStatementTexts();
VSqlTexts AdmBoundaryStatementTexts();
