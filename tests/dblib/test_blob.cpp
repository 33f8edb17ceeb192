// Blob contents, their files and base64 texts, and BLOBs in the database.
#include <gtest/gtest.h>
#include <ibase.h>

#include <cstring>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "common/dbfixture.h"
#include "dblib/client/errortexts.h"
#include "dblib/statements/blob.h"
#include "dblib/statements/sqlstatement.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

// Repeatable test bytes. i * 7 alone repeats after 256 bytes, which would make all 4096-byte
// segments equal; i / 251 shifts the sequence, so byte 0 is 0 but byte 4096 is 16, and a swapped
// or repeated segment shows up in a comparison.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(BlobSegments, PiecesOf4096AndARest) {
    const std::pair<std::int64_t, std::vector<size_t>> cases[] = {
        {10000, {4096, 4096, 1808}}, {0, {}}, {1, {1}}, {4096, {4096}}, {4097, {4096, 1}},
    };
    // 10000 is 4096 + 4096 + 1808. A size that is an exact multiple gets no empty piece at its
    // end, and size 0 gets no piece at all.
    for (const auto& [size, pieces] : cases) EXPECT_EQ(BlobSegmentSizes(size), pieces) << size;
}

TEST(BlobContent, StreamsCopiesAndBase64) {
    std::istringstream stream(Pattern(300));
    stream.seekg(100);  // the whole stream counts, wherever it stands
    const VIBBlob blob(stream);
    EXPECT_EQ(blob.GetSize(), 300);
    EXPECT_EQ(blob.ToBytes(), Pattern(300));

    VIBBlob copy = blob;
    EXPECT_EQ(copy.GetData(), blob.GetData());  // copies share the bytes
    copy.FromBase64("Zm9vYmFy");
    EXPECT_EQ(copy.ToBytes(), "foobar");
    EXPECT_EQ(copy.GetSize(), 6);
    EXPECT_EQ(blob.ToBytes(), Pattern(300));  // the other copy keeps the old content
    EXPECT_EQ(copy.ToBase64(), "Zm9vYmFy");

    // A bad text leaves the content as it was.
    EXPECT_THROW(copy.FromBase64("Zm9v*"), VException);
    EXPECT_EQ(copy.ToBytes(), "foobar");

    // Empty content is known by size 0 and a null data pointer, so code that takes GetData must be
    // ready for null.
    std::istringstream empty;
    const VIBBlob none(empty);
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.ToBase64(), "");
}

TEST(BlobContent, SavesToFiles) {
    TempFolder folder;
    const std::string path = folder.File("рисунок.png");
    // The file exists beforehand and is longer than the content: saving 10 bytes over 1000 must
    // cut the rest off, or the comparison below finds 990 stale bytes.
    testing_support::WriteBytes(path, std::string(1000, 'x'));
    const VIBBlob blob = VIBBlob::FromBytes(Pattern(10));
    blob.SaveToFile(StringToWString(path).c_str());
    EXPECT_EQ(ReadBytes(path), Pattern(10));

    // The subfolder is not created, so the file cannot be opened for writing. The path comes back
    // as the exception's description, apart from the fixed message.
    const std::wstring missing = StringToWString(folder.File("нет/рисунок.png"));
    try {
        blob.SaveToFile(missing.c_str());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось записать BLOB в файл.");
        EXPECT_EQ(e.GetDescription(), missing);
    }
}

class DatabaseBlobs : public dbtest::SharedDatabase {
protected:
    // This hides the base class's function of the same name, so it has to call it first: Run needs
    // the shared database. The table lasts for the whole suite and Store commits, so each test
    // takes a row id of its own.
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        Run("create table PICTURES (ID integer not null primary key, DATA blob sub_type 0)");
    }

    // Stores the content as row id, bound to the statement's marker, and
    // commits. WriteBlob gives its identifier both ways.
    static void Store(int id, const VIBBlob& blob) {
        VIBTransaction t = Db().StartTransaction();
        VIBBlobId written;
        const VIBBlobId returned = Db().WriteBlob(written, t, blob);
        EXPECT_EQ(std::memcmp(&returned, &written, sizeof(written)), 0);
        VIBSqlStatement insert(Shared(), t, "insert into PICTURES values (?, ?)");
        // The row gets the content bound here. The identifier from WriteBlob is only compared
        // above and goes into no row.
        insert.SetAll(id, blob);
        insert.Execute();
        // SegmentsOf reads through another attachment, which sees the row only once it is
        // committed.
        Db().Commit(t);
    }

    // The stored identifier of row id, as a query returns it.
    static VIBBlobId Load(VIBTransaction& t, int id) {
        VIBDataHandlerParameter rows;
        Db().Query(t, ("select DATA from PICTURES where ID = " + std::to_string(id)).c_str(), rows);
        EXPECT_EQ(rows.GetRowCount(), 1u);
        const VIBValue& value = rows.GetValue(0, 0);
        VIBBlobId blobId;
        EXPECT_EQ(value.data.size(), sizeof(blobId));
        // The value holds the identifier as raw bytes, hence the copy into a proper object.
        // Callers read the BLOB in the same transaction t that fetched the identifier.
        std::memcpy(&blobId, value.data.data(), sizeof(blobId));
        return blobId;
    }
};

