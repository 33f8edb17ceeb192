/*
 * Finds the differences between two sets of kilometre records and writes them as XML. MergeKmLists
 * walks the directions of both sides in step, then the ways, then the kilometres, and each
 * difference goes through CompareKmPair into the result. Every level relies on sorted input: the
 * maps by their comparator, the lists by ascending km. Equal records leave no trace, so an empty
 * result means that nothing differed. ToXml only reads the collected pairs.
 */
#include "implib/ekasui/ekasuicomparison.h"

#include <libxml/tree.h>

#include <memory>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace {

using KmList = std::vector<VEKASUIKmRecord>;
using WayLists = VEKASUIKmLists::mapped_type;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

void SetAttribute(xmlNodePtr node, const char* name, const std::string& value) {
    // libxml copies the value, so the caller's temporary string may go right after the call.
    xmlNewProp(node, X(name), X(value.c_str()));
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// Every km of the list alone, as the side it comes from.
void ReportAlone(VEKASUIComparisonResult& result, const std::wstring& direction, const std::wstring& way,
                 const KmList& kms, bool fromDatabase) {
    for (const VEKASUIKmRecord& km : kms)
        CompareKmPair(result, direction, way, fromDatabase ? &km : nullptr, fromDatabase ? nullptr : &km);
}

void ReportWaysAlone(VEKASUIComparisonResult& result, const std::wstring& direction, const WayLists& ways,
                     bool fromDatabase) {
    for (const auto& [way, kms] : ways) ReportAlone(result, direction, way, kms, fromDatabase);
}

void MergeWay(VEKASUIComparisonResult& result, const std::wstring& direction, const std::wstring& way,
              const KmList& database, const KmList& package) {
    // Two ascending lists are walked with one index each. For database 3, 5, 5 and package 4, 5,
    // kilometre 3 and then 4 are reported alone, the first 5 of each side are compared, and the
    // second 5 of the database is left over and reported alone. An unsorted list would make
    // matching kilometres look one-sided.
    size_t d = 0, p = 0;
    while (d < database.size() && p < package.size()) {
        const VEKASUIKmRecord& a = database[d];
        const VEKASUIKmRecord& b = package[p];
        if (a.km == b.km) {
            // Both indexes advance even when the records are equal, so repeated km numbers are
            // paired by position.
            if (!SameKm(a, b)) CompareKmPair(result, direction, way, &a, &b);
            ++d;
            ++p;
        } else if (a.km < b.km) {
            CompareKmPair(result, direction, way, &a, nullptr);
            ++d;
        } else {
            CompareKmPair(result, direction, way, nullptr, &b);
            ++p;
        }
    }
    for (; d < database.size(); ++d) CompareKmPair(result, direction, way, &database[d], nullptr);
    for (; p < package.size(); ++p) CompareKmPair(result, direction, way, nullptr, &package[p]);
}

void MergeWays(VEKASUIComparisonResult& result, const std::wstring& direction, const WayLists& database,
               const WayLists& package) {
    // Must order keys as the maps do; with another order the walk would pass by equal codes and
    // report them as one-sided.
    const VUtf16Less less;
    auto d = database.begin();
    auto p = package.begin();
    while (d != database.end() || p != package.end()) {
        // The end test comes first so that p is not dereferenced at the end. The loop condition
        // guarantees that d is valid when p has ended.
        if (p == package.end() || (d != database.end() && less(d->first, p->first))) {
            ReportAlone(result, direction, d->first, d->second, true);
            ++d;
        } else if (d == database.end() || less(p->first, d->first)) {
            ReportAlone(result, direction, p->first, p->second, false);
            ++p;
        } else {
            // Neither code is less than the other, so both sides know this way.
            MergeWay(result, direction, d->first, d->second, p->second);
            ++d;
            ++p;
        }
    }
}

}  // namespace

