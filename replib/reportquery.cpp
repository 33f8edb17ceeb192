// The report builder's QUERY instruction, BLOB values and picture files.
#include <libxml/tree.h>

#include <boost/format.hpp>
#include <cstring>
#include <deque>
#include <filesystem>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "replib/cancellation.h"
#include "replib/reportbuilder.h"
#include "replib/substitution.h"

namespace {

// Row copies not yet in the document are freed with their owner.
class PendingCopies {
public:
    // Runs on the error path too: when a substitution, a BLOB read or a cancel throws, the copies
    // still queued belong to no document and nothing else would free them.
    ~PendingCopies() {
        for (VXmlNodePtr node : nodes_) xmlFreeNode(node);
    }
    void Add(VXmlNodePtr node) { nodes_.push_back(node); }
    bool Empty() const { return nodes_.empty(); }
    // Hands ownership to the caller, who must attach the node at once. The queue must not be
    // empty.
    VXmlNodePtr TakeFirst() {
        const VXmlNodePtr node = nodes_.front();
        nodes_.pop_front();
        return node;
    }

private:
    std::deque<VXmlNodePtr> nodes_;
};

// "file://" and the absolute path of the file.
std::wstring FileReference(const VFilePath& file) {
    std::wstring path = file.GetFullPath();
    if (path.empty() || path[0] != L'/')
        path = StringToWString(std::filesystem::current_path().string()) + L"/" + path;
    return L"file://" + path;
}

}  // namespace

// The comparison is exact, so other letter case or added type parameters give the empty text.
std::wstring MimeToExtension(const std::wstring& mimeType) {
    if (mimeType == L"image/png") return L"png";
    if (mimeType == L"image/jpeg") return L"jpeg";
    if (mimeType == L"image/svg+xml") return L"svg";
    return std::wstring();
}

// Runs the query and repeats the child elements for each chosen row. All copies are filled first
// and only then attached and processed, so a nested instruction already holds its row's values
// when it runs. With no rows the instruction disappears without a trace.
void VXMLReportBuilder::ProcessQuery(VXmlNodePtr node) {
    if (!node) throw V_NULL_POINTER();
    const std::wstring previewColumns = GetAttribute(node, L"preview", L"");
    const std::wstring previewTitle = GetAttribute(node, L"preview_title", L"Предварительный просмотр");
    // This sets a member, so the choice holds for later queries as well until another one carries
    // `do_preview`.
    if (const std::optional<std::wstring> doPreview = GetAttribute(node, L"do_preview"))
        previewRows_ = *doPreview == L"Да";
    const std::optional<std::wstring> sql = GetAttribute(node, L"sql");
    if (!sql) throw V_RUNTIME_ERROR(L"Неправильно составлен шаблон. Атрибут sql обязателен");

    // The caller's and the rows' values go in through markers.
    const VBoundSql bound = BindMarkedValues(*sql);
    VIBDataHandlerParameter rows;
    QueryBoundSql(*database_, *transaction_, bound, rows);

    std::vector<bool> selection;
    // An empty result is not shown. If no preview takes place, the selection stays empty, and an
    // empty selection means that all rows are used.
    if (!previewColumns.empty() && preview_ && previewRows_ && rows.GetRowCount() > 0) {
        if (!preview_->Preview(previewTitle, rows, previewColumns)) throw VUserException(kBuildCancelledText);
        selection = preview_->GetSelection();
    }

    const bool hasMimeType = rows.HasColumn(L"mime_type");
    const std::locale* userLocale = usesHash_ ? &userLocale_ : nullptr;
    PendingCopies copies;
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        // Rows 0, 10, 20 and so on advance the progress and are the points where a cancel can stop
        // the loop.
        if (row % 10 == 0) StepOrCancel(progress_);
        // A row beyond the end of the selection counts as not chosen.
        if (!selection.empty() && previewRows_ && (row >= selection.size() || !selection[row])) continue;
        for (VXmlNodePtr child = node->children; child; child = child->next) {
            // Text and comments between the child elements are left out. Three rows over two child
            // elements make six copies, in row order.
            if (!IsElement(child)) continue;
            const VXmlNodePtr copy = CloneNode(child, node->parent);
            copies.Add(copy);
            for (size_t column = 0; column < rows.GetColumnCount(); ++column) {
                const VIBValue& value = rows.GetValue(row, column);
                if (value.GetBaseType() == VSQL_BLOB) {
                    const std::wstring extension =
                        hasMimeType
                            ? MimeToExtension(rows.GetValueByName(row, L"mime_type").AsString(std::locale::classic()))
                            : L"blb";
                    SubstituteBlob(copy, value.GetName(), value, extension);
                } else {
                    SubstituteValue(copy, value.GetName(), value, valueLocale_, userLocale);
                }
            }
        }
    }
    const VXmlNodePtr parent = node->parent;
    // First in, first out keeps the row order. A nested query appends its own rows to this same
    // parent while its copy is processed, so they land before the next row's copy.
    while (!copies.Empty()) {
        const VXmlNodePtr copy = copies.TakeFirst();
        AppendChild(parent, copy);
        ProcessNode(copy);
    }
    // The children served as the template for all rows, so the node goes last.
    DeleteNode(node);
}

// A null value or an empty BLOB puts an empty text in place of the placeholder. Embedded data is
// bare Base64, without the "data:" prefix that a chart's reference has.
void VXMLReportBuilder::SubstituteBlob(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                                       const std::wstring& extension) {
    if (!node) throw V_NULL_POINTER();
    std::wstring text;
    if (!value.IsNull()) {
        VIBBlobId id;
        // The row holds only the BLOB's identifier, not its content. The size has to match before
        // the bytes are copied into the structure.
        if (value.data.size() != sizeof(id)) throw std::runtime_error(FormatOutOfBounds(__FILE__, __LINE__));
        std::memcpy(&id, value.data.data(), sizeof(id));
        VIBBlob blob;
        database_->ReadBlob(*transaction_, id, blob);
        if (blob.GetSize() > 0)
            text = embedPictures_ ? UTF8ToWString(blob.ToBase64()) : SavePicture(blob, L"blob", extension);
    }
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::RowValue);
}

// Charts and BLOB values draw on one counter, so within a build a chart saved as "blob0.png" is
// followed by a row picture "blob1.jpeg", even though they lie in different folders.
std::wstring VXMLReportBuilder::SavePicture(const VIBBlob& picture, const std::wstring& subfolder,
                                            const std::wstring& extension) {
    VFilePath folder(GetOutputFolder(), L"");
    if (!subfolder.empty()) {
        folder = VFilePath(folder, subfolder);
        folder.CreateFolder();
    }
    const VFilePath file(folder, (boost::wformat(L"blob%1%.%2%") % pictureCounter_++ % extension).str());
    picture.SaveToFile(file.GetFullPath().c_str());
    return FileReference(file);
}
