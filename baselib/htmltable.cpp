/*
 * Builds the fixed parts of an HTML page as text: the header with its style sheet, the opening
 * tags of table cells, and the footer. Nothing is kept between calls, so the caller puts the parts
 * in order and adds the rows, contents and end tags. The cell functions take a class name, which
 * the style sheet in the header gives its look.
 */
#include "baselib/htmltable.h"

#include <sstream>

namespace {

const wchar_t kBuiltInStyle[] =
    L"<style>\n"
    L"body { font-family: tahoma, sans-serif; font-size: 10pt; color: black; background: white }\n"
    L"table { font-family: tahoma, sans-serif; font-size: 10pt; border-top: solid thin; border-left: solid thin; "
    L"border-collapse: collapse; min-width: 60% }\n"
    L"thead { border-bottom: solid thin }\n"
    L"th, td { font-family: tahoma, sans-serif; font-size: 10pt }\n"
    L"th { border-right: solid thin; border-bottom: solid thin }\n"
    L"td { border-right: solid thin; text-align: right }\n"
    L"tbody { border-bottom: solid thin }\n"
    L"tr { border-bottom: solid thin }\n"
    L"tr.dashed { border-bottom: dashed thin }\n"
    L"tr.clean { border-top: none; border-bottom: none }\n"
    L"tr.selected td, td.selected { background: silver }\n"
    L"tr.bad td, tr.bad th { background: pink }\n"
    L"td.left, th.left { text-align: left }\n"
    L"td.center { text-align: center }\n"
    L"ul { list-style-type: circle; lis-style-position: outside }\n"
    L"</style>\n";

}  // namespace

std::wstring MakeHtmlHeader(const std::wstring& title, const std::wstring& style, int charset) {
    std::wstring html = L"<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    // The charset is only declared here; whoever writes the text out must encode it to match. Any
    // number but 1 declares windows-1251.
    html += charset == 1 ? L"utf-8\">\n" : L"windows-1251\">\n";
    if (!title.empty()) html += L"<title>" + title + L"</title>\n";
    html += L"\n";
    // A given style replaces the built-in one whole, so classes such as "bad" or "left" must then
    // be defined in it.
    if (style.empty()) {
        html += kBuiltInStyle;
    } else {
        html += L"<style>\n" + style + L"</style>\n";
    }
    html += L"</head>\n\n";
    html += L"<body>\n";
    return html;
}

std::wstring MakeHtmlCell(bool header, uint64_t colspan, uint64_t rowspan, const std::wstring& cssClass) {
    std::wostringstream out;
    // Keeps a global locale from writing a span of 1000 as "1,000".
    out.imbue(std::locale::classic());
    out << (header ? L"<th" : L"<td");
    if (!cssClass.empty()) out << L" class=\"" << cssClass << L'"';
    // Zero leaves the attribute out, and a browser then takes a span of 1.
    if (colspan != 0) out << L" colspan=" << colspan;
    if (rowspan != 0) out << L" rowspan=" << rowspan;
    out << L'>';
    return out.str();
}

std::wstring MakeHtmlClassCell(const std::wstring& cssClass) { return MakeHtmlCell(false, 0, 0, cssClass); }

std::wstring MakeHtmlFooter() { return L"</body>\n</html>\n"; }