VEKASUIKmRecord VEKASUIKmRecord::Empty() {
    VEKASUIKmRecord record;
    // Only this flag marks the missing side; the zeros in the other fields look like real values.
    record.empty = 1;
    return record;
}

bool SameKm(const VEKASUIKmRecord& a, const VEKASUIKmRecord& b) {
    if (a.startM != b.startM || a.endM != b.endM) return false;
    // Tested before the lengths because an absent length still holds a number, 0 by default.
    // Absent against a stored 0 is therefore a difference.
    if (a.lengthAbsent || b.lengthAbsent) return a.lengthAbsent && b.lengthAbsent;
    return a.length == b.length;
}

void CompareKmPair(VEKASUIComparisonResult& result, const std::wstring& direction, const std::wstring& way,
                   const VEKASUIKmRecord* database, const VEKASUIKmRecord* package) {
    if (!database && !package)
        throw V_SIMPLE_EXCEPTION(L"Ошибка", L"Сравнение БПД: оба километра не могут быть пустыми!");
    // The map entries are created here, together with their first pair, so a direction or way
    // without differences never appears in the result.
    result.pairs[direction][way].emplace_back(database ? *database : VEKASUIKmRecord::Empty(),
                                              package ? *package : VEKASUIKmRecord::Empty());
}

void MergeKmLists(const VEKASUIKmLists& database, const VEKASUIKmLists& package, VEKASUIComparisonResult& result) {
    const VUtf16Less less;
    auto d = database.begin();
    auto p = package.begin();
    while (d != database.end() || p != package.end()) {
        if (p == package.end() || (d != database.end() && less(d->first, p->first))) {
            ReportWaysAlone(result, d->first, d->second, true);
            ++d;
        } else if (d == database.end() || less(p->first, d->first)) {
            ReportWaysAlone(result, p->first, p->second, false);
            ++p;
        } else {
            // The direction is on both sides, which alone is no difference; it shows up only if
            // one of its ways or kilometres differs.
            MergeWays(result, d->first, d->second, p->second);
            ++d;
            ++p;
        }
    }
}

std::wstring VEKASUIComparisonResult::ToXml() const {
    if (pairs.empty()) return L"";
    // Freeing the document also frees the nodes linked into it, so none of them is freed
    // separately.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, X("result"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr kms = xmlNewChild(root, nullptr, X("kms"), nullptr);
    for (const auto& [direction, ways] : pairs) {
        for (const auto& [way, list] : ways) {
            xmlNodePtr napr = xmlNewChild(kms, nullptr, X("napr"), nullptr);
            SetAttribute(napr, "napr", WStringToUTF8(direction + L"-" + way));
            for (const auto& [z, e] : list) {
                xmlNodePtr km = xmlNewChild(napr, nullptr, X("km"), nullptr);
                // The number comes from the side that exists. A package-only km 12 from 0 to 900
                // without a length gives km 12, empty z attributes, e_start_m 0, e_end_m 900 and
                // an empty e_len.
                SetAttribute(km, "km", Number(z.empty ? e.km : z.km));
                SetAttribute(km, "z_start_m", z.empty ? "" : Number(z.startM));
                SetAttribute(km, "z_end_m", z.empty ? "" : Number(z.endM));
                SetAttribute(km, "z_len", z.empty || z.lengthAbsent ? "" : Number(z.length));
                SetAttribute(km, "e_start_m", e.empty ? "" : Number(e.startM));
                SetAttribute(km, "e_end_m", e.empty ? "" : Number(e.endM));
                SetAttribute(km, "e_len", e.empty || e.lengthAbsent ? "" : Number(e.length));
            }
        }
    }
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &bytes, &size, "UTF-8", 1);
    const std::string text(reinterpret_cast<const char*>(bytes), size_t(size > 0 ? size : 0));
    // The buffer was allocated by libxml and must go back through its own function; the text was
    // copied out above.
    xmlFree(bytes);
    return UTF8ToWString(text);
}
