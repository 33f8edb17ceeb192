#pragma once
// The data set of one ride: its ride data file with a copy of the ride
// header record, and a member for each parameter code, empty until Load
// reads it from its block or computes it. Load is the one way in for every
// request. What the data set knows of a code is its row
// (calclib/coderows/coderows.h): the constructor makes the members, and
// Load, Unload and Save go by the rows. The members of codes are declared
// here and held whole in calclib/coderows/datasetmembers.h; a caller
// includes the header of a member's class where it uses the member. The
// frames are in calclib/coderows: dataset.cpp holds the life, the getters
// and the samples; datasetload.cpp the loading frame and the stored sources;
// datasetunload.cpp and datasetsave.cpp the other two frames. One thread
// uses a data set at a time.
#include <array>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/detectoptions.h"
#include "baselib/filepath.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/mainfile.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"
#include "z7flib/parametercodes.h"
#include "z7flib/picturelist.h"
#include "z7flib/point.h"
#include "z7flib/tagstore.h"
#include "z7flib/textdata.h"

// The members of codes the data set holds (coderows/datasetmembers.h
// defines the whole set); their headers declare them.
class VAnpModel;
class VCantingOverstepList;
class VComfortOverstepList;
class VControlAreaList;
class VCoordinatesCorrection;
class VCorruptData;
class VCurveList;
class VDiffWidthOverstepList;
class VHeaderAddon;
class VHistory;
class VIdealPlan;
class VJointAssessmentList;
class VJointDefectList;
class VLineList;
class VLineMarkList;
class VMagZazorList;
class VOpMarkList;
class VOverstepList;
class VOverstepResultList;
class VPlan;
class VPlanElemList;
class VPrNgrAreas;
class VProfileMarkList;
class VRaRailgapList;
class VRailJaggyKmList;
class VRailList;
class VRailSwitchList;
class VRideHeader;
class VSideOverstepList;
class VSidewayList;
class VSituation;
class VSleeperList;
class VSlopeList;
class VSpalaMarkerList;
class VStatistics;
class VSummaryAccelerationOverstepList;
class VUgonList;
class VUgonPairList;
struct VWayMarkerList;
class VZazorList;
class VZeroLine;
struct VCodeRow;

// The code of the rail-gap list of a side (-1 left, anything else right)
// that the detection option ZAZOR_SOURCE chooses: "стандарт" 42,
// "ППР" 242, "Радиоавионика" 257, one more for the right side; 0 for any
// other value.
std::int32_t GetZazorParameterCode(int side);
// The picture list that PICTURE_SOURCE chooses: "стандарт" 166,
// "Радиоавионика" 261, any other value 0.
std::int32_t GetPictureParameterCode();
// The value of the text's first character when it is a decimal digit, else
// -1 (also for an empty text).
int ParseDigit(std::string_view text);

class VDataSet {
public:
    // The code lists of the data set, which its rows are made from.
    // Measured float channels, in the order of writing.
    static const std::int32_t kFloatCodes[84];
    // The computed float members (147 twice).
    static const std::int32_t kFixedFloatCodes[58];
    static const std::int32_t kDoubleCodes[4];
    static const std::int32_t kUnsignedCodes[10];
    static const std::int32_t kZeroLineCodes[4];

    // No file; every member empty; "Загрузка не производилась". The file is
    // reached through the system's calls unless a platform is given.
    explicit VDataSet(std::shared_ptr<VFilePlatform> platform = nullptr);
    // Closes the file when it is open.
    ~VDataSet();
    VDataSet(const VDataSet&) = delete;
    VDataSet& operator=(const VDataSet&) = delete;

