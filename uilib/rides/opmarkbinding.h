#pragma once
// Binding the operator marks of a trail to the point objects of a station
// way: the marks as the binding dialog lists them, the statements it queues
// for STW_OPMARK_TO_POINT and runs together, and the object list's query and
// rows. Every value goes in through a marker: texts as texts, the park id and
// the mark ids as integers, which they must be.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"

class VIBDatabase;
class VIBDataHandlerParameter;

// One operator mark of the trail (STW_OPMARK).
struct VOpMarkRecord {
    // The mark's key, written into the statements as it is.
    std::wstring id;
    double coord = 0;
    std::wstring name;
    // The codes of the ways the mark was bound on, joined with ";".
    std::wstring wayText;
    // Taken over from the chosen objects; 0 is none.
    double height = 0;
    double heightApr = 0;
    // The texts of the objects bound while the dialog is open.
    std::vector<std::wstring> objects;
};

// The row the user accepted in the object list.
struct VChosenObject {
    std::wstring object;
    float height = 0;
    float heightApr = 0;
};

// "%.2f", or "-" for 0.
std::wstring FormatHeightText(double height);
// The number of a height cell: "-" is 0, a comma is the decimal point; any
// other text that is not a number throws boost::bad_lexical_cast.
float ReadHeightText(const std::wstring& text);

// The mark list's six texts: name; coordinate "%.2f"; the bound objects
// joined with ";" or "-"; the way text or "-"; the two heights.
std::vector<std::wstring> MarkRowTexts(const VOpMarkRecord& mark);
// object + " " + way text for every bound object of every mark: the
// objects the object list leaves out.
std::vector<std::wstring> BuildExclusion(const std::vector<VOpMarkRecord>& marks);

// The statements. The park id and the mark id throw VSimpleException when
// they are not integers.
VBoundSql ObjectListSql(const std::wstring& wayCode, const std::wstring& parkId,
                        const std::vector<std::wstring>& exclusion);
VBoundSql BindMarkSql(const std::wstring& parkId, const std::wstring& object, const std::wstring& wayCode,
                      const std::wstring& markId);
VBoundSql UnbindMarkSql(const std::wstring& markId);
VBoundSql UnbindTrailSql(const std::wstring& trailFileName);
// Their texts, for the list of the program's texts.
VSqlTexts OpMarkStatementTexts();

// The object list's texts of a result row of ObjectListSql: the object; the
// coordinate or "-" when empty; the two heights by FormatHeightText (NULL is 0).
std::vector<std::wstring> ObjectRowTexts(const VIBDataHandlerParameter& rows, size_t row);
// Runs ObjectListSql in a transaction of its own, committed after the rows
// are read and rolled back when the query fails (the failure is passed on).
std::vector<std::vector<std::wstring>> ReadObjectRows(VIBDatabase& database, const std::wstring& wayCode,
                                                      const std::wstring& parkId,
                                                      const std::vector<std::wstring>& exclusion);

// The marks of one trail with the statements queued for them.
class VOpMarkBinding {
public:
    VOpMarkBinding(std::shared_ptr<VIBDatabase> database, std::wstring trailFileName, std::wstring parkId,
                   std::wstring wayCode, std::vector<VOpMarkRecord> marks);

    const std::vector<VOpMarkRecord>& GetMarks() const { return marks_; }
    const std::deque<VBoundSql>& GetPending() const { return pending_; }
    const std::vector<std::wstring>& GetExclusion() const { return exclusion_; }
    const std::wstring& GetTrailFileName() const { return trailFileName_; }
    const std::wstring& GetParkId() const { return parkId_; }
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }
    // The way the object list is read for; whoever fills the dialog sets it.
    const std::wstring& GetWayCode() const { return wayCode_; }
    void SetWayCode(const std::wstring& wayCode) { wayCode_ = wayCode; }

    // Takes the chosen object over into the mark (heights of 0 leave the
    // mark's own) with the way code and queues its insert. A mark id or park
    // id that is not a number throws before anything changes.
    void Bind(size_t mark, const VChosenObject& chosen, const std::wstring& wayCode);
    // Queues the delete of the mark's links and empties its objects, way
    // text and heights; the same check first.
    void Unbind(size_t mark);
    // Queues the delete of every link of the trail's marks and empties them all.
    void UnbindAll();
    // Runs the queued statements in order in one transaction and commits.
    // Any failure rolls them all back, keeps the queue as it was and is
    // passed on; after a commit the queue is empty.
    void Store();
    // Drops the queue: nothing reaches the database.
    void Drop() { pending_.clear(); }

private:
    void Rebuild() { exclusion_ = BuildExclusion(marks_); }

    std::shared_ptr<VIBDatabase> database_;
    std::wstring trailFileName_;
    std::wstring parkId_;
    std::wstring wayCode_;
    std::vector<VOpMarkRecord> marks_;
    std::deque<VBoundSql> pending_;
    std::vector<std::wstring> exclusion_;
};