// The segment lengths of a stored BLOB, read on an attachment of its own.
std::vector<unsigned short> SegmentsOf(const std::string& path, int id) {
    ISC_STATUS status[20] = {0};
    isc_db_handle db = 0;
    // The byte before each text is its length, 6 for the user and 9 for the password, so a change
    // of either text needs a change of that byte.
    const std::string dpb = std::string("\x01\x1c\x06") + "SYSDBA" + "\x1d\x09" + "pondwhirl";
    isc_attach_database(status, 0, path.c_str(), &db, short(dpb.size()), dpb.data());
    // A status vector reports an error when it starts with 1 and a nonzero code follows; after a
    // success the second element is 0.
    EXPECT_FALSE(status[0] == 1 && status[1]) << "attach";
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    const std::string sql = "select DATA from PICTURES where ID = " + std::to_string(id);
    // XSQLDA ends in an array of columns, so its size depends on their number, here one. It is
    // zeroed on allocation and freed at the end.
    XSQLDA* out = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(1)));
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    out->sqld = 1;
    ISC_QUAD quad{};
    short indicator = 0;
    out->sqlvar[0].sqldata = reinterpret_cast<char*>(&quad);
    out->sqlvar[0].sqlind = &indicator;
    // The added 1 marks the column as nullable, which makes the server write to sqlind; the
    // indicator must therefore be set.
    out->sqlvar[0].sqltype = SQL_BLOB + 1;
    out->sqlvar[0].sqllen = 8;
    // Runs the select and fetches its single row into out in one call, leaving the BLOB's
    // identifier in quad. The length 0 means the text ends at its zero byte, and 3 is the SQL
    // dialect.
    isc_dsql_exec_immed2(status, &db, &tr, 0, sql.c_str(), 3, nullptr, out);
    EXPECT_FALSE(status[0] == 1 && status[1]) << StatusToText(status);
    std::vector<unsigned short> segments;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, &db, &tr, &blob, &quad, 0, nullptr);
    char buffer[65535];
    for (;;) {
        unsigned short got = 0;
        // A nonzero result is the end of the BLOB or an error. The buffer holds the longest length
        // an unsigned short can give, so no segment comes back in parts and each turn of the loop
        // counts one whole segment.
        if (isc_get_segment(status, &blob, &got, sizeof(buffer), buffer) != 0) break;
        segments.push_back(got);
    }
    isc_close_blob(status, &blob);
    isc_commit_transaction(status, &tr);
    isc_detach_database(status, &db);
    free(out);
    return segments;
}

TEST_F(DatabaseBlobs, WrittenInSegmentsAndReadBackEqual) {
    const VIBBlob original = VIBBlob::FromBytes(Pattern(10000));
    Store(1, original);
    EXPECT_EQ(SegmentsOf(Db().GetDatabasePath(), 1), (std::vector<unsigned short>{4096, 4096, 1808}));

    VIBTransaction t = Db().StartTransaction();
    // The target starts with other content, so a read that appended instead of replacing would
    // fail the size check.
    VIBBlob read = VIBBlob::FromBytes("old content");
    Db().ReadBlob(t, Load(t, 1), read);
    EXPECT_EQ(read.GetSize(), 10000);
    EXPECT_EQ(read.ToBytes(), Pattern(10000));
    Db().Commit(t);
}

TEST_F(DatabaseBlobs, EmptyContentMakesAnEmptyBlob) {
    Store(2, VIBBlob());
    EXPECT_TRUE(SegmentsOf(Db().GetDatabasePath(), 2).empty());
    VIBTransaction t = Db().StartTransaction();
    VIBBlob read = VIBBlob::FromBytes("old content");
    Db().ReadBlob(t, Load(t, 2), read);
    EXPECT_EQ(read.GetSize(), 0);
    EXPECT_EQ(read.GetData(), nullptr);
    Db().Commit(t);
}

TEST_F(DatabaseBlobs, FailuresThrowAndLeaveTheContent) {
    // A transaction object that was never started: the write is refused with the program's own
    // message.
    VIBTransaction none;
    VIBBlobId id;
    try {
        Db().WriteBlob(id, none, VIBBlob::FromBytes("x"));
        ADD_FAILURE() << "wrote without a transaction";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет активной транзакции.");
    }
    // An identifier that names no BLOB.
    VIBTransaction t = Db().StartTransaction();
    VIBBlob read = VIBBlob::FromBytes("old content");
    VIBBlobId bogus;
    bogus.high = 0x7FFF;
    bogus.low = 0x12345;
    EXPECT_THROW(Db().ReadBlob(t, bogus, read), std::runtime_error);
    EXPECT_EQ(read.ToBytes(), "old content");
    Db().Rollback(t);
}

}  // namespace
