#include "baselib/debugoptions.h"

#include <fstream>
#include <locale>
#include <regex>
#include <sstream>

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

std::optional<std::string> FindDebugLine(const std::vector<std::string>& lines, const std::string& key) {
    const std::regex pattern(key + R"((\t|\s){0,}=(\t|\s){0,}.+)", std::regex::ECMAScript);
    for (const auto& line : lines) {
        if (std::regex_match(line, pattern)) return line;
    }
    return std::nullopt;
}

std::string GetDebugFilePath(const std::wstring& fileName) {
    return WStringToString(VFilePath(VFolders::Instance().GetConfigFolder(), fileName).GetFullPath());
}
