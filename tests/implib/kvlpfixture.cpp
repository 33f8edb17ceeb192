/*
 * Writes package tables as XML parts, prepares an import context with short waits and runs a
 * worker on the calling thread. A test writes its tables and registers its ways first, so that the
 * database and the context's maps agree, and then gives the worker and the context to
 * RunKvlpWorker. The transaction behind ui_ is shared with the context and is replaced in place
 * before the worker runs.
 */
#include "kvlpfixture.h"

#include <cstdio>

#include "baselib/text.h"
#include "dblib/dblib.h"

namespace implibtest {

void KvlpImportTest::SetUp() {
    ImportTest::SetUp();
    Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
}

void KvlpImportTest::WriteTable(const std::string& table, const std::vector<PackageRow>& rows,
                                const KvlpParts& parts) {
    std::vector<size_t> sizes = parts.rows;
    // With no sizes given there is one part, so an empty table still produces a file with a header
    // and no rows.
    if (sizes.empty()) sizes.push_back(rows.size());
    // A count given by the test goes into the headers as it is, so they can announce more or fewer
    // parts than are written.
    const int count = parts.count < 0 ? int(sizes.size()) : parts.count;
    size_t next = 0;
    for (size_t part = 0; part < sizes.size(); ++part) {
        std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") +
                          (parts.cp1251 ? "windows-1251" : "UTF-8") + "\"?>\n<objects version_bpd=\"" +
                          EscapeXml(parts.version) + "\" dor=\"" + EscapeXml(parts.road) + "\" package_num=\"" +
                          std::to_string(part + 1) + "\" package_count=\"" + std::to_string(count) + "\">\n";
        // The index next runs on across the parts. Five rows with sizes {3, 4} give parts of 3 and
        // 2 rows; with sizes {2, 2} the fifth row is not written.
        for (size_t i = 0; i < sizes[part] && next < rows.size(); ++i, ++next) {
            xml += "  <" + LowerAscii(table);
            for (const auto& [name, value] : rows[next]) xml += " " + name + "=\"" + EscapeXml(value) + "\"";
            xml += "/>\n";
        }
        xml += "</objects>\n";
        char name[64];
        // File names count from 00 while package_num counts from 1, so PODR.00.xml carries
        // package_num 1.
        std::snprintf(name, sizeof(name), "%s.%02zu.xml", table.c_str(), part);
        const std::string file = part < parts.names.size() ? parts.names[part] : name;
        // The text is built in UTF-8 and converted as a whole at the end, so that its bytes agree
        // with the declared encoding.
        package_.Write(file, parts.cp1251 ? WStringToCP1251(UTF8ToWString(xml)) : xml);
    }
}

void KvlpImportTest::WriteUnits(const std::string& direction, const KvlpParts& parts) {
    // Both tables get the same parts, so file names set there would be used for both.
    WriteTable("PODR", {{{"type", "ИЧ"}, {"num", "1"}, {"climate", "1"}, {"id", "1"}}}, parts);
    WriteTable("PODRGR",
               {{{"up_nom", direction},
                 {"type", "ИЧ"},
                 {"put_nom", "1"},
                 {"begin_km", "1"},
                 {"begin_m", "0"},
                 {"end_km", "9"},
                 {"end_m", "0"},
                 {"id", "1"}}},
               parts);
}

std::unique_ptr<VKVLPImportContext> KvlpImportTest::MakeKvlpContext() {
    auto context = std::make_unique<VKVLPImportContext>(db_, ui_, package_.WFolder());
    context->m_importNumber = -1;
    context->m_pollInterval = std::chrono::milliseconds(1);
    context->m_startWaitInterval = std::chrono::milliseconds(1);
    context->m_clearData = false;
    return context;
}

std::int32_t KvlpImportTest::AddKvlpWay(VKVLPImportContext& context, const std::wstring& direction,
                                        const std::wstring& way, int type) {
    const std::int32_t id = std::stoi(AddWay(direction, way, type));
    // The kind is stored by direction and emplace keeps an existing entry, so a second way of the
    // same direction does not change it. Ways are stored under a joined key such as "30320 - 1".
    context.m_directionKinds.emplace(direction, type);
    context.m_directionWays.emplace(direction + L" - " + way, id);
    return id;
}

void KvlpImportTest::AddPeriod(const std::wstring& periodTable, std::int32_t way, const std::wstring& start,
                               const std::wstring& end) {
    // The dates are passed as text literals, so an SQL expression such as CURRENT_DATE does not
    // work here.
    Exec(L"insert into " + periodTable + L"(adm_way_id, start_date, end_date) values(" + std::to_wstring(way) +
         L", " + SqlTextLiteral(start) + L", " + SqlTextLiteral(end) + L")");
}

KvlpCells KvlpImportTest::RunKvlpWorker(VKVLPWorkerFunction worker, VKVLPImportContext& context) {
    // A user-interface transaction of now, as the driver gives the workers one.
    db_->Commit(*ui_);
    *ui_ = db_->StartTransaction();
    VKVLPWorkerCells cells;
    worker(context, cells);
    EXPECT_TRUE(cells.Done()) << "the done flag is set";
    // The one transaction still open is the user-interface one, so a higher count means the worker
    // left its own open.
    EXPECT_EQ(db_->GetOpenTransactionCount(), 1u) << "the worker's transaction has ended";
    return {cells.processed.load(), cells.total.load(), cells.Started()};
}

}  // namespace implibtest