    // --- Life and state -------------------------------------------------
    // True at once when a file is open. Otherwise opens the file (mode 1
    // read, 2 read and write, 3 create; the file layer's exceptions pass),
    // copies the ride header record, takes the movement direction from the
    // speed (unloaded again), loads the ride header strings and the stored
    // a-priori data: block 229, else block 10. False with "Не удалось
    // открыть файл для чтения (path)" when the file is not open, and with the
    // load error of code 1 when neither block gives a-priori data (the file
    // stays open). A file that another program changes while it is opened
    // is refused with the file layer's changed-file error.
    bool Open(const VFilePath& path, int mode);
    // Closes the file; the members keep their contents.
    void Close();
    // Makes the member of the code usable: reads its block or computes it
    // after its prerequisites. False with the last error text on failure.
    // The category matters for the per-category codes and the gap aliases.
    bool Load(std::int32_t code, std::uint16_t category = 0);
    // An input of a load: true at once when the code is in the loaded set
    // (for 99, 100 and 147 when the category's member holds data), else
    // Load. The rows' prerequisites and every calculation's own loads come
    // through here, so that nothing loaded is read or computed again.
    bool LoadInput(std::int32_t code, std::uint16_t category = 0);
    bool IsLoaded(std::int32_t code) const {
        Asked(code);
        return loaded_.count(code) != 0;
    }
    bool IsChanged(std::int32_t code) const { return changed_.count(code) != 0; }
    // Into the changed set and the loaded set.
    void SetChanged(std::int32_t code);
    void ClearChanged(std::int32_t code) { changed_.erase(code); }
    const std::set<std::int32_t>& GetLoadedCodes() const { return loaded_; }
    const std::set<std::int32_t>& GetChangedCodes() const { return changed_; }
    const std::wstring& GetErrorText() const { return errorText_; }
    // Empties the member of the code, or of every code for kAllCodes, and
    // takes the codes out of the loaded set (both codes of the a-priori
    // data, which share a member); the result holds the codes handled
    // (whether or not their members held data). A member whose code is in
    // the changed set is kept, loaded, and a level-1 line says so: its
    // changes are not lost.
    std::set<std::int32_t> Unload(std::int32_t code);
    // Drops the entry of the speed category from the map of 99, 100 or 147.
    void UnloadSpeedCategory(std::int32_t code, std::uint16_t category);
    // Writes every changed member into its block, refreshes the ride header
    // record and keeps the written file open for reading (mode 1). The file
    // is the open one (opened for writing first in mode 1, and only when its
    // name still leads to the file read); the path is used only when the
    // data set holds no ride, to create the file (an empty path is then
    // refused, naming the data set's own path when it has one). Wherever
    // the save stops, the file is the ride as it was or as saved: the ride
    // is written whole into a new file beside the old one, which takes the
    // old one's name at the end, where that keeps the file's owner, group,
    // permissions, access list, extended attributes and links and the disk
    // has the room; otherwise (the saver cannot list every attribute, as no
    // clerk can) into the file itself, its new blocks made the file's only once all are on the
    // disk; each write asks first whether another program changed it
    // (VBaseDataFile::BeginReplace). Never throws. False, with the last
    // error text, when the file cannot be opened or created ("Не удалось
    // открыть файл для записи (path): " or "Не удалось создать файл(path): "
    // and the reason); when another program changed it since it was read,
    // or while the save wrote ("Не удалось записать файл: файл изменён после
    // открытия (path)"); when the save cannot be written or put in place
    // ("Не удалось записать файл (path): " and the reason): the file and the
    // data set are then as before the save, the edits and the changed set
    // kept. Also false when any member is not written (the rest is saved,
    // member by member, as far as the file takes them):
    // "Следующие параметры не были записаны:" lists, a line each, what stays
    // in the changed set, a member the file had no room for followed by
    // " (", the reason with the bytes it needed, and ")"; then, when any
    // member was written, "Записаны параметры:" lists those, a line each.
    // A save that is done but that another program wrote
    // into the replaced file during answers true with the text of
    // VBaseDataFile::CommitReplace as its error text (before the list of a
    // member not written). A member that is not loaded is never written.
    bool Save(const std::wstring& path);
    // The code that Unload takes for every code.
    static constexpr std::int32_t kAllCodes = 267;

    // The file is open and holds a block of the code's registry block type.
    bool HasBlock(std::int32_t code) const;
    // "Не загружен параметр: " and the code's description, then " (status)"
    // unless the status is empty.
    static std::wstring FormatLoadError(std::int32_t code, const std::wstring& status);

