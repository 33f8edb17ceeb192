/*
 * Computes a report's checksum and appends the closing instructions to its prologue.
 * ComputeReportChecksum feeds the key and then, through the recursive HashNodeTexts, the texts of
 * the root element into one hasher. Prologue instructions stand outside the root, so adding them
 * leaves the sum unchanged. A change to the key, the order or the bytes fed makes reports written
 * earlier fail their check.
 */
#include "replib/reportchecksum.h"

#include <libxml/tree.h>

#include "baselib/exceptions.h"
#include "baselib/sha1.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

const char* const kReportChecksumKey = "Hq7vRm2LpXe9TbWs";

namespace {

void HashBytes(const xmlChar* text, VSha1& hasher) {
    if (!text) return;
    for (; *text; ++text) hasher.Update(char(*text));
}

}  // namespace

void HashNodeTexts(VXmlNodePtr node, VSha1& hasher) {
    if (!node) throw V_NULL_POINTER();
    if (node->type == XML_TEXT_NODE) {
        HashBytes(node->content, hasher);
        return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        // The library allocates this text with entities already replaced, so it has to be released
        // with xmlFree after hashing.
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        HashBytes(value, hasher);
        xmlFree(value);
    }
    for (xmlNodePtr child = node->children; child; child = child->next) HashNodeTexts(child, hasher);
}

std::string ComputeReportChecksum(const VXmlDoc& doc) {
    VSha1 hasher;
    for (const char* key = kReportChecksumKey; *key; ++key) hasher.Update(*key);
    if (VXmlNodePtr root = GetRootElement(doc)) HashNodeTexts(root, hasher);
    return hasher.Final();
}

void AddDatabaseId(const VXmlDoc& doc, VIBDatabase& database) {
    AddPrologueInstruction(doc, L"db_id", GetDatabaseId(database));
}

void AddChecksum(const VXmlDoc& doc) {
    AddPrologueInstruction(doc, L"cs", UTF8ToWString(ComputeReportChecksum(doc)));
}
