#include "baselib/debugoptions.h"

#include <fstream>
#include <locale>
#include <sstream>
#include <string_view>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"

template <class T>
void VDebugOption<T>::Load() {
    std::ifstream file(path_, std::ios::binary);
    if (!file.is_open()) return;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (auto found = FindDebugLine(lines, key_)) ParseValue(*found);
}

template <class T>
void VDebugOption<T>::ParseValue(const std::string& line) {
    size_t pos = line.find('=');
    if (pos == std::string::npos) return;
    std::istringstream stream(line.substr(pos + 1));
    stream.imbue(std::locale::classic());
    T value{};
    if (stream >> value) value_ = value;
}

template class VDebugOption<double>;
template class VDebugOption<bool>;
template class VDebugOption<int>;
template class VDebugOption<float>;

namespace {
// White space as the classic locale has it: blank, tab, line feed, vertical
// tab, form feed, carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether the whole line reads "<key>[blanks]=[blanks]<text>", with at least
// one character after "=" and no line break in the text. A plain scan: a
// backtracking regular expression runs out of stack on a long line.
bool IsSettingLine(const std::string& line, const std::string& key) {
    if (line.compare(0, key.size(), key) != 0) return false;
    size_t pos = key.size();
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size() || line[pos] != '=') return false;
    std::string_view rest = std::string_view(line).substr(pos + 1);
    // Blanks may take up line breaks; what follows the last one must be text.
    size_t lastBreak = rest.find_last_of("\r\n");
    if (lastBreak != std::string_view::npos) {
        for (size_t i = 0; i < lastBreak; ++i)
            if (!IsBlank(rest[i])) return false;
        rest.remove_prefix(lastBreak + 1);
    }
    return !rest.empty();
}
}  // namespace

std::optional<std::string> FindDebugLine(const std::vector<std::string>& lines, const std::string& key) {
    for (const auto& line : lines) {
        if (IsSettingLine(line, key)) return line;
    }
    return std::nullopt;
}

std::string GetDebugFilePath(const std::wstring& fileName) {
    return WStringToString(VFilePath(VFolders::Instance().GetConfigFolder(), fileName).GetFullPath());
}