    // --- Members by code (nothing is loaded; other codes throw
    // VSimpleException "Параметр <identifier> не может быть возвращен как
    // ...") ---------------------------------------------------------------
    // The float channels and the fixed float members; 99 and 147 by speed
    // category ("Некорректный код параметра" for a category not loaded).
    VParameter& GetParameter(std::int32_t code, std::uint16_t category = 0);
    VTemplateParameter<double>& GetDoubleParameter(std::int32_t code);
    VTemplateParameter<std::uint32_t>& GetUlongParameter(std::int32_t code);
    // 42 to 45, 172, 173, 242, 243, 257, 258; 262 and 263 the list that
    // GetZazorParameterCode gives for side -1 and +1.
    VZazorList& GetZazorList(std::int32_t code);
    VZazorList& GetChosenZazorList(int side);
    VPictureList& GetPictureList(std::int32_t code);
    // 16, 17, 237, 238, 239.
    VUgonList& GetUgonList(std::int32_t code);
    // 22 the marked curves, 23 the model curves; any other code throws
    // VSimpleException "Некорректный код параметра" with "(code)".
    VCurveList& GetCurveList(std::int32_t code);
    // 94 from the marked curves, 98 from the model curves.
    VPlanElemList& GetPlanElemList(std::int32_t code);
    // 224, 225, 226, 227.
    VZeroLine& GetZeroLine(std::int32_t code);

    // --- Named members --------------------------------------------------
    VMainFile& GetFile() { return file_; }
    int GetMode() const { return mode_; }
    const VFilePath& GetPath() const { return path_; }
    VRideHeader& GetHeader();
    VHeaderAddon& GetHeaderAddon();
    VAbsCoordData& GetAbsCoord() { return absCoord_; }
    VCorruptData& GetCorruptData();
    // Codes 1 and 2.
    VAprinfo& GetAprinfo() { return aprinfo_; }
    // The a-priori data as the file holds them, read by Open.
    VAprinfo& GetStoredAprinfo() { return storedAprinfo_; }
    VTextData& GetComment() { return comment_; }
    VOverstepList& GetStoredOversteps();
    VOpMarkList& GetOpMarks();
    VMagZazorList& GetMagZazor();
    VSpalaMarkerList& GetSpalaMarkers();
    VSidewayList& GetSideways();
    VControlAreaList& GetControlAreas();
    VHistory& GetHistory();
    VTextData& GetOptionsText() { return optionsText_; }
    VDetectOptions& GetRideOptions() { return rideOptions_; }
    VTemplateParameter<std::uint16_t>& GetGpsStatus() { return gpsStatus_; }
    VTagStore& GetRepairEstimation() { return repairEstimation_; }
    VRaRailgapList& GetRailgaps();
    // Code 3, loaded from the a-priori data of code 1.
    VSituation& GetSituation();
    VLineMarkList& GetLineMarks();
    VLineList& GetLines();
    // 190 and 176.
    VJointDefectList& GetJointDefects();
    VJointAssessmentList& GetJointAssessment();
    // 174 the left thread, 175 the right one; other codes throw
    // VSimpleException "Некорректный код параметра".
    VRailList& GetRailList(std::int32_t code);
    // 150, 151 the side wear, 152, 153 the ballast arm; other codes throw
    // VSimpleException "Некорректный код параметра".
    VSideOverstepList& GetSideOversteps(std::int32_t code);
    // 154.
    VOverstepResultList& GetBallastDepthOversteps();
    // 177.
    VSleeperList& GetSleeperList();
    // 148, the way markers of the ride.
    VWayMarkerList& GetWayMarkers();
    // 149, their offsets from the a-priori markers.
    VCoordinatesCorrection& GetCoordinatesCorrection();
    // 24.
    VProfileMarkList& GetProfileMarks();
    // 105 to 109; other codes throw VSimpleException "Некорректный код
    // параметра" with "(code)".
    VSlopeList& GetSlopeList(std::int32_t code);
    // 126 and 129.
    VOverstepResultList& GetJaggyProfileOversteps();
    VOverstepResultList& GetAccelerationVerticalOversteps();
    // 200 to 207 (side and base as the code names them); other codes throw
    // VSimpleException "Некорректный код параметра".
    VSideOverstepList& GetImpulseOversteps(std::int32_t code);
    // 208, 182, 185.
    VRailJaggyKmList& GetRailJaggyKmList();
    VSummaryAccelerationOverstepList& GetSummaryAccelerationOversteps();
    VComfortOverstepList& GetComfortOversteps();
    // 91, 145, 256 and 171.
    VStatistics& GetStatistics();
    VPrNgrAreas& GetPrNgrAreas();
    VUgonPairList& GetRailMovement();
    VRailSwitchList& GetRailSwitches();
    // 92, the plan.
    VPlan& GetPlan();
    // 93 the ideal plan, 96 the one of the model curves; any other code throws
    // VSimpleException "Некорректный код параметра" with "(code)".
    VIdealPlan& GetIdealPlan(std::int32_t code);
    // 99 and 147 of a speed category, made empty when the category has none.
    VParameter& ProvideCategoryParameter(std::int32_t code, std::uint16_t category);
    // 100 of a speed category, made empty when missing.
    VAnpModel& GetAnpModel(std::uint16_t category);
    // 127 and 128.
    VOverstepResultList& GetJaggyPlanOversteps();
    VOverstepResultList& GetAccelerationHorizontalOversteps();
    // 130.
    VDiffWidthOverstepList& GetDiffWidthOversteps();
    // 142 the left rail, 143 the right one; other codes throw
    // VSimpleException "Некорректный код параметра".
    VCantingOverstepList& GetCantingOversteps(std::int32_t code);
    // 144.
    VOverstepResultList& GetConicityOversteps();
    // 155.
    VOverstepResultList& GetControlSectionOversteps();

