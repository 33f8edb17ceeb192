#pragma once
// The report builder: one object per report or export template. It loads the
// template, lists its description and parameters, and builds the report
// against the database (placeholders, PARAMETER, QUERY and CHART
// instructions), then writes it as XML or as the HTML that the report gives
// when applied to itself as an XSLT stylesheet.
//
// Every failure is an exception: template errors are std::runtime_error
// texts in the "%1% [%2%:%3%]" form, internal checks "Null pointer [%1%:%2%]"
// and "Out of bounds [%1%:%2%]"; the number reader's and the database's
// errors pass through as they come; a cancel from the progress window or the
// row preview is VUserException "Построение ведомости прервано пользователем".
#include <cstdint>
#include <deque>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/progress.h"
#include "dblib/dblib.h"
#include "replib/preview.h"
#include "replib/xmlnodes.h"

class VIBBlob;

class VXMLReportBuilder {
public:
    // The argument is the default of the protect flag (reports protected,
    // exports not); the template's `protect` attribute overrides it.
    explicit VXMLReportBuilder(bool protect);
    ~VXMLReportBuilder();
    VXMLReportBuilder(const VXMLReportBuilder&) = delete;
    VXMLReportBuilder& operator=(const VXMLReportBuilder&) = delete;

    // Loads a template file: "Ошибка загрузки XML: %1%" when it cannot be
    // read or parsed, "Файл не является шаблоном ведомости: %1%" without a
    // `report` element, ReadWholeNumber's error for an `order` that is not a
    // whole number. Empties the caller's values. out_file, out_folder and
    // open_command keep their values when the template has none.
    void LoadTemplate(const std::wstring& path);

    // The template's description.
    const std::wstring& GetTemplatePath() const { return templatePath_; }
    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetShortName() const { return shortName_; }
    const std::wstring& GetGroup() const { return group_; }
    const std::wstring& GetFilter() const { return filter_; }
    int GetOrder() const { return order_; }
    // The name of the file the last WriteReport wrote; before any, out_file.
    std::wstring GetOutFile() const;
    // out_folder, else the folder the last build was given.
    std::wstring GetOutFolder() const;
    // open_command, else the command the last build was given.
    std::wstring GetOpenCommand() const;
    // Replaces the extension of out_file (a dot is added when there is none).
    void SetOutFileExtension(const std::wstring& extension);

    // Template parameters: the `parameter` elements in document order. An
    // index at or beyond the count throws "Out of bounds [%1%:%2%]".
    size_t GetParameterCount() const { return parameters_.size(); }
    // "Неправильно составлен шаблон. Не указано имя параметра" without `name`.
    std::wstring GetParameterName(size_t index) const;
    // "Неправильно составлен шаблон. Не указано значение параметра" without `value`.
    std::wstring GetParameterValue(size_t index) const;
    // Empty without `description` (the name must still be there).
    std::wstring GetParameterDescription(size_t index) const;
    // The rows of `avail_query` (run in a transaction of its own), else the
    // pieces of `avail_list`, else none.
    std::vector<std::wstring> GetParameterChoices(size_t index, std::shared_ptr<VIBDatabase> database) const;
    // The user's value: data, which a query takes through a marker.
    void SetParameterValueAt(size_t index, const std::wstring& value);

    // A value the calling command hands in for the next build; the first
    // value of a name counts.
    void SetParameterValue(const std::wstring& name, const std::wstring& value);
    // An SQL fragment of the program's own (never input) that goes into
    // queries as written; the first of a name counts.
    void SetParameterSql(const std::wstring& name, const std::wstring& sql);
    void SetPreview(std::shared_ptr<VPreview> preview) { preview_ = std::move(preview); }