    // --- Samples ----------------------------------------------------------
    // The sample count of ABS_COORD, loaded first when it is not; 0 when
    // that fails.
    std::size_t GetKadrCount();
    // The sample of a float parameter at the index, with the ride's other
    // channels at it (0 where not loaded). Throws VSimpleException
    // "Координта не загружена" before ABS_COORD is loaded, "Параметр
    // <identifier> не загружен" for a parameter not loaded, and the
    // members' range errors for an index past their ends.
    VPoint GetPoint(std::int32_t code, std::size_t index);
    // The way section from the first to the last coordinate, through the
    // a-priori data, else the stored ones, else by whole kilometres of 1000
    // m; {20, 0, 0, 0, 0} when ABS_COORD does not load or its ends are 0,
    // NaN or beyond [-500000, 30000000].
    VKmRange GetWaySection();
    double GetCentralMeridian() const;
    // +1, -1 or 0, from the speed at Open.
    int GetDirection() const { return direction_; }
    // The factor of the pitch-integrated profile: the ride header's signed
    // factor times the movement direction.
    double GetProfileFactor() const;

    // --- Channel choices --------------------------------------------------
    // WIDTH_SOURCE: "ППР" 65, "спереди" 32, "сзади" 33, "стандарт" 31, else
    // by the direction: +1 33, -1 32, 0 31.
    std::int32_t GetWidthParameterCode() const;
    // The first of 65, 32, 33, 32 whose block the file holds; 0 for none.
    std::int32_t GetSpareWidthParameterCode() const;

    // --- Asked codes --------------------------------------------------------
    // While a recorder is set, each code asked for while a load runs (Load,
    // IsLoaded, a getter by code, GetPoint) is told to it with the code of
    // the innermost load: what its prerequisites, its reading or its
    // calculation ask for. Without one nothing is kept.
    using AskRecorder = std::function<void(std::int32_t loading, std::int32_t asked)>;
    void SetAskRecorder(AskRecorder recorder);

    // --- Ride header strings ----------------------------------------------
    std::wstring GetVPS() const;
    std::wstring GetVPSEkasui() const;
    // Else the detection option VPS_VENDOR.
    std::wstring GetVPSVendor() const;

private:
    // A stored code read by its row's source (datasetload.cpp); false with
    // the last error text set on failure.
    bool LoadStored(const VCodeRow& row, std::int32_t code, std::uint64_t sampleCount);
    bool LoadComputed(const VCodeRow& row, std::int32_t code, std::uint16_t category);
    // LoadInput's test: the loaded set, and the category's member of the
    // codes kept per speed category.
    bool IsInputLoaded(std::int32_t code, std::uint16_t category) const;
    // Tells the recorder, if any, of a code asked for.
    void Asked(std::int32_t code) const {
        if (recorder_ && !loading_.empty()) recorder_(loading_.back(), code);
    }
    // False with the load error of the code and the status.
    bool Fail(std::int32_t code, const std::wstring& status);
    // Unload's step for one row: the member emptied (kept when changed),
    // its codes out of the loaded set and the row's into the handled set.
    void UnloadRow(const VCodeRow& row, std::set<std::int32_t>& handled);
    // Open's steps once the file is open: the header record, the direction,
    // the header strings and the stored a-priori data.
    bool ReadOpenFile(int mode);
    // Save's first step: the file opened for writing, or created, and
    // written anew from here on; its name. The file layer's changed-file
    // error passes.
    std::optional<std::wstring> OpenForSaving(const std::wstring& path);
    // What Save's member rows did: the codes whose members were written (a
    // shared member under the code it is told by), and why the file refused
    // a member (its room), by code.
    struct VSaveOutcome {
        std::set<std::int32_t> written;
        std::map<std::int32_t, std::wstring> refused;
    };
    // Save's writes into the new file: the header record, the a-priori data
    // and the member rows; false when any member was not written. The file
    // layer's errors pass.
    bool WriteRide(VSaveOutcome& outcome);
    // Save's member rows; false when any member was not written.
    bool SaveMembers(VSaveOutcome& outcome);
    // The text of a save that left codes changed: each of them, with the
    // file's refusal where there is one, then the members written.
    std::wstring NotWrittenText(const VSaveOutcome& outcome) const;

    VMainFile file_;
    int mode_ = 0;
    VFilePath path_;
    int direction_ = 0;
    VAbsCoordData absCoord_;
    VAprinfo aprinfo_;
    VAprinfo storedAprinfo_;
    VTextData comment_;
    // The float members but 99 and 147, by code; a member of a class of its
    // own holds an object of that class.
    std::map<std::int32_t, boost::shared_ptr<VParameter>> parameters_;
    // The same by code, filled once at construction: GetParameter is asked
    // per sample.
    std::array<VParameter*, kAllCodes> parameterByCode_{};
    // Per speed category: 99 and 147.
    std::map<std::uint16_t, boost::shared_ptr<VParameter>> anpReal_;
    std::map<std::uint16_t, boost::shared_ptr<VParameter>> psiReal_;
    std::map<std::int32_t, std::unique_ptr<VTemplateParameter<double>>> doubles_;
    VTemplateParameter<std::uint16_t> gpsStatus_;
    std::map<std::int32_t, std::unique_ptr<VTemplateParameter<std::uint32_t>>> ulongs_;
    // The channels that every GetPoint reads, found once at construction.
    struct VPointChannels {
        const VTemplateParameter<std::uint32_t>* dpp;
        const VTemplateParameter<std::uint32_t>* pprKadr;
        const VTemplateParameter<std::uint32_t>* pprFile;
        const VTemplateParameter<double>* latitude;
        const VTemplateParameter<double>* longitude;
        const VTemplateParameter<double>* altitude;
        const VParameter* time;
    } pointChannels_{};
    VTextData optionsText_;
    VDetectOptions rideOptions_;
    std::map<std::int32_t, VPictureList> pictures_;
    VTagStore repairEstimation_;
    // The members of codes, of types that only the code rows need whole.
    struct VMembers;
    std::unique_ptr<VMembers> members_;
    std::set<std::int32_t> loaded_;
    std::set<std::int32_t> changed_;
    std::wstring errorText_;
    AskRecorder recorder_;
    // The codes whose loads run, innermost last; kept while a recorder is
    // set.
    std::vector<std::int32_t> loading_;
};

// The set's parameter of the code as the class that holds it; std::bad_cast
// when it is held by another.
template <class T>
T& GetParameterAs(VDataSet& data, std::int32_t code) {
    return dynamic_cast<T&>(data.GetParameter(code));
}