    // Builds the report and answers it as UTF-8 XML text. The folder and the
    // command are the defaults of out_folder and open_command; the progress
    // object may be null.
    std::string BuildReport(const std::wstring& folder, const std::wstring& openCommand,
                            std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                            VProgressInterface* progress);
    // Creates the output folder, builds the report and writes it there: mode
    // 1 follows the REPORT_FILE_FORMAT option ("HTML" writes the HTML under
    // the name of out_file with the extension "html"), any other mode writes
    // XML. Lines end with CR LF. Throws "Не удалось открыть файл (%1%)" (a
    // plain text) when the file cannot be opened; nothing is written when the
    // build or the transformation fails. Every failure but a cancel comes
    // with "Отчетная форма "<name>": " before its message, of the same kind
    // (VException or std::runtime_error).
    void WriteReport(const std::wstring& folder, const std::wstring& openCommand,
                     std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                     VProgressInterface* progress, int mode);

private:
    // WriteReport without the template's name in its errors.
    void Write(const std::wstring& folder, const std::wstring& openCommand, std::shared_ptr<VIBDatabase> database,
               std::shared_ptr<VIBTransaction> transaction, VProgressInterface* progress, int mode);
    VXmlNodePtr GetParameterElement(size_t index, const char* source, int line) const;
    // The folder where this build's files go: out_folder, else the default.
    std::wstring GetOutputFolder() const;

    // The build, by element.
    void ProcessNode(VXmlNodePtr node);
    void ProcessParameter(VXmlNodePtr node);
    void ProcessQuery(VXmlNodePtr node);
    void ProcessChart(VXmlNodePtr node);
    void SubstituteBlob(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                        const std::wstring& extension);
    void ReadReportAttributes();
    void RemoveEmptyElements(VXmlNodePtr node);
    // The date-and-time facets of the classic or of the user's locale.
    void SetDateTimeLocale(bool classic);
    // The number facets of the user's or of the classic locale.
    void SetNumberLocale(bool user);
    // The picture saved in the output folder (in its subfolder, created when
    // missing, when one is named) under the next picture number; answers
    // "file://" and the file's absolute path.
    std::wstring SavePicture(const VIBBlob& picture, const std::wstring& subfolder, const std::wstring& extension);

    std::locale valueLocale_;
    std::locale userLocale_;
    bool usesHash_ = false;
    VXmlDoc template_;
    VXmlDoc result_;
    std::wstring templatePath_;
    std::wstring name_;
    std::wstring shortName_;
    int order_ = 0;
    std::wstring group_;
    std::wstring filter_;
    std::wstring outFile_ = L"report.xml";
    std::wstring outFolder_;
    std::wstring defaultFolder_;
    std::wstring writtenFile_;
    std::wstring openCommand_;
    std::wstring defaultOpenCommand_;
    bool protect_;
    bool removeEmpty_ = false;
    std::set<std::wstring> removeEmptyNames_;
    // The last build as the stylesheet of its transformation (empty when it
    // is none), and the values of the data in its expressions.
    std::string stylesheet_;
    std::vector<std::wstring> valuesInExpressions_;
    std::deque<VXmlNodePtr> parameters_;
    std::map<std::wstring, std::wstring> callerValues_;
    std::map<std::wstring, std::wstring> callerSql_;
    // The names of the parameters whose value the user set.
    std::set<std::wstring> userValueNames_;
    bool embedPictures_ = true;
    bool previewRows_ = true;
    std::uint64_t pictureCounter_ = 0;
    VProgressInterface* progress_ = nullptr;
    std::shared_ptr<VPreview> preview_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
};

// The element's attribute as a whole number, the fallback when it is absent.
// A text that is not one throws the runtime error "Неправильно составлен
// шаблон. Атрибут %1% элемента %2% не является целым числом: "%3%" (%4%)"
// with the attribute's and the element's names, the text and the number
// reader's error, in the "%1% [%2%:%3%]" form.
int ReadWholeNumber(VXmlNodePtr element, const std::wstring& name, int fallback);

// The file extension of a picture's MIME type: "png", "jpeg", "svg"; empty
// for any other type.
std::wstring MimeToExtension(const std::wstring& mimeType);
// The name with its extension replaced (a dot added when it has none).
std::wstring ReplaceExtension(const std::wstring& name, const std::wstring& extension);
